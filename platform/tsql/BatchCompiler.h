#pragma once
// Turns a parsed batch into a CompiledBatch: every statement, condition and
// expression translated once, variables typed from their DECLAREs in text order
// (T-SQL scopes a variable from its DECLARE to the end of the batch).
#include "platform/tsql/TranslationCache.h"
#include "platform/tsql/Translator.h"

namespace tsql {

class SchemaCache;

// The select block of a SELECT ... INTO (the first of its set operation); null
// for any other SELECT.
const ast::QuerySpec* selectInto(const ast::SelectStmt& s);

class BatchCompiler : private TranslationEnv {
public:
    // `depth` tells nested batches (a procedure's) apart in table-variable names.
    BatchCompiler(SchemaCache& schema, const LiftedLiterals& literals, int depth);
    // Parses and translates `text`; throws ParseError or SqlError.
    CompiledBatchPtr compile(const QString& text);

    static QString tableVariableTable(const QString& variable, int depth);

private:
    void statements(const std::vector<ast::StmtPtr>& list);
    void statement(const ast::Stmt& s);
    void add(const void* node, int slot, TranslatedQuery q);
    void declareTable(const QString& name, const ast::TableDef& def);
    void noteIdentity(const ast::InsertStmt& s, TranslatedQuery& q);
    void refuseIdentityUpdate(const ast::UpdateStmt& s);
    void merge(const ast::MergeStmt& m);
    struct Output {
        const ast::OutputClause* clause = nullptr;
        QString inserted, deleted; // TEMP tables
    };
    Output startOutput(const ast::OutputClause* clause, const ast::DmlTarget& target,
                       const std::vector<ast::TableRefPtr>& from);
    void finishOutput(const void* node, const Output& o, TranslatedQuery& q);
    QString pseudoTable(const QString& name, QString* columnsOf) const override;

    const SqlType* variableType(const QString& name) const override;
    QString tableVariable(const QString& name) const override;
    int literalAt(int offset) const override;

    SchemaCache& m_schema;
    const LiftedLiterals& m_literals;
    int m_depth;
    CompiledBatch* m_out = nullptr;
    Translator m_tr;
    QSet<int> m_bound;
    QHash<QString, QString> m_pseudo; // inserted/deleted -> TEMP table, while an OUTPUT translates
    int m_outputs = 0;
};

} // namespace tsql

// Statements about the session rather than the data: SET options the engine
// acts on, SET IDENTITY_INSERT and its checks, WAITFOR DELAY and sp_executesql.
#include "platform/tsql/BatchInterpreter.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/Translator.h"
#include <QRegularExpression>
#include <QThread>

namespace tsql {

using namespace ast;
using sqlclient::BatchResult;

namespace {

// The limit itself is allowed, since waitfor tests with a strict greater-than: '00:01:00' waits,
// '00:01:00.001' is refused.
constexpr int kMaxWaitMs = 60 * 1000; // WAITFOR DELAY longer than this is refused

} // namespace

// Date settings get the first try, and a true result ends the call. IDENTITY_INSERT is taken only
// as the sole option because it comes with a table name in the value, whereas XACT_ABORT may stand
// in a list with others.
void BatchInterpreter::setOption(const SetOptionStmt& o) {
    if (applyDateSetting(m_session.db(), o)) return; // DATEFIRST, DATEFORMAT
    if (o.options.size() == 1 && o.options.front() == u"IDENTITY_INSERT")
        return setIdentityInsert(o.value, o.on);
    if (o.options.contains(QStringLiteral("XACT_ABORT"))) m_session.xactAbort = o.on;
    // Other options: SQLite already behaves as the program sets them.
}

// The session remembers one table name, and an empty string means the option is off everywhere.
// Every check comes before the state changes, so a statement that throws leaves the earlier
// setting in force.
void BatchInterpreter::setIdentityInsert(const QString& table, bool on) {
    ast::Name name;
    name.parts = table.split(u'.');
    const TableInfo* info = m_session.schema().table(Translator::tableName(name));
    if (!info || info->isView)
        throw makeError(
            1088, QStringLiteral("Cannot find the object \"%1\" because it does not exist or you do not "
                                 "have permissions.")
                      .arg(table));
    bool identity = false;
    for (const TableColumn& c : info->columns)
        identity = identity || c.identity;
    if (!identity)
        throw makeError(8106,
                        QStringLiteral("Table '%1' does not have the identity property. Cannot perform SET "
                                       "operation.")
                            .arg(info->name));
    // A reference, so that clear() and the assignment below change the session itself and not a
    // copy.
    QString& current = m_session.identityInsertTable;
    const bool same = current.compare(info->name, Qt::CaseInsensitive) == 0;
    // OFF for a table that does not hold the option is accepted and changes nothing; the table
    // that does hold it keeps it.
    if (!on) {
        if (same) current.clear();
        return;
    }
    // Repeating ON for the same table passes, while a second table has to wait until the first is
    // set OFF.
    if (!current.isEmpty() && !same) {
        const Catalog* cat = Catalog::of(m_session.db());
        throw makeError(8107,
                        QStringLiteral("IDENTITY_INSERT is already ON for table '%1.dbo.%2'. Cannot perform "
                                       "SET operation for table '%3'.")
                            .arg(cat ? cat->databaseName() : QStringLiteral("main"), current, info->name));
    }
    // Keeps the name found in the schema, not the text of the statement, which may carry a prefix
    // or another letter case.
    current = info->name;
}

// Compares what the translator found out about an insert with the session's setting. A query
// without an identity table needs no check; an explicit value needs the option ON, while a
// generated value or a missing column list needs it OFF.
void BatchInterpreter::checkIdentityInsert(const TranslatedQuery& q) {
    if (q.identityTable.isEmpty()) return;
    const bool on = m_session.identityInsertTable.compare(q.identityTable, Qt::CaseInsensitive) == 0;
    switch (q.identityValue) {
    case TranslatedQuery::IdentityValue::Explicit:
        if (!on)
            throw makeError(544,
                            QStringLiteral("Cannot insert explicit value for identity column in table '%1' "
                                           "when IDENTITY_INSERT is set to OFF.")
                                .arg(q.identityTable));
        break;
    case TranslatedQuery::IdentityValue::Generated:
        if (on)
            throw makeError(545,
                            QStringLiteral("Explicit value must be specified for identity column in table "
                                           "'%1' either when IDENTITY_INSERT is set to ON or when a "
                                           "replication user is inserting into a NOT FOR REPLICATION "
                                           "identity column.")
                                .arg(q.identityTable));
        break;
    case TranslatedQuery::IdentityValue::NoColumnList:
        if (on)
            throw makeError(8101,
                            QStringLiteral("An explicit value for the identity column in table '%1' can only "
                                           "be specified when a column list is used and IDENTITY_INSERT is "
                                           "ON.")
                                .arg(q.identityTable));
        break;
    }
}

// WAITFOR DELAY 'hh:mm[:ss[.mmm]]' (a datetime gives its time of day).
void BatchInterpreter::waitfor(const WaitforStmt& w) {
    // NULL becomes an empty text, which the pattern below refuses, so it ends in error 148 and not
    // in a wait of zero.
    const QVariant v = values(&w).value(0);
    QString text = isNull(v) ? QString() : v.toString().trimmed();
    // A dash at index 4 and a space mark a datetime: '2024-01-01 00:00:05' keeps what follows the
    // first space, '00:00:05'.
    if (text.size() > 10 && text[4] == u'-' && text.contains(u' ')) text = text.section(u' ', 1);
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?$"));
    const auto m = form.match(text);
    // Groups that took no part are empty and convert to 0, so '00:01' means one minute. The same
    // holds after a failed match, which is why these can be read before hasMatch() is tested.
    const int h = m.captured(1).toInt(), min = m.captured(2).toInt(), sec = m.captured(3).toInt();
    if (!m.hasMatch() || h > 23 || min > 59 || sec > 59)
        throw makeError(148, QStringLiteral("Incorrect time syntax in time string '%1' used with WAITFOR.")
                                 .arg(isNull(v) ? QString() : v.toString()));
    const QString fraction = m.captured(4);
    // The fraction is padded on the right to three digits because it is a decimal part:
    // '00:00:01.5' gives 1000 + 500 = 1500 ms, not 1005.
    const qint64 ms = ((h * 60 + min) * 60 + sec) * 1000LL +
                      (fraction.isEmpty() ? 0 : fraction.leftJustified(3, u'0').toInt());
    if (ms > kMaxWaitMs)
        throw makeError(
            err::kNotSupported,
            QStringLiteral("WAITFOR DELAY longer than %1 seconds is not supported by the embedded "
                           "engine.")
                .arg(kMaxWaitMs / 1000));
    // Blocks the calling thread for the whole delay.
    QThread::msleep(ulong(ms));
}

namespace {

// The field order matters, as parseParamDefs fills the struct by position.
struct ParamDef {
    QString name; // "@a"
    QString type; // "nvarchar(10)"
    bool output = false;
};

// "@a int, @b decimal(18,2) OUTPUT" -> its definitions (commas inside parentheses kept).
QVector<ParamDef> parseParamDefs(const QString& defs) {
    QStringList pieces;
    // In "@a int, @b decimal(18,2)" the second comma is met at depth 1 and stays in its piece, so
    // the result is two pieces and not three.
    int depth = 0;
    QString piece;
    for (const QChar c : defs) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c == u',' && depth == 0) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // A blank tail is dropped, so an empty text gives no definitions. A blank piece between two
    // commas is kept and fails the pattern below.
    if (!piece.trimmed().isEmpty()) pieces << piece;
    // The type is matched lazily so that a closing OUTPUT or OUT falls into its own group; a
    // greedy match would make it part of the type.
    static const QRegularExpression def(
        QStringLiteral("^\\s*(@[\\w@#$]+)\\s+(?:AS\\s+)?(.+?)(?:\\s+(OUTPUT|OUT))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QVector<ParamDef> out;
    for (const QString& p : pieces) {
        const auto m = def.match(p);
        if (!m.hasMatch())
            throw makeError(err::kSyntax, QStringLiteral("Incorrect syntax near '%1'.").arg(p.trimmed()));
        out.append({m.captured(1), m.captured(2), !m.captured(3).isEmpty()});
    }
    return out;
}

} // namespace

// sp_executesql @stmt [, @params, @a = value [OUTPUT] ...]: the text runs as a
// batch of its own (its own scope) with the parameters as its variables.
void BatchInterpreter::executeSql(const ExecStmt& e, BatchResult& out) {
    // Sorts the arguments into statement, definitions and values, by name or by place among the
    // unnamed ones. For N'...', N'@a int', 5 this gives stmtArg 0, paramsArg 1 and valueArgs {2}.
    int stmtArg = -1, paramsArg = -1, positional = 0;
    QVector<int> valueArgs;
    for (int i = 0; i < int(e.args.size()); ++i) {
        const QString name = e.argNames.value(i).toLower();
        if (name == u"@stmt" || (name.isEmpty() && positional == 0 && stmtArg < 0))
            stmtArg = i;
        else if (name == u"@params" || (name.isEmpty() && positional == 1 && paramsArg < 0))
            paramsArg = i;
        else
            valueArgs << i;
        if (name.isEmpty()) ++positional;
    }
    if (stmtArg < 0)
        throw makeError(
            201, QStringLiteral("Procedure or function 'sp_executesql' expects parameter '@statement', "
                                "which was not supplied."));
    // Judges by the form of the argument, not its value: a string literal needs the N prefix and a
    // variable a declared type beginning with n. Other expressions pass.
    auto requireUnicode = [&](int arg, const char* what) {
        const Expr& a = *e.args[size_t(arg)];
        bool unicode = true;
        if (const auto* l = cast<LiteralExpr>(&a))
            unicode = l->type != LiteralExpr::Type::String || l->national;
        else if (const auto* v = cast<VariableExpr>(&a))
            unicode = m_batch->variableTypes.value(v->name.toLower()).name.startsWith(u'n');
        if (!unicode)
            throw makeError(214,
                            QStringLiteral("Procedure expects parameter '%1' of type 'ntext/nchar/nvarchar'.")
                                .arg(QLatin1String(what)));
    };
    requireUnicode(stmtArg, "@statement");
    if (paramsArg >= 0) requireUnicode(paramsArg, "@parameters");

    // Evaluated here in the caller's scope. The list runs parallel to e.args, so the argument
    // indexes collected above and in valueOf also pick the values.
    const QVector<QVariant> v = values(&e);
    const QString statement = v.value(stmtArg).toString();
    const QString defsText =
        paramsArg >= 0 && !isNull(v.value(paramsArg)) ? v.value(paramsArg).toString() : QString();
    const QVector<ParamDef> defs = parseParamDefs(defsText);

    // Which definition each value argument gives.
    QVector<int> valueOf(defs.size(), -1);
    // Counts unnamed values only. With definitions @a and @b, the call N'...', N'...', 5, @b = 7
    // fills valueOf with {2, 3}.
    int next = 0;
    for (int arg : valueArgs) {
        const QString name = e.argNames.value(arg);
        int d = -1;
        if (name.isEmpty()) {
            d = next++;
            if (d >= defs.size())
                throw makeError(8144,
                                QStringLiteral("Procedure or function sp_executesql has too many arguments "
                                               "specified."));
        } else {
            for (int k = 0; k < defs.size(); ++k)
                if (defs[k].name.compare(name, Qt::CaseInsensitive) == 0) d = k;
            if (d < 0)
                throw makeError(
                    8145, QStringLiteral("%1 is not a parameter for procedure sp_executesql.").arg(name));
        }
        // OUTPUT in the call needs OUTPUT in the definition. The reverse is allowed, and then
        // nothing is copied back.
        if (e.argOutput.value(arg) && !defs[d].output)
            throw makeError(8162,
                            QStringLiteral("The formal parameter \"%1\" was not declared as an OUTPUT "
                                           "parameter, but the actual parameter passed in requested output.")
                                .arg(defs[d].name));
        valueOf[d] = arg;
    }
    for (int d = 0; d < defs.size(); ++d)
        if (valueOf[d] < 0)
            throw makeError(8178,
                            QStringLiteral("The parameterized query '(%1)%2' expects the parameter '%3', "
                                           "which was not supplied.")
                                .arg(defsText, statement, defs[d].name));

    // Only names and types go into the text, as in "DECLARE @a int;SELECT @a"; the values are
    // handed over later through assign.
    QStringList declared;
    for (const ParamDef& d : defs)
        declared << d.name + u' ' + d.type;
    // On the statement's first line, so that line numbers stay those of the text.
    const QString text =
        defs.isEmpty() ? statement
                       : QStringLiteral("DECLARE ") + declared.join(QStringLiteral(", ")) + u';' + statement;

    EngineSession::DepthGuard depth(m_session);
    // compile fills this, so the values may be moved into the inner interpreter only after it
    // returns.
    LiftedLiterals lifted;
    CompiledBatchPtr batch = m_session.compile(text, lifted);
    BatchInterpreter inner(m_session, batch, std::move(lifted.values));
    // The inner batch starts with the caller's error-handling state and TRY depth, so both must be
    // set before run.
    inner.m_handling = m_handling;
    inner.m_tryDepth = m_tryDepth;
    for (int d = 0; d < defs.size(); ++d)
        inner.assign(defs[d].name, v.value(valueOf[d]));
    inner.run(out);
    // Reached only when run returns normally; if it throws, the caller's row count and variables
    // stay as they were.
    m_rowCount = inner.m_rowCount;
    for (int d = 0; d < defs.size(); ++d) {
        // Copies back where definition and call both say OUTPUT. With @p = @x OUTPUT the inner @p
        // goes to the caller's @x; an argument that is not a variable has nowhere to receive it
        // and is skipped.
        if (!defs[d].output || !e.argOutput.value(valueOf[d])) continue;
        const auto* target = cast<VariableExpr>(e.args[size_t(valueOf[d])].get());
        if (target) assign(target->name, inner.m_variables.value(defs[d].name.toLower(), nullValue()));
    }
}

} // namespace tsql

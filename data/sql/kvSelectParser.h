#pragma once
// Splits one stored statement into its top-level clauses as text: head, select list, FROM,
// WHERE, GROUP BY, ORDER BY and a trailing OPTION/FOR/COMPUTE part. Expressions are not
// understood: the scanner only finds clause keywords outside strings, quoted and bracketed
// names, parentheses and comments. Parsed once at construction; read-only afterwards.
#include "core/interfaces/kvDataInterfaces.h"

#include <memory>
#include <QString>

namespace kv {

class TkvSelectParser final : public IkvSelectParser {
public:
    explicit TkvSelectParser(const QString& SQL);

    bool HasFrom() override { return m_hasFrom; }
    bool HasGroupBy() override { return m_hasGroupBy; }
    bool HasOrderBy() override { return m_hasOrderBy; }
    bool HasHead() override { return m_hasHead; }
    bool IsSelect() override { return m_isSelect; }
    bool HasTail() override { return m_hasTail; }
    bool HasWhere() override { return m_hasWhere; }
    QString GetFrom() override { return m_from; }
    QString GetGroupBy() override { return m_groupBy; }
    QString GetOrderBy() override { return m_orderBy; }
    QString GetOrderByItems() override { return m_orderByItems; }
    QString GetHead() override { return m_head; }
    QString GetSelectPart() override { return m_selectPart; }
    QString GetSelectWithoutTop() override { return m_selectWithoutTop; }
    QString GetTop() override { return m_top; }
    QString GetTail() override { return m_tail; }
    QString GetWhere() override { return m_where; }
    // The WHERE clause without its keyword, trimmed.
    QString GetWhereCondition() override;
    // A HAVING that follows FROM directly is held as the WHERE clause.
    bool WhereIsHaving() const;
    // The position in the text just after the "(" of the query's OPTION hint
    // list, -1 without one.
    int GetOptionListStart() const { return m_optionListStart; }

private:
    void Parse();
    void ScanClauses(int AStart);
    void SplitTop();
    void FindOptionList(int AFrom);

    QString m_text;
    bool m_isSelect = false;
    bool m_hasHead = false;
    bool m_hasFrom = false;
    bool m_hasWhere = false;
    bool m_hasGroupBy = false;
    bool m_hasOrderBy = false;
    bool m_hasTail = false;
    QString m_head;
    QString m_selectPart;
    QString m_top;
    QString m_selectWithoutTop;
    QString m_from;
    QString m_where;
    QString m_groupBy;
    QString m_orderBy;
    QString m_orderByItems;
    QString m_tail;
    int m_optionListStart = -1;
};

// The parse of `SQL`, shared by the callers on this thread that asked for the same
// text lately: opening a dataset looks at its statement and at the composed one
// several times, and lists are opened again and again with the same statements.
std::shared_ptr<TkvSelectParser> SharedParse(const QString& SQL);

// The name (without schema or quotes) of the first table in the FROM clause of
// SQL; empty when the query has none or starts FROM with a derived table.
QString FirstTableOfFrom(const QString& SQL);

// SQL with the query hint "FAST n": merged into the statement's own OPTION list
// (unless that names FAST already), else appended as " OPTION(FAST n)".
QString WithFastHint(const QString& SQL, int Rows);

} // namespace kv

/*
 * Builds the SQL text a dataset runs from its stored statement and the filters, sort columns and
 * key rules kept here. SetSQLText parses the statement, reads its comment markers and calls Apply;
 * later changes to filters, order or key values raise m_rebuildNeeded until the next Apply. Apply
 * runs Compose for the structure, then Finished for parameters and the fast hint, and hands the
 * text to the TkvSQLState. The load limit lives in that state object, where -1 means no limit.
 * Server conditions are cached in m_conditions, so a filter change takes effect only through
 * RebuildConditions.
 */
#include "data/sql/kvSQL.h"

#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/sql/kvJoinedColumn.h"
#include "data/sql/kvOuterOrder.h"
#include "data/sql/kvSelectParser.h"
#include "platform/data/DataSet.h"

namespace kv {

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool IsStringFieldType(kvdata::FieldType t) {
    return t == kvdata::FieldType::String || t == kvdata::FieldType::WideString;
}

// Where the comment marker `M` ("/*...", any case) starts in `S`, -1 when absent. Only
// where a comment opens is the marker compared: a case-blind search of the whole
// statement costs more than the rest of composing it.
qsizetype FindMarker(QStringView S, QLatin1StringView M) {
    for (qsizetype at = S.indexOf(u"/*"); at >= 0; at = S.indexOf(u"/*", at + 1))
        if (S.mid(at).startsWith(M, Qt::CaseInsensitive)) return at;
    return -1;
}

bool HasMarker(QStringView S, QLatin1StringView M) {
    return FindMarker(S, M) >= 0;
}

// The number after "/*INCSEARCHASKPOINT=" up to the next "*/"; the default when either is
// missing or the text is no number.
int ReadAskPoint(const QString& S) {
    const QLatin1StringView marker("/*INCSEARCHASKPOINT=");
    const qsizetype at = FindMarker(S, marker);
    if (at < 0) return TkvSQL::DefaultAskPoint;
    const qsizetype from = at + marker.size();
    const qsizetype end = S.indexOf(QStringLiteral("*/"), from);
    if (end < 0) return TkvSQL::DefaultAskPoint;
    bool ok = false;
    const int n = QStringView(S).mid(from, end - from).toInt(&ok);
    return ok ? n : TkvSQL::DefaultAskPoint;
}

} // namespace

// m_parsed is dereferenced without a test throughout, so it starts as the parse of an empty text.
// Both key values start as Null, which stands for "not set".
TkvSQL::TkvSQL(TkvSQLState* AState)
    : m_state(AState), m_parsed(SharedParse(QString())), m_keyValueFilter(Null()), m_keepKeyValue(Null()) {}

TkvSQL::~TkvSQL() = default;

// --- simple setters -------------------------------------------------------------------------

void TkvSQL::SetEmptyResult(bool Value) {
    if (Value == m_emptyResult) return;
    m_emptyResult = Value;
    m_rebuildNeeded = true;
}

void TkvSQL::SetKeepKeyValue(const QVariant& Value) {
    if (VarSameValue(Value, m_keepKeyValue)) return;
    m_keepKeyValue = Value;
    m_rebuildNeeded = true;
}

// There is no comparison with the old value here, unlike in SetKeepKeyValue: setting the same key
// again still asks for a rebuild.
void TkvSQL::SetKeyValueFilter(const QVariant& Value) {
    m_keyValueFilter = Value;
    m_rebuildNeeded = true;
}

bool TkvSQL::KeepKeySet() const {
    return !VarIsClear(m_keepKeyValue);
}

bool TkvSQL::KeyValueFilterSet() const {
    return !VarIsClear(m_keyValueFilter);
}

QString TkvSQL::KeepKeyLiteral() {
    return m_state->GetFactory()->VarToSQL(m_keepKeyValue);
}

// --- filter and pop-up filters ----------------------------------------------------------------

void TkvSQL::SetFilter(const QString& Condition) {
    if (Condition.compare(m_filter, Qt::CaseInsensitive) == 0) return;
    m_filter = Condition;
    RebuildConditions();
    // The macro names are gathered from m_filter, so this has to follow the assignment above.
    RefreshFilterParams();
}

void TkvSQL::SetLinkCondition(const QString& Condition) {
    if (Condition == m_linkCondition) return;
    m_linkCondition = Condition;
    RebuildConditions();
}

// Joins the server-side tests with AND, each in its own parentheses so that an OR inside one
// cannot reach the others: filter "a=1 OR b=2" with link "m=5" gives "(a=1 OR b=2) AND (m=5)".
// Pop-up conditions bring their own parentheses. Local items are left out because the client tests
// them record by record.
void TkvSQL::RebuildConditions() {
    QStringList parts;
    if (!m_filter.isEmpty()) parts << QLatin1Char('(') + m_filter + QLatin1Char(')');
    if (!m_linkCondition.isEmpty()) parts << QLatin1Char('(') + m_linkCondition + QLatin1Char(')');
    for (const auto& item : m_popupFilters) {
        if (!item->IsLocal()) parts << item->Condition;
    }
    m_conditions = parts.join(QStringLiteral(" AND "));
    // An incremental list starts again at its first limit after a condition change; a list without
    // a limit (-1) must stay without one.
    if (m_state->GetLoadLimit() != -1) m_state->SetLoadLimit(DefaultLoadLimit);
    m_rebuildNeeded = true;
}

QStringList TkvSQL::MacroNames(const QString& Text) {
    QStringList names;
    // Without the tools service (a tool run without the application) no macro has a value.
    if (Text.contains(u'#') && HasTools()) Tools()->GetMacroNames(names, Text);
    return names;
}

void TkvSQL::RefreshFilterParams() {
    m_params.RefreshFilterNames(MacroNames(m_filter));
}

void TkvSQL::GetPopupFilterCaptions(QStringList& List) {
    List.clear();
    for (const auto& item : m_popupFilters)
        List << item->Caption;
}

void TkvSQL::ClearPopupFilters() {
    if (m_popupFilters.empty()) return;
    m_popupFilters.clear();
    RebuildConditions();
}

// The item is built completely before the list is touched, so an invalid one, or a constructor
// that raises, leaves filters and conditions as they were.
void TkvSQL::AddPopupFilter(quint8 Kind, QObject* Control, const QVariant& Value) {
    auto item = std::make_unique<TkvPopupFilterItem>(this, Value, Control, Kind, m_state->GetFactory());
    if (!item->Valid) return;
    m_popupFilters.push_back(std::move(item));
    RebuildConditions();
}

void TkvSQL::DeletePopupFilter(int Index) {
    // The index counts local and server-side items alike, in the order GetPopupFilterCaptions
    // lists them. An index out of range is ignored.
    if (Index < 0 || Index >= int(m_popupFilters.size())) return;
    m_popupFilters.erase(m_popupFilters.begin() + Index);
    RebuildConditions();
}

bool TkvSQL::HasLocalPopupFilters() {
    for (const auto& item : m_popupFilters) {
        if (item->IsLocal()) return true;
    }
    return false;
}

// --- order ----------------------------------------------------------------------------------

void TkvSQL::ResetLimitAfterOrderChange() {
    // Unlike RebuildConditions, this also limits an INCLOAD statement whose limit currently stands
    // at -1: a new order returns it to 64.
    if (m_state->GetLoadLimit() != -1 || m_incrementalLoad) m_state->SetLoadLimit(DefaultLoadLimit);
}

void TkvSQL::ClearOrder() {
    // Only the user's sort columns go; the columns from SetIndexOrder stay in force.
    if (m_orderList.isEmpty()) return;
    m_orderList.clear();
    m_orderColumns.clear();
    ResetLimitAfterOrderChange();
    m_rebuildNeeded = true;
}

QString TkvSQL::ColumnExpression(const QString& FieldName) {
    // A lookup field has no column of its own in the derived table, so its key field is used,
    // exactly as the lookup info spells it.
    if (TkvLookupInfo* info = m_state->FindLookupInfo(FieldName)) return info->KeyField;
    return DerivedTable + QLatin1Char('.') + m_state->GetFactory()->QuoteName(FieldName);
}

// Adds a test on the joining key beside ACondition and never replaces it. The key test is possible
// only for an ungrouped SELECT that is not yet written as a derived table, and only when
// FindJoinedColumn can trace the field to a joined table; every other case returns ACondition
// unchanged.
QString TkvSQL::KeysFirstCondition(const QString& FieldName, const QString& ACondition,
                                   const QString& ATest) {
    TkvSelectParser& P = *m_parsed;
    if (m_state->FindLookupInfo(FieldName) || !P.IsSelect() || P.HasGroupBy() ||
        m_statement.contains(DerivedTable))
        return ACondition;
    const std::optional<TkvJoinedColumn> joined =
        FindJoinedColumn(P.GetSelectWithoutTop(), P.GetFrom(), FieldName);
    if (!joined) return ACondition;
    const QString key = DerivedTable + QLatin1Char('.') + m_state->GetFactory()->QuoteName(joined->KeyName);
    return QStringLiteral("(%1 AND %2)").arg(ACondition, JoinedKeysCondition(*joined, key, ATest));
}

void TkvSQL::AddOrder(const QString& FieldName, quint8 Direction) {
    // A column bound to no field has nothing the database could order by.
    if (Direction == 0 || FieldName.trimmed().isEmpty()) return;
    const QString expr = SortExpression(FieldName);
    // Kept without DESC, in step with m_orderList, so that SortItems can recognise a column
    // whatever its direction.
    m_orderColumns << expr;
    if (!m_orderList.isEmpty()) m_orderList += QLatin1Char(',');
    m_orderList += expr;
    if (Direction == 2) m_orderList += QStringLiteral(" DESC");
    ResetLimitAfterOrderChange();
    m_rebuildNeeded = true;
}

QString TkvSQL::SortExpression(const QString& FieldName) {
    const QString expr = ColumnExpression(FieldName);
    const QString postfix = App()->GetCollateWrapper(true, 0);
    // The collation is tested first because IsStringColumn may have to open a probe dataset;
    // without a collation that cost is avoided.
    if (!postfix.isEmpty() && IsStringColumn(FieldName))
        return App()->GetCollateWrapper(false, 0) + expr + postfix;
    return expr;
}

// Takes names such as "Name;Date" and always sorts them ascending. The finished expressions are
// compared, not the names, so the same index set again neither resets the limit nor asks for a
// rebuild.
void TkvSQL::SetIndexOrder(const QString& FieldNames) {
    QStringList columns;
    for (const QString& name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        columns << SortExpression(name.trimmed());
    if (columns == m_indexColumns) return;
    m_indexColumns = columns;
    ResetLimitAfterOrderChange();
    m_rebuildNeeded = true;
}

// An empty result tells the callers that the list has no order to rely on: ReadTailAtNextOpen then
// refuses, and WindowWanted opens no window.
QString TkvSQL::ListOrderItems() {
    TkvSelectParser& P = *m_parsed;
    if (!P.IsSelect() || m_statement.contains(DerivedTable)) return QString();
    QString items = SortItems();
    if (items.isEmpty())
        items = P.GetOrderBy().contains(u'.') ? OuterOrderItems(P.GetSelectWithoutTop(), P.GetOrderByItems())
                                              : P.GetOrderByItems();
    if (items.trimmed().isEmpty() && !m_keyFieldName.isEmpty())
        items = DerivedTable + QLatin1Char('.') + m_state->GetFactory()->QuoteName(m_keyFieldName);
    return items.trimmed();
}

bool TkvSQL::ReadTailAtNextOpen(int ARows) {
    // On refusal nothing has changed, so the caller can go on with a normal open.
    if (ARows <= 0 || m_emptyResult || ListOrderItems().isEmpty()) return false;
    m_tailRows = ARows;
    m_rebuildNeeded = true;
    return true;
}

QString TkvSQL::SortItems() const {
    // A column named twice would be refused by the server.
    QString items = m_orderList;
    // The user's columns come first and win: a sort by Name descending with the index "Name;Date"
    // gives Name DESC, then Date, the index's own Name being skipped.
    for (const QString& column : m_indexColumns) {
        if (m_orderColumns.contains(column, Qt::CaseInsensitive)) continue;
        if (!items.isEmpty()) items += QLatin1Char(',');
        items += column;
    }
    return items;
}

bool TkvSQL::IsStringColumn(const QString& FieldName) {
    kvdata::DataSet* ds = m_state->GetDataSet();
    // Fields that already exist answer without a query, and a name not among them counts as no
    // string. Only a dataset without fields needs the probe, whose answer is then cached.
    if (ds && ds->fieldCount() > 0) {
        const kvdata::Field* f = ds->findField(FieldName);
        return f && IsStringFieldType(f->dataType());
    }
    if (!m_stringColumns) BuildStringColumns();
    return m_stringColumns->contains(FieldName, Qt::CaseInsensitive);
}

// One structure-only open of the statement without its ORDER BY, on a temporary dataset of the
// same factory; its string columns are kept until the select list changes.
void TkvSQL::BuildStringColumns() {
    // Set before anything can fail, since IsStringColumn dereferences the list right after this
    // call; the early return for a missing probe relies on it too.
    m_stringColumns = QStringList();
    TkvSelectParser p(ComposeSQL());
    const QString probeSQL = PutParams(p.GetHead() + p.GetSelectPart() + p.GetFrom() + p.GetWhere() +
                                       p.GetGroupBy() + p.GetTail());
    try {
        std::unique_ptr<kvdata::DataSet> probe(m_state->GetFactory()->CreateDataSet(probeSQL, false, true));
        if (!probe) return;
        if (TkvStatementList* list = m_state->GetStatementList()) {
            TkvStatementList* target = AsDS(probe.get())->GetStatementList();
            for (const QString& statement : list->Items())
                target->Add(statement);
        }
        // Must come before open(): the probe is wanted for its field types, not its rows.
        AsDEO(probe.get())->GetSQLObject()->SetEmptyResult(true);
        probe->open();
        QStringList names;
        for (int i = 0; i < probe->fieldCount(); ++i) {
            if (IsStringFieldType(probe->field(i)->dataType())) names << probe->field(i)->fieldName();
        }
        m_stringColumns = names;
    } catch (...) {
        // No column counts as a string column: the sort then goes without the collation.
        m_stringColumns = QStringList();
    }
}

// --- parameters -------------------------------------------------------------------------------

bool TkvSQL::SetParamLiteral(const QString& Name, const QString& Literal) {
    return m_params.SetLiteral(Name, Literal);
}

bool TkvSQL::SetParamValue(const QString& Name, const QVariant& Value) {
    return m_params.SetValue(Name, Value);
}

QString TkvSQL::PutParams(const QString& S) {
    return m_params.Substitute(S, m_state->GetFactory());
}

// --- statement --------------------------------------------------------------------------------

void TkvSQL::ClearAll() {
    // The link condition, the index order and the keep-key value are not touched here and survive.
    m_keyValueFilter = Null();
    SetFilter(QString());
    m_filterID.clear();
    m_filterText.clear();
    ClearPopupFilters();
    ClearOrder();
}

void TkvSQL::SetSQLText(const QString& S) {
    if (kvdata::DataSet* ds = m_state->GetDataSet()) ds->close();
    auto parsed = SharedParse(S);
    // Compares with the previous parse, so it has to run before m_parsed is replaced below. A new
    // statement with the same select part keeps the cached string columns and saves another probe.
    if (m_stringColumns &&
        parsed->GetSelectPart().compare(m_parsed->GetSelectPart(), Qt::CaseInsensitive) != 0)
        m_stringColumns.reset();
    m_statement = S;
    m_parsed = std::move(parsed);
    TkvSelectParser& p = *m_parsed;

    m_incrementalLoad = HasMarker(S, QLatin1StringView("/*INCLOAD*/"));
    if (p.IsSelect() && m_incrementalLoad) {
        // A limit that has already grown is kept; only "no limit" becomes 64. A statement without
        // the marker, or one that is no SELECT, always loses its limit.
        if (m_state->GetLoadLimit() == -1) m_state->SetLoadLimit(DefaultLoadLimit);
    } else {
        m_state->SetLoadLimit(-1);
    }
    m_noKeepKeyInOrder = HasMarker(S, QLatin1StringView("/*NO_KEEPIDVALUE_IN_ORDER*/"));
    if (m_state->GetLoadLimit() >= 0) m_state->SetAskPoint(ReadAskPoint(S));

    m_params.Reset(MacroNames(S));
    RefreshFilterParams();
    // Filters and sort columns set earlier are still in force and go into the new text at once; a
    // caller that wants a clean start calls ClearAll.
    Apply();
}

// Joins two conditions and lets the keep-key row through whatever they say: "x=1" and "y=2" with
// kept key 5 in ID give "((x=1) AND y=2) OR VudodIrudi.ID=5". With one side empty the other is
// used alone. With both empty nothing is added, since an unconditional list holds the kept row
// anyway.
QString TkvSQL::Combine(const QString& A, const QString& B) {
    const QString a = A.trimmed();
    const QString b = B.trimmed();
    QString result = !a.isEmpty() && !b.isEmpty() ? Format(QStringLiteral("(%s) AND %s"), {a, b}) : a + b;
    if (!result.isEmpty() && !m_emptyResult && !KeyValueFilterSet() && KeepKeySet())
        result = Format(QStringLiteral("(%s) OR %s.%s=%s"),
                        {result, DerivedTable, m_keyFieldName, KeepKeyLiteral()});
    return result;
}

// The keep-key row first, then the items; "ORDER BY " in front of a non-empty result.
QString TkvSQL::OrderRule(const QString& Items) {
    QString list = Items;
    // The CASE sorts the kept row to the top, as in "(CASE WHEN VudodIrudi.ID=5 THEN 0 ELSE 1
    // END),Name", so a TOP limit cannot cut it off. Empty results and single-key reads need no
    // such rule.
    if (!m_emptyResult && !KeyValueFilterSet() && KeepKeySet() && !m_noKeepKeyInOrder) {
        list = Format(QStringLiteral("(CASE WHEN %s.%s=%s THEN 0 ELSE 1 END)%s"),
                      {DerivedTable, m_keyFieldName, KeepKeyLiteral(),
                       Items.isEmpty() ? QString() : QLatin1Char(',') + Items});
    }
    return list.isEmpty() ? list : QStringLiteral("ORDER BY ") + list;
}

bool TkvSQL::WindowWanted() {
    TkvSelectParser& P = *m_parsed;
    // A statement with its own TOP is excluded because the window's TOP would take its place in
    // Compose and the list could grow past it.
    if (!P.IsSelect() || m_emptyResult || KeyValueFilterSet() || m_tailRows > 0 || m_state->IsClientSide() ||
        m_state->GetLoadLimit() != -1 || !P.GetTop().trimmed().isEmpty() ||
        m_statement.contains(DerivedTable))
        return false;
    // The key orders the rows the user's order leaves equal: one plain column of the list.
    if (m_keyFieldName.isEmpty() || m_keyFieldName.contains(u';') || m_keyFieldName.contains(u','))
        return false;
    kvdata::DataSet* ds = m_state->GetDataSet();
    if (ds && ds->fieldCount() > 0 && !ds->findField(m_keyFieldName)) return false;
    // Only the user's sort, the filter and server-side pop-up items count; a link condition or an
    // index order alone does not open a window.
    bool narrowed = !m_orderList.isEmpty() || !m_filter.isEmpty();
    for (const auto& item : m_popupFilters)
        narrowed = narrowed || !item->IsLocal();
    return narrowed && !ListOrderItems().isEmpty();
}

QString TkvSQL::ComposeSQL() {
    return Compose(0);
}

QString TkvSQL::Compose(int AWindowTop) {
    const QString& T = m_statement;
    TkvSelectParser& P = *m_parsed;
    const int limit = m_state->GetLoadLimit();
    const QString sortItems = SortItems();
    // With nothing to add, the stored text runs as it is, its own TOP and ORDER BY included. A
    // kept key alone already forces the wrapping, because its CASE needs an outer ORDER BY.
    const bool wrapped =
        P.IsSelect() && (!sortItems.isEmpty() || !m_conditions.isEmpty() || m_emptyResult || m_tailRows > 0 ||
                         KeyValueFilterSet() || limit != -1 || (KeepKeySet() && !m_noKeepKeyInOrder));
    QString S;
    if (!wrapped) {
        S = T;
    } else {
        QString condition;
        QString order;
        // The cases exclude each other in this order: an empty result beats the key filter, which
        // beats the normal conditions. The first two set no order, having at most a lookup by key
        // to read.
        if (m_emptyResult) {
            condition = QStringLiteral("0<>0");
        } else if (KeyValueFilterSet()) {
            condition = m_keyFieldName + QLatin1Char('=') + m_state->GetFactory()->VarToSQL(m_keyValueFilter);
        } else {
            condition = m_conditions;
            if (sortItems.isEmpty() && (!KeepKeySet() || m_noKeepKeyInOrder)) {
                // Qualified names of the statement's own ORDER BY cannot be seen outside the
                // derived table: they are mapped onto the select list's output names, and the
                // ORDER BY is dropped only when one of them has none.
                order = OrderRule(P.GetOrderBy().contains(u'.')
                                      ? OuterOrderItems(P.GetSelectWithoutTop(), P.GetOrderByItems())
                                      : P.GetOrderByItems());
            } else {
                order = OrderRule(sortItems);
            }
        }

        QString body;
        if (T.contains(DerivedTable)) {
            // Already written as a derived table: the conditions go into the statement itself.
            // A HAVING standing in the WHERE clause's place stays a HAVING, after them.
            const bool having = P.WhereIsHaving();
            QString W = Combine(having ? QString() : P.GetWhereCondition(), condition);
            if (!W.isEmpty()) W = CRLF + QStringLiteral("WHERE ") + W;
            if (having) W += CRLF + P.GetWhere().trimmed();
            body = P.GetSelectPart() + P.GetFrom() + W + P.GetGroupBy() + CRLF + order;
        } else {
            QString limitText;
            if (!m_emptyResult)
                limitText = limit == -1 ? P.GetTop() : QStringLiteral("TOP ") + QString::number(limit + 1);
            // The window's TOP replaces the one chosen above, and its order ends with the key.
            // Without that last column, rows equal in the sort could change places between two
            // windows and the larger one would not begin with the smaller.
            if (AWindowTop > 0) {
                limitText = QStringLiteral("TOP ") + QString::number(AWindowTop);
                order = OrderRule(WithKeyLast(ListOrderItems(), m_keyFieldName,
                                              DerivedTable + QLatin1Char('.') +
                                                  m_state->GetFactory()->QuoteName(m_keyFieldName)));
            }
            // The statement's TOP and ORDER BY are left out here and put outside: SQL Server
            // refuses an ORDER BY in a derived table without TOP, and a TOP left inside would cut
            // rows before the conditions are tested.
            const QString inner = P.GetSelectWithoutTop() + P.GetFrom() + P.GetWhere() + P.GetGroupBy();
            // The alias written out here has to equal DerivedTable, because column expressions,
            // conditions and sort items are qualified with that constant.
            body = Format(QStringLiteral("SELECT %s\r\n * FROM (%s\r\n) VudodIrudi "), {limitText, inner});
            const QString W = Combine(QString(), condition);
            const QString tailOrder =
                m_tailRows > 0 && !m_emptyResult && !KeyValueFilterSet() ? ListOrderItems() : QString();
            // For the last 3 of the rows 1 to 10 the inner query reads 10, 9, 8 and the outer one
            // returns 8, 9, 10. Both levels carry the same alias, so the same qualified sort items
            // are valid in each.
            if (!tailOrder.isEmpty()) {
                // The list's last rows: the first ones of the reverse order, turned back.
                body = QStringLiteral("SELECT * FROM (SELECT TOP %1 * FROM (%2\r\n) %3 ")
                           .arg(QString::number(m_tailRows), inner, DerivedTable);
                if (!W.isEmpty()) body += CRLF + QStringLiteral("WHERE ") + W;
                body += CRLF + QStringLiteral("ORDER BY ") + ReversedOrderItems(tailOrder) + CRLF +
                        QStringLiteral(") ") + DerivedTable + CRLF + QStringLiteral("ORDER BY ") + tailOrder;
            } else {
                if (!W.isEmpty()) body += CRLF + QStringLiteral("WHERE ") + W;
                if (!order.isEmpty()) body += CRLF + order;
            }
        }
        S = P.GetHead() + CRLF + body + CRLF + P.GetTail();
    }
    // Runs for unwrapped statements too. The stored SELECT can test the macro to see whether it is
    // opened with an empty result (1) or for its rows (0).
    if (P.IsSelect())
        S.replace(QStringLiteral("#ForFields#"), m_emptyResult ? QStringLiteral("1") : QStringLiteral("0"),
                  Qt::CaseInsensitive);
    return S;
}

QString TkvSQL::Finished(const QString& AComposed) {
    // Parameters go in first, so the marker test and the parse below see the text that will really
    // run.
    QString T = PutParams(AComposed);
    if (!m_emptyResult && !HasMarker(T, QLatin1StringView("/*NO_OPTION_FAST*/")) &&
        !m_state->IsClientSide() && SharedParse(T)->IsSelect()) {
        // Without a load limit the hint is given the default of 64 rows.
        const int limit = m_state->GetLoadLimit();
        T = WithFastHint(T, limit != -1 ? limit : DefaultLoadLimit);
    }
    return T;
}

void TkvSQL::Apply() {
    // The window's statement is kept as applied: the reader grows it later, when the composer's
    // state may have moved on towards the next open.
    m_windowTemplate = WindowWanted() ? Finished(Compose(WindowMark)) : QString();
    // The same template serves the first open, with 256 rows, and each later growth, so all
    // windows share conditions and order.
    m_state->SetExecutedSQL(IsWindowed() ? WindowStatement(m_windowTemplate, FirstWindowRows)
                                         : Finished(Compose(0)));
    m_rebuildNeeded = false;
    // A tail is read once: the open after it reads the list from its start again.
    m_tailOpen = m_tailRows > 0 && !m_emptyResult && !ListOrderItems().isEmpty();
    if (m_tailRows > 0) {
        // The request is dropped even when no tail could be composed. Only after a real tail does
        // the rebuild stay needed, so that the next open does not run the tail's text again.
        m_tailRows = 0;
        m_rebuildNeeded = m_tailOpen;
    }
}

// Puts the wanted row count in place of the mark: "TOP 1999999999" becomes "TOP 256". Only the
// first occurrence changes, and the outer SELECT carrying it stands before the stored query. A
// template without the mark, or a count of zero or less, gives an empty text.
QString TkvSQL::WindowStatement(const QString& ATemplate, int ATop) {
    if (ATemplate.isEmpty() || ATop <= 0) return QString();
    QString text = ATemplate;
    const QString mark = QStringLiteral("TOP ") + QString::number(WindowMark);
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? QString() : text.replace(at, mark.size(), QStringLiteral("TOP ") + QString::number(ATop));
}

namespace {

// The composer's view of a statement without a dataset: no lookups, fields or
// statement list; rows read in full.
class StatementState final : public TkvSQLState {
public:
    explicit StatementState(IkvDSFactory* AFactory) : m_factory(AFactory) {}
    IkvDSFactory* GetFactory() override { return m_factory; }
    TkvLookupInfo* FindLookupInfo(const QString&) override { return nullptr; }
    TkvStatementList* GetStatementList() override { return nullptr; }
    kvdata::DataSet* GetDataSet() override { return nullptr; }
    // Being client-side keeps the composer from opening a window and from adding the fast hint.
    bool IsClientSide() override { return true; }
    int GetLoadLimit() override { return m_loadLimit; }
    void SetLoadLimit(int Value) override { m_loadLimit = Value; }
    void SetAskPoint(int) override {}
    // Apply delivers its text here, and ComposeStatement picks it up.
    void SetExecutedSQL(const QString& SQL) override { Executed = SQL; }
    QString Executed;

private:
    IkvDSFactory* m_factory;
    int m_loadLimit = -1;
};

} // namespace

QString ComposeStatement(IkvDSFactory* AFactory, const QString& SQL) {
    // Without a macro or marker the composition gives the text back unchanged.
    if (!SQL.contains(u'#') && !HasMarker(SQL, QLatin1StringView("/*INCLOAD*/"))) return SQL;
    // Declared before the composer, which keeps a plain pointer to it, so that it is destroyed
    // after the composer.
    StatementState state(AFactory);
    TkvSQL composer(&state);
    composer.SetSQLText(SQL);
    return state.Executed;
}

} // namespace kv

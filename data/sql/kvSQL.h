#pragma once
// The composer of the statement a dataset actually runs. The stored query becomes the derived
// table VudodIrudi, and the filter, the column filters, the sort columns, the key rules and the
// incremental row limit are put around it; what stands before the query (declarations, a WITH
// part) and after it (OPTION, FOR, COMPUTE) stays where it was. Comment markers in the stored
// statement steer it. One per dataset, owned by the dataset extension (TkvSQLState).
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "data/sql/kvPopupFilterItem.h"
#include "data/sql/kvSQLParams.h"
#include "data/sql/kvSQLState.h"

#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kv {

class TkvSelectParser;

class TkvSQL final : public IkvSQL {
public:
    // The name of the derived table around the stored query.
    static inline const QString DerivedTable = QStringLiteral("VudodIrudi");
    // First incremental-load limit, and the limit after an order or condition change.
    static constexpr int DefaultLoadLimit = 64;
    static constexpr int DefaultAskPoint = 1024;
    // The rows of a list's first window (see IsWindowed).
    static constexpr int FirstWindowRows = 256;

    explicit TkvSQL(TkvSQLState* AState);
    ~TkvSQL() override;

    // --- IkvSQL
    QString GetFilter() override { return m_filter; }
    void SetFilter(const QString& Condition) override;
    QString GetFilterID() override { return m_filterID; }
    void SetFilterID(const QString& Value) override { m_filterID = Value; }
    QString GetFilterText() override { return m_filterText; }
    void SetFilterText(const QString& Value) override { m_filterText = Value; }
    QString ComposeSQL() override;
    void SetSQLText(const QString& S) override;
    bool GetEmptyResult() override { return m_emptyResult; }
    void SetEmptyResult(bool Value) override;
    QString GetWhere() override { return m_conditions; }
    QString GetKeyFieldName() override { return m_keyFieldName; }
    void SetKeyFieldName(const QString& Value) override { m_keyFieldName = Value; }
    QVariant GetKeepKeyValue() override { return m_keepKeyValue; }
    void SetKeepKeyValue(const QVariant& Value) override;
    bool GetNoKeepKeyInOrder() override { return m_noKeepKeyInOrder; }
    void GetPopupFilterCaptions(QStringList& List) override;
    void ClearPopupFilters() override;
    void AddPopupFilter(quint8 Kind, QObject* Control, const QVariant& Value) override;
    void DeletePopupFilter(int Index) override;
    bool HasPopupFilters() override { return !m_popupFilters.empty(); }
    bool HasLocalPopupFilters() override;
    void ClearOrder() override;
    void AddOrder(const QString& FieldName, quint8 Direction) override;
    bool ReadTailAtNextOpen(int ARows) override;
    bool IsTailOpen() override { return m_tailOpen; }
    void SetKeyValueFilter(const QVariant& Value) override;
    void ClearAll() override;

    // --- for the dataset extension
    QString GetStatement() const { return m_statement; }
    bool GetIncrementalLoad() const { return m_incrementalLoad; }
    QVariant GetKeyValueFilter() const { return m_keyValueFilter; }
    bool GetRebuildNeeded() const { return m_rebuildNeeded; }
    void SetRebuildNeeded(bool Value) { m_rebuildNeeded = Value; }
    // The condition that restricts a detail to its master's current record, joined
    // to the filter's; empty without a link.
    void SetLinkCondition(const QString& Condition);
    QString GetLinkCondition() const { return m_linkCondition; }
    // The dataset's index: its fields (";"-list) sort after the user's sort
    // columns (ClearOrder/AddOrder), which they never replace.
    void SetIndexOrder(const QString& FieldNames);
    // Composes the executed text and hands it to the client dataset; clears rebuild needed.
    void Apply();
    // The applied statement's window, empty when it reads none. A server-cursor list the user
    // sorted or filtered asks for its first FirstWindowRows rows only (a TOP the database sorts
    // or filters for, instead of ordering every row before the first one comes); its reader
    // asks for more with WindowStatement as the rows are wanted. The order ends with the key,
    // so every window starts with the rows of the smaller ones.
    const QString& WindowTemplate() const { return m_windowTemplate; }
    bool IsWindowed() const { return !m_windowTemplate.isEmpty(); }
    // A window's statement for the list's first ATop rows; empty for an empty template.
    static QString WindowStatement(const QString& ATemplate, int ATop);
    // S with the parameters that have a value put in.
    QString PutParams(const QString& S);

    // Parameters: a caller's SQL literal is put in as it stands; a plain value (for example one
    // a user typed) is put in as the formatter's literal of it. False for an unknown name.
    const TkvSQLParams& Params() const { return m_params; }
    bool SetParamLiteral(const QString& Name, const QString& Literal);
    bool SetParamValue(const QString& Name, const QVariant& Value);

    // The expression of a dataset field in the composed statement: a lookup field's key field,
    // else the field's column of the derived table.
    QString ColumnExpression(const QString& FieldName);
    // ACondition, a test of a field that only rows with a value pass (ATest after the column:
    // "LIKE N'%a%'", "= 5"), with the keys first when the statement takes the field from a table
    // it joins by key (kvJoinedColumn.h): the same rows, found without looking up every row's
    // joined value. ACondition itself otherwise.
    QString KeysFirstCondition(const QString& FieldName, const QString& ACondition, const QString& ATest);
    const std::vector<std::unique_ptr<TkvPopupFilterItem>>& PopupFilters() const { return m_popupFilters; }
    TkvSQLState* State() const { return m_state; }

private:
    void RebuildConditions();
    void RefreshFilterParams();
    void ResetLimitAfterOrderChange();
    bool IsStringColumn(const QString& FieldName);
    void BuildStringColumns();
    QString OrderRule(const QString& Items);
    QString SortExpression(const QString& FieldName);
    QString SortItems() const;
    // What the list is ordered by: the sort columns, else the statement's own ORDER BY, else the
    // key; empty when nothing orders it (or the statement is a derived table already).
    QString ListOrderItems();
    QString Combine(const QString& A, const QString& B);
    // The user's sort columns or a filter narrow a list read through a server cursor.
    bool WindowWanted();
    // The statement, read through a window of its first AWindowTop rows when > 0.
    QString Compose(int AWindowTop);
    // A composed text with its parameters put in and the server cursor's hint.
    QString Finished(const QString& AComposed);
    QString KeepKeyLiteral();
    bool KeepKeySet() const;
    bool KeyValueFilterSet() const;
    QStringList MacroNames(const QString& Text);

    TkvSQLState* m_state;
    QString m_statement;
    std::shared_ptr<TkvSelectParser> m_parsed; // of m_statement (SharedParse)
    QString m_orderList;                       // the user's sort columns, with DESC
    QStringList m_orderColumns;                // their expressions
    QStringList m_indexColumns;                // the index's expressions
    bool m_emptyResult = false;
    QString m_conditions;
    QString m_filter;
    QString m_linkCondition;
    QString m_filterID;
    QString m_filterText;
    std::vector<std::unique_ptr<TkvPopupFilterItem>> m_popupFilters;
    bool m_rebuildNeeded = false;
    QVariant m_keyValueFilter;
    QVariant m_keepKeyValue;
    QString m_keyFieldName;
    bool m_noKeepKeyInOrder = false;
    bool m_incrementalLoad = false;
    int m_tailRows = 0;      // > 0: the next composed statement reads the list's last rows
    bool m_tailOpen = false; // the last applied statement was such a tail
    // The applied window statement with WindowMark rows in its TOP; empty when it reads none.
    QString m_windowTemplate;
    static constexpr int WindowMark = 1999999999;
    TkvSQLParams m_params;
    std::optional<QStringList> m_stringColumns;
};

// The text a fresh client-side dataset of AFactory would run for SQL: its
// markers and "#ForFields#" resolved as the composer does. For scalar queries
// and statements run without a dataset of their own.
QString ComposeStatement(IkvDSFactory* AFactory, const QString& SQL);

} // namespace kv

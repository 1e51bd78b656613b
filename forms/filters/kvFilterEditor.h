#pragma once
// The window in which a user manages the saved filters of one object: choose, create, name,
// copy and delete filters and edit their condition rows; saving tests the condition first.
#include "forms/bases/kvModalForm.h"
#include "forms/filters/kvFilterStore.h"
#include "forms/filters/kvFilterValueEditors.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace kv {

class TfrmFilterAgend : public TkvModalForm {
    Q_OBJECT
public:
    // The filters of AObjectID (kind 1 form, 2 report) over the dataset statement AStatement
    // whose allowed columns are AColumns.
    TfrmFilterAgend(int AKind, const QString& AObjectID, const QString& AStatement,
                    const QList<filters::FilterColumn>& AColumns, QWidget* AParent = nullptr);

    // Chooses a filter by id (empty: none).
    void SelectFilter(const QString& AFilterID);
    QString CurrentFilterID() const;
    // The lists look-up columns offer their constants from, by field name (lower case).
    void SetLookupLists(const QHash<QString, filters::FilterLookupList>& ALists);
    // True when something was saved, copied or deleted.
    bool Changed() const { return m_changed; }

    // The operations behind the buttons.
    // Asks the names and flags of a new filter (of the current one with AEdit).
    void EditNames(bool AEdit);
    void CreateFilter(const QHash<int, QString>& ANames, bool APublic, bool ADefault);
    void AddRow();
    void DeleteRow();
    bool TestFilter();
    bool SaveFilter();
    void CopyFilter();
    void DeleteFilter();

    QComboBox* cboFilters;
    QTableWidget* grdFilter;
    QPushButton* btnSave;
    QToolButton* spbAdd;
    QToolButton* spbEdit;
    QToolButton* spbCopy;
    QToolButton* spbDel;

    enum Column {
        colRow,
        colOpen,
        colColumn,
        colOperator,
        colAsk,
        colValueType,
        colValue,
        colValueSQL,
        colClose,
        colRowOper,
        colCount
    };

private:
    void LoadFilters(const QString& ASelect);
    void LoadRows();
    void SetRow(int AIndex, const filters::FilterRow& ARow);
    QList<filters::FilterRow> Rows() const;
    // The row whose cell in AColumn holds AWidget; -1 when none.
    int RowOf(QWidget* AWidget, int AColumn) const;
    // The operator list and the value editor that fit the row's column, operator and value type.
    void RefreshRow(int ARow, bool AOperators);
    QWidget* CreateValueEditor(int ARow);
    QWidget* CreateTypedValueEditor(int ARow);
    QWidget* CreateListEditor(int ARow, QTableWidgetItem* AItem);
    QWidget* CreateValueSQLEditor(const QString& ACommandID);
    // Lets the user define or choose a named list command; the chosen id, or ACurrent.
    QString EditListCommand(const QString& ACurrent);
    void LoadListCommands();
    void SetModified(bool AValue);
    void UpdateButtons();

    int m_kind;
    QString m_objectID;
    QString m_statement;
    QList<filters::FilterColumn> m_columns;
    filters::FilterStore m_store;
    QList<filters::SavedFilter> m_filters;
    QHash<QString, QHash<int, QString>> m_newNames; // names of filters not yet saved
    QList<QString> m_rowIDs;
    QList<QPair<QString, QString>> m_listCommands; // id, name
    QHash<QString, filters::FilterLookupList> m_lookups;
    QLabel* lblFilterCap;
    QPushButton* btnNewRow;
    QPushButton* btnDeleteRow;
    int m_highestRow = 0;
    bool m_changed = false;
    bool m_loading = false;
};

} // namespace kv

#pragma once
// The pivot configuration dialog: the fields' places, totals, sorting, display, top values and
// grouping, the field groups, and an inspector over the grid's own options. Fields and groups
// are edited as copies and written back in one update of the grid when the dialog closes with
// "&Close"; the inspector acts on the grid at once.
#include "controls/pivot/kvDBPivotGrid.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QTabWidget;

namespace kv {

class TfrmPivotConfigForm : public QDialog {
    Q_OBJECT
public:
    // The rows the dialog edits: one per pivot field (ID = its index) and one per group.
    struct TkvFieldRow {
        int ID = 0;
        QString Name, Caption, DisplayFormat;
        int Area = 0, AreaIndex = 0, GroupInterval = 0, GroupIntervalRange = 0, SortOrder = 0,
            SortBySummaryField = -1, SortBySummaryType = 0, TopValueCount = 0, TotalsVisibility = 0,
            SummaryType = 0, SummaryVariation = 0;
        bool GroupExpanded = true, TopValueShowOthers = false;
        QList<TkvPivotGridField::CustomTotal> CustomTotals;
    };
    struct TkvGroupRow {
        int ID = 0;
        QString Caption;
        int Area = 0, AreaIndex = 0;
        bool Visible = true;
        QList<int> Fields;
    };

    explicit TfrmPivotConfigForm(QWidget* AParent = nullptr);
    void SetPivotGrid(TkvDBPivotGrid* APivotGrid);
    // False without a grid; true when the dialog closed with "&Close" and wrote fields and groups.
    bool Execute();

    // The inspector shows a property only when its name is in the dialog's list.
    static bool ViewFilterProperty(const QString& AName);

    QTabWidget* Pages() const { return m_pages; }
    QListWidget* FieldList() const { return m_fieldList; }
    QTreeWidget* Inspector() const { return m_inspector; }
    const QVector<TkvFieldRow>& FieldRows() const { return m_fields; }
    const QVector<TkvGroupRow>& GroupRows() const { return m_groups; }

private:
    void BuildFieldsPage();
    void BuildGroupsPage();
    void LoadFields();
    void LoadGroups();
    void ShowGroups();
    void LoadInspector();
    void SaveFields();
    void SaveGroups();
    // The editors show the current field row; their changes go into it.
    void ShowFieldRow();
    void FieldEdited();
    void ShowGroupFields();
    TkvFieldRow* CurrentField();
    TkvGroupRow* CurrentGroup();

    QPointer<TkvDBPivotGrid> m_grid;
    QVector<TkvFieldRow> m_fields;
    QVector<TkvGroupRow> m_groups;
    bool m_showing = false;

    QTabWidget* m_pages;
    QListWidget* m_fieldList;
    QLineEdit *m_caption, *m_displayFormat;
    QComboBox *m_area, *m_totals, *m_summary, *m_variation, *m_sortOrder, *m_sortField, *m_sortType,
        *m_interval;
    QSpinBox *m_areaIndex, *m_topCount, *m_intervalRange;
    QCheckBox *m_showOthers, *m_groupExpanded;
    QTableWidget* m_customTotals;
    QTableWidget* m_groupTable;
    QListWidget* m_groupFields;
    QComboBox* m_groupFieldPick;
    QTreeWidget* m_inspector;
};

} // namespace kv

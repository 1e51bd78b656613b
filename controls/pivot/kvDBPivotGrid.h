/*
 * Declares a pivot grid widget and the objects it is set up with: fields, named field groups, five
 * option objects and a table model. Settings are public members that also serve as Qt properties,
 * so code can set them directly while dialogs and stores reach them by name. Only the second way
 * emits Changed by itself; code that assigns members has to emit the signal. The grid keeps the
 * aggregated result, and the model holds nothing but a pointer back to it. A caller that changes
 * many settings puts them between BeginUpdate and EndUpdate.
 */
#pragma once
// The data-aware pivot grid: fields made from the bound dataset, placed in the row, column,
// data and filter areas, aggregated over the loaded rows (kvgrid::BuildPivot) and shown as a
// cell view with row and column headers under a strip of the areas' field headers.
#include "controls/pivot/kvPivotFilterPopup.h"
#include "platform/data/DataSource.h"
#include "platform/grid/PivotEngine.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

class QTableView;
class QLabel;
class QToolButton;

namespace kv {

class TkvDBPivotGrid;

// One pivot field: where it sits, how its values are grouped, sorted, filtered and summed up. For
// a MEMBER property with NOTIFY, the generated setter compares first and emits Changed only when
// the value differs. FieldName, AllowedAreas, Hidden, Width and GroupIndex have no NOTIFY, so
// setting them is silent.
class TkvPivotGridField : public QObject {
    Q_OBJECT
public:
    // The numeric values matter for this and the other enums here: the configuration dialog lists
    // the names in the same order and uses the position as the value. faRow is 3 and stMax is 3
    // because they come fourth in their lists. A name inserted or moved here needs the same change
    // in the dialog's list.
    enum TkvPivotArea { faColumn, faData, faFilter, faRow };
    Q_ENUM(TkvPivotArea)
    enum TkvPivotTotalsVisibility { tvAutomatic, tvCustom, tvNone };
    Q_ENUM(TkvPivotTotalsVisibility)
    enum TkvPivotSummaryType {
        stCount,
        stSum,
        stMin,
        stMax,
        stAverage,
        stStdDev,
        stStdDevP,
        stVariance,
        stVarianceP,
        stCustom
    };
    Q_ENUM(TkvPivotSummaryType)
    enum TkvPivotSummaryVariation { svNone, svAbsolute, svPercent };
    Q_ENUM(TkvPivotSummaryVariation)
    enum TkvPivotSortOrder { soNone, soAscending, soDescending };
    Q_ENUM(TkvPivotSortOrder)
    enum TkvPivotGroupInterval {
        giDefault,
        giDate,
        giDateDay,
        giDateDayOfWeek,
        giDateDayOfYear,
        giDateWeekOfMonth,
        giDateWeekOfYear,
        giDateMonth,
        giDateQuarter,
        giDateYear,
        giYearAge,
        giMonthAge,
        giWeekAge,
        giDayAge,
        giAlphabetical,
        giNumeric,
        giCustom
    };
    Q_ENUM(TkvPivotGroupInterval)

    Q_PROPERTY(QString FieldName MEMBER FieldName)
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY Changed)
    Q_PROPERTY(TkvPivotArea Area MEMBER Area NOTIFY Changed)
    Q_PROPERTY(int AreaIndex MEMBER AreaIndex NOTIFY Changed)
    Q_PROPERTY(int AllowedAreas MEMBER AllowedAreas)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
    Q_PROPERTY(bool Hidden MEMBER Hidden)
    Q_PROPERTY(int Width MEMBER Width)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat NOTIFY Changed)
    Q_PROPERTY(TkvPivotSortOrder SortOrder MEMBER SortOrder NOTIFY Changed)
    Q_PROPERTY(QString SortBySummaryInfo READ SortBySummaryInfo WRITE SetSortBySummaryInfo NOTIFY Changed)
    Q_PROPERTY(TkvPivotSummaryType SummaryType MEMBER SummaryType NOTIFY Changed)
    Q_PROPERTY(TkvPivotSummaryVariation SummaryVariation MEMBER SummaryVariation NOTIFY Changed)
    Q_PROPERTY(TkvPivotTotalsVisibility TotalsVisibility MEMBER TotalsVisibility NOTIFY Changed)
    Q_PROPERTY(QString CustomTotals READ CustomTotalsText WRITE SetCustomTotalsText NOTIFY Changed)
    Q_PROPERTY(TkvPivotGroupInterval GroupInterval MEMBER GroupInterval NOTIFY Changed)
    Q_PROPERTY(int GroupIntervalRange MEMBER GroupIntervalRange NOTIFY Changed)
    Q_PROPERTY(bool GroupExpanded MEMBER GroupExpanded NOTIFY Changed)
    Q_PROPERTY(int GroupIndex MEMBER GroupIndex)
    Q_PROPERTY(int TopValueCount MEMBER TopValueCount NOTIFY Changed)
    Q_PROPERTY(bool TopValueShowOthers MEMBER TopValueShowOthers NOTIFY Changed)
    // The hidden values' keys, sorted: the stored form of the field's filter.
    Q_PROPERTY(QStringList FilterValues READ FilterValues WRITE SetFilterValues NOTIFY Changed)

public:
    // An extra total of a field with its own summary type and format. The dialog builds one from
    // {stSum, QString()}, so the order of the two members is part of its use.
    struct CustomTotal {
        TkvPivotSummaryType SummaryType = stSum;
        QString DisplayFormat;
    };

    explicit TkvPivotGridField(TkvDBPivotGrid* AGrid);
    int Index() const;
    TkvDBPivotGrid* PivotGrid() const;

    // Assigning these members directly tells nobody. After a batch of direct writes, emit Changed
    // once for the field, as the configuration dialog does when it saves.
    QString FieldName, Caption, DisplayFormat;
    TkvPivotArea Area = faFilter;
    int AreaIndex = 0, AllowedAreas = 15, Width = 100, GroupIntervalRange = 0, GroupIndex = -1,
        TopValueCount = 0;
    bool Visible = true, Hidden = false, GroupExpanded = true, TopValueShowOthers = false;
    TkvPivotSortOrder SortOrder = soNone;
    TkvPivotSummaryType SummaryType = stSum;
    TkvPivotSummaryVariation SummaryVariation = svNone;
    TkvPivotTotalsVisibility TotalsVisibility = tvAutomatic;
    TkvPivotGroupInterval GroupInterval = giDefault;
    QList<CustomTotal> CustomTotals;
    // The keys (kvgrid::PivotValueKey) of the group values the field's filter leaves out.
    QSet<QString> HiddenValues;
    // The field whose summary orders this one's groups (nullptr: by value).
    QPointer<TkvPivotGridField> SortBySummaryField;
    // Belongs to SortBySummaryField. That pointer clears itself when the other field is deleted,
    // which puts the groups back to ordering by value even though this type keeps its setting.
    TkvPivotSummaryType SortBySummaryType = stSum;

    // "stSum;stMax" and "Field=Name;Type=stSum": the stored forms of the two lists.
    QString CustomTotalsText() const;
    // For a property with a WRITE function, Qt calls the function and emits nothing itself.
    // Notifying about a change is therefore up to the function's body, unlike with the MEMBER
    // properties. The same holds for the two other setters below.
    void SetCustomTotalsText(const QString& AText);
    QString SortBySummaryInfo() const;
    void SetSortBySummaryInfo(const QString& AText);
    QStringList FilterValues() const;
    // The keys name what is left out, not what is kept. An empty list therefore hides nothing, and
    // a value whose key is not in the list stays in the result.
    void SetFilterValues(const QStringList& AKeys);

signals:
    // Carries no argument, so a receiver learns which field changed from the sender or its
    // connection, and cannot tell which property it was.
    void Changed();
};

// A named set of fields that moves between areas together.
class TkvPivotGridGroup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString Caption;
    TkvPivotGridField::TkvPivotArea Area = TkvPivotGridField::faFilter;
    int AreaIndex = 0;
    bool Visible = true;
    // Guarded pointers: when a field is deleted its entry turns null but stays in the list. Test
    // each entry before use, and do not take the list's size for the number of living fields.
    QList<QPointer<TkvPivotGridField>> Fields;
};

// Option groups shown in the configuration dialog's inspector and kept by the layout store.
class TkvPivotOptionsCustomize : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Filtering MEMBER Filtering)
    Q_PROPERTY(bool FilterResizable MEMBER FilterResizable)
    Q_PROPERTY(bool Hiding MEMBER Hiding)
    Q_PROPERTY(bool Moving MEMBER Moving)
    Q_PROPERTY(bool Sizing MEMBER Sizing)
    Q_PROPERTY(bool Sorting MEMBER Sorting)
public:
    using QObject::QObject;
    // None of these has a notify signal, so switching one, even through the inspector, announces
    // nothing. Code that depends on them has to read the current value at the moment of use.
    bool Filtering = true, FilterResizable = true, Hiding = true, Moving = true, Sizing = true,
         Sorting = true;
};

class TkvPivotOptionsData : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AnsiSort MEMBER AnsiSort)
    Q_PROPERTY(bool SaveExpanding MEMBER SaveExpanding)
    Q_PROPERTY(bool SummaryNullIgnore MEMBER SummaryNullIgnore NOTIFY Changed)
public:
    using QObject::QObject;
    // Of the three, only SummaryNullIgnore is announced through Changed when set as a property.
    // The other two are stored silently.
    bool AnsiSort = false, SaveExpanding = true, SummaryNullIgnore = false;
signals:
    void Changed();
};

class TkvPivotOptionsDataField : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Area MEMBER Area)
    Q_PROPERTY(int AreaIndex MEMBER AreaIndex)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(bool Moving MEMBER Moving)
public:
    using QObject::QObject;
    // Area is a plain int here, not the field enum, so the dialog's inspector shows and accepts it
    // as a number.
    int Area = 0, AreaIndex = -1;
    QString Caption = QStringLiteral("Data");
    bool Moving = true;
};

class TkvPivotOptionsSelection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool MultiSelect MEMBER MultiSelect NOTIFY Changed)
public:
    using QObject::QObject;
    bool MultiSelect = false;
signals:
    void Changed();
};

// Each property here notifies, so ticking one in the inspector emits Changed at once. Setting a
// property to the value it already has emits nothing.
class TkvPivotOptionsView : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ColumnFields MEMBER ColumnFields NOTIFY Changed)
    Q_PROPERTY(bool ColumnGrandTotals MEMBER ColumnGrandTotals NOTIFY Changed)
    Q_PROPERTY(bool ColumnTotals MEMBER ColumnTotals NOTIFY Changed)
    Q_PROPERTY(bool DataFields MEMBER DataFields NOTIFY Changed)
    Q_PROPERTY(bool FilterFields MEMBER FilterFields NOTIFY Changed)
    Q_PROPERTY(bool FilterSeparator MEMBER FilterSeparator NOTIFY Changed)
    Q_PROPERTY(bool GrandTotalsForSingleValues MEMBER GrandTotalsForSingleValues NOTIFY Changed)
    Q_PROPERTY(bool GridLines MEMBER GridLines NOTIFY Changed)
    Q_PROPERTY(bool MarkNarrowCells MEMBER MarkNarrowCells NOTIFY Changed)
    Q_PROPERTY(bool RowFields MEMBER RowFields NOTIFY Changed)
    Q_PROPERTY(bool RowGrandTotals MEMBER RowGrandTotals NOTIFY Changed)
    Q_PROPERTY(bool RowTotals MEMBER RowTotals NOTIFY Changed)
    Q_PROPERTY(bool TotalsForSingleValues MEMBER TotalsForSingleValues NOTIFY Changed)
    Q_PROPERTY(int TotalsLocation MEMBER TotalsLocation NOTIFY Changed)
public:
    using QObject::QObject;
    bool ColumnFields = true, ColumnGrandTotals = true, ColumnTotals = true, DataFields = true,
         FilterFields = true, FilterSeparator = true, GrandTotalsForSingleValues = false, GridLines = true,
         MarkNarrowCells = true, RowFields = true, RowGrandTotals = true, RowTotals = true,
         TotalsForSingleValues = false;
    int TotalsLocation = 0;
signals:
    void Changed();
};

// The pivot result as a table: rows and columns are the axes' lines.
class TkvPivotModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TkvPivotModel(TkvDBPivotGrid* AGrid);
    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole) const override;
    // The model has no data of its own to swap between the two calls. The reset makes attached
    // views drop their indexes and ask again for counts, headers and cells, which is needed
    // whenever the number of lines may have changed.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    // Not owned. It is where the model's answers come from, so the model must not be used after
    // the grid is gone.
    TkvDBPivotGrid* m_grid;
};

// The option objects are published as QObject* properties so that generic code can walk the grid's
// meta-object, read each group and list its settings without knowing the classes. Their classes
// have to be complete above this point, because the getters return the derived types and the
// generated code converts them to QObject*.
class TkvDBPivotGrid : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* OptionsCustomize READ OptionsCustomize)
    Q_PROPERTY(QObject* OptionsData READ OptionsData)
    Q_PROPERTY(QObject* OptionsDataField READ OptionsDataField)
    Q_PROPERTY(QObject* OptionsSelection READ OptionsSelection)
    Q_PROPERTY(QObject* OptionsView READ OptionsView)
    Q_PROPERTY(QString Groups READ GroupsText WRITE SetGroupsText)
public:
    explicit TkvDBPivotGrid(QWidget* AParent = nullptr);
    ~TkvDBPivotGrid() override;

    void SetDataSource(kvdata::DataSource* ASource);
    kvdata::DataSource* DataSource() const { return m_source; }
    // One field per dataset field, named after the grid and the field, in the filter area.
    void CreateAllFields();
    void DeleteAllFields();
    TkvPivotGridField* CreateField();
    int FieldCount() const { return int(m_fields.size()); }
    // An index outside the list gives nullptr rather than an error, and callers rely on it: the
    // dialog skips a row whose field no longer exists. Group() below works the same way.
    TkvPivotGridField* Field(int AIndex) const { return m_fields.value(AIndex); }
    TkvPivotGridField* FieldByName(const QString& AFieldName) const;
    // A reference to the live list, not a copy. Creating or deleting fields while looping over it
    // invalidates the loop's iterators.
    const QList<TkvPivotGridField*>& Fields() const { return m_fields; }

    int GroupCount() const { return int(m_groups.size()); }
    TkvPivotGridGroup* Group(int AIndex) const { return m_groups.value(AIndex); }
    TkvPivotGridGroup* AddGroup();
    void ClearGroups();
    // "Caption|Area|AreaIndex|Visible|field,field" per group, "\n" between groups.
    QString GroupsText() const;
    void SetGroupsText(const QString& AText);

    // Changes between these two rebuild the result once.
    void BeginUpdate();
    // Every BeginUpdate needs its EndUpdate, also on an early return. Saving the dialog emits
    // Changed once per field, so with ten fields the pair turns ten possible rebuilds into one.
    void EndUpdate();
    // Aggregates the loaded rows again.
    void Refresh();

    // Refers to the grid's own member, so its contents change with the next rebuild. Copy what has
    // to outlast a Refresh or a settings change.
    const kvgrid::PivotResult& Result() const { return m_result; }
    const kvgrid::PivotOptions& EngineOptions() const { return m_options; }
    QTableView* CellView() const { return m_view; }
    QWidget* FieldStrip() const { return m_strip; }
    // The header of a shown field in the strip; a click drops down its filter (unless the
    // customize options switch filtering off).
    QToolButton* FieldHeader(TkvPivotGridField* AField) const;
    // The distinct group values of a field over the loaded rows, in value order.
    QVector<kvgrid::PivotFieldValue> FieldValues(TkvPivotGridField* AField) const;
    void ShowFilterPopup(TkvPivotGridField* AField);
    TkvPivotFilterPopup* FilterPopup() const { return m_filterPopup; }
    // Expands or collapses the row group shown on line ALine.
    void ToggleRowLine(int ALine);
    QString FormatCell(const QVariant& AValue, const kvgrid::PivotLine& ARow,
                       const kvgrid::PivotLine& AColumn) const;

    TkvPivotOptionsCustomize* OptionsCustomize() const { return m_customize; }
    TkvPivotOptionsData* OptionsData() const { return m_data; }
    TkvPivotOptionsDataField* OptionsDataField() const { return m_dataField; }
    TkvPivotOptionsSelection* OptionsSelection() const { return m_selection; }
    TkvPivotOptionsView* OptionsView() const { return m_view_; }

signals:
    void Rebuilt();

private:
    void Changed();
    void UpdateStrip();

    // Guarded because the data source is set from outside and may be destroyed before the grid. It
    // then reads as null, so test it before each use.
    QPointer<kvdata::DataSource> m_source;
    QList<TkvPivotGridField*> m_fields;
    QList<TkvPivotGridGroup*> m_groups;
    TkvPivotOptionsCustomize* m_customize;
    TkvPivotOptionsData* m_data;
    TkvPivotOptionsDataField* m_dataField;
    TkvPivotOptionsSelection* m_selection;
    // The view options. The table widget is m_view, without the trailing underscore, and the two
    // are easy to mix up.
    TkvPivotOptionsView* m_view_;
    kvgrid::PivotResult m_result;
    kvgrid::PivotOptions m_options;
    TkvPivotModel* m_model;
    QTableView* m_view;
    QWidget* m_strip;
    // One line per area group: its name, then a header button per field.
    QWidget *m_filterLine, *m_columnLine, *m_rowLine;
    QHash<TkvPivotGridField*, QToolButton*> m_headers;
    // Guarded, so it turns null when the popup is deleted, and FilterPopup() then returns null as
    // well.
    QPointer<TkvPivotFilterPopup> m_filterPopup;
    int m_updateCount = 0;
    bool m_dirty = false;
};

} // namespace kv

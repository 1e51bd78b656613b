/*
 * Runs a modal dialog that edits working copies of a pivot grid's fields and groups, and its
 * option objects directly. Execute loads the grid into m_fields, m_groups and the inspector tree,
 * shows the dialog, and on acceptance writes fields and groups back within one update. Choosing a
 * row copies it into the editors, and an edit copies the editors back into that row; m_showing
 * keeps the first from setting off the second. Inspector changes reach the grid immediately and
 * stay however the dialog is closed. Fields are known by their index in the grid, so its field
 * list must keep its order while the dialog is open.
 */
#include "controls/pivot/kvPivotConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// These lists are matched to the enums of TkvPivotGridField by position alone. The texts are only
// displayed: item 1 here yields the value 1, which is faData, whatever its text says. Keep the
// order equal to the enum's when either side changes.
const QStringList kAreaItems = {"faColumn", "FaData", "faFilter", "faRow"};
const QStringList kTotalsItems = {"tvAutomatic", "tvCustom", "tvNone"};
const QStringList kSummaryItems = {"stCount",  "stSum",     "stMin",      "stMax",       "stAverage",
                                   "stStdDev", "stStdDevP", "stVariance", "stVarianceP", "stCustom"};
const QStringList kVariationItems = {"svNone", "svAbsolute", "svPercent"};
const QStringList kSortItems = {"soNone", "soAscending", "soDescending"};
const QStringList kIntervalItems = {
    "giDefault",         "giDate",           "giDateDay",   "giDateDayOfWeek", "giDateDayOfYear",
    "giDateWeekOfMonth", "giDateWeekOfYear", "giDateMonth", "giDateQuarter",   "giDateYear",
    "giYearAge",         "giMonthAge",       "giWeekAge",   "giDayAge",        "giAlphabetical",
    "giNumeric",         "giCustom"};

// Names the inspector may show, both the option groups and their properties. Each name has a
// semicolon on both sides, including the first and last, because the lookup searches for ";name;".
// A new option property stays out of the View page until it is added here.
const QString kViewProperties = QStringLiteral(
    ";OptionsCustomize;Filtering;FilterResizable;Hiding;Moving;Sizing;Sorting;OptionsData;AnsiSort;"
    "SaveExpanding;SummaryNullIgnore;OptionsDataField;Area;AreaIndex;Caption;Moving;OptionsSelection;"
    "MultiSelect;OptionsView;ColumnFields;ColumnGrandTotals;ColumnTotals;DataFields;FilterFields;"
    "FilterSeparator;GrandTotalsForSingleValues;GridLines;MarkNarrowCells;RowFields;RowGrandTotals;RowTotals;"
    "TotalsForSingleValues;TotalsLocation;");

// A combo whose item texts are ADescriptions, item n carrying the value n.
QComboBox* ImageCombo(const QStringList& ADescriptions, const QString& AName, QWidget* AParent) {
    auto* combo = new QComboBox(AParent);
    combo->setObjectName(AName);
    for (int i = 0; i < ADescriptions.size(); ++i)
        combo->addItem(ADescriptions[i], i);
    return combo;
}

void Select(QComboBox* ACombo, int AValue) {
    // findData returns -1 for a value the combo does not have, and max turns that into 0, so an
    // unknown value shows the first item instead of an empty combo. For the sort field combo, the
    // value -1 is itself the data of the blank first item.
    ACombo->setCurrentIndex(std::max(0, ACombo->findData(AValue)));
}

QSpinBox* Spin(const QString& AName, int AMin, QWidget* AParent) {
    auto* spin = new QSpinBox(AParent);
    spin->setObjectName(AName);
    // A spin box clamps what it is given. A stored value outside the range is shown as the nearest
    // limit, and the next edit of that field copies the limit into its working row.
    spin->setRange(AMin, 1000000);
    return spin;
}

} // namespace

TfrmPivotConfigForm::TfrmPivotConfigForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("frmPivotConfigForm"));
    setWindowTitle(QStringLiteral("PivotTable Config"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages);
    // The two page builders add their tabs to m_pages, so it has to exist by now. The order of
    // these calls is also the order of the tabs: Fields, Groups, then View.
    BuildFieldsPage();
    BuildGroupsPage();
    m_inspector = new QTreeWidget(this);
    m_inspector->setObjectName(QStringLiteral("itrView"));
    m_inspector->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    m_pages->addTab(m_inspector, QStringLiteral("View"));
    // A change in the inspector acts on the grid at once.
    connect(m_inspector, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int AColumn) {
        auto* target = static_cast<QObject*>(AItem->data(0, Qt::UserRole).value<void*>());
        // Only property rows carry an object pointer; the group headings above them have none and
        // stop here. Column 1 holds the value, so changes to the name column are ignored.
        if (!target || AColumn != 1 || !m_grid) return;
        const QByteArray name = AItem->text(0).toLatin1();
        const QMetaProperty property =
            target->metaObject()->property(target->metaObject()->indexOfProperty(name));
        // A Bool is read from the check box, anything else from the text, which setProperty
        // converts to the property's type. Typing "1" for TotalsLocation stores the int 1 and
        // emits its Changed signal. Text that does not convert leaves the property as it was.
        const QVariant value = property.metaType().id() == QMetaType::Bool
                                   ? QVariant(AItem->checkState(1) == Qt::Checked)
                                   : QVariant(AItem->text(1));
        target->setProperty(name.constData(), value);
    });
    auto* buttons = new QDialogButtonBox(this);
    // Despite its caption this button accepts the dialog, and that is what makes Execute save.
    // Leaving with Escape or the window's close button rejects it and drops the field and group
    // edits.
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(720, 560);
}

void TfrmPivotConfigForm::BuildFieldsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    m_fieldList = new QListWidget(page);
    m_fieldList->setObjectName(QStringLiteral("grdFields"));
    m_fieldList->setMaximumWidth(180);
    layout->addWidget(m_fieldList);
    auto* editors = new QVBoxLayout;
    layout->addLayout(editors);
    // Makes a titled box in the editor column and returns its form for the rows. The boxes appear
    // in the order of the calls, below the caption edit that is added first.
    auto group = [&](const QString& ATitle) {
        auto* box = new QGroupBox(ATitle, page);
        auto* form = new QFormLayout(box);
        editors->addWidget(box);
        return form;
    };
    m_caption = new QLineEdit(page);
    m_caption->setObjectName(QStringLiteral("edtCaption"));
    editors->addWidget(m_caption);
    QFormLayout* area = group(QStringLiteral("Area"));
    m_area = ImageCombo(kAreaItems, QStringLiteral("cbArea"), page);
    m_areaIndex = Spin(QStringLiteral("edtAreaIndex"), -1, page);
    area->addRow(QStringLiteral("Area"), m_area);
    area->addRow(QStringLiteral("Index"), m_areaIndex);
    QFormLayout* totals = group(QStringLiteral("Totals"));
    m_totals = ImageCombo(kTotalsItems, QStringLiteral("cbTotalsVisibility"), page);
    m_summary = ImageCombo(kSummaryItems, QStringLiteral("cbSummaryType"), page);
    m_variation = ImageCombo(kVariationItems, QStringLiteral("cbSummaryVariation"), page);
    totals->addRow(QStringLiteral("Visibility:"), m_totals);
    totals->addRow(QStringLiteral("Summary Type"), m_summary);
    totals->addRow(QStringLiteral("Summary Variation:"), m_variation);
    m_customTotals = new QTableWidget(0, 2, page);
    m_customTotals->setObjectName(QStringLiteral("grdCustomTotals"));
    m_customTotals->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Format")});
    m_customTotals->setMaximumHeight(110);
    auto* totalButtons = new QHBoxLayout;
    auto* addTotal = new QPushButton(QStringLiteral("+"), page);
    addTotal->setObjectName(QStringLiteral("btnAddCustomTotal"));
    auto* removeTotal = new QPushButton(QStringLiteral("\u2212"), page);
    removeTotal->setObjectName(QStringLiteral("btnDeleteCustomTotal"));
    totalButtons->addWidget(addTotal);
    totalButtons->addWidget(removeTotal);
    totals->addRow(QStringLiteral("Custom Totals"), m_customTotals);
    totals->addRow(QString(), totalButtons);
    QFormLayout* sorting = group(QStringLiteral("Sorting"));
    m_sortOrder = ImageCombo(kSortItems, QStringLiteral("cbSortOrder"), page);
    m_sortField = new QComboBox(page);
    m_sortField->setObjectName(QStringLiteral("cbSortBySummaryField"));
    m_sortType = ImageCombo(kSummaryItems, QStringLiteral("cbSortBySummaryType"), page);
    sorting->addRow(QStringLiteral("Order"), m_sortOrder);
    sorting->addRow(QStringLiteral("Field:"), m_sortField);
    sorting->addRow(QStringLiteral("Type"), m_sortType);
    QFormLayout* display = group(QStringLiteral("Display"));
    m_displayFormat = new QLineEdit(page);
    m_displayFormat->setObjectName(QStringLiteral("edtDisplayFormat"));
    display->addRow(QStringLiteral("Format:"), m_displayFormat);
    QFormLayout* top = group(QStringLiteral("Top Values"));
    m_topCount = Spin(QStringLiteral("edtTopValueCount"), 0, page);
    m_showOthers = new QCheckBox(page);
    m_showOthers->setObjectName(QStringLiteral("chkTopValueShowOthers"));
    top->addRow(QStringLiteral("Top count:"), m_topCount);
    top->addRow(QStringLiteral("Show others:"), m_showOthers);
    QFormLayout* grouping = group(QStringLiteral("Group"));
    m_interval = ImageCombo(kIntervalItems, QStringLiteral("cbGroupInterval"), page);
    m_groupExpanded = new QCheckBox(page);
    m_groupExpanded->setObjectName(QStringLiteral("chkGroupExpanded"));
    m_intervalRange = Spin(QStringLiteral("edtGroupIntervalRange"), 0, page);
    grouping->addRow(QStringLiteral("Group Interval:"), m_interval);
    grouping->addRow(QStringLiteral("Group Expanded:"), m_groupExpanded);
    grouping->addRow(QStringLiteral("Interval Range:"), m_intervalRange);
    editors->addStretch();
    m_pages->addTab(page, QStringLiteral("Fields"));

    connect(m_fieldList, &QListWidget::currentRowChanged, this, &TfrmPivotConfigForm::ShowFieldRow);
    // textEdited fires only for typing, not for setText, so filling the line edits raises no edit.
    // The combos, spin boxes and check boxes signal both kinds of change, which is why FieldEdited
    // also has to test m_showing.
    connect(m_caption, &QLineEdit::textEdited, this, &TfrmPivotConfigForm::FieldEdited);
    connect(m_displayFormat, &QLineEdit::textEdited, this, &TfrmPivotConfigForm::FieldEdited);
    for (QComboBox* combo :
         {m_area, m_totals, m_summary, m_variation, m_sortOrder, m_sortField, m_sortType, m_interval})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmPivotConfigForm::FieldEdited);
    for (QSpinBox* spin : {m_areaIndex, m_topCount, m_intervalRange})
        connect(spin, &QSpinBox::valueChanged, this, &TfrmPivotConfigForm::FieldEdited);
    for (QCheckBox* check : {m_showOthers, m_groupExpanded})
        connect(check, &QCheckBox::toggled, this, &TfrmPivotConfigForm::FieldEdited);
    connect(m_customTotals, &QTableWidget::cellChanged, this, &TfrmPivotConfigForm::FieldEdited);
    connect(addTotal, &QPushButton::clicked, this, [this] {
        TkvFieldRow* row = CurrentField();
        if (!row) return;
        // The new total goes into the working row first and the table is then rebuilt from it. The
        // grid sees it only when the dialog is accepted.
        row->CustomTotals.append({TkvPivotGridField::stSum, QString()});
        ShowFieldRow();
    });
    connect(removeTotal, &QPushButton::clicked, this, [this] {
        TkvFieldRow* row = CurrentField();
        const int at = m_customTotals->currentRow();
        // currentRow is -1 when no cell is current, so the button then does nothing. Rebuilding
        // the table after the removal keeps table row n in line with CustomTotals[n], which
        // FieldEdited depends on.
        if (!row || at < 0 || at >= row->CustomTotals.size()) return;
        row->CustomTotals.removeAt(at);
        ShowFieldRow();
    });
}

void TfrmPivotConfigForm::BuildGroupsPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_groupTable = new QTableWidget(0, 4, page);
    m_groupTable->setObjectName(QStringLiteral("grdGroups"));
    m_groupTable->setHorizontalHeaderLabels({QStringLiteral("Caption"), QStringLiteral("Area"),
                                             QStringLiteral("Index"), QStringLiteral("Visible")});
    m_groupTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_groupTable);
    auto* groupButtons = new QHBoxLayout;
    auto* addGroup = new QPushButton(QStringLiteral("+"), page);
    addGroup->setObjectName(QStringLiteral("btnAddGroup"));
    auto* removeGroup = new QPushButton(QStringLiteral("\u2212"), page);
    removeGroup->setObjectName(QStringLiteral("btnDeleteGroup"));
    groupButtons->addWidget(addGroup);
    groupButtons->addWidget(removeGroup);
    groupButtons->addStretch();
    layout->addLayout(groupButtons);
    m_groupFields = new QListWidget(page);
    m_groupFields->setObjectName(QStringLiteral("grdGroupFields"));
    layout->addWidget(m_groupFields);
    auto* fieldButtons = new QHBoxLayout;
    m_groupFieldPick = new QComboBox(page);
    m_groupFieldPick->setObjectName(QStringLiteral("cbGroupField"));
    auto* addField = new QPushButton(QStringLiteral("+"), page);
    addField->setObjectName(QStringLiteral("btnAddGroupField"));
    auto* removeField = new QPushButton(QStringLiteral("\u2212"), page);
    removeField->setObjectName(QStringLiteral("btnDeleteGroupField"));
    fieldButtons->addWidget(m_groupFieldPick);
    fieldButtons->addWidget(addField);
    fieldButtons->addWidget(removeField);
    fieldButtons->addStretch();
    layout->addLayout(fieldButtons);
    m_pages->addTab(page, QStringLiteral("Groups"));

    connect(m_groupTable, &QTableWidget::currentCellChanged, this, &TfrmPivotConfigForm::ShowGroupFields);
    connect(m_groupTable, &QTableWidget::cellChanged, this, [this](int ARow, int AColumn) {
        // Filling the table also fires cellChanged, and m_showing keeps those calls from writing
        // into the rows. The Area column is missing below because it holds a combo box with a
        // connection of its own, made in ShowGroups.
        if (m_showing || ARow < 0 || ARow >= m_groups.size()) return;
        TkvGroupRow& group = m_groups[ARow];
        QTableWidgetItem* item = m_groupTable->item(ARow, AColumn);
        if (AColumn == 0) group.Caption = item->text();
        // Text that is not a number counts as 0.
        if (AColumn == 2) group.AreaIndex = item->text().toInt();
        if (AColumn == 3) group.Visible = item->checkState() == Qt::Checked;
    });
    connect(addGroup, &QPushButton::clicked, this, [this] {
        // A new group starts without caption or fields, visible, at index 0 of area 0, which is
        // faColumn.
        m_groups.append(TkvGroupRow{int(m_groups.size()), QString(), 0, 0, true, {}});
        ShowGroups();
        // The row exists only after ShowGroups. With two groups before, the list now has three and
        // row 2 becomes current, which also shows its empty field list.
        m_groupTable->setCurrentCell(int(m_groups.size()) - 1, 0);
    });
    connect(removeGroup, &QPushButton::clicked, this, [this] {
        const int at = m_groupTable->currentRow();
        if (at < 0 || at >= m_groups.size()) return;
        m_groups.removeAt(at);
        ShowGroups();
    });
    connect(addField, &QPushButton::clicked, this, [this] {
        TkvGroupRow* group = CurrentGroup();
        // The picker has no current item when the grid has no fields. Nothing here checks for a
        // field that is already in the group; repeats are dropped in SaveGroups.
        if (!group || m_groupFieldPick->currentIndex() < 0) return;
        group->Fields.append(m_groupFieldPick->currentData().toInt());
        ShowGroupFields();
    });
    connect(removeField, &QPushButton::clicked, this, [this] {
        TkvGroupRow* group = CurrentGroup();
        const int at = m_groupFields->currentRow();
        if (!group || at < 0 || at >= group->Fields.size()) return;
        group->Fields.removeAt(at);
        ShowGroupFields();
    });
}

void TfrmPivotConfigForm::SetPivotGrid(TkvDBPivotGrid* APivotGrid) {
    // Only remembers the grid. The pages are filled on each Execute, so edits from an earlier,
    // rejected run do not come back.
    m_grid = APivotGrid;
}

bool TfrmPivotConfigForm::ViewFilterProperty(const QString& AName) {
    // The added semicolons make this a match of whole names: "RowFields" is found as
    // ";RowFields;", while "Row" is not, although it occurs inside several names. Case counts as
    // well.
    return kViewProperties.contains(u';' + AName + u';', Qt::CaseSensitive);
}

bool TfrmPivotConfigForm::Execute() {
    if (!m_grid) return false;
    LoadInspector();
    LoadFields();
    LoadGroups();
    // exec() runs its own event loop, so m_grid is tested again before it is used for saving.
    if (exec() != QDialog::Accepted || !m_grid) return false;
    // SaveFields emits Changed for each field. The bracket holds the rebuild back until fields and
    // groups are both in place, so the grid is not rebuilt from half of the settings.
    m_grid->BeginUpdate();
    SaveFields();
    SaveGroups();
    m_grid->EndUpdate();
    return true;
}

void TfrmPivotConfigForm::LoadFields() {
    // The working rows go first. If clearing the list widget then reports a change of row,
    // CurrentField finds no row and the editors are left alone.
    m_fields.clear();
    m_fieldList->clear();
    // Refilling this combo changes its current index, which would otherwise reach FieldEdited as
    // if the user had picked another sort field.
    m_sortField->blockSignals(true);
    m_sortField->clear();
    // The blank entry stands for no sort field. Its value -1 cannot be mistaken for a field, whose
    // indexes start at 0.
    m_sortField->addItem(QString(), -1);
    m_groupFieldPick->clear();
    for (int i = 0; i < m_grid->FieldCount(); ++i) {
        const TkvPivotGridField* f = m_grid->Field(i);
        TkvFieldRow row;
        row.ID = i;
        row.Name = f->objectName();
        row.Caption = f->Caption;
        row.Area = f->Area;
        row.AreaIndex = f->AreaIndex;
        row.DisplayFormat = f->DisplayFormat;
        row.SortOrder = f->SortOrder;
        // Only a field sorted by another field's summary names one; Null keeps the grid's.
        if (f->SortBySummaryField) row.SortBySummaryField = f->SortBySummaryField->Index();
        row.SortBySummaryType = f->SortBySummaryType;
        row.TopValueCount = f->TopValueCount;
        row.TopValueShowOthers = f->TopValueShowOthers;
        row.TotalsVisibility = f->TotalsVisibility;
        row.SummaryType = f->SummaryType;
        row.SummaryVariation = f->SummaryVariation;
        row.CustomTotals = f->CustomTotals;
        row.GroupExpanded = f->GroupExpanded;
        row.GroupInterval = f->GroupInterval;
        row.GroupIntervalRange = f->GroupIntervalRange;
        m_fields.append(row);
        m_fieldList->addItem(f->Caption);
        m_sortField->addItem(row.Name, i);
        m_groupFieldPick->addItem(f->Caption, i);
    }
    m_sortField->blockSignals(false);
    // Making row 0 current fires currentRowChanged, and that fills the editors through
    // ShowFieldRow. In a grid without fields no row is current, and FieldEdited ignores whatever
    // is entered.
    if (!m_fields.isEmpty()) m_fieldList->setCurrentRow(0);
}

void TfrmPivotConfigForm::LoadGroups() {
    m_groups.clear();
    for (int i = 0; i < m_grid->GroupCount(); ++i) {
        const TkvPivotGridGroup* g = m_grid->Group(i);
        // Turns the group's field pointers into grid indexes, the form the dialog works with.
        // Entries whose field has been deleted are null and drop out here, so accepting the dialog
        // also removes them from the group.
        TkvGroupRow row{i, g->Caption, g->Area, g->AreaIndex, g->Visible, {}};
        for (const auto& field : g->Fields)
            if (field) row.Fields.append(field->Index());
        m_groups.append(row);
    }
    ShowGroups();
}

void TfrmPivotConfigForm::ShowGroups() {
    // setItem and setCheckState fire cellChanged, whose handler would read half-filled rows back
    // into m_groups.
    m_showing = true;
    m_groupTable->setRowCount(int(m_groups.size()));
    for (int r = 0; r < m_groups.size(); ++r) {
        const TkvGroupRow& group = m_groups[r];
        m_groupTable->setItem(r, 0, new QTableWidgetItem(group.Caption));
        QComboBox* area = ImageCombo(kAreaItems, QStringLiteral("cbGroupArea%1").arg(r), m_groupTable);
        Select(area, group.Area);
        // Connected after Select, so showing the stored area does not count as an edit. The
        // captured r is right only as long as the rows are not shifted, which holds because adding
        // or removing a group rebuilds the combos.
        connect(area, &QComboBox::currentIndexChanged, this, [this, r, area] {
            if (r < m_groups.size()) m_groups[r].Area = area->currentData().toInt();
        });
        m_groupTable->setCellWidget(r, 1, area);
        m_groupTable->setItem(r, 2, new QTableWidgetItem(QString::number(group.AreaIndex)));
        auto* visible = new QTableWidgetItem;
        visible->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        visible->setCheckState(group.Visible ? Qt::Checked : Qt::Unchecked);
        m_groupTable->setItem(r, 3, visible);
    }
    m_showing = false;
    // Called directly because the current row number may not change although the group behind it
    // does. With three groups and row 0 current, removing it leaves row 0 current but now showing
    // the former second group, whose fields have to be listed.
    ShowGroupFields();
}

void TfrmPivotConfigForm::LoadInspector() {
    // Setting texts and check states fires itemChanged, which would write each value straight back
    // to the options while the tree is being filled.
    m_inspector->blockSignals(true);
    m_inspector->clear();
    const QMetaObject* meta = m_grid->metaObject();
    // Starts at 0 and so also meets the properties inherited from QWidget; the name filter drops
    // them. Groups is dropped too, as it is not in the list.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QString name = QString::fromLatin1(meta->property(i).name());
        if (!ViewFilterProperty(name)) continue;
        auto* options = meta->property(i).read(m_grid).value<QObject*>();
        if (!options) continue;
        auto* top = new QTreeWidgetItem(m_inspector, {name});
        const QMetaObject* optionsMeta = options->metaObject();
        // propertyOffset skips what the options class inherits, here QObject's objectName.
        for (int p = optionsMeta->propertyOffset(); p < optionsMeta->propertyCount(); ++p) {
            const QMetaProperty property = optionsMeta->property(p);
            const QString propertyName = QString::fromLatin1(property.name());
            if (!ViewFilterProperty(propertyName)) continue;
            auto* item = new QTreeWidgetItem(top, {propertyName});
            // The pointer tells the itemChanged handler which object to write to. It is a plain
            // pointer that does not notice a deletion, so these items are usable only while the
            // grid and its options live.
            item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(options));
            const QVariant value = property.read(options);
            if (property.metaType().id() == QMetaType::Bool) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(1, value.toBool() ? Qt::Checked : Qt::Unchecked);
            } else {
                item->setFlags(item->flags() | Qt::ItemIsEditable);
                item->setText(1, value.toString());
            }
        }
        top->setExpanded(true);
    }
    m_inspector->resizeColumnToContents(0);
    m_inspector->blockSignals(false);
}

TfrmPivotConfigForm::TkvFieldRow* TfrmPivotConfigForm::CurrentField() {
    const int at = m_fieldList->currentRow();
    // Points into m_fields, so it is valid only until that list is changed. It gives nullptr when
    // nothing is selected, and callers test for that.
    return at >= 0 && at < m_fields.size() ? &m_fields[at] : nullptr;
}

TfrmPivotConfigForm::TkvGroupRow* TfrmPivotConfigForm::CurrentGroup() {
    const int at = m_groupTable->currentRow();
    return at >= 0 && at < m_groups.size() ? &m_groups[at] : nullptr;
}

void TfrmPivotConfigForm::ShowFieldRow() {
    const TkvFieldRow* row = CurrentField();
    if (!row) return;
    // An edit signal copies all editors into the current row, and the current row is already the
    // new one. Coming from a field with area index 4 to one with index 1 in another area, the area
    // combo would fire first and store the old 4 in the new field before its own 1 was shown.
    m_showing = true;
    m_caption->setText(row->Caption);
    Select(m_area, row->Area);
    m_areaIndex->setValue(row->AreaIndex);
    Select(m_totals, row->TotalsVisibility);
    Select(m_summary, row->SummaryType);
    Select(m_variation, row->SummaryVariation);
    Select(m_sortOrder, row->SortOrder);
    Select(m_sortField, row->SortBySummaryField);
    Select(m_sortType, row->SortBySummaryType);
    m_displayFormat->setText(row->DisplayFormat);
    m_topCount->setValue(row->TopValueCount);
    m_showOthers->setChecked(row->TopValueShowOthers);
    Select(m_interval, row->GroupInterval);
    m_groupExpanded->setChecked(row->GroupExpanded);
    m_intervalRange->setValue(row->GroupIntervalRange);
    m_customTotals->setRowCount(int(row->CustomTotals.size()));
    for (int r = 0; r < row->CustomTotals.size(); ++r) {
        QComboBox* type =
            ImageCombo(kSummaryItems, QStringLiteral("cbCustomTotalType%1").arg(r), m_customTotals);
        Select(type, row->CustomTotals[r].SummaryType);
        connect(type, &QComboBox::currentIndexChanged, this, &TfrmPivotConfigForm::FieldEdited);
        // The table takes over the combo and deletes the one that was in the cell before, which is
        // why each pass makes and connects new ones.
        m_customTotals->setCellWidget(r, 0, type);
        m_customTotals->setItem(r, 1, new QTableWidgetItem(row->CustomTotals[r].DisplayFormat));
    }
    m_showing = false;
}

void TfrmPivotConfigForm::FieldEdited() {
    TkvFieldRow* row = CurrentField();
    // Ignores signals caused by ShowFieldRow and edits made with no field selected. Otherwise the
    // row is taken over whole from the editors, so a new setting needs its line both there and
    // here, or it will not follow the selection.
    if (m_showing || !row) return;
    row->Caption = m_caption->text();
    if (QListWidgetItem* item = m_fieldList->currentItem()) item->setText(row->Caption);
    row->Area = m_area->currentData().toInt();
    row->AreaIndex = m_areaIndex->value();
    row->TotalsVisibility = m_totals->currentData().toInt();
    row->SummaryType = m_summary->currentData().toInt();
    row->SummaryVariation = m_variation->currentData().toInt();
    row->SortOrder = m_sortOrder->currentData().toInt();
    row->SortBySummaryField = m_sortField->currentData().toInt();
    row->SortBySummaryType = m_sortType->currentData().toInt();
    row->DisplayFormat = m_displayFormat->text();
    row->TopValueCount = m_topCount->value();
    row->TopValueShowOthers = m_showOthers->isChecked();
    row->GroupInterval = m_interval->currentData().toInt();
    row->GroupExpanded = m_groupExpanded->isChecked();
    row->GroupIntervalRange = m_intervalRange->value();
    // Stops at the shorter of the two, because the list and the table can differ in length until
    // the table is rebuilt. With two totals and one table row, only the first is read and the
    // second keeps its values.
    for (int r = 0; r < row->CustomTotals.size() && r < m_customTotals->rowCount(); ++r) {
        if (auto* type = qobject_cast<QComboBox*>(m_customTotals->cellWidget(r, 0)))
            row->CustomTotals[r].SummaryType =
                TkvPivotGridField::TkvPivotSummaryType(type->currentData().toInt());
        if (QTableWidgetItem* format = m_customTotals->item(r, 1))
            row->CustomTotals[r].DisplayFormat = format->text();
    }
}

void TfrmPivotConfigForm::ShowGroupFields() {
    // Cleared before the test, so the old entries also vanish when no group is current.
    m_groupFields->clear();
    const TkvGroupRow* group = CurrentGroup();
    if (!group) return;
    // The field index shows: the list names no fields.
    for (int field : group->Fields)
        m_groupFields->addItem(QString::number(field));
}

void TfrmPivotConfigForm::SaveFields() {
    for (const TkvFieldRow& row : m_fields) {
        TkvPivotGridField* f = m_grid->Field(row.ID);
        if (!f) continue; // the field is gone
        f->Caption = row.Caption;
        f->Area = TkvPivotGridField::TkvPivotArea(row.Area);
        f->AreaIndex = row.AreaIndex;
        f->SortOrder = TkvPivotGridField::TkvPivotSortOrder(row.SortOrder);
        // With -1, neither the sort field nor its summary type is written, and the grid keeps both
        // as they were.
        if (row.SortBySummaryField >= 0) {
            f->SortBySummaryField = m_grid->Field(row.SortBySummaryField);
            f->SortBySummaryType = TkvPivotGridField::TkvPivotSummaryType(row.SortBySummaryType);
        }
        f->DisplayFormat = row.DisplayFormat;
        f->TopValueCount = row.TopValueCount;
        f->TopValueShowOthers = row.TopValueShowOthers;
        f->GroupExpanded = row.GroupExpanded;
        f->GroupInterval = TkvPivotGridField::TkvPivotGroupInterval(row.GroupInterval);
        f->GroupIntervalRange = row.GroupIntervalRange;
        f->TotalsVisibility = TkvPivotGridField::TkvPivotTotalsVisibility(row.TotalsVisibility);
        f->SummaryType = TkvPivotGridField::TkvPivotSummaryType(row.SummaryType);
        f->SummaryVariation = TkvPivotGridField::TkvPivotSummaryVariation(row.SummaryVariation);
        f->CustomTotals = row.CustomTotals;
        // The lines above assign members directly, which emits nothing, so the field's change is
        // announced here, once and after its settings are complete. It is emitted for unchanged
        // fields as well.
        emit f->Changed();
    }
}

void TfrmPivotConfigForm::SaveGroups() {
    // The grid's groups are not matched with the rows but replaced by new ones in the order of the
    // list. Pointers to groups obtained before should not be kept, and an empty list leaves the
    // grid without groups.
    m_grid->ClearGroups();
    for (const TkvGroupRow& row : m_groups) {
        TkvPivotGridGroup* group = m_grid->AddGroup();
        group->Caption = row.Caption;
        group->Area = TkvPivotGridField::TkvPivotArea(row.Area);
        group->AreaIndex = row.AreaIndex;
        group->Visible = row.Visible;
        for (int index : row.Fields) {
            // An index without a field gives nullptr and is skipped. The first occurrence of a
            // field decides its place: the indexes 2, 0, 2 become the fields 2 and 0.
            TkvPivotGridField* field = m_grid->Field(index);
            // Each field once.
            if (field && !group->Fields.contains(field)) group->Fields.append(field);
        }
    }
}

} // namespace kv

/*
 * Shows a dataset as a pivot table. Refresh turns the fields and options into specs, has
 * kvgrid::BuildPivot work through the records, and keeps the outcome in m_result, which
 * TkvPivotModel reads live for the table view. Changes set m_dirty and queue a rebuild, while
 * BeginUpdate and EndUpdate hold it back for a batch. Header buttons above the table open a filter
 * popup whose accepted set goes into the field's HiddenValues, followed by a rebuild. A spec, its
 * field and its dataset field share one index, and that index ties these steps together.
 */
#include "controls/pivot/kvDBPivotGrid.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldFormat.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMetaEnum>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// A value without a key gives an empty string, since valueToKey then returns a null pointer.
template <class E> QString EnumName(E AValue) {
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(AValue)));
}

// Surrounding blanks are ignored, and a name the enum does not know gives ADefault instead of
// failing.
template <class E> E EnumValue(const QString& AName, E ADefault) {
    bool ok = false;
    const int value = QMetaEnum::fromType<E>().keyToValue(AName.trimmed().toLatin1().constData(), &ok);
    return ok ? E(value) : ADefault;
}

// Drops whatever is not a letter, digit or underscore: "Order Date" becomes "OrderDate". The
// result can be empty or start with a digit, which CreateAllFields deals with.
QString IdentifierPart(const QString& AName) {
    QString out;
    for (QChar c : AName)
        if (c.isLetterOrNumber() || c == u'_') out += c;
    return out;
}

} // namespace

// ---- fields -------------------------------------------------------------------------------

TkvPivotGridField::TkvPivotGridField(TkvDBPivotGrid* AGrid) : QObject(AGrid) {}

TkvDBPivotGrid* TkvPivotGridField::PivotGrid() const {
    return qobject_cast<TkvDBPivotGrid*>(parent());
}

// Position in the grid's field list, or -1 without a grid or while the field is not yet in the
// list.
int TkvPivotGridField::Index() const {
    return PivotGrid() ? int(PivotGrid()->Fields().indexOf(this)) : -1;
}

// Writes the totals as enum keys joined by semicolons, with the format after an equals sign if
// there is one, as in "stSum=0.00;stSum".
QString TkvPivotGridField::CustomTotalsText() const {
    QStringList parts;
    for (const CustomTotal& total : CustomTotals)
        parts << EnumName(total.SummaryType) +
                     (total.DisplayFormat.isEmpty() ? QString() : u'=' + total.DisplayFormat);
    return parts.join(u';');
}

void TkvPivotGridField::SetCustomTotalsText(const QString& AText) {
    CustomTotals.clear();
    for (const QString& part : AText.split(u';', Qt::SkipEmptyParts)) {
        // The first equals sign parts name and format: in "stSum=0.00" eq is 5, giving "stSum" and
        // "0.00". Without one eq is -1, and left(-1) returns the whole part as the name. An
        // unknown name counts as stSum.
        const qsizetype eq = part.indexOf(u'=');
        CustomTotals.append({EnumValue(part.left(eq), stSum), eq < 0 ? QString() : part.mid(eq + 1)});
    }
    emit Changed();
}

// Gives the field name and the summary type's key, such as "Amount;stSum", or an empty string when
// the groups are not sorted by a summary.
QString TkvPivotGridField::SortBySummaryInfo() const {
    if (!SortBySummaryField) return QString();
    return SortBySummaryField->FieldName + u';' + EnumName(SortBySummaryType);
}

// The name is looked up right here, so the field it refers to must already have been created and
// named. A missing type falls back to stSum.
void TkvPivotGridField::SetSortBySummaryInfo(const QString& AText) {
    const QStringList parts = AText.split(u';');
    // A stored name no longer among the fields leaves the groups sorted by value.
    SortBySummaryField = PivotGrid() ? PivotGrid()->FieldByName(parts.value(0)) : nullptr;
    SortBySummaryType = EnumValue(parts.value(1), stSum);
    emit Changed();
}

// ---- model --------------------------------------------------------------------------------

TkvPivotModel::TkvPivotModel(TkvDBPivotGrid* AGrid) : QAbstractTableModel(AGrid), m_grid(AGrid) {}

// A table has no child rows, so a valid parent gets 0.
int TkvPivotModel::rowCount(const QModelIndex& AParent) const {
    return AParent.isValid() ? 0 : int(m_grid->Result().rowLines.size());
}

// Without a data field there is nothing to show in the cells, so the columns disappear while the
// row headers stay.
int TkvPivotModel::columnCount(const QModelIndex& AParent) const {
    return AParent.isValid() || m_grid->Result().dataFields.isEmpty()
               ? 0
               : int(m_grid->Result().columnLines.size());
}

QVariant TkvPivotModel::data(const QModelIndex& AIndex, int ARole) const {
    const kvgrid::PivotResult& r = m_grid->Result();
    // The lines are indexed directly below, so an index beyond the current result must be turned
    // away first.
    if (!AIndex.isValid() || AIndex.row() >= r.rowLines.size() || AIndex.column() >= r.columnLines.size())
        return {};
    const kvgrid::PivotLine& row = r.rowLines[AIndex.row()];
    const kvgrid::PivotLine& column = r.columnLines[AIndex.column()];
    switch (ARole) {
    case Qt::DisplayRole:
        return m_grid->FormatCell(r.cell(row, column), row, column);
    // The raw value, as opposed to the formatted text of the display role.
    case Qt::EditRole:
        return r.cell(row, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        // A cell is bold as soon as its row or its column is something other than a plain value
        // line, as totals are.
        if (row.kind != kvgrid::PivotLine::Value || column.kind != kvgrid::PivotLine::Value) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    default:
        return {};
    }
}

QVariant TkvPivotModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const {
    const kvgrid::PivotResult& r = m_grid->Result();
    const bool rows = AOrientation == Qt::Vertical;
    const QVector<kvgrid::PivotLine>& lines = rows ? r.rowLines : r.columnLines;
    // The result may hold fewer lines than the section asked for, and both lines and nodes are
    // indexed without a further check.
    if (ASection < 0 || ASection >= lines.size()) return {};
    const kvgrid::PivotLine& line = lines[ASection];
    const QVector<kvgrid::PivotNode>& nodes = rows ? r.rowNodes : r.columnNodes;
    const int fieldCount = int(rows ? r.rowFields.size() : r.columnFields.size());
    const kvgrid::PivotNode& node = nodes[line.node];
    if (ARole == Qt::DisplayRole) {
        if (rows) {
            // Nested groups indent under their parent; a closed group shows its mark.
            QString text = QString(2 * std::max(0, node.depth - 1), u' ');
            // Only groups with a level below them carry a mark. With two row fields a node of
            // depth 1 gets one and a node of depth 2, indented by two blanks, does not.
            if (line.kind == kvgrid::PivotLine::Value && node.depth < fieldCount)
                text += node.expanded ? QStringLiteral("\u2212 ") : QStringLiteral("+ ");
            return text + line.text;
        }
        // A column header names its parents' groups too.
        QString text = line.text;
        // Climbs from the node to the top and puts each parent's text in front: "March" under
        // "2024" reads "2024 / March". Node 0 ends the climb and is not named. Lines other than
        // value lines keep their own text.
        for (int p = node.parent; line.kind == kvgrid::PivotLine::Value && p > 0; p = nodes[p].parent)
            text = nodes[p].text + QStringLiteral(" / ") + text;
        return text;
    }
    if (ARole == Qt::FontRole && line.kind != kvgrid::PivotLine::Value) {
        QFont font;
        font.setBold(true);
        return font;
    }
    if (ARole == Qt::TextAlignmentRole)
        return int((rows ? Qt::AlignLeft : Qt::AlignCenter) | Qt::AlignVCenter);
    return {};
}

QStringList TkvPivotGridField::FilterValues() const {
    // A QSet has no fixed order, so the keys are sorted to give the same list for the same set.
    QStringList keys(HiddenValues.cbegin(), HiddenValues.cend());
    keys.sort();
    return keys;
}

void TkvPivotGridField::SetFilterValues(const QStringList& AKeys) {
    // Compared as sets: another order or a repeated key is no change and causes no rebuild.
    const QSet<QString> hidden(AKeys.cbegin(), AKeys.cend());
    if (hidden == HiddenValues) return;
    HiddenValues = hidden;
    emit Changed();
}

// ---- grid ---------------------------------------------------------------------------------

TkvDBPivotGrid::TkvDBPivotGrid(QWidget* AParent)
    : QWidget(AParent), m_customize(new TkvPivotOptionsCustomize(this)),
      m_data(new TkvPivotOptionsData(this)), m_dataField(new TkvPivotOptionsDataField(this)),
      m_selection(new TkvPivotOptionsSelection(this)), m_view_(new TkvPivotOptionsView(this)),
      m_model(new TkvPivotModel(this)) {
    m_customize->setObjectName(QStringLiteral("OptionsCustomize"));
    m_data->setObjectName(QStringLiteral("OptionsData"));
    m_dataField->setObjectName(QStringLiteral("OptionsDataField"));
    m_selection->setObjectName(QStringLiteral("OptionsSelection"));
    m_view_->setObjectName(QStringLiteral("OptionsView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = new QWidget(this);
    auto* strip = new QVBoxLayout(m_strip);
    strip->setContentsMargins(4, 2, 4, 2);
    strip->setSpacing(1);
    m_filterLine = new QWidget(m_strip);
    m_columnLine = new QWidget(m_strip);
    m_rowLine = new QWidget(m_strip);
    // Each line gets a QHBoxLayout, which UpdateStrip later relies on when it casts the line's
    // layout.
    for (QWidget* line : {m_filterLine, m_columnLine, m_rowLine}) {
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(3);
        strip->addWidget(line);
    }
    layout->addWidget(m_strip);
    m_view = new QTableView(this);
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header emits sectionClicked only while its sections are clickable, and ToggleRowLine
    // depends on that signal.
    m_view->verticalHeader()->setSectionsClickable(true);
    layout->addWidget(m_view);
    // A click on a group's row header opens or closes it.
    connect(m_view->verticalHeader(), &QHeaderView::sectionClicked, this, &TkvDBPivotGrid::ToggleRowLine);
    // Data and view options feed the result and so queue a rebuild; the selection option below
    // touches the table view alone.
    connect(m_data, &TkvPivotOptionsData::Changed, this, &TkvDBPivotGrid::Changed);
    connect(m_view_, &TkvPivotOptionsView::Changed, this, &TkvDBPivotGrid::Changed);
    connect(m_selection, &TkvPivotOptionsSelection::Changed, this, [this] {
        m_view->setSelectionMode(m_selection->MultiSelect ? QAbstractItemView::ExtendedSelection
                                                          : QAbstractItemView::SingleSelection);
    });
    UpdateStrip();
}

TkvDBPivotGrid::~TkvDBPivotGrid() {
    // The views read the result, which goes before the widget base deletes its children.
    delete m_view;
    delete m_model;
}

void TkvDBPivotGrid::SetDataSource(kvdata::DataSource* ASource) {
    // The lambda connected below has this grid as its context, so disconnecting by receiver
    // removes it. Otherwise the old source would go on causing rebuilds.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = ASource;
    if (m_source) {
        connect(m_source, &kvdata::DataSource::dataSetEvent, this, [this](const kvdata::DataEvent& AEvent) {
            using K = kvdata::DataEvent::Kind;
            // Events of other kinds cause no rebuild, which would read the whole dataset again.
            if (AEvent.kind == K::DataSetChange || AEvent.kind == K::RowInserted ||
                AEvent.kind == K::RowRemoved || AEvent.kind == K::RowChanged || AEvent.kind == K::StateChange)
                Changed();
        });
    }
    Changed();
}

// The field is still blank when Changed is called. That works because the rebuild is queued: the
// caller can set FieldName, Area and the rest directly before control returns to the event loop.
TkvPivotGridField* TkvDBPivotGrid::CreateField() {
    auto* field = new TkvPivotGridField(this);
    m_fields.append(field);
    connect(field, &TkvPivotGridField::Changed, this, &TkvDBPivotGrid::Changed);
    Changed();
    return field;
}

// Adds one field for each dataset field and keeps those already there. The update bracket holds
// back the rebuilds that CreateField asks for.
void TkvDBPivotGrid::CreateAllFields() {
    kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
    if (!data) return;
    BeginUpdate();
    for (kvdata::Field* f : data->fields()) {
        TkvPivotGridField* field = CreateField();
        field->FieldName = f->fieldName();
        field->Caption = f->displayLabel();
        // A grid named "Pivot" and the field "Order Date" give "PivotOrderDate". In a grid without
        // a name the field "2024" gives "TkvPivotGridField2024", as an identifier may not start
        // with a digit.
        QString name = objectName() + IdentifierPart(f->fieldName());
        if (name.isEmpty() || name.front().isDigit()) name.prepend(QStringLiteral("TkvPivotGridField"));
        field->setObjectName(name);
    }
    EndUpdate();
}

void TkvDBPivotGrid::DeleteAllFields() {
    qDeleteAll(m_fields);
    m_fields.clear();
    Changed();
}

// If two fields show the same dataset field, the one created first is returned.
TkvPivotGridField* TkvDBPivotGrid::FieldByName(const QString& AFieldName) const {
    for (TkvPivotGridField* field : m_fields)
        if (field->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return field;
    return nullptr;
}

// Refresh does not read the groups, so adding or clearing them queues no rebuild.
TkvPivotGridGroup* TkvDBPivotGrid::AddGroup() {
    auto* group = new TkvPivotGridGroup(this);
    m_groups.append(group);
    return group;
}

void TkvDBPivotGrid::ClearGroups() {
    qDeleteAll(m_groups);
    m_groups.clear();
}

// One line for each group: caption, area number, area index, visibility and field names, as in
// "Dates|1|0|1|Year,Month". Entries whose field is null are left out.
QString TkvDBPivotGrid::GroupsText() const {
    QStringList lines;
    for (const TkvPivotGridGroup* group : m_groups) {
        QStringList fields;
        for (const auto& field : group->Fields)
            if (field) fields << field->FieldName;
        lines << QStringList{group->Caption, QString::number(group->Area), QString::number(group->AreaIndex),
                             group->Visible ? QStringLiteral("1") : QStringLiteral("0"), fields.join(u',')}
                     .join(u'|');
    }
    return lines.join(u'\n');
}

// Replaces the present groups. Names are resolved through FieldByName, so the fields must be in
// place before this is called.
void TkvDBPivotGrid::SetGroupsText(const QString& AText) {
    ClearGroups();
    for (const QString& line : AText.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'|');
        TkvPivotGridGroup* group = AddGroup();
        group->Caption = parts.value(0);
        // Keeps the number within the range 0 to 3 before the cast: 7 becomes 3, and text that is
        // no number becomes 0.
        group->Area = TkvPivotGridField::TkvPivotArea(std::clamp(parts.value(1).toInt(), 0, 3));
        group->AreaIndex = parts.value(2).toInt();
        // Anything but "0" means visible, including a line too short to have this part.
        group->Visible = parts.value(3) != QStringLiteral("0");
        // Fields a stored layout names that the grid no longer has are left out.
        for (const QString& name : parts.value(4).split(u',', Qt::SkipEmptyParts))
            if (TkvPivotGridField* field = FieldByName(name)) group->Fields.append(field);
    }
}

// Calls may nest; the rebuild waits until the count is back at zero.
void TkvDBPivotGrid::BeginUpdate() {
    ++m_updateCount;
}

// The rebuild runs before this returns, so the new result can be read straight away. A call
// without a matching BeginUpdate does nothing.
void TkvDBPivotGrid::EndUpdate() {
    // Fields and options may have been set directly: the outermost end always rebuilds.
    if (m_updateCount > 0 && --m_updateCount == 0) Refresh();
}

void TkvDBPivotGrid::Changed() {
    m_dirty = true;
    // No timer is needed inside a batch, since the outermost EndUpdate rebuilds in any case.
    if (m_updateCount > 0) return;
    // Many changes in one go (a layout being read, a dataset reopening) rebuild once.
    QTimer::singleShot(0, this, [this] {
        // Several timers may be waiting: the first to run clears m_dirty and the others then do
        // nothing. The count is tested again because a batch may have begun since the timer was
        // set.
        if (m_dirty && m_updateCount == 0) Refresh();
    });
}

void TkvDBPivotGrid::Refresh() {
    // Cleared at the start, so a change reported during the rebuild sets it again and queues
    // another one.
    m_dirty = false;
    kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
    QVector<kvgrid::PivotFieldSpec> specs;
    QVector<kvdata::Field*> sourceFields;
    for (TkvPivotGridField* field : m_fields) {
        kvgrid::PivotFieldSpec spec;
        // The spec's column is also the index into m_fields and sourceFields. A field without a
        // source still takes its place with a null entry, so the three lists stay in step.
        spec.column = int(sourceFields.size());
        sourceFields.append(data ? data->findField(field->FieldName) : nullptr);
        spec.caption = field->Caption;
        // This and the casts below carry the number over as it is, so each field enum must number
        // its values like its kvgrid counterpart.
        spec.area = kvgrid::PivotArea(field->Area);
        spec.areaIndex = field->AreaIndex;
        // A field without its dataset field (a layout of an older command) shows nowhere.
        spec.visible = field->Visible && sourceFields.last();
        spec.summary = kvgrid::PivotSummary(field->SummaryType);
        spec.variation = kvgrid::PivotVariation(field->SummaryVariation);
        spec.totals = kvgrid::PivotTotals(field->TotalsVisibility);
        for (const auto& total : field->CustomTotals)
            spec.customTotals.append(kvgrid::PivotSummary(total.SummaryType));
        spec.sortOrder = kvgrid::PivotSort(field->SortOrder);
        // The engine knows fields by index, and -1 means sorting by the group's own value.
        spec.sortBySummaryField =
            field->SortBySummaryField ? int(m_fields.indexOf(field->SortBySummaryField)) : -1;
        spec.sortBySummaryType = kvgrid::PivotSummary(field->SortBySummaryType);
        spec.interval = kvgrid::PivotInterval(field->GroupInterval);
        spec.intervalRange = field->GroupIntervalRange;
        spec.topValueCount = field->TopValueCount;
        spec.topValueShowOthers = field->TopValueShowOthers;
        spec.groupExpanded = field->GroupExpanded;
        // The filter of a field without a source is held back from the engine but stays on the
        // field, and applies again once the dataset field is back.
        if (sourceFields.last()) spec.hiddenValues = field->HiddenValues;
        specs.append(spec);
    }
    m_options.rowTotals = m_view_->RowTotals;
    m_options.columnTotals = m_view_->ColumnTotals;
    m_options.rowGrandTotals = m_view_->RowGrandTotals;
    m_options.columnGrandTotals = m_view_->ColumnGrandTotals;
    m_options.summaryNullIgnore = m_data->SummaryNullIgnore;
    // Taken anew at each rebuild, so a grid left open past midnight gets the right day the next
    // time.
    m_options.today = QDate::currentDate();
    // Stays 0 without an active dataset, which gives the engine no records to read.
    int rows = 0;
    if (data && data->isActive()) {
        // The pivot sums every row, not the window a grid would show.
        data->fetchAll();
        rows = data->recordCount();
    }
    // The engine asks a row's columns one after another: each record is read once.
    int cachedRow = -1;
    // Holds the current record, one value for each spec. With 4 fields and 1000 records read row
    // by row, withRecord runs 1000 times rather than 4000. Another reading order would give the
    // same values, only more slowly.
    QVector<QVariant> values(sourceFields.size());
    m_result = kvgrid::BuildPivot(specs, m_options, rows, [&](int ARow, int AColumn) -> QVariant {
        if (ARow != cachedRow) {
            cachedRow = ARow;
            // The values are copied out inside the callback, while the fields stand on record
            // ARow.
            data->withRecord(ARow, [&] {
                for (int i = 0; i < sourceFields.size(); ++i)
                    values[i] = sourceFields[i] ? sourceFields[i]->value() : QVariant();
            });
        }
        return values[AColumn];
    });
    // The model keeps no copy of its own, so after a new result the view must be told to fetch
    // counts, headers and cells again.
    m_model->Reset();
    m_view->setShowGrid(m_view_->GridLines);
    UpdateStrip();
    // Sent last, when result, model and header strip already agree.
    emit Rebuilt();
}

void TkvDBPivotGrid::ToggleRowLine(int ALine) {
    if (ALine < 0 || ALine >= m_result.rowLines.size()) return;
    // A copy, so that line.node stays good while toggleRowNode works on the result.
    const kvgrid::PivotLine line = m_result.rowLines[ALine];
    // Other lines, such as totals, have nothing to open or close.
    if (line.kind != kvgrid::PivotLine::Value) return;
    // Works on the finished result without reading records. A later Refresh builds a new result
    // from the specs, where the field's GroupExpanded sets the state of the groups.
    m_result.toggleRowNode(line.node, m_options);
    m_model->Reset();
}

QString TkvDBPivotGrid::FormatCell(const QVariant& AValue, const kvgrid::PivotLine& ARow,
                                   const kvgrid::PivotLine& AColumn) const {
    Q_UNUSED(ARow);
    if (AValue.isNull()) return QString();
    QString format;
    // Leads from the column's data index to the spec index and on to the field. value() gives null
    // for an index past the list, which can happen when fields were deleted and the queued rebuild
    // has not run yet; the cell then has no format.
    if (AColumn.dataIndex < m_result.dataFields.size())
        if (TkvPivotGridField* field = m_fields.value(m_result.dataFields[AColumn.dataIndex]))
            format = field->DisplayFormat;
    // Whole numbers without a format go through toLongLong, so large ones keep all their digits.
    // Others show up to 15 significant digits, which hides binary rounding: 0.1 + 0.2 reads 0.3.
    if (AValue.typeId() == QMetaType::LongLong || AValue.typeId() == QMetaType::Int)
        return format.isEmpty() ? QLocale().toString(AValue.toLongLong())
                                : kvdata::defaultFormatFloat(AValue.toDouble(), format);
    return format.isEmpty() ? QLocale().toString(AValue.toDouble(), 'g', 15)
                            : kvdata::defaultFormatFloat(AValue.toDouble(), format);
}

void TkvDBPivotGrid::UpdateStrip() {
    auto fieldsOf = [&](TkvPivotGridField::TkvPivotArea AArea) {
        QList<TkvPivotGridField*> fields;
        for (TkvPivotGridField* field : m_fields)
            if (field->Visible && field->Area == AArea) fields.append(field);
        // A stable sort keeps fields with equal AreaIndex in creation order: indexes 1, 0, 0 put
        // the second field first, then the third, then the first.
        std::stable_sort(fields.begin(), fields.end(),
                         [](auto* A, auto* B) { return A->AreaIndex < B->AreaIndex; });
        return fields;
    };
    // Emptied before the buttons are deleted, so FieldHeader cannot hand out a dead one.
    m_headers.clear();
    auto fill = [&](QWidget* ALine,
                    const QList<std::pair<QString, TkvPivotGridField::TkvPivotArea>>& AAreas) {
        auto* row = static_cast<QHBoxLayout*>(ALine->layout());
        // takeAt passes ownership to the caller, so both the widget and its layout item are
        // deleted here. For spacing and stretch widget() is null, and deleting null does nothing.
        while (QLayoutItem* item = row->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& [name, area] : AAreas) {
            row->addWidget(new QLabel(name, ALine));
            for (TkvPivotGridField* field : fieldsOf(area)) {
                auto* header = new QToolButton(ALine);
                header->setObjectName(QStringLiteral("hdr") + field->objectName());
                // A filtered field's header says so: bold, with a tick-list mark.
                const bool filtered = !field->HiddenValues.isEmpty();
                header->setText(field->Caption +
                                (filtered ? QStringLiteral(" \u25BC") : QStringLiteral(" \u25BD")));
                header->setToolTip(filtered ? tr("Filtered: some values are hidden") : QString());
                QFont font = header->font();
                font.setBold(filtered);
                header->setFont(font);
                header->setAutoRaise(false);
                // The QPointer turns null when the field is deleted, so a click on a button that
                // outlives its field until the next rebuild has no effect.
                connect(header, &QToolButton::clicked, this,
                        [this, field = QPointer<TkvPivotGridField>(field)] {
                            if (field) ShowFilterPopup(field);
                        });
                m_headers.insert(field, header);
                row->addWidget(header);
            }
            row->addSpacing(12);
        }
        row->addStretch();
    };
    fill(m_filterLine, {{tr("Filter:"), TkvPivotGridField::faFilter}});
    // The line is filled even while hidden, so FieldHeader finds the filter fields' buttons too.
    m_filterLine->setVisible(m_view_->FilterFields);
    fill(m_columnLine,
         {{tr("Data:"), TkvPivotGridField::faData}, {tr("Columns:"), TkvPivotGridField::faColumn}});
    fill(m_rowLine, {{tr("Rows:"), TkvPivotGridField::faRow}});
}

// Gives null for a field without a button, such as an invisible one. Buttons are replaced whenever
// the strip is rebuilt, so the pointer should not be kept.
QToolButton* TkvDBPivotGrid::FieldHeader(TkvPivotGridField* AField) const {
    return m_headers.value(AField);
}

QVector<kvgrid::PivotFieldValue> TkvDBPivotGrid::FieldValues(TkvPivotGridField* AField) const {
    kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
    kvdata::Field* source = data && AField ? data->findField(AField->FieldName) : nullptr;
    // Without an open dataset that has this field there are no values to list.
    if (!source || !data->isActive()) return {};
    data->fetchAll();
    // The spec carries just the grouping interval, so the values are listed by interval as in the
    // pivot itself. With a single field involved, the callback can ignore the column number.
    kvgrid::PivotFieldSpec spec;
    spec.interval = kvgrid::PivotInterval(AField->GroupInterval);
    spec.intervalRange = AField->GroupIntervalRange;
    return kvgrid::PivotFieldValues(spec, m_options, data->recordCount(), [&](int ARow, int) {
        QVariant value;
        data->withRecord(ARow, [&] { value = source->value(); });
        return value;
    });
}

void TkvDBPivotGrid::ShowFilterPopup(TkvPivotGridField* AField) {
    // The Filtering option is read at each click, so turning it off needs no rebuild of the strip.
    if (!AField || !m_customize->Filtering) return;
    if (m_filterPopup) m_filterPopup->close();
    m_filterPopup = new TkvPivotFilterPopup(FieldValues(AField), AField->HiddenValues, this);
    connect(m_filterPopup, &TkvPivotFilterPopup::Accepted, this,
            [this, field = QPointer<TkvPivotGridField>(AField)](const QSet<QString>& AHidden) {
                // The field may have been deleted while the popup was open, and an unchanged set
                // is not worth a rebuild.
                if (!field || field->HiddenValues == AHidden) return;
                // Set directly, without the field's Changed signal, hence the explicit Refresh,
                // which shows the new filter at once.
                field->HiddenValues = AHidden;
                Refresh();
            });
    QToolButton* header = FieldHeader(AField);
    // Opens just below the field's button, or at the grid's top left corner when the field has
    // none.
    const QPoint at = header ? header->mapToGlobal(QPoint(0, header->height())) : mapToGlobal(QPoint(0, 0));
    m_filterPopup->move(at);
    m_filterPopup->show();
    m_filterPopup->Values()->setFocus();
}

} // namespace kv

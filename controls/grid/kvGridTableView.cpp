/*
 * Implements the table views: a common base with columns, navigator switches and focus movement,
 * and two kinds that differ in where records come from. The DB view wraps its data source's
 * dataset in a model and rebuilds that model whenever the source is set. The unbound view keeps
 * its rows in a provider it shares with a private dataset, so edits go to the rows first and the
 * dataset is then reloaded or refreshed. In both, the model belongs to the view and must be
 * detached from the base before it is destroyed. View rows and record indexes are different
 * numbers, converted by modelRow and viewRow.
 */
#include "controls/grid/kvGridTableView.h"

#include "controls/base/kvColumnWidth.h"
#include "controls/base/kvComponents.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include <QCursor>
#include <QScrollBar>

namespace kv {

TkvCustomGridTableView::TkvCustomGridTableView(QWidget* AParent) : kvgrid::RecordView(AParent) {
    // The focus hook runs after the view (and the dataset) moved.
    onFocusedRecordChanged = [this] {
        // Looked up at each call, so a hook set or removed later takes effect without rewiring.
        if (m_focusEvents.FocusedRecordChanged) m_focusEvents.FocusedRecordChanged(this);
    };
}

// navigatorMade is asked first because navigator() makes one on demand. The stored switches are
// applied just once, at creation; afterwards the setters pass changes on themselves.
kvgrid::GridNavigator* TkvCustomGridTableView::Navigator() {
    const bool made = navigatorMade();
    kvgrid::GridNavigator* nav = navigator();
    if (!made) {
        nav->setOffset(m_navigatorOffset);
        nav->confirmDelete = m_navigatorConfirmDelete;
        nav->setShowHints(m_navigatorHints);
    }
    return nav;
}

// Stored even without a navigator, for Navigator() to apply later. Negative values become 0.
void TkvCustomGridTableView::SetOptNavigatorOffset(int AValue) {
    m_navigatorOffset = qMax(0, AValue);
    if (navigatorMade()) navigator()->setOffset(m_navigatorOffset);
}

void TkvCustomGridTableView::SetOptNavigatorConfirmDelete(bool AValue) {
    m_navigatorConfirmDelete = AValue;
    if (navigatorMade()) navigator()->confirmDelete = AValue;
}

void TkvCustomGridTableView::SetOptNavigatorHints(bool AValue) {
    m_navigatorHints = AValue;
    if (navigatorMade()) navigator()->setShowHints(AValue);
}

// Reading a switch must not make a navigator, so without one the button's default is reported. The
// const_cast is needed as navigator() is not const.
bool TkvCustomGridTableView::NavButton(kvgrid::GridNavigator::Button AButton) const {
    if (navigatorMade())
        return const_cast<TkvCustomGridTableView*>(this)->navigator()->isButtonVisible(AButton);
    return kvgrid::GridNavigator::isShownByDefault(AButton);
}

// Button switches live in the navigator itself, unlike the offset, so setting one makes the
// navigator whichever value is given.
void TkvCustomGridTableView::SetNavButton(kvgrid::GridNavigator::Button AButton, bool AVisible) {
    Navigator()->setButtonVisible(AButton, AVisible);
}

void TkvCustomGridTableView::SetShowNavigator(bool AShow) {
    // Made here so that the stored switches are applied; if it came into being another way,
    // Navigator() would find it made and skip them.
    if (AShow) Navigator();
    setShowNavigator(AShow);
}

QObject* TkvCustomGridTableView::Owner() const {
    return ComponentOwnerOf(this);
}

// NewColumn picks the column class, so DB views get DB columns. The delegate's callbacks hold a
// bare column pointer and must not run after the column is gone.
TkvGridColumn* TkvCustomGridTableView::CreateColumn() {
    TkvGridColumn* column = NewColumn();
    createColumn(column);
    // Cells paint and edit through the column's active editor properties.
    auto* delegate = new TkvEditorDelegate(this, column);
    // Asked per row, so one column can use different editors for different records.
    delegate->PropertiesFor = [column](const QModelIndex& AIndex) {
        return column->PropertiesForRecord(AIndex.row());
    };
    delegate->ColumnFor = [column](const QModelIndex&) -> QObject* { return column; };
    column->delegate = delegate;
    return column;
}

// Null also when the column is not a TkvGridColumn.
TkvGridColumn* TkvCustomGridTableView::GetColumn(int AIndex) const {
    return qobject_cast<TkvGridColumn*>(column(AIndex));
}

TkvGridColumn* TkvCustomGridTableView::GetColumnByFieldName(const QString& AFieldName) const {
    return qobject_cast<TkvGridColumn*>(columnByFieldName(AFieldName));
}

// Adds to the columns already there, one per field including invisible ones, which are created
// hidden. Does nothing without a dataset.
void TkvCustomGridTableView::CreateAllItems() {
    kvdata::DataSet* ds = dataSet();
    if (!ds) return;
    for (kvdata::Field* f : ds->fields()) {
        TkvGridColumn* c = CreateColumn();
        c->setObjectName(ItemNameForField(Owner(), objectName(), f->fieldName(), KitClassName(c)));
        c->setFieldName(f->fieldName());
        c->setVisible(f->isVisible());
        c->setHidden(!f->isVisible());
        c->SetPropertiesClassName(TkvEditorRegistry::DefaultPropertiesFor(*f));
        c->setWidth(DefaultColumnWidth(*f, c->width(), fontMetrics().averageCharWidth()));
    }
}

kvgrid::ExportTable TkvCustomGridTableView::ExportCells() {
    return kvgrid::exportViewTable(*this);
}

// Returns the same object each time, so read RecordIndex before the next call. Null when the
// pointer is not over a cell.
QObject* TkvCustomGridTableView::KitGridRecordAtCursor() {
    const kvgrid::HitInfo hit = hitTest(viewport()->mapFromGlobal(QCursor::pos()));
    if (hit.code != kvgrid::HitCode::Cell) return nullptr;
    // One record handle, re-pointed at the record under the pointer.
    if (!m_recordAtCursor) {
        m_recordAtCursor = new QObject(this);
        m_recordAtCursor->setObjectName(QStringLiteral("RecordAtCursor"));
    }
    // The hit gives a view row; the property holds the record's model row.
    m_recordAtCursor->setProperty("RecordIndex", modelRow(hit.row));
    return m_recordAtCursor;
}

void TkvCustomGridTableView::KitFocusFirstColumn() {
    if (columnCount() > 0) setFocusedColumn(column(0));
}

// Returns what setFocusedRow reports, and false at once for an empty view.
bool TkvCustomGridTableView::KitGoto(TkvKitNavigation AWhere) {
    if (rowCount() == 0) return false;
    kvdata::DataSet* ds = dataSet();
    switch (AWhere) {
    case TkvKitNavigation::First:
        readListEnd(false);
        return setFocusedRow(0);
    case TkvKitNavigation::Prior:
        return setFocusedRow(qMax(0, focusedRow() - 1));
    case TkvKitNavigation::Next:
        // Fetches only from the last loaded row: with 50 rows and row 49 focused, more are read
        // before row 50 is asked for.
        if (focusedRow() + 1 >= rowCount() && ds && !ds->isFullyLoaded()) ds->fetchMore();
        return setFocusedRow(focusedRow() + 1);
    case TkvKitNavigation::Last:
        // Must come before rowCount(), so that rows read here are counted.
        readListEnd(true);
        return setFocusedRow(rowCount() - 1);
    }
    return false;
}

// Grid mode: the dataset's record number; loaded: the focused row, less the selected rows
// for the relative form (used around deletes of the selection).
QVariant TkvCustomGridTableView::KitStoreFocus(bool ARelative) {
    kvdata::DataSet* ds = dataSet();
    if (isGridMode()) return ds ? ds->recNo() : 0;
    // With rows 5 to 7 selected and row 7 focused, the relative token is 7 - 3 = 4.
    return focusedRow() - (ARelative ? selectedCount() : 0);
}

// Pass the same ARelative as to KitStoreFocus. After rows 5 to 7 are deleted, token 4 gives row 4
// + 1 = 5, the row that followed them. Grid mode ignores the flag and moves by the difference:
// from record 12 to token 9 is moveBy(-3).
void TkvCustomGridTableView::KitRestoreFocus(const QVariant& AToken, bool ARelative) {
    clearSelection();
    kvdata::DataSet* ds = dataSet();
    if (isGridMode()) {
        if (ds && ds->isActive()) ds->moveBy(AToken.toInt() - ds->recNo());
    } else {
        setFocusedRow(AToken.toInt() + (ARelative ? 1 : 0));
    }
    if (focusedRow() >= 0) selectRow(focusedRow());
}

// --- DB table view -------------------------------------------------------------------

TkvGridDBTableView::TkvGridDBTableView(QWidget* AParent) : TkvCustomGridTableView(AParent) {}

// m_model is destroyed after this body but before the base view, so the base must let go of it
// here.
TkvGridDBTableView::~TkvGridDBTableView() {
    if (m_source) KitUnregisterBoundControl(m_source, this);
    setModel(nullptr);
}

// Setting the same source again keeps the read-only state but still rebuilds the model. The flag
// is reset before Rebind, which copies it to the new model, and DataSourceChanged comes last so
// that overrides find the new model in place.
void TkvGridDBTableView::SetDataSource(kvdata::DataSource* ASource) {
    if (m_source != ASource) {
        if (m_source) KitUnregisterBoundControl(m_source, this);
        m_linkReadOnly = false; // a new link starts writable
    }
    m_source = ASource;
    if (m_source) KitRegisterBoundControl(m_source, this);
    Rebind();
    DataSourceChanged();
}

// The flag is kept in the view as well, since there may be no model yet and Rebind makes new ones.
void TkvGridDBTableView::KitSetLinkReadOnly(bool AReadOnly) {
    m_linkReadOnly = AReadOnly;
    if (AReadOnly) closeEditor(false);
    if (m_model) m_model->setReadOnly(AReadOnly);
    viewport()->update();
}

// Detaches the old model before freeing it. Without a source or dataset the view is left with no
// model.
void TkvGridDBTableView::Rebind() {
    setModel(nullptr);
    m_model.reset();
    kvdata::DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds) return;
    m_model = std::make_unique<kvdata::DataSetModel>(ds);
    m_model->setReadOnly(m_linkReadOnly);
    // Set before the model is attached, so errors raised while attaching are handled too.
    // OnDataError is checked when an error occurs and may be assigned later.
    m_model->onError = [this](const std::exception& e) {
        if (OnDataError)
            OnDataError(e);
        else
            TkvCustomEdit::ErrorHandler()(this, QString::fromUtf8(e.what()));
    };
    setModel(m_model.get());
    // Each open binds the columns to fields again.
    connect(m_model.get(), &QAbstractItemModel::modelReset, this, &TkvGridDBTableView::FieldsBound);
    // The signal was connected after setModel, so the first binding needs its own call. Old
    // connections end with the old model.
    FieldsBound();
}

void TkvGridDBTableView::FieldsBound() {
    for (int i = 0; i < columnCount(); ++i)
        if (TkvGridColumn* c = GetColumn(i)) c->ApplyDateDisplay();
}

// --- unbound table view ----------------------------------------------------------------

TkvGridTableView::TkvGridTableView(QWidget* AParent)
    : TkvCustomGridTableView(AParent), m_rows(std::make_shared<kvdata::VectorRowProvider>()),
      m_store(std::make_unique<kvdata::DataSet>(QStringLiteral("Records"))) {
    // The view and the store share m_rows: the view changes rows directly and the store reads
    // them.
    m_store->setProvider(m_rows);
    m_model = std::make_unique<kvdata::DataSetModel>(m_store.get());
    setModel(m_model.get());
    setGridMode(false);
    connect(this, &kvgrid::RecordView::columnsChanged, this, &TkvGridTableView::Reload);
}

// Detached first, as in the DB view; then the members go in reverse order, the model before the
// store it reads.
TkvGridTableView::~TkvGridTableView() {
    setModel(nullptr);
}

// The store's columns follow the view's items: one variant value each, named after the item.
void TkvGridTableView::Reload() {
    // Kept as a record index because the view row may differ after reopening.
    const int focused = FocusedRecordIndex();
    m_rows->columns.clear();
    for (int i = 0; i < columnCount(); ++i) {
        kvgrid::GridColumn* c = column(i);
        // A column without a field name gets one from its position, such as Item2 for the third;
        // existing names stay.
        if (c->fieldName().isEmpty()) c->setFieldName(QStringLiteral("Item%1").arg(i));
        m_rows->columns.append(kvdata::makeColumn(c->fieldName(), QStringLiteral("nvarchar"), 4000));
    }
    // Each row must hold one value per column: going from 3 to 4 columns adds an empty fourth
    // value.
    for (auto& row : m_rows->rows)
        row.resize(m_rows->columns.size());
    // Reopened so that the store takes up the new column list; with no columns it stays closed.
    m_store->close();
    if (!m_rows->columns.isEmpty()) m_store->open();
    // Skipped when the index no longer exists, as after deleting a focused last record.
    if (focused >= 0 && focused < RecordCount()) setFocusedRow(viewRow(focused));
}

int TkvGridTableView::RecordCount() const {
    return int(m_rows->rows.size());
}

int TkvGridTableView::AppendRecord() {
    m_rows->rows.append(kvdata::Row(m_rows->columns.size()));
    Reload();
    return RecordCount() - 1;
}

// Later records move down by one, so delete several from the highest index down. An index out of
// range is ignored.
void TkvGridTableView::DeleteRecord(int ARecordIndex) {
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount()) return;
    m_rows->rows.removeAt(ARecordIndex);
    Reload();
}

void TkvGridTableView::SetValue(int ARecordIndex, int AItemIndex, const QVariant& AValue) {
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount() || AItemIndex < 0 ||
        AItemIndex >= m_rows->columns.size())
        return;
    m_rows->rows[ARecordIndex][AItemIndex] = AValue;
    // The columns are unchanged, so a refresh is enough and Reload is not needed.
    m_store->refresh();
}

QVariant TkvGridTableView::GetValue(int ARecordIndex, int AItemIndex) const {
    if (ARecordIndex < 0 || ARecordIndex >= RecordCount()) return {};
    return m_rows->rows[ARecordIndex].value(AItemIndex);
}

// Sorted by record index whatever the view's order: view rows showing records 4, 1 and 3 give 1,
// 3, 4.
QList<int> TkvGridTableView::SelectedRecordIndexes() const {
    QList<int> records;
    for (int row : selectedRowsInRowOrder())
        records << modelRow(row);
    std::sort(records.begin(), records.end());
    return records;
}

} // namespace kv

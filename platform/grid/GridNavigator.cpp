/*
 * Builds a row of tool buttons and runs their steps on a record view and its dataset. A click goes
 * to run(), which asks canRun() again, performs the step and then refreshes the buttons' enabled
 * state. The same refresh follows dataset events, received through a data link, and moves of the
 * view's focused row. The button arrays and the tables of names and hints are indexed by the
 * Button enum, so their order must match it. The link is held on one dataset at a time and has to
 * be given up before this object dies.
 */
#include "platform/grid/GridNavigator.h"
#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>

namespace kvgrid {

namespace {

// Marked for translation here and translated in setShowHints(), where tr() looks them up in the
// same context.
const char* const kHints[GridNavigator::ButtonCount] = {
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "First record"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Prior page"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Prior record"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Next record"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Next page"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Last record"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Insert"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Delete"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Edit"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Post edit"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Cancel edit"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Refresh"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Save bookmark"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Goto bookmark"),
    QT_TRANSLATE_NOOP("kvgrid::GridNavigator", "Filter data")};

// Used for object names, such as "PriorPageButton", and therefore not translated.
const char* const kNames[GridNavigator::ButtonCount] = {
    "First", "PriorPage", "Prior",  "Next",    "NextPage",     "Last",         "Insert", "Delete",
    "Edit",  "Post",      "Cancel", "Refresh", "SaveBookmark", "GotoBookmark", "Filter"};

// The buttons' glyphs, drawn so that no image files are needed.
QIcon glyph(GridNavigator::Button which) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x20, 0x30, 0x60);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(ink);
    // Both helpers draw a triangle 4 pixels wide from x to x + 4; left() has its tip at x, right()
    // has it at x + 4.
    auto left = [&](int x) { p.drawPolygon(QPolygon({QPoint(x + 4, 3), QPoint(x + 4, 11), QPoint(x, 7)})); };
    auto right = [&](int x) { p.drawPolygon(QPolygon({QPoint(x, 3), QPoint(x, 11), QPoint(x + 4, 7)})); };
    switch (which) {
    case GridNavigator::First:
        p.drawLine(3, 3, 3, 11);
        left(5);
        break;
    case GridNavigator::PriorPage:
        left(2);
        left(7);
        break;
    case GridNavigator::Prior:
        left(5);
        break;
    case GridNavigator::Next:
        right(5);
        break;
    case GridNavigator::NextPage:
        right(3);
        right(8);
        break;
    case GridNavigator::Last:
        right(5);
        p.drawLine(11, 3, 11, 11);
        break;
    case GridNavigator::Insert:
        p.drawLine(7, 2, 7, 12);
        p.drawLine(2, 7, 12, 7);
        break;
    case GridNavigator::Delete:
        p.drawLine(2, 7, 12, 7);
        break;
    case GridNavigator::Edit:
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(11, 7), QPoint(7, 3)}));
        break;
    case GridNavigator::Post:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({QPoint(2, 7), QPoint(6, 11), QPoint(12, 3)}));
        break;
    case GridNavigator::Cancel:
        p.drawLine(3, 3, 11, 11);
        p.drawLine(11, 3, 3, 11);
        break;
    case GridNavigator::Refresh:
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. This one
        // starts at the top and runs 270 degrees, leaving the upper right quarter open beside the
        // arrowhead.
        p.drawArc(QRect(2, 2, 10, 10), 90 * 16, 270 * 16);
        p.setBrush(ink);
        p.drawPolygon(QPolygon({QPoint(7, 0), QPoint(7, 5), QPoint(10, 2)}));
        break;
    case GridNavigator::SaveBookmark:
    case GridNavigator::GotoBookmark:
        // The two bookmark glyphs share one outline: filled for saving, hollow for going back.
        p.setBrush(which == GridNavigator::SaveBookmark ? QBrush(ink) : QBrush(Qt::NoBrush));
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(10, 2), QPoint(10, 12), QPoint(7, 9), QPoint(4, 12)}));
        break;
    case GridNavigator::Filter:
        p.drawPolygon(QPolygon(
            {QPoint(2, 3), QPoint(12, 3), QPoint(8, 8), QPoint(8, 12), QPoint(6, 12), QPoint(6, 8)}));
        break;
    case GridNavigator::ButtonCount:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

GridNavigator::GridNavigator(RecordView* view) : QWidget(view), m_view(view) {
    setObjectName(QStringLiteral("Navigator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kNames[i]) + QStringLiteral("Button"));
        b->setIcon(glyph(Button(i)));
        b->setAutoRaise(true);
        // A click must not take the keyboard focus away from where the user is working.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(18);
        // The index is captured by value, as the loop variable is gone by the time of a click.
        connect(b, &QToolButton::clicked, this, [this, i] { run(Button(i)); });
        row->addWidget(b);
        m_buttons[size_t(i)] = b;
        m_visible[size_t(i)] = isShownByDefault(Button(i));
        b->setVisible(m_visible[size_t(i)]);
    }
    m_spacer = new QWidget(this);
    m_spacer->setFixedWidth(0);
    row->addWidget(m_spacer);
    setShowHints(true);
    attach(view->dataSet());
    connect(view, &RecordView::focusedRowChanged, this, &GridNavigator::updateButtons);
}

// The dataset may outlive this bar, and would otherwise keep a link to a dead object.
GridNavigator::~GridNavigator() {
    if (m_dataSet) m_dataSet->removeLink(this);
}

// Moves the link from the old dataset to the new one; null just detaches. Attaching the same
// dataset again keeps the saved bookmark and refreshes the buttons.
void GridNavigator::attach(kvdata::DataSet* dataSet) {
    if (m_dataSet == dataSet) return updateButtons();
    if (m_dataSet) m_dataSet->removeLink(this);
    m_dataSet = dataSet;
    // A bookmark taken from the old dataset means nothing in the new one.
    m_hasBookmark = false;
    if (m_dataSet) m_dataSet->addLink(this);
    updateButtons();
}

// canRun() looks at states and positions, not at field values, so a field change needs no refresh.
void GridNavigator::dataEvent(kvdata::DataSet&, const kvdata::DataEvent& event) {
    if (event.kind != kvdata::DataEvent::Kind::FieldChange) updateButtons();
}

void GridNavigator::dataSetDestroyed(kvdata::DataSet& dataSet) {
    // The pointer is dropped without removeLink(), as the dataset is already going away; the
    // destructor then finds null and leaves it alone.
    if (m_dataSet == &dataSet) m_dataSet = nullptr;
    m_hasBookmark = false;
    updateButtons();
}

// Changes what is shown, not what is allowed: canRun() ignores visibility, so run() also works for
// a button that is not shown.
void GridNavigator::setButtonVisible(Button which, bool visible) {
    m_visible[which] = visible;
    m_buttons[which]->setVisible(visible);
}

void GridNavigator::setOffset(int pixels) {
    m_offset = qMax(0, pixels);
    m_spacer->setFixedWidth(m_offset);
}

void GridNavigator::setShowHints(bool show) {
    m_hints = show;
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[size_t(i)]->setToolTip(show ? tr(kHints[i]) : QString());
}

// Decides both the enabled state and whether run() goes ahead. Without an open dataset nothing can
// run, not even the filter.
bool GridNavigator::canRun(Button which) const {
    kvdata::DataSet* ds = m_dataSet;
    if (!ds || !ds->isActive()) return false;
    // Both sides can forbid changes: the dataset itself, or a model set to read-only over it.
    const bool modifiable = ds->canModify() && !(m_view->model() && m_view->model()->isReadOnly());
    const bool changing = ds->isEditingOrInserting();
    const int row = m_view->focusedRow();
    // Rows may still be waiting in the dataset. With 50 rows loaded and row 49 focused, Next stays
    // enabled if more can be fetched.
    const bool more = m_view->model() && m_view->model()->canFetchMore(QModelIndex());
    switch (which) {
    case First:
    case PriorPage:
    case Prior:
        return row > 0;
    case Next:
    case NextPage:
    case Last:
        return row >= 0 && (row < m_view->rowCount() - 1 || more);
    case Insert:
        return modifiable;
    case Delete:
        return modifiable && !ds->isEmpty();
    case Edit:
        return modifiable && !changing && !ds->isEmpty();
    case Post:
    case Cancel:
        return changing;
    case Refresh:
        return true;
    case SaveBookmark:
        return !ds->isEmpty();
    case GotoBookmark:
        return m_hasBookmark;
    case Filter:
        return bool(onFilter);
    case ButtonCount:
        break;
    }
    return false;
}

void GridNavigator::updateButtons() {
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[size_t(i)]->setEnabled(canRun(Button(i)));
}

// Returns the outcome of the move for record steps and bookmarks; the other steps count as done
// unless they are refused or throw.
bool GridNavigator::run(Button which) {
    // Checked here as well as on the buttons, since callers can reach run() directly.
    if (!canRun(which)) return false;
    kvdata::DataSet* ds = m_dataSet;
    const int row = m_view->focusedRow();
    const int page = m_view->visibleRowCount();
    bool done = true;
    try {
        switch (which) {
        case First:
            m_view->readListEnd(false);
            done = m_view->setFocusedRow(0);
            break;
        case PriorPage:
            // Clamped at the top: from row 3 with a page of 10 the focus goes to row 0.
            done = m_view->setFocusedRow(qMax(0, row - page));
            break;
        case Prior:
            done = m_view->setFocusedRow(row - 1);
            break;
        case Next:
            // Rows count from 0, so reaching row + 1 takes row + 2 records: from row 4, the target
            // is row 5 and six records are needed.
            ds->ensureFetched(row + 2);
            done = m_view->setFocusedRow(row + 1);
            break;
        case NextPage:
            ds->ensureFetched(row + page + 1);
            done = m_view->setFocusedRow(row + page);
            break;
        case Last:
            m_view->readListEnd(true);
            // The row count is read after readListEnd(), so the target is the last row as the list
            // stands then.
            done = m_view->setFocusedRow(m_view->rowCount() - 1);
            break;
        case Insert:
            m_view->closeEditor(true);
            ds->insert();
            break;
        case Delete: {
            // Closed before the question is asked, so the editor stays closed even when the user
            // declines.
            m_view->closeEditor(false);
            // Without confirmDelete nothing is asked. Otherwise the hook's answer decides, and the
            // message box appears only when no hook is set.
            const bool ok =
                !confirmDelete ||
                (onConfirmDelete ? onConfirmDelete()
                                 : QMessageBox::question(window(), window()->windowTitle(),
                                                         tr("Delete record?")) == QMessageBox::Yes);
            if (!ok) return false;
            ds->deleteRecord();
            break;
        }
        case Edit:
            ds->edit();
            break;
        case Post:
            m_view->closeEditor(true);
            // canRun() saw an edit in progress, but closing the editor may have changed the state,
            // so it is checked again before posting.
            if (ds->isEditingOrInserting()) ds->post();
            break;
        case Cancel:
            m_view->closeEditor(false);
            ds->cancel();
            break;
        case Refresh:
            m_view->closeEditor(true);
            ds->refresh();
            break;
        case SaveBookmark:
            m_bookmark = ds->bookmarkAt(ds->currentRow());
            // An invalid bookmark leaves the Goto button disabled, even if an earlier one had been
            // saved.
            m_hasBookmark = m_bookmark.isValid();
            break;
        case GotoBookmark:
            done = ds->gotoBookmark(m_bookmark);
            break;
        case Filter:
            onFilter();
            break;
        case ButtonCount:
            done = false;
            break;
        }
    } catch (const std::exception& e) {
        // Errors from the dataset, the view or the hooks are shown through the view and become a
        // false result instead of leaving a click handler as an exception.
        m_view->reportError(e);
        done = false;
    }
    // Runs after a failure too, as a step may have changed the state before it threw.
    updateButtons();
    return done;
}

} // namespace kvgrid

/*
 * Shows the collected items in a table where row n belongs to item n of m_items. Append and Remove
 * change both lists together and then refresh the footer, and closeEvent empties both. The kind,
 * fixed at construction, decides the columns, the footer and the section of the user's ini file
 * that holds the sizes. Closing has a set order: sizes are stored while the columns still stand,
 * rows and items go, OnClosed runs, and the modal owner hears of it last.
 */
#include "domain/assets/kvMultiSelectionWindow.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace kv {

namespace {

// Columns of the production-line window; the catalogue window has the name column only.
enum { ColPath, ColNorm, ColUnit, ColLongPath, ColMain };

const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

QString UserIni() {
    return App() ? App()->GetUserIniFile() : QString();
}

// Gives 0 when there is no ini file or no tools service; the constructor takes 0 as "nothing
// stored".
QVariant ReadSetting(const QString& ASection, const QString& AKey) {
    const QString file = UserIni();
    if (file.isEmpty() || !Tools()) return 0;
    return Tools()->ReadIniValue(ASection, AKey, 0, file);
}

// Without an ini file or the tools the value is dropped silently.
void WriteSetting(const QString& ASection, const QString& AKey, int AValue) {
    const QString file = UserIni();
    if (!file.isEmpty() && Tools()) Tools()->WriteIniValue(ASection, AKey, AValue, file);
}

// Grid and footer both come from here, so their row height and missing frame agree: a font 14
// pixels high gives rows of 20.
QTableWidget* MakeTable(QWidget* AParent, int AColumns) {
    auto* table = new QTableWidget(0, AColumns, AParent);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setFrameShape(QFrame::NoFrame);
    table->setShowGrid(false);
    return table;
}

} // namespace

// The norm flag is forced on for the kinds other than ProdLine, whatever ANoNorm says, because
// their tables have no norm column.
TkvMultiSelectionWindow::TkvMultiSelectionWindow(TkvStackKind AKind, bool ANoNorm, QWidget* AParent)
    : QWidget(AParent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      m_kind(AKind), m_noNorm(ANoNorm || AKind != TkvStackKind::ProdLine) {
    setObjectName(QStringLiteral("StackForm"));
    // Closing also deletes the window, so whoever holds a plain pointer to it has to drop it in
    // OnClosed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Multi selection"));
    if (AParent) setFont(AParent->font());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const bool prodLine = m_kind == TkvStackKind::ProdLine;
    m_grid = MakeTable(this, prodLine ? 5 : (m_kind == TkvStackKind::Resource ? 2 : 1));
    m_grid->setObjectName(QStringLiteral("Grid"));
    if (prodLine) {
        m_grid->setHorizontalHeaderLabels(
            {QStringLiteral("Path"), QStringLiteral("Norm"), QStringLiteral("Unit"), QString(), QString()});
        // Hidden but still filled: the tooltips of the grid and the status line take the long path
        // from this column.
        m_grid->setColumnHidden(ColLongPath, true);
        m_grid->setColumnHidden(ColMain, true);
        m_grid->setColumnHidden(ColNorm, m_noNorm);
        m_grid->setColumnHidden(ColUnit, m_noNorm);
    } else if (m_kind == TkvStackKind::Resource) {
        m_grid->setHorizontalHeaderLabels({QStringLiteral("Path"), QString()});
        m_grid->setColumnHidden(1, true);
    } else {
        m_grid->setHorizontalHeaderLabels({QStringLiteral("Name")});
    }
    // Fixed against dragging by the user; FitPathColumn still sets the width in code, giving the
    // first column what the others leave.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_grid->setMouseTracking(true);
    // Mouse and tooltip events arrive at the viewport, key presses at the table itself, so the
    // filter has to sit on both.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    if (m_kind != TkvStackKind::Resource) {
        // The footer row: the count of rows under the path or name, the sum under the norm.
        m_footer = MakeTable(this, m_grid->columnCount());
        m_footer->setObjectName(QStringLiteral("GridFooter"));
        m_footer->horizontalHeader()->hide();
        m_footer->setRowCount(1);
        m_footer->setSelectionMode(QAbstractItemView::NoSelection);
        m_footer->setFocusPolicy(Qt::NoFocus);
        m_footer->setFixedHeight(m_footer->verticalHeader()->defaultSectionSize() + 2);
        m_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_footer->setColumnHidden(c, m_grid->isColumnHidden(c));
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
                [this](int AColumn, int, int ASize) {
                    m_footer->setColumnWidth(AColumn, ASize);
                    // Column 0 is left out because FitPathColumn sets that column itself and would
                    // come straight back here.
                    if (AColumn != 0) FitPathColumn();
                });
        layout->addWidget(m_footer);
    }
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    m_popup = new QMenu(this);
    QAction* remove = m_popup->addAction(QStringLiteral("Delete"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, &TkvMultiSelectionWindow::DeleteSelected);
    // Connected after the status bar is made, since FocusChanged writes to it without a null
    // check.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { FocusChanged(); });

    // Both sizes have to be stored; with only one of them the default applies, 55 digit widths by
    // 180, which is 385 by 180 where a digit is 7 pixels wide.
    const int width = ReadSetting(Section(), kWidth).toInt();
    const int height = ReadSetting(Section(), kHeight).toInt();
    if (width != 0 && height != 0)
        resize(width, height);
    else
        resize(55 * fontMetrics().horizontalAdvance(QLatin1Char('0')), 180);
    if (HasNormColumns())
        for (int column : {ColNorm, ColUnit}) {
            const int stored = ReadSetting(Section(), column == ColNorm ? QStringLiteral("GridColumnNorm")
                                                                        : QStringLiteral("GridColumnNormUom"))
                                   .toInt();
            // A width at or below the header's minimum, including the 0 of a missing entry, leaves
            // the column at its default.
            if (stored > m_grid->horizontalHeader()->minimumSectionSize())
                m_grid->setColumnWidth(column, stored);
        }
    // The top-right corner of the main window's work area.
    if (AParent) {
        // Worked out in screen coordinates: a parent whose top right is at (1920, 30) with a menu
        // 24 high puts a window 400 wide at (1520, 54).
        QPoint corner = AParent->mapToGlobal(QPoint(AParent->width(), 0));
        if (auto* main = qobject_cast<QMainWindow*>(AParent); main && main->menuWidget())
            corner.ry() += main->menuWidget()->height();
        move(corner.x() - frameGeometry().width(), corner.y());
    }
    UpdateFooter();
}

TkvMultiSelectionWindow::~TkvMultiSelectionWindow() = default;

QString TkvMultiSelectionWindow::Section() const {
    switch (m_kind) {
    case TkvStackKind::ProdLine:
        return QStringLiteral("ProdLineStack");
    case TkvStackKind::Catalogue:
        return QStringLiteral("CatalogueStack");
    case TkvStackKind::Resource:
        break;
    }
    return QStringLiteral("ResourceStack");
}

// An index out of range gives null, which DeleteSelected catches with the test after its cast.
TkvStackItem* TkvMultiSelectionWindow::Item(int AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? m_items[size_t(AIndex)].get() : nullptr;
}

void TkvMultiSelectionWindow::Append(std::unique_ptr<TkvStackItem> AItem, const QVariantList& AValues) {
    // The row's values are read before anything is added: a row comes with its item or not at all.
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    // The shorter list sets the end: surplus values are ignored, and a column without a value gets
    // no cell, which is why code that reads cells tests them for null.
    for (int c = 0; c < m_grid->columnCount() && c < AValues.size(); ++c) {
        auto* cell = new QTableWidgetItem(VarToStr(AValues[c]).trimmed());
        if (m_kind == TkvStackKind::ProdLine && (c == ColNorm))
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(row, c, cell);
    }
    auto* node = qobject_cast<TkvProdLineItem*>(AItem.get());
    if (node && node->IsMain) {
        // Main items are drawn bold.
        QFont bold = font();
        bold.setBold(true);
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (QTableWidgetItem* cell = m_grid->item(row, c)) cell->setFont(bold);
    }
    // The item is moved only after its last use through AItem, and before UpdateFooter, which
    // prints the number of items.
    m_items.push_back(std::move(AItem));
    UpdateFooter();
    FitPathColumn();
}

// An index out of range is ignored. The rows behind the removed one move up by one, so a caller
// that removes several has to go from the highest index down. The footer comes last because it
// counts the items and sums the rows.
void TkvMultiSelectionWindow::Remove(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) return;
    m_items.erase(m_items.begin() + AIndex);
    m_grid->removeRow(AIndex);
    UpdateFooter();
}

void TkvMultiSelectionWindow::Focus(int AIndex) {
    if (AIndex >= 0 && AIndex < m_grid->rowCount()) {
        m_grid->setCurrentCell(AIndex, 0);
        m_grid->selectRow(AIndex);
    }
}

// Gives -1 while no cell is current.
int TkvMultiSelectionWindow::FocusedIndex() const {
    return m_grid->currentRow();
}

void TkvMultiSelectionWindow::UpdateFooter() {
    // The Resource kind has no footer and stops here. Below, fresh cells can be set each time,
    // because setItem deletes the cell it replaces.
    if (!m_footer) return;
    m_footer->setItem(0, 0, new QTableWidgetItem(QString::number(Count())));
    if (HasNormColumns()) {
        double sum = 0;
        // The sum is taken from the cell texts, and a text that is no number counts as 0: "2.5",
        // "" and "4" give 6.5.
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (QTableWidgetItem* cell = m_grid->item(r, ColNorm)) sum += cell->text().toDouble();
        auto* total = new QTableWidgetItem(QString::number(sum));
        total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_footer->setItem(0, ColNorm, total);
    }
}

// Column 0 gets the viewport's width less 2 pixels and less the other visible columns, but at
// least 20: a viewport of 400 with two columns of 60 leaves 278. The footer is set here as well,
// since an unchanged grid width sends no resize signal.
void TkvMultiSelectionWindow::FitPathColumn() {
    int width = m_grid->viewport()->width() - 2;
    for (int c = 1; c < m_grid->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c)) width -= m_grid->columnWidth(c);
    m_grid->setColumnWidth(0, qMax(20, width));
    if (m_footer) m_footer->setColumnWidth(0, qMax(20, width));
}

void TkvMultiSelectionWindow::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    FitPathColumn();
}

// The layout has sized the viewport by the time the window is shown, so the first column is fitted
// again.
void TkvMultiSelectionWindow::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    FitPathColumn();
}

void TkvMultiSelectionWindow::FocusChanged() {
    if (m_kind == TkvStackKind::Catalogue) {
        m_status->clearMessage();
        return;
    }
    // With no current row this is -1, and both the status text and its tooltip are emptied.
    const int row = m_grid->currentRow();
    const int longColumn = m_kind == TkvStackKind::ProdLine ? int(ColLongPath) : 1;
    m_status->showMessage(row >= 0 && m_grid->item(row, 0) ? m_grid->item(row, 0)->text() : QString());
    m_status->setToolTip(row >= 0 && m_grid->item(row, longColumn) ? m_grid->item(row, longColumn)->text()
                                                                   : QString());
}

bool TkvMultiSelectionWindow::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_grid && AEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete) {
        DeleteSelected();
        // The key is used up here, so the table does not handle it as well.
        return true;
    }
    if (AWatched == m_grid->viewport()) {
        if (AEvent->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            // A right click on the empty space below the rows opens no menu and goes on to the
            // default handling.
            if (mouse->button() == Qt::RightButton && m_grid->indexAt(mouse->pos()).isValid()) {
                m_popup->popup(mouse->globalPosition().toPoint());
                return true;
            }
        } else if (AEvent->type() == QEvent::ToolTip && m_kind != TkvStackKind::Catalogue) {
            auto* help = static_cast<QHelpEvent*>(AEvent);
            // Below the last row rowAt gives -1, and a tip still showing is hidden.
            const int row = m_grid->rowAt(help->pos().y());
            const int longColumn = m_kind == TkvStackKind::ProdLine ? int(ColLongPath) : 1;
            if (row >= 0 && m_grid->item(row, longColumn))
                QToolTip::showText(help->globalPos(), m_grid->item(row, longColumn)->text(), m_grid);
            else
                QToolTip::hideText();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

// Works in two passes: the row numbers are collected while the list is unchanged, and only then
// are rows removed.
void TkvMultiSelectionWindow::DeleteSelected() {
    QList<int> selected;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        selected.append(index.row());
    std::sort(selected.begin(), selected.end());
    QList<int> remove;
    if (m_kind == TkvStackKind::ProdLine) {
        // In-use rows stay; a main row takes the sub-item rows that follow it directly.
        for (int row : selected) {
            auto* item = qobject_cast<TkvProdLineItem*>(Item(row));
            if (!item || item->InUse) continue;
            if (item->IsMain) {
                // A sub-item can be selected together with its main item, so each row is checked
                // before it is added: with a main item at 2, its sub-items at 3 and 4, and rows 2
                // and 3 selected, the list becomes 2, 3, 4.
                if (!remove.contains(row)) remove.append(row);
                for (int next = row + 1; next < Count(); ++next) {
                    auto* sub = qobject_cast<TkvProdLineItem*>(Item(next));
                    if (!sub || sub->MainItem != item) break;
                    if (!remove.contains(next)) remove.append(next);
                }
            } else if (!remove.contains(row)) {
                remove.append(row);
            }
        }
        std::sort(remove.begin(), remove.end());
    } else {
        remove = selected;
    }
    // From the bottom up, so that the remaining numbers stay valid: of rows 2, 3 and 5, removing 5
    // first leaves 2 and 3 in place, while starting at 2 would shift the other two.
    for (int i = int(remove.size()) - 1; i >= 0; --i)
        Remove(remove[i]);
}

// Writes the keys the constructor reads, and the norm widths only where those columns are shown.
void TkvMultiSelectionWindow::StoreSettings() {
    if (HasNormColumns()) {
        WriteSetting(Section(), QStringLiteral("GridColumnNorm"), m_grid->columnWidth(ColNorm));
        WriteSetting(Section(), QStringLiteral("GridColumnNormUom"), m_grid->columnWidth(ColUnit));
    }
    WriteSetting(Section(), kWidth, width());
    WriteSetting(Section(), kHeight, height());
}

void TkvMultiSelectionWindow::SetModalOwner(IkvActionNotify* AOwner) {
    m_modalOwner = AOwner;
    // The interface pointer alone cannot tell whether its form was deleted, so a guarded pointer
    // is kept beside it. The flag records that the owner was a QObject at all: a null guard then
    // means "deleted", while an owner of another type is still told.
    m_modalOwnerObject = dynamic_cast<QObject*>(AOwner);
    m_ownerIsObject = m_modalOwnerObject != nullptr;
}

void TkvMultiSelectionWindow::CloseSilently() {
    // Owner and flag are set before close(), which runs closeEvent before it returns.
    m_modalOwner = nullptr;
    m_silent = true;
    close();
}

void TkvMultiSelectionWindow::closeEvent(QCloseEvent* AEvent) {
    // A further close while the first is under way, for instance from OnClosed, skips the clean-up
    // and goes straight to the base class.
    if (m_closing) {
        QWidget::closeEvent(AEvent);
        return;
    }
    m_closing = true;
    StoreSettings();
    m_grid->setRowCount(0);
    m_items.clear();
    // A form that was told to wait for the close and is gone since hears nothing.
    IkvActionNotify* owner = m_silent || (m_ownerIsObject && !m_modalOwnerObject) ? nullptr : m_modalOwner;
    // The owner lives on in the local pointer alone, so code run by OnClosed already finds
    // ModalOwner() null, and the notification at the end needs no member of the window.
    m_modalOwner = nullptr;
    // The stacks forget the window and its owner before the owner hears of the close.
    if (OnClosed) OnClosed();
    QWidget::closeEvent(AEvent);
    if (owner) owner->Notify(QStringLiteral("canStackClosed"), nullptr);
}

} // namespace kv

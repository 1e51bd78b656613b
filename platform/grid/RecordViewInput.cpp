// The record view's input: hit test, mouse (focus, selection, header sorting
// and sizing), keys (navigation, selection, search by typing, editing), the
// in-grid editor and cell hints.
#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QToolTip>

namespace kvgrid {

// Tells what lies under a viewport position. The regions are tested from top to bottom with an
// early return from each, and the later tests depend on the earlier ones having ruled their region
// out. A position that belongs to nothing comes back with the default code; row, column and group
// are filled in where they apply.
HitInfo RecordView::hitTest(const QPoint& pos) const {
    HitInfo hit;
    const QRect area = dataArea();
    if (!viewport()->rect().contains(pos)) return hit;
    if (pos.y() < groupBoxHeight()) {
        hit.code = HitCode::GroupByBox;
        // An empty part of the box is still GroupByBox, with no column. groupMousePress takes such
        // a press as well, and no drag starts from it.
        const QList<GridColumn*> grouped = groupColumns();
        for (int i = 0; i < grouped.size(); ++i)
            if (groupButtonRect(i).contains(pos)) hit.column = grouped[i];
        return hit;
    }
    if (m_layout != Layout::Table) return hitTestLaidOut(pos);
    const bool inIndicator = showIndicator && pos.x() < m_indicatorWidth;
    const bool inIndent = !inIndicator && pos.x() < area.left();
    // The column under x (content coordinates).
    const int cx = pos.x() - area.left() + horizontalScrollBar()->value();
    GridColumn* column = nullptr;
    bool onEdge = false;
    if (!inIndicator && !inIndent) {
        int x = 0;
        for (GridColumn* c : m_columns) {
            if (!c->isVisible()) continue;
            if (cx >= x && cx < x + c->width()) {
                column = c;
                // The last 4 pixels of a column are its sizing edge, if it may be sized. For
                // columns 80 and 60 wide the second spans 80 to 139, so its edge is 136 to 139.
                onEdge = cx >= x + c->width() - 4 && c->allowSizing;
                break;
            }
            x += c->width();
        }
    }
    if (showHeader && pos.y() < headerTop() + m_headerHeight) {
        if (inIndicator) {
            hit.code = HitCode::Indicator;
        } else if (column) {
            hit.code = onEdge ? HitCode::ColumnHeaderEdge : HitCode::ColumnHeader;
            hit.column = column;
        }
        return hit;
    }
    // The entry row lies directly above the data area. Its height is 0 when there is none, and the
    // test is then skipped.
    if (const int newRow = newItemRowHeight();
        newRow > 0 && pos.y() < area.top() && pos.y() >= area.top() - newRow) {
        if (!inIndicator && !inIndent) {
            hit.code = HitCode::NewItemRow;
            hit.column = column;
        }
        return hit;
    }
    if (m_showFooter && pos.y() > area.bottom()) {
        hit.code = column ? HitCode::FooterCell : HitCode::Footer;
        hit.column = column;
        // Below the data a position counts as a footer cell just where the column has a summary.
        // Elsewhere the code is Footer, though the column is still passed on.
        if (column) {
            bool hasSummary = false;
            for (const SummaryItem& s : const_cast<RecordView*>(this)->summaries())
                hasSummary = hasSummary || s.column == column;
            if (!hasSummary) hit.code = HitCode::Footer;
        }
        return hit;
    }
    if (pos.y() < area.top()) return hit;
    const int lineNo = topRow() + (pos.y() - area.top()) / m_rowHeight;
    if (lineNo < 0 || lineNo >= lineCount()) return hit;
    const ViewLine line = lineAt(lineNo);
    switch (line.kind) {
    case ViewLine::GroupRow:
        hit.code = HitCode::GroupRow;
        hit.group = line.index;
        return hit;
    case ViewLine::GroupFooter:
        hit.group = line.index;
        // Under any column: a cell, so that a summary can be chosen where none is yet.
        hit.code = column ? HitCode::GroupFooterCell : HitCode::GroupFooter;
        hit.column = column;
        return hit;
    case ViewLine::Detail:
        hit.code = HitCode::DetailArea;
        hit.row = line.index;
        return hit;
    case ViewLine::Record:
        break;
    }
    const int row = line.index;
    if (row < 0 || row >= rowCount()) return hit;
    hit.row = row;
    // The indent belongs to the record, so its row is reported, but only the last 16 pixels are
    // the expand button. With two levels and details the indent is 48 wide, and a click in the
    // first 32 keeps the default code.
    if (inIndent) {
        // The expand button stands right of the group levels' steps.
        if (hasDetails() && pos.x() >= area.left() - 16) hit.code = HitCode::MasterExpander;
    } else if (inIndicator) {
        hit.code = HitCode::RowIndicator;
    } else if (showsPreview() && (pos.y() - area.top()) % m_rowHeight >= m_lineHeight) {
        // A record's cells take the first m_lineHeight pixels and its preview the rest. With rows
        // of 40 and lines of 20, an offset of 65 leaves 25 and falls on the preview. This is
        // tested before the column, so a preview hit names no column.
        hit.code = HitCode::Preview;
    } else if (column) {
        hit.code = HitCode::Cell;
        hit.column = column;
    }
    return hit;
}

void RecordView::mousePressEvent(QMouseEvent* event) {
    // Taking the focus comes before the hit test: an open editor loses it and ends its edit, and
    // the position is then looked up in the rows as they stand afterwards.
    setFocus(Qt::MouseFocusReason);
    const HitInfo hit = hitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    // The group and band handlers see the press first, and what they take does not reach the focus
    // and selection code below.
    if (groupMousePress(event, hit) || bandMousePress(event, hit)) return;
    // A card row's caption stands for its header: dragged to the group-by box, it groups.
    if (m_layout == Layout::Cards && hit.code == HitCode::Cell && event->button() == Qt::LeftButton &&
        onCardCaption(event->position().toPoint(), hit.row))
        m_pressedHeader = hit.column;
    switch (hit.code) {
    case HitCode::MasterExpander:
        if (event->button() == Qt::LeftButton) {
            if (expandedMasterRow() == hit.row)
                collapseMasterRow();
            else
                expandMasterRow(hit.row);
        }
        break;
    case HitCode::ColumnHeaderEdge:
        if (event->button() == Qt::LeftButton) {
            // The start position and start width are kept, so that mouseMoveEvent works out the
            // width from the beginning of the drag each time and rounding or limits in setWidth do
            // not add up.
            m_sizing = hit.column;
            m_sizingStart = event->position().toPoint().x();
            m_sizingWidth = hit.column->width();
        }
        break;
    case HitCode::ColumnHeader:
        // The press just remembers the header. Whether it was a click or the start of a drag is
        // known at the release or after enough movement.
        m_pressedHeader = event->button() == Qt::LeftButton ? hit.column : nullptr;
        break;
    case HitCode::NewItemRow:
        if (event->button() == Qt::LeftButton) newItemRowClicked(hit);
        break;
    case HitCode::Cell:
    case HitCode::Preview:
    case HitCode::RowIndicator: {
        // A right click on a selected row keeps the selection for the menu.
        if (event->button() == Qt::RightButton && isRowSelected(hit.row)) {
            moveFocus(hit.row, SelectMode::Keep);
            break;
        }
        cancelSearch();
        SelectMode mode = SelectMode::Replace;
        if (event->modifiers() & Qt::ControlModifier) mode = SelectMode::Toggle;
        // Shift is tested last and so wins over Ctrl when both are held: the selection is
        // extended, not toggled.
        if (event->modifiers() & Qt::ShiftModifier) mode = SelectMode::Extend;
        if (hit.column && hit.column->allowFocusing) setFocusedColumn(hit.column);
        moveFocus(hit.row, mode);
        break;
    }
    default:
        break;
    }
}

void RecordView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_sizing) {
        // A column 100 wide, pressed at x = 200 and dragged to 230, becomes 100 + 230 - 200 = 130
        // wide. While sizing, the drag and hover handling below is not reached.
        m_sizing->setWidth(m_sizingWidth + pos.x() - m_sizingStart);
        return;
    }
    if (groupMouseMove(event) || bandMouseMove(event)) return;
    const HitInfo hit = hitTest(pos);
    viewport()->setCursor(hit.code == HitCode::ColumnHeaderEdge ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void RecordView::mouseReleaseEvent(QMouseEvent* event) {
    // The hit is taken before the handlers run, because a drop may regroup the rows. onMouseUp
    // thus learns what was under the mouse when the button went up, not what has moved there
    // since.
    const HitInfo hit = hitTest(event->position().toPoint());
    if (groupMouseRelease(event) || bandMouseRelease(event)) {
        m_pressedHeader = nullptr;
        if (onMouseUp) onMouseUp(hit, event->button(), event->modifiers());
        return;
    }
    if (m_sizing) {
        // Ending a resize excludes a header click. A click also needs the release on the same
        // header as the press, so moving off it before letting go cancels the sort.
        m_sizing = nullptr;
    } else if (m_pressedHeader && hit.code == HitCode::ColumnHeader && hit.column == m_pressedHeader) {
        headerClicked(hit.column, event->modifiers());
    }
    m_pressedHeader = nullptr;
    if (onMouseUp) onMouseUp(hit, event->button(), event->modifiers());
}

void RecordView::mouseDoubleClickEvent(QMouseEvent* event) {
    const HitInfo hit = hitTest(event->position().toPoint());
    if (hit.code == HitCode::ColumnHeaderEdge) {
        bestFit(hit.column);
        return;
    }
    if (hit.code == HitCode::GroupRow) {
        setGroupExpanded(hit.group, !isGroupExpanded(hit.group));
        return;
    }
    // The double-clicked cell is edited, whatever had the focus before.
    if (m_editing && hit.code == HitCode::Cell) {
        if (hit.column->allowFocusing) setFocusedColumn(hit.column);
        // The hook below is called if the focus could not move or no editor opened, for instance
        // on a cell that cannot be edited. A check box counts as opened, because openEditor
        // toggles it and returns true.
        if (moveFocus(hit.row, SelectMode::Replace) && openEditor()) return;
    }
    if (onDblClick) onDblClick(hit);
}

void RecordView::headerClicked(GridColumn* column, Qt::KeyboardModifiers modifiers) {
    if (!allowSorting || !column->allowSorting) return;
    if (modifiers & Qt::ControlModifier) {
        setSortOrder(column, SortOrder::None);
        return;
    }
    // An unsorted column starts ascending, and further clicks alternate between the two
    // directions. The way back to no order is Ctrl with a click, handled above.
    const SortOrder next =
        column->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    setSortOrder(column, next, modifiers & Qt::ShiftModifier);
}

bool RecordView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // Hints only while the program is the active one, and only for cut-off cells.
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = hintAt(help->pos());
        // An empty hint hides the tip explicitly; otherwise the text of the cell visited before
        // could remain over the new one.
        if (!hint.isEmpty())
            QToolTip::showText(help->globalPos(), hint, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Tab moves between cells (to the next row at the last column) instead of leaving the view.
bool RecordView::event(QEvent* event) {
    // QWidget::event uses Tab to move the focus between widgets before keyPressEvent would see it,
    // so the key is passed on here. With Ctrl or Alt held it takes the usual way.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

QString RecordView::hintAt(const QPoint& pos) const {
    if (!cellHints || QGuiApplication::applicationState() != Qt::ApplicationActive) return {};
    const HitInfo hit = hitTest(pos);
    if (hit.code != HitCode::Cell || !cellTruncated(hit.row, hit.column)) return {};
    return cellText(hit.row, hit.column);
}

void RecordView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- keys --------------------------------------------------------------------

void RecordView::keyPressEvent(QKeyEvent* event) {
    // Plus and minus open and close the focused record's details (not while a search is typed).
    if (hasDetails() && !isSearching() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) && m_focusedRow >= 0) {
        // Plus opens the focused record's details. Minus closes whichever record is open, even if
        // the focus has moved to another one.
        if (event->key() == Qt::Key_Plus)
            expandMasterRow(m_focusedRow);
        else
            collapseMasterRow();
        return;
    }
    // The search comes before the navigation keys and takes printable characters, plus Escape and
    // Backspace while a search runs. Arrow keys carry no printable text and pass through to the
    // switch.
    if (handleSearchKey(event)) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const SelectMode mode = shift ? SelectMode::Extend : ctrl ? SelectMode::Keep : SelectMode::Replace;
    // Ctrl+Home and Ctrl+End are moves of their own, not Ctrl held over a move: the row they reach
    // is selected (Shift extends to it).
    const SelectMode jump = shift ? SelectMode::Extend : SelectMode::Replace;
    const int page = visibleRowCount();
    auto moveTo = [&](int row) {
        cancelSearch();
        moveFocus(row, mode);
    };
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        // At the last fetched row, ask for more first.
        if (m_focusedRow >= rowCount() - 1 && m_model && m_model->canFetchMore(QModelIndex()))
            m_model->fetchMore(QModelIndex());
        // stepRow passes over group rows, footers and details, so in a grouped view the focus goes
        // to the next visible record.
        moveTo(stepRow(m_focusedRow, 1));
        return;
    case Qt::Key_Up:
        // On the first row, earlier rows are asked for before the move. m_focusedRow is read again
        // afterwards, so a focus shifted by the new rows is taken into account.
        if (m_focusedRow == 0) readEarlierRows();
        moveTo(qMax(0, stepRow(m_focusedRow, -1)));
        return;
    case Qt::Key_PageDown:
        if (m_model && m_focusedRow + page >= rowCount()) {
            kvdata::DataSet* ds = dataSet();
            if (ds && ds->isActive()) {
                try {
                    // The target row has to exist before the move. With row 95 focused, a page of
                    // 20 and 100 rows, the target is 115, so 116 rows are requested. A failed read
                    // is reported, and the move is still tried with the rows at hand.
                    ds->ensureFetched(m_focusedRow + page + 1);
                } catch (const std::exception& e) {
                    reportError(e);
                }
            }
        }
        moveTo(m_focusedRow + page);
        if (m_layout != Layout::Cards) verticalScrollBar()->setValue(m_focusedRow - page + 1);
        return;
    case Qt::Key_PageUp:
        if (m_focusedRow - page < 0) readEarlierRows();
        moveTo(qMax(0, m_focusedRow - page));
        return;
    case Qt::Key_Home:
        if (ctrl) {
            cancelSearch();
            readListEnd(false);
            moveFocus(0, jump);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            // Reading comes before the move, and rowCount is asked after it, so the focus goes to
            // the last row of the list as it is now, not of the part that was loaded when the key
            // was pressed.
            readListEnd(true);
            cancelSearch();
            moveFocus(rowCount() - 1, jump);
            return;
        }
        break;
    case Qt::Key_Space:
        if (ctrl && m_focusedRow >= 0) {
            applySelection(m_focusedRow, SelectMode::Toggle);
            return;
        }
        break;
    case Qt::Key_F2:
        if (m_editing && openEditor()) return;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter stays in the view: in editing mode it opens the editor.
        if (m_editing) openEditor();
        return;
    case Qt::Key_Escape:
        // Escape cancels a pending edit or insert of the dataset. With nothing pending it goes on
        // to the base class. A running search has used up the key before this point.
        if (kvdata::DataSet* ds = dataSet(); ds && ds->isEditingOrInserting()) {
            try {
                ds->cancel();
            } catch (const std::exception& e) {
                reportError(e);
            }
            return;
        }
        break;
    default:
        break;
    }
    // Left/Right/Home/End and Tab move between the visible columns.
    const QList<GridColumn*> columns = visibleColumns();
    // Without a focused column this is -1: Right and Tab then go to column 0, while Left gives -2
    // and moves nothing. Home and End arrive here without Ctrl, since the moves with Ctrl have
    // returned above.
    const int at = columns.indexOf(focusedColumn());
    int to = -1;
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Backtab) to = at - 1;
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Tab) to = at + 1;
    if (event->key() == Qt::Key_Home) to = 0;
    if (event->key() == Qt::Key_End) to = int(columns.size()) - 1;
    // Outside the columns nothing is done here: Tab and Backtab go on to the neighbouring row
    // below, while Left and Right stop at the edge of the row.
    if (to >= 0 && to < columns.size()) {
        setFocusedColumn(columns.at(to));
        return;
    }
    // Tab cycles: past the last cell to the next row's first, before the first to the prior row's last.
    if (!columns.isEmpty() && event->key() == Qt::Key_Tab && m_focusedRow + 1 < rowCount()) {
        moveFocus(m_focusedRow + 1, SelectMode::Replace);
        setFocusedColumn(columns.first());
        return;
    }
    if (!columns.isEmpty() && event->key() == Qt::Key_Backtab && m_focusedRow > 0) {
        moveFocus(m_focusedRow - 1, SelectMode::Replace);
        setFocusedColumn(columns.last());
        return;
    }
    if (m_editing && !event->text().isEmpty() && event->text().at(0).isPrint() && !ctrl) {
        // An editor that takes no typing (a picture, a button) hands the key back up to its
        // parents, the view among them: that copy ends here instead of being sent on again.
        if (m_forwardingKey) return;
        // openEditor also returns true for a check box, which it toggles without creating a
        // widget. The second test keeps the character from being sent to an editor that does not
        // exist.
        if (openEditor() && m_editor) {
            // The typed character starts the edit.
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
            // The flag is reset on leaving the block, also if handling the event throws; left set,
            // it would block typing into later cells.
            const QScopedValueRollback forwarding(m_forwardingKey, true);
            // A compound editor names the child that takes its input as focus proxy, and the
            // character has to go there.
            QApplication::sendEvent(m_editor->focusProxy() ? m_editor->focusProxy() : m_editor.data(), &copy);
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// --- incremental search ------------------------------------------------------

bool RecordView::handleSearchKey(QKeyEvent* event) {
    if (!incSearch || m_editing) return false;
    GridColumn* column = focusedColumn();
    if (!column || !column->allowIncSearch) return false;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (event->key() == Qt::Key_Escape && isSearching()) {
        cancelSearch();
        return true;
    }
    if (event->key() == Qt::Key_Backspace && isSearching()) {
        // Backspace shortens the text without searching again. The focus stays on the found row,
        // which also begins with the shorter text.
        m_searchText.chop(1);
        viewport()->update();
        return true;
    }
    const QString text = event->text();
    // A space cannot begin a search, but it can continue one, as in "New York".
    if (text.isEmpty() || !text.at(0).isPrint() || (text == QStringLiteral(" ") && !isSearching()))
        return false;
    // searchFor stores the text only after a hit. If "ab" was found and "abx" is not, the view
    // beeps, the text stays "ab" and the next character is tried from there. The key counts as
    // handled either way.
    if (!searchFor(m_searchText + text)) QApplication::beep();
    return true;
}

void RecordView::cancelSearch() {
    if (m_searchText.isEmpty()) return;
    m_searchText.clear();
    viewport()->update();
}

bool RecordView::searchFor(const QString& text) {
    GridColumn* column = focusedColumn();
    kvdata::DataSet* ds = dataSet();
    if (!column || !ds || !ds->isActive() || text.isEmpty()) return false;
    // The search starts at the focused row itself, so a longer text stays on the current record as
    // long as it still matches. It runs downwards and does not begin again at the top.
    int row = qMax(0, m_focusedRow);
    for (;; ++row) {
        if (row >= rowCount()) {
            // Grid mode: read on while the dataset has more.
            if (!m_model->canFetchMore(QModelIndex())) return false;
            try {
                ds->fetchMore();
            } catch (const std::exception& e) {
                reportError(e);
                return false;
            }
            // A read that brought no further row ends the search; without this test the loop would
            // go on with a row that does not exist.
            if (row >= rowCount()) return false;
        }
        if (cellText(row, column).startsWith(text, Qt::CaseInsensitive)) break;
    }
    m_searchText = text;
    const bool ok = moveFocus(row, SelectMode::Replace);
    // The anchor rule: Shift+arrows after a hit extend from the found row.
    m_anchor = m_focusedRow;
    // The hook may end the search by returning false. The focus stays on the found row, and the
    // result still reports success.
    if (ok && onSearchScrolled && !onSearchScrolled()) cancelSearch();
    viewport()->update();
    return ok;
}

// --- the in-grid editor ------------------------------------------------------

bool RecordView::openEditor() {
    // True means that the cell has taken the edit: an editor is open, was open already, or a check
    // box was toggled. Callers that need the widget have to check m_editor as well.
    if (m_editor) return true;
    GridColumn* column = focusedColumn();
    const QModelIndex index = indexFor(m_focusedRow, column);
    if (!m_editing || !index.isValid() || !column->isEditable() ||
        !(m_model->flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (m_model->flags(index) & Qt::ItemIsUserCheckable) {
        // Check boxes toggle in place.
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }
    QAbstractItemDelegate* delegate = column->delegate ? column->delegate.data() : itemDelegate();
    QStyleOptionViewItem option;
    initCellOption(option, m_focusedRow, column, cellRect(m_focusedRow, column));
    QWidget* editor = delegate->createEditor(viewport(), option, index);
    if (!editor) return false;
    // The editor, its row and its column are noted before the signals are connected and the widget
    // is shown, because the slots compare against m_editor and closeEditor stores to the noted
    // row, not to the focused one.
    m_editor = editor;
    m_editorRow = m_focusedRow;
    m_editorColumn = column;
    // A delegate serves many edits and is connected again for each. The unique connection keeps
    // the slots from being called once for every edit made so far.
    connect(delegate, &QAbstractItemDelegate::commitData, this, &RecordView::editorCommitted,
            Qt::UniqueConnection);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &RecordView::editorClosed,
            Qt::UniqueConnection);
    editor->installEventFilter(delegate); // Enter, Tab, Escape and focus loss end the edit
    delegate->setEditorData(editor, index);
    editor->setGeometry(option.rect);
    editor->show();
    editor->setFocus();
    return true;
}

void RecordView::editorCommitted(QWidget* editor) {
    // Committing also closes the editor. The delegate's closeEditor signal that follows then no
    // longer matches m_editor and does nothing, so the stored text is not handled twice.
    if (editor == m_editor) closeEditor(true);
}

void RecordView::editorClosed(QWidget* editor) {
    // The editor is still the current one here if no commit came before, as with Escape, so its
    // content is dropped.
    if (editor == m_editor) closeEditor(false);
}

void RecordView::closeEditor(bool commit) {
    if (!m_editor) return;
    QPointer<QWidget> editor = m_editor;
    GridColumn* column = m_editorColumn;
    const QModelIndex index = indexFor(m_editorRow, column);
    // The member is cleared before the data is stored and the focus moves. Both can lead back into
    // this method, through a focus loss for instance, and such a call then returns at its first
    // line. The guarded local pointer notices if the widget is destroyed in the meantime.
    m_editor = nullptr;
    if (commit && index.isValid() && column) {
        QAbstractItemDelegate* delegate = column->delegate ? column->delegate.data() : itemDelegate();
        delegate->setModelData(editor, m_model, index); // errors reach the model's error hook
    }
    // The view takes the focus before the editor hides: a hidden editor that still held it would
    // hand it to the next widget of the window (another grid, which would then act on its entry).
    setFocus();
    if (editor) {
        editor->hide();
        // Deletion waits for the event loop, because this may run inside an event or signal of the
        // editor itself.
        editor->deleteLater();
    }
    viewport()->update();
}

} // namespace kvgrid

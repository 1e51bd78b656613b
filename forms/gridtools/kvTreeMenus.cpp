/*
 * Turns a click on a tree list into a pop-up menu of column commands, and keeps a small dialog of
 * check boxes that shows and hides columns. The viewport and header entry points reduce the click
 * to a column index and a global position. The common opener then fills a fresh menu, lets the
 * main form add its own items, registers the menu as current and pops it up. The handlers run
 * later, when an item is picked, so they capture guarded pointers and a column index and test them
 * again.
 */
#include "forms/gridtools/kvTreeMenus.h"

#include "controls/editors/kvEditProperties.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "forms/gridtools/kvGridMenus.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace kv {

namespace {

// The menus' captions in the session's language (one context for the grid's and the tree's menus,
// which share their items).
struct MenuTexts {
    Q_DECLARE_TR_FUNCTIONS(kv::GridMenus)
};

// The menu is the connection's context object, so the handler goes away with it. The inner lambda
// drops the checked flag that triggered carries.
QAction* AddItem(QMenu* AMenu, const QString& ACaption, const std::function<void()>& AHandler) {
    QAction* a = AMenu->addAction(ACaption);
    QObject::connect(a, &QAction::triggered, AMenu, [AHandler] { AHandler(); });
    return a;
}

// The text is read through the model in the display role, which is the default of data().
QString NodeText(const TkvTreeList* ATree, const TkvTreeListNode* ANode, int AColumn) {
    return ATree->model()->data(ATree->nodes()->indexOf(ANode, AColumn)).toString();
}

// The tree's column chooser: one check box per column, showing or hiding it.
class TreeChooser : public QDialog {
public:
    explicit TreeChooser(TkvTreeList* ATree)
        : QDialog(ATree, Qt::Tool), m_tree(ATree), m_list(new QListWidget(this)) {
        // TreeColumnChooser finds the dialog by this name and Build casts the result to
        // TreeChooser, so no other dialog directly under the tree may carry it.
        setObjectName(QStringLiteral("TreeColumnChooser"));
        setWindowTitle(MenuTexts::tr("Customize"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(m_list);
        resize(180, 220);
        // The list row serves as the column index, which holds because Reload adds the items in
        // column order.
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
            if (TkvTreeListColumn* c = m_tree ? m_tree->GetColumn(m_list->row(AItem)) : nullptr)
                c->SetVisible(AItem->checkState() == Qt::Checked);
        });
    }
    void Reload() {
        // Without the blocker, setFlags would already report an item that is still unchecked, and
        // the handler would hide its column before Visible() is read below.
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (int i = 0; i < m_tree->ColumnCount(); ++i) {
            auto* item = new QListWidgetItem(m_tree->GetColumn(i)->Caption(), m_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(m_tree->GetColumn(i)->Visible() ? Qt::Checked : Qt::Unchecked);
        }
    }

private:
    QPointer<TkvTreeList> m_tree;
    QListWidget* m_list;
};

void Build(QMenu* m, TkvTreeList* ATree, int AColumnIndex) {
    QPointer<TkvTreeList> tree(ATree);
    TkvTreeListColumn* column = ATree->GetColumn(AColumnIndex);
    const bool hasColumn = column != nullptr;
    // The handlers keep this index instead of the column pointer and look the column up again when
    // they run.
    const int col = hasColumn ? AColumnIndex : -1;
    QHeaderView* header = ATree->header();
    const bool sorted = ATree->nodes()->sortColumn() >= 0;

    // Takes the focused node's text in the clicked column. PopupTreeMenuAtViewport focuses the
    // clicked node first, so there it is the cell under the mouse; from the header it is whichever
    // node had the focus.
    QAction* copyCell = AddItem(m, MenuTexts::tr("Copy cell value to clipboard"), [tree, col] {
        if (tree && tree->FocusedNode())
            QApplication::clipboard()->setText(NodeText(tree, tree->FocusedNode(), col));
    });
    // One line per selected node, with tabs between the visible columns in index order. Two nodes
    // and columns A, B, C with B hidden give two lines of two texts each.
    QAction* copySel = AddItem(m, MenuTexts::tr("Copy selected to clipboard"), [tree] {
        if (!tree) return;
        QStringList lines;
        for (TkvTreeListNode* node : tree->SelectedNodes()) {
            QStringList cells;
            for (int i = 0; i < tree->ColumnCount(); ++i)
                if (tree->GetColumn(i)->Visible()) cells << NodeText(tree, node, i);
            lines << cells.join(u'\t');
        }
        QApplication::clipboard()->setText(lines.join(u'\n'));
    });
    copyCell->setVisible(hasColumn);
    copySel->setVisible(hasColumn);
    m->addSeparator();

    // Tag 2 ascending, 1 descending.
    const auto sortBy = [tree, col](Qt::SortOrder AOrder) {
        if (!tree || col < 0) return;
        // Cancel sort hides the indicator, so it has to be switched on again here.
        tree->header()->setSortIndicatorShown(true);
        tree->sortByColumn(col, AOrder);
    };
    QAction* asc = AddItem(m, MenuTexts::tr("Sort &ascending"), [sortBy] { sortBy(Qt::AscendingOrder); });
    QAction* desc = AddItem(m, MenuTexts::tr("Sort &descending"), [sortBy] { sortBy(Qt::DescendingOrder); });
    QAction* cancelSort = AddItem(m, MenuTexts::tr("Cancel sort"), [tree] {
        if (!tree) return;
        // Column -1 stands for no sorting, as the test of sortColumn() above shows. The header
        // keeps its own indicator, which is reset separately.
        tree->nodes()->sort(-1);
        tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
        tree->header()->setSortIndicatorShown(false);
    });
    for (QAction* a : {asc, desc}) {
        a->setCheckable(true);
        a->setVisible(hasColumn);
    }
    // The check mark appears only when the clicked column is the sorted one, while Cancel sort is
    // enabled for a sort on whichever column.
    if (hasColumn && ATree->nodes()->sortColumn() == col) {
        asc->setChecked(ATree->nodes()->sortOrder() == Qt::AscendingOrder);
        desc->setChecked(ATree->nodes()->sortOrder() == Qt::DescendingOrder);
    }
    cancelSort->setEnabled(sorted);
    m->addSeparator();

    // The column is only hidden, so the column chooser can bring it back.
    QAction* remove = AddItem(m, MenuTexts::tr("&Remove this column"), [tree, col] {
        if (TkvTreeListColumn* c = tree ? tree->GetColumn(col) : nullptr) c->SetVisible(false);
    });
    remove->setVisible(hasColumn);
    // Works as a toggle: a visible chooser is hidden, a hidden one is shown again, and a missing
    // one is created. Reload runs before each showing, so columns hidden through the menu
    // meanwhile appear unchecked.
    QAction* chooser = AddItem(m, MenuTexts::tr("Column &selector..."), [tree] {
        if (!tree) return;
        auto* dialog = static_cast<TreeChooser*>(TreeColumnChooser(tree));
        if (dialog && dialog->isVisible()) {
            dialog->hide();
            return;
        }
        if (!dialog) dialog = new TreeChooser(tree);
        dialog->Reload();
        dialog->show();
        dialog->raise();
    });
    chooser->setCheckable(true);
    QDialog* open = TreeColumnChooser(ATree);
    chooser->setChecked(open && open->isVisible());
    m->addSeparator();

    TkvCustomEditProperties* props = column ? column->Properties() : nullptr;
    QMenu* align = m->addMenu(MenuTexts::tr("&Alignment"));
    // The context given here must be the one MenuTexts declares, or tr() would not find the
    // captions.
    const char* const captions[] = {QT_TRANSLATE_NOOP("kv::GridMenus", "Align &left"),
                                    QT_TRANSLATE_NOOP("kv::GridMenus", "Align &right"),
                                    QT_TRANSLATE_NOOP("kv::GridMenus", "Align &center")};
    auto* group = new QActionGroup(align);
    QPointer<TkvCustomEditProperties> p(props);
    // The tag is both the index into captions and the value stored in the Alignment property: 0
    // left, 1 right, 2 center. Reordering the captions would change what the items set.
    for (int tag = 0; tag < 3; ++tag) {
        QAction* a = AddItem(align, MenuTexts::tr(captions[tag]), [p, tree, tag] {
            if (!p) return;
            p->setProperty("Alignment", tag);
            if (tree) tree->viewport()->update();
        });
        a->setCheckable(true);
        a->setActionGroup(group);
        // Properties without an Alignment value read as 0, which checks the left item.
        if (props) a->setChecked(props->property("Alignment").toInt() == tag);
    }
    align->menuAction()->setVisible(hasColumn && props);
    QAction* fit = AddItem(m, MenuTexts::tr("Best &fit"), [tree, col] {
        if (tree && col >= 0) tree->resizeColumnToContents(col);
    });
    fit->setVisible(hasColumn);
    m->addSeparator();
    AddItem(m, MenuTexts::tr("Best fit (all columns)"), [tree] {
        if (!tree) return;
        for (int i = 0; i < tree->ColumnCount(); ++i)
            tree->resizeColumnToContents(i);
    });
    Q_UNUSED(header);
}

} // namespace

// A chooser that was closed stays a child of the tree and is still found, so callers test
// isVisible() to learn whether it is on screen.
QDialog* TreeColumnChooser(TkvTreeList* ATree) {
    return ATree ? ATree->findChild<QDialog*>(QStringLiteral("TreeColumnChooser"), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void PopupTreeMenu(TkvTreeList* ATree, int AColumn, const QPoint& AGlobalPos) {
    if (!ATree) return;
    auto* menu = new QMenu(ATree);
    menu->setObjectName(QStringLiteral("GridPopupMenu"));
    Build(menu, ATree, AColumn);
    // The form's own commands for the place clicked (mass update and the like).
    if (auto* mainForm = dynamic_cast<IkvMainForm*>(GetMainForm())) mainForm->AddUserPopupItems(menu);
    SetCurrentGridMenu(menu);
    // popup() returns at once while the menu stays open, which is why the menu lives on the heap
    // with the tree as its parent.
    menu->popup(AGlobalPos);
}

void PopupTreeMenuAtViewport(TkvTreeList* ATree, const QPoint& AViewportPos) {
    if (!ATree) return;
    const kvgrid::TreeHitInfo hit = ATree->HitTest(AViewportPos);
    // A node's row, its cell, button or indent, or the empty place below the nodes.
    if (hit.node && hit.node != ATree->FocusedNode()) ATree->setFocusedNode(hit.node);
    // Away from a node the column is passed as -1, which leaves the menu without its column items.
    PopupTreeMenu(ATree, (hit.flags & kvgrid::TreeHitNode) ? hit.column : -1,
                  ATree->viewport()->mapToGlobal(AViewportPos));
}

void PopupTreeMenuAtHeader(TkvTreeList* ATree, const QPoint& AHeaderPos) {
    if (!ATree) return;
    // logicalIndexAt gives the column's own index even after columns were dragged to other places,
    // and -1 beyond the last section.
    PopupTreeMenu(ATree, ATree->header()->logicalIndexAt(AHeaderPos),
                  ATree->header()->mapToGlobal(AHeaderPos));
}

} // namespace kv

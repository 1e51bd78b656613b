/*
 * Builds and shows the right-click menus of a grid view. A click is resolved to a hit, and the hit
 * code picks either the summary menu (footer cells) or the column menu, whose handlers sort,
 * group, filter and size columns. Filters go to the dataset's SQL object when it has one and to an
 * in-memory filter otherwise. One shared pointer holds the last menu, which stays alive after
 * closing until the next one replaces it or its view is destroyed.
 */
#include "forms/gridtools/kvGridMenus.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvWaitCursor.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/gridtools/kvMemDSFilter.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <memory>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace kv {

namespace {

// The menus' captions in the session's language (one context for the grid's and the tree's menus,
// which share their items).
struct MenuTexts {
    Q_DECLARE_TR_FUNCTIONS(kv::GridMenus)
};

using kvdata::FieldType;
using kvgrid::HitCode;
using kvgrid::SortOrder;
using kvgrid::SummaryKind;

// The menu of the last right click; a child of its view, so it never outlives it.
QPointer<QMenu>& LastMenu() {
    // QPointer turns null by itself when the view deletes the menu as its child, so DropLastMenu
    // cannot delete it a second time.
    static QPointer<QMenu> menu;
    return menu;
}

void DropLastMenu() {
    delete LastMenu().data();
    LastMenu() = nullptr;
}

bool OneOf(FieldType t, std::initializer_list<FieldType> AList) {
    return std::find(AList.begin(), AList.end(), t) != AList.end();
}

QAction* AddItem(QMenu* AMenu, const QString& ACaption, const std::function<void()>& AHandler) {
    QAction* a = AMenu->addAction(ACaption);
    // The menu is the connection's context object, so deleting the menu also ends the connection.
    QObject::connect(a, &QAction::triggered, AMenu, [AHandler] { AHandler(); });
    return a;
}

// An item that takes a text: a caption and an edit line; Enter accepts and closes the menu.
QWidgetAction* AddEditItem(QMenu* AMenu, const QString& ACaption, const char* AName,
                           const std::function<void(const QString&)>& AAccept) {
    auto* action = new QWidgetAction(AMenu);
    auto* box = new QWidget(AMenu);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(24, 2, 6, 2);
    layout->addWidget(new QLabel(ACaption, box));
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setMinimumWidth(110);
    layout->addWidget(edit);
    // The action takes ownership of the box, and with it the label and the edit line.
    action->setDefaultWidget(box);
    action->setText(ACaption);
    QObject::connect(edit, &QLineEdit::returnPressed, AMenu, [AMenu, edit, AAccept] {
        // The text is copied before the menu closes and the filter runs last, so a slow requery
        // does not happen under an open menu.
        const QString text = edit->text();
        AMenu->close();
        AAccept(text);
    });
    AMenu->addAction(action);
    return action;
}

IkvDS* DSOf(kvdata::DataSet* ADataSet) {
    return ADataSet ? AsDS(ADataSet, true) : nullptr;
}

// Null means that the dataset has no SQL object; the callers then treat it as an in-memory
// dataset, or as no dataset at all.
IkvSQL* SQLOf(kvdata::DataSet* ADataSet) {
    IkvDEO* deo = ADataSet ? AsDEO(ADataSet, true) : nullptr;
    return deo ? deo->GetSQLObject() : nullptr;
}

// A column showing a looked-up text: its filters test the shown text on the client.
bool IsLookupColumn(QObject* AColumn, kvdata::Field* AField) {
    // Either the field itself is a look-up field, or the column is tied to a key field other than
    // the field it shows.
    if (AField && AField->isLookup()) return true;
    kvdata::Field* key = Tools()->GetLookupKeyField(AColumn, false);
    return key && key != AField;
}

// ---- the column menu

class HeaderMenu {
public:
    HeaderMenu(QMenu* AMenu, TkvCustomGridTableView* AView, TkvGridColumn* AColumn)
        : m(AMenu), view(AView), column(AColumn), ds(AView->dataSet()) {
        // Without a column the field stays null, and Build then hides or disables whatever needs
        // one.
        field = column ? Tools()->GetComponentField(column) : nullptr;
    }

    void Build();

private:
    void Requery() {
        if (IkvDS* d = DSOf(ds)) d->Requery(true, false);
    }
    void QuickFilter(int AKindMem, int AKindSQL, const QVariant& AValue);
    void CancelAll();
    void CancelOne(int AIndex);

    QMenu* m;
    QPointer<TkvCustomGridTableView> view;
    TkvGridColumn* column;
    kvdata::DataSet* ds;
    kvdata::Field* field = nullptr;
};

// The same command has one number for the client and one for SQL. Build passes the pairs 0/0 (by
// cell), 1/1 (out cell), 2/3 (for a text) and 4/5 (out a text). The two cell commands pass an
// empty QVariant, so only the typed ones carry a value.
void HeaderMenu::QuickFilter(int AKindMem, int AKindSQL, const QVariant& AValue) {
    TkvWaitCursor hourglass;
    IkvSQL* sql = SQLOf(ds);
    if (!sql) {
        if (ds && field) TkvMemDSFilter::Apply(*ds, *field, AKindMem, AValue.toString());
        return;
    }
    // A typed text on a look-up column is matched against what the user sees, not the stored key.
    // "Filter for" with "abc" is therefore added as kind 2 instead of 3, and the loaded rows are
    // filtered again without a requery.
    if ((AKindSQL == 3 || AKindSQL == 5) && IsLookupColumn(column, field)) {
        sql->AddPopupFilter(quint8(AKindMem), column, AValue);
        // Filtering must be switched on before refilter can hide rows; first then leaves the
        // cursor on a row that passed.
        ds->setFiltered(true);
        ds->refilter();
        ds->first();
        return;
    }
    sql->AddPopupFilter(quint8(AKindSQL), column, AValue);
    Requery();
}

void HeaderMenu::CancelAll() {
    TkvWaitCursor hourglass;
    IkvSQL* sql = SQLOf(ds);
    if (!sql) {
        if (ds) TkvMemDSFilter::Clear(*ds);
        return;
    }
    sql->ClearPopupFilters();
    // QuickFilter switched this on for look-up columns, so it is switched off along with the
    // filters it served.
    ds->setFiltered(false);
    ds->close();
    Requery();
}

// AIndex is the filter's position in the caption list that Build read. Deleting a filter shifts
// the later positions, but the next right click builds a new menu with fresh numbers. The filtered
// flag is left alone, as remaining look-up filters are still tested through it.
void HeaderMenu::CancelOne(int AIndex) {
    IkvSQL* sql = SQLOf(ds);
    if (!sql) return;
    sql->DeletePopupFilter(AIndex);
    ds->close();
    Requery();
}

void HeaderMenu::Build() {
    TkvCustomGridTableView* v = view;
    const bool hasColumn = column != nullptr;
    IkvSQL* sql = SQLOf(ds);
    const bool inMemory = ds && !sql;
    const bool columnFilters = sql && sql->HasPopupFilters();
    const bool memFiltered = inMemory && !TkvMemDSFilter::Current(*ds).isEmpty();
    // Blob stands in when there is no field: it appears in none of the type lists below, so the
    // items that depend on them stay disabled.
    const FieldType type = field ? field->dataType() : FieldType::Blob;

    // The handlers run later than Build, so each tests the view again. The row copied from is the
    // focused one, which PopupGridMenuFor has already moved to the clicked record when a cell was
    // hit.
    QAction* copyCell = AddItem(m, MenuTexts::tr("Copy cell value to clipboard"), [this] {
        if (view && column && view->focusedRow() >= 0)
            QApplication::clipboard()->setText(view->cellText(view->focusedRow(), column));
    });
    QAction* copySel = AddItem(m, MenuTexts::tr("Copy selected to clipboard"), [this] {
        if (view) view->copyToClipboard();
    });
    copyCell->setVisible(hasColumn);
    copySel->setVisible(hasColumn);
    m->addSeparator();

    // Without a column only the view's own setting counts.
    const bool sortable = v->allowSorting && (!column || column->allowSorting);
    QAction* asc = AddItem(m, MenuTexts::tr("Sort &ascending"), [this] {
        if (view && column) view->setSortOrder(column, SortOrder::Ascending);
    });
    QAction* desc = AddItem(m, MenuTexts::tr("Sort &descending"), [this] {
        if (view && column) view->setSortOrder(column, SortOrder::Descending);
    });
    QAction* cancelSort = AddItem(m, MenuTexts::tr("Cancel sort"), [this] {
        if (view) view->clearSorting();
    });
    // The two items share no action group, so both can be unchecked, which is how an unsorted
    // column shows.
    for (QAction* a : {asc, desc}) {
        a->setCheckable(true);
        a->setVisible(hasColumn && field && sortable);
    }
    if (column) {
        asc->setChecked(column->sortOrder() == SortOrder::Ascending);
        desc->setChecked(column->sortOrder() == SortOrder::Descending);
    }
    // Away from any column this item is offered even in a view that forbids sorting; it is enabled
    // only while some column is sorted.
    cancelSort->setVisible(sortable || !hasColumn);
    cancelSort->setEnabled(!v->sortColumns().isEmpty());
    m->addSeparator();
    QAction* groupBy = AddItem(m, MenuTexts::tr("&Group by this column"), [this] {
        // The number of grouped columns is the next free level: with two grouped at 0 and 1, this
        // one gets 2 and becomes the innermost.
        if (view && column) view->setGroupIndex(column, int(view->groupColumns().size()));
    });
    QAction* ungroup = AddItem(m, MenuTexts::tr("&Ungroup all"), [this] {
        if (view) view->ungroupAll();
    });
    AddItem(m, v->showGroupByBox() ? MenuTexts::tr("Hide group box") : MenuTexts::tr("Show group box"),
            [this] {
                if (view) view->setShowGroupByBox(!view->showGroupByBox());
            });
    groupBy->setVisible(hasColumn && field);
    ungroup->setVisible(!hasColumn || field);
    m->addSeparator();

    QAction* remove = AddItem(m, MenuTexts::tr("&Remove this column"), [this] {
        if (column) column->setVisible(false);
    });
    remove->setVisible(hasColumn);
    AddItem(m, MenuTexts::tr("Column &selector..."), [this] {
        if (view) view->showColumnChooser();
    });
    m->addSeparator();

    // Filtering needs a dataset and a field that is a data or look-up field; a column with another
    // kind of field gets no filter items.
    const bool filterShown =
        hasColumn && field && (sql || inMemory) && (field->isDataField() || field->isLookup());
    // Filtering by cell covers more types than filtering by typed text: Boolean and the date types
    // are here but missing from the list below.
    const bool byCellEnabled =
        field &&
        OneOf(type, {FieldType::String, FieldType::SmallInt, FieldType::Integer, FieldType::Boolean,
                     FieldType::Float, FieldType::Currency, FieldType::Bcd, FieldType::Date, FieldType::Time,
                     FieldType::DateTime, FieldType::Memo, FieldType::WideString, FieldType::LargeInt});
    bool forEnabled = field && OneOf(type, {FieldType::String, FieldType::SmallInt, FieldType::Integer,
                                            FieldType::Float, FieldType::Currency, FieldType::Bcd,
                                            FieldType::Memo, FieldType::WideString, FieldType::LargeInt});
    // For date types a typed text is accepted only when the dataset's factory reports dialect 1.
    // Without that interface or a factory the items stay disabled, while the cell filters still
    // work.
    if (field && kvdata::isDateTimeType(type)) {
        IkvDEO* deo = AsDEO(ds, true);
        forEnabled = deo && deo->GetFactory() && deo->GetFactory()->GetDialect() == 1;
    }
    QAction* byCell = AddItem(m, MenuTexts::tr("Filter by cell"), [this] { QuickFilter(0, 0, QVariant()); });
    QAction* outCell =
        AddItem(m, MenuTexts::tr("Filter out cell"), [this] { QuickFilter(1, 1, QVariant()); });
    QWidgetAction* forItem = AddEditItem(m, MenuTexts::tr("Filter for:"), gridmenu::FilterForEdit,
                                         [this](const QString& T) { QuickFilter(2, 3, T); });
    QWidgetAction* outItem = AddEditItem(m, MenuTexts::tr("Filter out:"), gridmenu::FilterOutEdit,
                                         [this](const QString& T) { QuickFilter(4, 5, T); });
    // Clicked outside the columns, the four items are visible but greyed out, because enabling
    // them below also asks for a column.
    for (QAction* a : {static_cast<QAction*>(byCell), outCell, static_cast<QAction*>(forItem),
                       static_cast<QAction*>(outItem)})
        a->setVisible(filterShown || !hasColumn);
    byCell->setEnabled(hasColumn && byCellEnabled);
    outCell->setEnabled(hasColumn && byCellEnabled);
    forItem->setEnabled(hasColumn && forEnabled);
    outItem->setEnabled(hasColumn && forEnabled);
    forItem->defaultWidget()->setEnabled(forItem->isEnabled());
    outItem->defaultWidget()->setEnabled(outItem->isEnabled());

    if (sql) {
        QStringList captions;
        sql->GetPopupFilterCaptions(captions);
        // The index is captured by value, so each item keeps the position of its own caption,
        // which CancelOne hands back to the SQL object.
        for (int i = 0; i < captions.size(); ++i)
            AddItem(m, MenuTexts::tr("Cancel filter ") + captions[i], [this, i] { CancelOne(i); });
    }
    QAction* cancelAll = AddItem(m, MenuTexts::tr("Cancel ALL context filters"), [this] { CancelAll(); });
    cancelAll->setVisible(sql || inMemory);
    // Enabled by whichever store applies: popup filters of the SQL object, or a non-empty current
    // filter of an in-memory dataset.
    cancelAll->setEnabled(columnFilters || memFiltered);
    m->addSeparator();

    auto* props = column ? column->ActiveProperties() : nullptr;
    QMenu* align = m->addMenu(MenuTexts::tr("&Alignment"));
    // The array position is the value written to the Alignment property: 0 left, 1 right, 2
    // center. These are not Qt's alignment flags, so reordering the captions would change what
    // each item sets. The macro only marks the texts for translation; tr looks them up when the
    // menu is built.
    const char* const captions[] = {QT_TRANSLATE_NOOP("kv::GridMenus", "Align &left"),
                                    QT_TRANSLATE_NOOP("kv::GridMenus", "Align &right"),
                                    QT_TRANSLATE_NOOP("kv::GridMenus", "Align &center")};
    auto* group = new QActionGroup(align);
    for (int tag = 0; tag < 3; ++tag) {
        QAction* a = AddItem(align, MenuTexts::tr(captions[tag]), [props, tag] {
            if (props) props->setProperty("Alignment", tag);
        });
        a->setCheckable(true);
        a->setActionGroup(group);
        if (props) a->setChecked(props->property("Alignment").toInt() == tag);
    }
    align->menuAction()->setVisible(hasColumn && props);
    QAction* fit = AddItem(m, MenuTexts::tr("Best &fit"), [this] {
        if (view && column) view->bestFit(column);
    });
    fit->setVisible(hasColumn);
    m->addSeparator();
    AddItem(m, MenuTexts::tr("Best fit (all columns)"), [this] {
        if (view) view->bestFitAll();
    });
}

// ---- the summary menu

// AGroupMode: the view's default group summaries instead of its footer summaries.
void BuildFooterMenu(QMenu* m, TkvCustomGridTableView* AView, TkvGridColumn* AColumn, bool AGroupMode) {
    // The handlers capture this guarded pointer instead of AView, so they can tell when the view
    // is gone.
    QPointer<TkvCustomGridTableView> view(AView);
    kvdata::Field* field = Tools()->GetComponentField(AColumn);
    const FieldType type = field ? field->dataType() : FieldType::Blob;
    // Minimum and maximum need values with an order, sum and average need numbers. A date column
    // thus offers the first two but not the others, and a text column is left with Count and None.
    const bool ordered =
        field && OneOf(type, {FieldType::SmallInt, FieldType::Integer, FieldType::Float, FieldType::Currency,
                              FieldType::Bcd, FieldType::Date, FieldType::Time, FieldType::DateTime});
    const bool summed = field && OneOf(type, {FieldType::SmallInt, FieldType::Integer, FieldType::Float,
                                              FieldType::Currency, FieldType::Bcd});
    auto* group = new QActionGroup(m);
    // Applies the chosen kind to the column's footer, or in group mode to its group summary.
    auto choose = [view, AColumn, AGroupMode](int AKind) {
        if (!view) return;
        if (!AGroupMode) {
            AColumn->setSummaryKind(SummaryKind(AKind));
            return;
        }
        // The column's last group summary item changes; a new one goes to the group footers.
        auto position = kvgrid::GroupSummaryPosition::Footer;
        bool found = false;
        // The loop runs to the end without a break, so that with several items on one column the
        // position of the last is kept.
        for (const kvgrid::GroupSummaryItem& item : view->groupSummaries())
            if (item.column == AColumn) {
                position = item.position;
                found = true;
            }
        // Choosing None on a column that has no group summary does nothing, so no empty item is
        // added.
        if (found || AKind > 0) view->setGroupSummary(AColumn, SummaryKind(AKind), position);
    };
    const char* const captions[] = {
        QT_TRANSLATE_NOOP("kv::GridMenus", "None"),    QT_TRANSLATE_NOOP("kv::GridMenus", "Sum"),
        QT_TRANSLATE_NOOP("kv::GridMenus", "Minimum"), QT_TRANSLATE_NOOP("kv::GridMenus", "Maximum"),
        QT_TRANSLATE_NOOP("kv::GridMenus", "Count"),   QT_TRANSLATE_NOOP("kv::GridMenus", "Average")};
    QAction* items[6] = {};
    // None is index 0 in the captions but is added last, below a separator, hence the explicit
    // order.
    for (int kind : {1, 2, 3, 4, 5, 0}) {
        if (kind == 0) m->addSeparator();
        items[kind] = AddItem(m, MenuTexts::tr(captions[kind]), [choose, kind] { choose(kind); });
        items[kind]->setCheckable(true);
        if (kind != 0) items[kind]->setActionGroup(group);
    }
    // The summary kind is used directly as an index, so the enum's numbers must stay in step with
    // the captions and remain within 0 to 5.
    items[int(AGroupMode ? AView->groupSummaryKind(AColumn) : AColumn->summaryKind())]->setChecked(true);
    items[1]->setEnabled(summed);
    items[5]->setEnabled(summed);
    items[2]->setEnabled(ordered);
    items[3]->setEnabled(ordered);

    // Recalculation is offered only for database views in grid mode.
    if (qobject_cast<TkvGridDBTableView*>(AView) && AView->isGridMode()) {
        m->addSeparator();
        auto recalc = [view](bool ASelected) {
            if (!view) return;
            QString error;
            // Only the first key field is passed on: "ID;Line" gives "ID". An empty key asks for
            // totals that are not limited to the selection, so the second item below is added only
            // when the view has key fields.
            const QString key = ASelected ? view->KeyFieldNames.section(u';', 0, 0) : QString();
            if (!RecalcFooterSummaries(view, key, &error))
                Prompt(MenuTexts::tr("The totals could not be computed:\r\n") + error, mtError, {mbOK});
        };
        AddItem(m, MenuTexts::tr("Recalc Summary"), [recalc] { recalc(false); });
        if (!AView->KeyFieldNames.isEmpty())
            AddItem(m, MenuTexts::tr("Recalc Summary - selected"), [recalc] { recalc(true); });
    }
}

} // namespace

// A closed menu still exists until it is replaced, so visibility is tested as well as the pointer.
QMenu* CurrentGridMenu() {
    QMenu* m = LastMenu().data();
    return m && m->isVisible() ? m : nullptr;
}

void SetCurrentGridMenu(QMenu* AMenu) {
    // Setting the same menu again must return here, or DropLastMenu would delete the very menu
    // about to be stored. Any other menu passed in is from then on deleted by the next
    // DropLastMenu.
    if (AMenu == LastMenu().data()) return;
    DropLastMenu();
    LastMenu() = AMenu;
}

void PopupGridMenu(TkvCustomGridTableView* AView) {
    if (!AView) return;
    PopupGridMenuAt(AView, AView->viewport()->mapFromGlobal(QCursor::pos()));
}

void PopupGridMenuAt(TkvCustomGridTableView* AView, const QPoint& AViewportPos) {
    if (!AView) return;
    PopupGridMenuFor(AView, AView->hitTest(AViewportPos), AView->viewport()->mapToGlobal(AViewportPos));
}

void PopupGridMenuFor(TkvCustomGridTableView* AView, const kvgrid::HitInfo& hit, const QPoint& AGlobalPos) {
    // The old menu goes before any check, so a click that leads to no menu still clears it. Its
    // column menu builder is deleted with it through the destroyed signal.
    DropLastMenu();
    if (!AView) return;
    auto* column = qobject_cast<TkvGridColumn*>(hit.column);
    // A right click on a record's cell works on that record.
    if (hit.code == HitCode::Cell && hit.row >= 0 && hit.row != AView->focusedRow())
        AView->setFocusedRow(hit.row);
    // The smart pointer deletes the half-built menu on the early returns below; after a successful
    // popup it gives up ownership.
    auto menu = std::make_unique<QMenu>(AView);
    menu->setObjectName(QStringLiteral("GridPopupMenu"));
    switch (hit.code) {
    case HitCode::FooterCell:
    case HitCode::GroupFooterCell:
        if (!column) return;
        BuildFooterMenu(menu.get(), AView, column, hit.code == HitCode::GroupFooterCell);
        break;
    case HitCode::Nothing:
    case HitCode::Cell:
    case HitCode::ColumnHeader:
    case HitCode::ColumnHeaderEdge:
    case HitCode::RowIndicator:
    case HitCode::Indicator: {
        // Built on the heap because its handlers capture the builder and run after this function
        // has returned. On empty space and the indicators the column is passed as null, which
        // gives the menu for the view as a whole.
        auto* builder = new HeaderMenu(menu.get(), AView,
                                       hit.code == HitCode::Cell || hit.code == HitCode::ColumnHeader ||
                                               hit.code == HitCode::ColumnHeaderEdge
                                           ? column
                                           : nullptr);
        builder->Build();
        // The handlers belong to the menu's life.
        QObject::connect(menu.get(), &QObject::destroyed, [builder] { delete builder; });
        break;
    }
    default:
        return;
    }
    // The form's own commands for the place clicked (mass update and the like).
    if (hit.code != HitCode::FooterCell && hit.code != HitCode::GroupFooterCell)
        if (auto* mainForm = dynamic_cast<IkvMainForm*>(GetMainForm()))
            mainForm->AddUserPopupItems(menu.get());
    // popup returns at once, unlike exec, so the menu must outlive this call; LastMenu keeps track
    // of it from here on.
    menu->popup(AGlobalPos);
    LastMenu() = menu.release();
}

} // namespace kv

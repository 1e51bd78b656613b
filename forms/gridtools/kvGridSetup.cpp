/*
 * Equips grids, trees and pivots with print links, menus and styles, and lets the database do the
 * sorting and totals of a grid-mode view. SetupGridControl picks the set-up by control class, and
 * SetupGridView fills the view's callbacks, through which the view later calls the functions
 * below. Sorting and the jumps within a long list share one path: change the statement object,
 * then close and reopen the dataset with its events locked. Footer totals run as a separate query,
 * and their last result is cached in two dynamic properties of the view, which
 * RecalcFooterSummaries invalidates at its start.
 */
#include "forms/gridtools/kvGridSetup.h"

#include "controls/base/kvStyles.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvWaitCursor.h"
#include "forms/gridtools/kvAggregateStatement.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/gridtools/kvHeaderPainters.h"
#include "forms/gridtools/kvTreeMenus.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QDebug>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>

namespace kv {

namespace {

IkvDEO* ExtensionOf(kvdata::DataSet* ADataSet) {
    return ADataSet ? AsDEO(ADataSet, true) : nullptr;
}

// A summary item without a column gives an empty name, which RecalcFooterSummaries takes as a
// reason to skip it.
QString FieldNameOf(QObject* AColumn) {
    return AColumn ? Tools()->GetComponentFieldName(AColumn) : QString();
}

using TkvStyleLookup = std::function<QObject*(const QString&)>;

// Overwrites only the attributes the named style has assigned, so several calls on the same AStyle
// lay styles over one another. An empty or unknown code leaves AStyle as it was.
void ApplyStyleCode(const TkvStyleLookup& AStyles, const QVariant& ACode, kvgrid::CellStyle& AStyle) {
    if (!ACode.isValid() || ACode.isNull()) return;
    const auto* style = qobject_cast<const TkvStyle*>(AStyles(ACode.toString()));
    if (!style) return;
    if (style->IsAssigned(TkvStyle::svColor)) AStyle.color = style->Color();
    if (style->IsAssigned(TkvStyle::svTextColor)) AStyle.textColor = style->TextColor();
    if (style->IsAssigned(TkvStyle::svBold)) AStyle.bold = style->Bold();
}

// The value of the record in the column bound to AFieldName; invalid without such a column.
QVariant StyleValue(TkvCustomGridTableView* AView, int AModelRow, const QString& AFieldName) {
    kvgrid::GridColumn* column = AView->columnByFieldName(AFieldName);
    if (!column) return QVariant();
    // A record with no row in the view has a negative index here; the invalid value returned then
    // means no style.
    const int row = AView->viewRow(AModelRow);
    return row < 0 ? QVariant() : AView->cellValue(row, column);
}

// The view recomputes its summaries whenever it fetches rows; the server's totals only change
// with the statement, the summary items or the rows (inserted, deleted, refiltered). Edited
// values are counted again by "Recalc Summary".
void ServerSummaries(TkvCustomGridTableView* AView, QList<kvgrid::SummaryItem>& AItems) {
    kvdata::DataSet* ds = AView->dataSet();
    IkvDS* dsx = ds ? AsDS(ds, true) : nullptr;
    // Outside grid mode the values the view has computed itself stay in AItems.
    if (!dsx || !ds->isActive() || !AView->isGridMode()) return;
    // The key holds everything the totals depend on: the statement, the dataset's generation, and
    // column and kind of each item. With generation 7 and one item of kind 1 on AMOUNT it is the
    // statement, a line break and "7;AMOUNT:1".
    QString key = dsx->GetFinalSQL() + QLatin1Char('\n') + QString::number(ds->generation());
    for (const kvgrid::SummaryItem& item : AItems)
        key +=
            QLatin1Char(';') + FieldNameOf(item.column) + QLatin1Char(':') + QString::number(int(item.kind));
    static const char* const keyProperty = "kvFooterTotalsKey";
    static const char* const valuesProperty = "kvFooterTotals";
    if (AView->property(keyProperty).toString() == key) {
        // Same key, so the stored totals replace what the view has just computed from the rows it
        // holds, and no query runs.
        const QVariantList values = AView->property(valuesProperty).toList();
        for (int i = 0; i < AItems.size() && i < values.size(); ++i)
            AItems[i].value = values[i];
        return;
    }
    QString error;
    // This call clears the key property itself, so the new key can be stored only after it has
    // returned. After a failure the key stays empty and the next call asks the server again.
    if (!RecalcFooterSummaries(AView, QString(), &error)) {
        qWarning().noquote() << "Footer totals:" << error;
        AView->setProperty(keyProperty, QVariant());
        return;
    }
    QVariantList values;
    for (const kvgrid::SummaryItem& item : AItems)
        values << item.value;
    AView->setProperty(keyProperty, key);
    AView->setProperty(valuesProperty, values);
}

// A right-button release with no modifier key or other button held opens the menu at that point
// (of the watched widget).
class MenuTrigger : public QObject {
public:
    MenuTrigger(QObject* AOwner, std::function<void(const QPoint&)> AOpen)
        : QObject(AOwner), m_open(std::move(AOpen)) {}

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(AEvent);
            // buttons() no longer counts the button being released, so NoButton means that no
            // other one is down.
            if (e->button() == Qt::RightButton && e->buttons() == Qt::NoButton &&
                e->modifiers() == Qt::NoModifier) {
                // The position is copied because the event no longer exists when the queued call
                // runs. Queuing lets the widget finish its own handling of the release before the
                // menu opens, and the call is dropped if this trigger is destroyed first.
                const QPoint pos = e->position().toPoint();
                QMetaObject::invokeMethod(
                    this, [this, pos] { m_open(pos); }, Qt::QueuedConnection);
            }
        }
        // The release is passed on in every case, so the widget still sees it.
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    std::function<void(const QPoint&)> m_open;
};

// Installs the trigger once on AWidget.
void AddMenuTrigger(QWidget* AWidget, QObject* AOwner, std::function<void(const QPoint&)> AOpen) {
    // The mark sits on the widget, so repeated set-up does not open two menus per click. The AOpen
    // of a later call is dropped and the first one stays in force.
    if (AWidget->property("kvGridMenus").toBool()) return;
    AWidget->setProperty("kvGridMenus", true);
    AWidget->installEventFilter(new MenuTrigger(AOwner, std::move(AOpen)));
}

} // namespace

void SetupGridControl(QObject* AControl) {
    // A TkvGrid gets one print link for the whole control but callbacks for each of its views. A
    // view passed by itself gets no print link, and a pivot gets nothing else.
    if (auto* grid = qobject_cast<TkvGrid*>(AControl)) {
        CreateGridPrintLink(grid);
        for (TkvCustomGridTableView* view : grid->Views())
            SetupGridView(view);
    } else if (auto* view = qobject_cast<TkvCustomGridTableView*>(AControl)) {
        SetupGridView(view);
    } else if (auto* tree = qobject_cast<TkvTreeList*>(AControl)) {
        CreateGridPrintLink(tree);
        SetupTreeList(tree);
    } else if (auto* pivot = qobject_cast<TkvDBPivotGrid*>(AControl)) {
        CreateGridPrintLink(pivot);
    }
}

void SetupTreeList(TkvTreeList* ATree) {
    if (!ATree) return;
    QPointer<TkvTreeList> tree(ATree);
    // The header has a viewport of its own with its own coordinates, so body and header each need
    // a trigger and a matching opening function.
    AddMenuTrigger(ATree->viewport(), ATree,
                   [tree](const QPoint& APos) { PopupTreeMenuAtViewport(tree, APos); });
    AddMenuTrigger(ATree->header()->viewport(), ATree,
                   [tree](const QPoint& APos) { PopupTreeMenuAtHeader(tree, APos); });
    SetModernHeaderStyle(ATree->header());
}

void SetupGridView(TkvCustomGridTableView* AView) {
    if (!AView) return;
    // The filter routine belongs to the dataset, so it is installed only if the view already has
    // one when this runs.
    if (IkvDEO* deo = ExtensionOf(AView->dataSet())) deo->InstallFilterRoutine();
    AddMenuTrigger(AView->viewport(), AView, [AView](const QPoint& APos) { PopupGridMenuAt(AView, APos); });
    // The callbacks are stored in the view they capture. Each is set only when still empty, so a
    // form that wants its own handler may set it before or after this call.
    if (!AView->onSortingChanged) AView->onSortingChanged = [AView] { ApplyServerSort(AView); };
    if (!AView->onReadListEnd)
        AView->onReadListEnd = [AView](bool AToEnd) { return ReadListEnd(AView, AToEnd); };
    if (!AView->onReadEarlierRows) AView->onReadEarlierRows = [AView] { return ReadEarlierRows(AView); };
    if (!AView->onAfterSummary)
        AView->onAfterSummary = [AView](QList<kvgrid::SummaryItem>& AItems) {
            ServerSummaries(AView, AItems);
        };
    HookGridContentStyles(AView);
}

void HookGridContentStyles(TkvCustomGridTableView* AView, TkvStyleLookup AStyles) {
    if (!AView || AView->onContentStyle) return;
    // The form registry is asked at each lookup rather than once here; while there is none, codes
    // simply find no style.
    if (!AStyles)
        AStyles = [](const QString& ACode) -> QObject* {
            return Forms() ? Forms()->GetStyle(ACode) : nullptr;
        };
    AView->onContentStyle = [AView, AStyles](int AModelRow, kvgrid::GridColumn* AColumn,
                                             kvgrid::CellStyle& AStyle) {
        if (!AColumn || AModelRow < 0) return;
        static const QString prefix = QStringLiteral("FS__");
        // The order sets the priority, since each call overwrites what the earlier ones assigned.
        // If the row style sets colour and bold and the one from "FS__AMOUNT" sets only the text
        // colour, the AMOUNT cell shows all three.
        ApplyStyleCode(AStyles, StyleValue(AView, AModelRow, prefix), AStyle);
        const QString field = AColumn->fieldName();
        // A column without a field takes the row style alone.
        if (field.isEmpty()) return;
        ApplyStyleCode(AStyles, StyleValue(AView, AModelRow, prefix + field), AStyle);
        ApplyStyleCode(AStyles, StyleValue(AView, AModelRow, QStringLiteral("FS__IgnoreColumnStyles__")),
                       AStyle);
    };
}

void ApplyServerSort(TkvCustomGridTableView* AView) {
    kvdata::DataSet* ds = AView ? AView->dataSet() : nullptr;
    IkvDEO* deo = ExtensionOf(ds);
    if (!deo || !AView->isGridMode()) return;
    IkvSQL* sql = deo->GetSQLObject();
    const bool wasOpen = ds->isActive(); // a failed reopen leaves it closed
    // Each refusal removes one sort key, so the loop must end: with keys A, B, C it tries A B C,
    // then A B, then A, then no order.
    for (;;) {
        try {
            // The order is rebuilt from nothing at each attempt, otherwise the refused column
            // would still be in it. Direction 2 is descending, 1 ascending.
            sql->ClearOrder();
            for (kvgrid::GridColumn* column : AView->sortColumns())
                sql->AddOrder(FieldNameOf(column),
                              column->sortOrder() == kvgrid::SortOrder::Descending ? 2 : 1);
            if (wasOpen) {
                TkvWaitCursor hourglass;
                deo->LockEvents(true);
                // The destructor also runs when open() throws, so the events are unlocked again
                // before the handler below changes the sorting and shows the message.
                struct Unlock {
                    IkvDEO* d;
                    ~Unlock() { d->LockEvents(false); }
                } unlock{deo};
                ds->close();
                ds->open();
            }
            return;
        } catch (const std::exception& e) {
            // A deliberate abort goes up to the caller and does not count as a refused order.
            kvp::RethrowIfAbort(e);
            const QList<kvgrid::GridColumn*> keys = AView->sortColumns();
            if (keys.isEmpty()) return;
            // The last key is the least significant one, so dropping it keeps the main order the
            // user chose.
            AView->setSortOrder(keys.last(), kvgrid::SortOrder::None, false, false);
            Prompt(QString::fromUtf8(e.what()), mtInformation, {mbOK});
        }
    }
}

bool ReadListEnd(TkvCustomGridTableView* AView, bool AToEnd) {
    kvdata::DataSet* ds = AView ? AView->dataSet() : nullptr;
    IkvDEO* deo = ExtensionOf(ds);
    if (!deo || !AView->isGridMode() || !ds->isActive()) return false;
    IkvSQL* sql = deo->GetSQLObject();
    // Towards the end, the test for a fully loaded list must come first, because
    // ReadTailAtNextOpen prepares the next open and should be called only when a reopen follows.
    // Towards the start, a reopen is needed only if the rows held are a tail.
    if (AToEnd ? ds->isFullyLoaded() || !sql->ReadTailAtNextOpen(ListTailRows) : !sql->IsTailOpen())
        return false;
    TkvWaitCursor hourglass;
    deo->LockEvents(true);
    kvp::ScopeExit unlock([deo] { deo->LockEvents(false); });
    ds->close();
    ds->open();
    // Runs while the events are still locked; the unlock comes when the function returns.
    if (AToEnd) ds->last();
    return true;
}

int ReadEarlierRows(TkvCustomGridTableView* AView) {
    kvdata::DataSet* ds = AView ? AView->dataSet() : nullptr;
    IkvDEO* deo = ExtensionOf(ds);
    if (!deo || !AView->isGridMode() || !ds->isActive()) return 0;
    IkvSQL* sql = deo->GetSQLObject();
    if (!sql->IsTailOpen()) return 0;
    // A tail shorter than it was asked for is the whole list.
    ds->fetchAll();
    // recordCount is meaningful only after fetchAll, since the tail itself may still be partly
    // unread.
    const int held = ds->recordCount();
    // Windows grow by whole steps of ListTailRows. With 1000 rows held it asks for 2000; if 1350
    // come back the function returns 350, and the next call sees 1350 % 1000 != 0, knows the start
    // is reached and returns 0.
    if (held % ListTailRows != 0 || !sql->ReadTailAtNextOpen(held + ListTailRows)) return 0;
    TkvWaitCursor hourglass;
    deo->LockEvents(true);
    kvp::ScopeExit unlock([deo] { deo->LockEvents(false); });
    ds->close();
    ds->open();
    ds->fetchAll();
    return ds->recordCount() - held;
}

bool RecalcFooterSummaries(TkvCustomGridTableView* AView, const QString& ASelectedKeyField, QString* AError) {
    if (AView) AView->setProperty("kvFooterTotalsKey", QVariant()); // what the view kept is old now
    kvdata::DataSet* ds = AView ? AView->dataSet() : nullptr;
    IkvDEO* deo = ExtensionOf(ds);
    IkvDS* dsx = ds ? AsDS(ds, true) : nullptr;
    // Nothing to compute counts as success, so the caller reports no error.
    if (!deo || !dsx || !AView->isGridMode() || !ds->isActive()) return true;
    IkvDSFactory* factory = deo->GetFactory();
    const QList<kvgrid::SummaryItem>& items = AView->summaries();
    QStringList parts;
    for (int i = 0; i < items.size(); ++i) {
        const QString field = FieldNameOf(items[i].column);
        if (field.isEmpty()) continue;
        // The number passed is the item's index, not its place among the parts, so skipped items
        // leave gaps and the results still find their footers below.
        const QString part = FooterExpression(int(items[i].kind), factory->QuoteName(field), i);
        if (!part.isEmpty()) parts << part;
    }
    if (parts.isEmpty()) return true;

    QString extra;
    if (!ASelectedKeyField.isEmpty() && ds->findField(ASelectedKeyField)) {
        QStringList keys;
        const int selected = AView->selectedCount();
        for (int i = 0; i < selected; ++i) {
            // Makes the selected record current, so that the field read on the next line belongs
            // to it.
            AView->GotoSelectedRecord(i);
            keys << factory->VarToSQL(ds->fieldByName(ASelectedKeyField).value());
        }
        // With no record selected there is no restriction, and the totals cover all rows of the
        // statement.
        if (!keys.isEmpty())
            extra = factory->QuoteName(ASelectedKeyField) + QStringLiteral(" IN (") + keys.join(u',') +
                    QLatin1Char(')');
    }
    const QString statement = AggregateStatement(dsx->GetFinalSQL(), dsx->GetSQL(), parts.join(u','), extra);
    const int count = int(items.size());
    try {
        TkvWaitCursor hourglass;
        // A dataset of its own runs the totals, so the one behind the view is neither closed nor
        // refilled.
        std::unique_ptr<kvdata::DataSet> totals(factory->CreateDataSet(statement, false, true));
        totals->open();
        for (int i = 0; i < count; ++i) {
            kvdata::Field* f = totals->findField(QStringLiteral("FootRes") + QString::number(i));
            // Result column "FootRes2" goes to footer 2; a footer without a result column keeps
            // its value.
            if (f) AView->setFooterValue(i, f->value());
        }
        return true;
    } catch (const std::exception& e) {
        // An abort leaves before the footers are emptied.
        kvp::RethrowIfAbort(e);
        for (int i = 0; i < count; ++i)
            AView->setFooterValue(i, QVariant());
        if (AError) *AError = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace kv

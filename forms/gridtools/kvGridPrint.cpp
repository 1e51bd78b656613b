/*
 * Gives a control's owning form a printer component that holds a report link, and opens a preview
 * window on that link. CreateGridPrintLink has to run first: PreviewGridControl finds the printer
 * again only by its object name among the owner's direct children. Charts, grids and pivots get
 * their links here, while other classes go through a registry of makers keyed by class name.
 * Ownership runs from form to printer to link, so closing the form ends all three, and an open
 * preview closes with its link.
 */
#include "forms/gridtools/kvGridPrint.h"

#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "platform/data/DataSet.h"
#include "platform/print/GridReportLink.h"
#include "platform/print/PagePreview.h"
#include "platform/print/SceneReportLink.h"
#include "platform/print/TableReportLink.h"

#include <QApplication>
#include <QDialog>
#include <QMap>
#include <QPageSize>

namespace kv {

TkvComponentPrinter::TkvComponentPrinter(QObject* AControl, QObject* AOwner)
    : QObject(AOwner), m_control(AControl) {
    setObjectName(AControl->objectName() + QStringLiteral("Preview"));
}

// The link becomes a child of the printer and dies with it; m_link turns null by itself if the
// link is destroyed earlier.
void TkvComponentPrinter::SetCurrentLink(kvprint::ReportLink* ALink) {
    m_link = ALink;
    if (ALink) ALink->setParent(this);
}

namespace {

// The map is built on first use, so a registration made during static initialisation of another
// unit already finds it constructed.
QMap<QString, TkvReportLinkMaker>& Makers() {
    static QMap<QString, TkvReportLinkMaker> makers;
    return makers;
}

// Drops the namespace: "kv::TkvTreeList" gives "TkvTreeList". Without a colon lastIndexOf gives
// -1, and mid(0) keeps the whole name.
QString ShortClassName(const QMetaObject* AMeta) {
    const QString name = QString::fromLatin1(AMeta->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

} // namespace

void RegisterReportLink(const QString& AComponentClass, TkvReportLinkMaker AMaker) {
    Makers().insert(AComponentClass, std::move(AMaker));
}

void UnregisterReportLink(const QString& AComponentClass) {
    Makers().remove(AComponentClass);
}

TkvReportLinkMaker FindReportLinkMaker(QObject* AComponent) {
    if (!AComponent) return {};
    // Goes from the object's own class up to its bases, so the nearest registered class wins. An
    // entry with an empty maker is passed over and the search goes on with the base class.
    for (const QMetaObject* meta = AComponent->metaObject(); meta; meta = meta->superClass())
        if (const auto it = Makers().constFind(ShortClassName(meta)); it != Makers().constEnd() && *it)
            return *it;
    return {};
}

QWidget* PrintOwnerOf(QObject* AControl) {
    // Starts at the parent, so a dialog passed in is not its own owner.
    for (QObject* o = AControl ? AControl->parent() : nullptr; o; o = o->parent())
        if (o->inherits("kv::TkvAdvancedForm") || o->inherits("QDialog")) return qobject_cast<QWidget*>(o);
    return nullptr;
}

TkvComponentPrinter* FindGridPrinter(QObject* AControl) {
    QWidget* owner = PrintOwnerOf(AControl);
    // Without a name the lookup key would be just "Preview", the same for every unnamed control.
    if (!owner || AControl->objectName().isEmpty()) return nullptr;
    for (auto* printer : owner->findChildren<TkvComponentPrinter*>(Qt::FindDirectChildrenOnly))
        if (printer->objectName().compare(AControl->objectName() + QStringLiteral("Preview"),
                                          Qt::CaseInsensitive) == 0)
            return printer;
    return nullptr;
}

TkvComponentPrinter* CreateGridPrintLink(QObject* AControl) {
    QWidget* owner = PrintOwnerOf(AControl);
    if (!owner || AControl->objectName().isEmpty()) return nullptr;
    const QString name = AControl->objectName() + QStringLiteral("Preview");
    // Any child with that name blocks creation, whatever its class. A second call for the same
    // control therefore gives nullptr although its printer exists; FindGridPrinter returns that
    // one.
    for (QObject* child : owner->children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return nullptr;
    auto* printer = new TkvComponentPrinter(AControl, owner);
    kvprint::ReportLink* link = nullptr;
    // The chart case must be tested before the plain grid case, since both are a TkvGrid.
    if (auto* grid = qobject_cast<TkvGrid*>(AControl);
        grid && qobject_cast<TkvGridDBChartView*>(grid->GetLevels()->GridView())) {
        // A grid whose root shows a chart prints the chart shown: the focused chart view, else
        // the root's.
        QPointer<TkvGrid> g(grid);
        // The view is looked up when the link asks for it, not now, so the focus at that moment
        // decides what is printed.
        link = new kvprint::SceneReportLink([g]() -> QGraphicsView* {
            if (!g) return nullptr;
            auto* chart = qobject_cast<TkvGridDBChartView*>(g->FocusedView());
            if (!chart) chart = qobject_cast<TkvGridDBChartView*>(g->GetLevels()->GridView());
            return chart ? chart->Pane() : nullptr;
        });
    } else if (auto* grid = qobject_cast<TkvGrid*>(AControl)) {
        QPointer<TkvGrid> g(grid);
        link = new kvprint::GridReportLink(
            [g]() -> kvgrid::RecordView* { return g ? g->FocusedView() : nullptr; });
    } else if (auto* pivot = qobject_cast<TkvDBPivotGrid*>(AControl)) {
        link = new kvprint::TableReportLink(pivot->CellView());
    } else if (TkvReportLinkMaker make = FindReportLinkMaker(AControl)) {
        link = make(AControl, printer);
    }
    // A printer without a link must not stay behind: its name would block a later attempt, made
    // once a maker has been registered.
    if (!link) {
        delete printer;
        return nullptr;
    }
    // Form "Orders" with control "Grid1" gives "OrdersGrid1PreviewLink".
    link->setObjectName(owner->objectName() + AControl->objectName() + QStringLiteral("PreviewLink"));
    QPageLayout page = link->pageLayout();
    page.setPageSize(QPageSize(QPageSize::A4));
    link->setPageLayout(page);
    printer->SetCurrentLink(link);
    return printer;
}

TkvGridPreview::TkvGridPreview(kvprint::ReportLink* ALink)
    : kvprint::PreviewWindow(ALink, nullptr), m_link(ALink) {
    setObjectName(QStringLiteral("GridPreview"));
    // The window has no parent, so closing is what deletes it; callers must not keep the plain
    // pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ALink->ReportDocument.isEmpty() ? QStringLiteral("Preview") : ALink->ReportDocument);
    // The link belongs to the form: the window must not outlive it.
    connect(ALink, &QObject::destroyed, this, [this] {
        // When destroyed is emitted only the QObject part of the link is left, so the preview has
        // to let go of it before the window closes.
        preview()->setSource(nullptr);
        close();
    });
}

TkvGridPreview* PreviewGridControl(QObject* AControl) {
    TkvComponentPrinter* printer = FindGridPrinter(AControl);
    kvprint::ReportLink* link = printer ? printer->CurrentLink() : nullptr;
    if (!link) return nullptr;
    // The form's title is stored in the link, so a later preview keeps this title even if the
    // form's caption has changed since.
    if (link->ReportDocument.isEmpty())
        if (QWidget* owner = PrintOwnerOf(AControl)) link->ReportDocument = owner->windowTitle();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // A dataset that loads in portions loads the rest first, as for an export.
        if (auto* grid = qobject_cast<TkvGrid*>(AControl))
            if (TkvCustomGridTableView* view = grid->FocusedView(); view && view->dataSet())
                if (IkvDEO* deo = AsDEO(view->dataSet(), true); deo && !deo->IsFullyLoaded())
                    deo->LoadMore(true);
        link->layoutPages(); // reads every row before the window shows
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    auto* window = new TkvGridPreview(link);
    window->show();
    window->activateWindow();
    return window;
}

} // namespace kv

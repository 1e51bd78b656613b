/*
 * Shows a dialog describing a form, its focused control and the data behind it, and separately
 * keeps the table of print links for charts and tree lists. The dialog collects HTML in m_html
 * through small helpers while its constructor runs, then hands the whole text to the read-only
 * editor. The print link table is filled once, and its enabled rows are registered as makers of
 * report links. Unregistering walks the same table and empties it, after which it can be filled
 * again.
 */
#include "forms/sysinfo/kvSystemInfo.h"

#include "controls/chart/kvDBChart.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormRegistry.h"
#include "platform/data/DataSet.h"
#include "platform/print/SceneReportLink.h"
#include "platform/print/TreeReportLink.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace kv {

// Goes from the registry to its MDI area and on to the sub-window's widget; a missing step gives
// nullptr.
QWidget* GetActiveMDIForm() {
    TkvFormRegistry* forms = TkvFormRegistry::Instance();
    QMdiArea* area = forms ? forms->MdiArea() : nullptr;
    QMdiSubWindow* sub = area ? area->activeSubWindow() : nullptr;
    // With no active sub-window the topmost one is taken, which stacking order puts last.
    if (!sub && area && !area->subWindowList().isEmpty())
        sub = area->subWindowList(QMdiArea::StackingOrder).last();
    QWidget* form = sub ? sub->widget() : nullptr;
    // A container is only a shell, so the form active inside it is answered. A container without
    // an active form is returned itself.
    if (auto* container = qobject_cast<TkvFormContainer*>(form); container && container->GetActiveForm())
        return container->GetActiveForm();
    return form;
}

TfrmSystemInfo::TfrmSystemInfo(QWidget* AForm, QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmSystemInfo"));
    setWindowTitle(QStringLiteral("System info"));
    m_info = new QTextEdit(this);
    m_info->setObjectName(QStringLiteral("MemInfo"));
    m_info->setReadOnly(true);
    m_info->setFrameShape(QFrame::NoFrame);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("ctnCancel"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* copy = new QPushButton(QStringLiteral("Copy to clipboard"), this);
    copy->setObjectName(QStringLiteral("btnCopy"));
    connect(copy, &QPushButton::clicked, this, &TfrmSystemInfo::CopyToClipboard);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_info);
    layout->addLayout(buttons);
    resize(520, 360);
    // Must come last, since Fill writes into m_info. A null AForm leaves just the environment
    // section.
    Fill(AForm);
}

void TfrmSystemInfo::Heading(const QString& AText) {
    // Captions and SQL may hold markup characters, so the text is escaped: "a < 5" goes in as "a
    // &lt; 5" and shows unchanged.
    m_html += QStringLiteral("<p style=\"color:#0000ff\"><b><u>%1</u></b></p>").arg(AText.toHtmlEscaped());
}

void TfrmSystemInfo::Item(const QString& AText) {
    // Each item is a list of its own with zero margins, so consecutive items still look like one
    // list and no closing step is needed.
    m_html += QStringLiteral("<ul style=\"margin-top:0;margin-bottom:0\"><li>%1</li></ul>")
                  .arg(AText.toHtmlEscaped());
}

void TfrmSystemInfo::EmptyLine() {
    m_html += QStringLiteral("<p></p>");
}

void TfrmSystemInfo::Fill(QWidget* AForm) {
    // Any error ends the filling; what was written stays.
    try {
        if (AForm) {
            Heading(QStringLiteral("Form section"));
            Item(QStringLiteral("Form name: ") + AForm->objectName());
            Item(QStringLiteral("Form caption: ") + AForm->windowTitle());
            EmptyLine();
            // This is the form's own remembered focus child, so it is found even while another
            // window has the keyboard focus.
            QWidget* control = AForm->focusWidget();
            if (!control) {
                // The early return bypasses the setHtml at the end, so the text is shown here.
                m_info->setHtml(m_html);
                return;
            }
            Heading(QStringLiteral("Control section"));
            kvdata::DataSet* dataSet = HasTools() ? Tools()->GetComponentDataSet(control) : nullptr;
            QObject* column = HasTools() ? Tools()->GetFocusedColumn(control) : nullptr;
            // A column is found only when the tools exist, so Tools() needs no further check in
            // this branch.
            if (column) {
                Item(QStringLiteral("Grid name: ") + Tools()->GetViewName(control));
                Item(QStringLiteral("Column name: ") + Tools()->GetComponentFieldName(column));
            } else {
                Item(QStringLiteral("Control name: ") + control->objectName());
            }
            if (dataSet) {
                Item(QStringLiteral("Dataset name: ") + dataSet->name);
                // A dataset that does not offer IkvDS is listed by name without its SQL.
                if (IkvDS* ds = AsDS(dataSet, true))
                    Item(QStringLiteral("Dataset SQL: ") + ds->GetComposedSQL().trimmed());
            }
            EmptyLine();
        }
        Heading(QStringLiteral("Computer environment"));
        Item(QStringLiteral("Application name: ") + QApplication::applicationDisplayName());
        Item(QStringLiteral("Application version: ") + QApplication::applicationVersion());
    } catch (const Exception&) {
    }
    // Also reached after a caught exception, which is how the sections written so far get shown.
    m_info->setHtml(m_html);
}

QString TfrmSystemInfo::InfoText() const {
    return m_info->toPlainText();
}

// The selection only shows the user what was taken; the clipboard gets the full plain text without
// the HTML formatting.
void TfrmSystemInfo::CopyToClipboard() {
    m_info->selectAll();
    QApplication::clipboard()->setText(m_info->toPlainText());
}

namespace {
QList<TkvPrintLinkInfo>& Links() {
    // Created on first use, so callers do not depend on the initialisation order of globals in
    // other source files.
    static QList<TkvPrintLinkInfo> links;
    return links;
}
} // namespace

void RegisterPrintLinks() {
    // A filled table means the makers are registered, so repeated calls do nothing until
    // UnregisterPrintLinks clears it.
    if (!Links().isEmpty()) return;
    Links() = {
        {QStringLiteral("TdxTeeChartReportLink"), QStringLiteral("TkvDBChart"), QString()},
        {QStringLiteral("TcxTreeListReportLink"), QStringLiteral("TkvTreeList"),
         QStringLiteral("TdxfmTreeListReportLinkDesignWindow")},
        {QStringLiteral("TcxDBTreeListReportLink"), QStringLiteral("TkvDBTreeList"),
         QStringLiteral("TdxfmTreeListReportLinkDesignWindow")},
        {QStringLiteral("TdxOrgChartReportLink"), QStringLiteral("TdxOrgChart"),
         QStringLiteral("TdxOCReportLinkDesignWindow")},
        {QStringLiteral("TdxDBOrgChartReportLink"), QStringLiteral("TdxDbOrgChart"),
         QStringLiteral("TdxOCReportLinkDesignWindow")},
    };
    // The tree lists print through the tree link, the chart control its chart on one page;
    // organisation charts have no component here, so their rows make no link.
    for (TkvPrintLinkInfo& link : Links()) {
        if (link.ComponentClass == QStringLiteral("TkvDBChart")) {
            // Enabled records that a maker was registered for this row; UnregisterPrintLinks
            // relies on it.
            link.Enabled = true;
            RegisterReportLink(
                link.ComponentClass, [](QObject* AComponent, QObject* AParent) -> kvprint::ReportLink* {
                    // The link asks for the pane later, when the chart may be gone. The captured
                    // QPointer then turns null and the link gets nullptr instead of a dangling
                    // pointer.
                    QPointer<TkvDBChart> chart = qobject_cast<TkvDBChart*>(AComponent);
                    if (!chart) return nullptr;
                    return new kvprint::SceneReportLink(
                        [chart]() -> QGraphicsView* { return chart ? chart->Pane() : nullptr; }, AParent);
                });
        }
        // Matches both the plain and the DB tree list rows by their link class, so one maker body
        // serves two component classes.
        if (link.LinkClass.contains(QStringLiteral("TreeList"))) {
            link.Enabled = true;
            RegisterReportLink(link.ComponentClass,
                               [](QObject* AComponent, QObject* AParent) -> kvprint::ReportLink* {
                                   auto* view = qobject_cast<QTreeView*>(AComponent);
                                   // A component that is not a QTreeView gets no link.
                                   return view ? new kvprint::TreeReportLink(view, AParent) : nullptr;
                               });
        }
    }
}

void UnregisterPrintLinks() {
    // Rows that were never enabled have no maker to remove. The table is cleared only after the
    // loop, as it supplies the class names.
    for (const TkvPrintLinkInfo& link : Links())
        if (link.Enabled) UnregisterReportLink(link.ComponentClass);
    Links().clear();
}

// Hands out the live table, not a copy: it is empty before registration and again after
// UnregisterPrintLinks.
const QList<TkvPrintLinkInfo>& RegisteredPrintLinks() {
    return Links();
}

} // namespace kv

#pragma once
// Printing of a form's grids and tree lists: the form owns one printer component per control
// (named control + "Preview") holding the report link that pages the control (named form +
// control + "PreviewLink", A4). A TkvGrid is printed by its own link (the focused view; the
// chart shown when its root view is a chart); other controls by a link made for their class,
// registered by class name (the tree lists, the chart control). The preview is a top-level window with its
// own task-bar button.
#include "platform/print/PreviewWindow.h"
#include "platform/print/ReportLink.h"

#include <functional>
#include <QPointer>

namespace kv {

// The printer component of one control.
class TkvComponentPrinter : public QObject {
    Q_OBJECT
public:
    TkvComponentPrinter(QObject* AControl, QObject* AOwner);
    QObject* Control() const { return m_control; }
    kvprint::ReportLink* CurrentLink() const { return m_link; }
    void SetCurrentLink(kvprint::ReportLink* ALink);

private:
    QPointer<QObject> m_control;
    QPointer<kvprint::ReportLink> m_link;
};

// The report link kinds by component class (the class name as `inherits` knows it, without
// namespace: "TkvTreeList"). A kind without maker stays registered but makes no link.
using TkvReportLinkMaker = std::function<kvprint::ReportLink*(QObject* AComponent, QObject* AParent)>;
void RegisterReportLink(const QString& AComponentClass, TkvReportLinkMaker AMaker);
void UnregisterReportLink(const QString& AComponentClass);
// The maker for AComponent's class (or a base class); empty when none.
TkvReportLinkMaker FindReportLinkMaker(QObject* AComponent);

// The form a control belongs to (its nearest framework form or dialog); nullptr when none.
QWidget* PrintOwnerOf(QObject* AControl);
// Creates the control's printer and link unless it has no owner or the owner already holds a
// component named control + "Preview"; the printer, or nullptr when none was made.
TkvComponentPrinter* CreateGridPrintLink(QObject* AControl);
// The printer the owner of AControl holds for it; nullptr when none.
TkvComponentPrinter* FindGridPrinter(QObject* AControl);

// The preview window of a report link: it closes with the link (and with the form).
class TkvGridPreview : public kvprint::PreviewWindow {
    Q_OBJECT
public:
    explicit TkvGridPreview(kvprint::ReportLink* ALink);

private:
    QPointer<kvprint::ReportLink> m_link;
};

// Shows the preview of AControl's link (all rows read first); nullptr when the control has no
// printer. A failure while reading goes up to the caller.
TkvGridPreview* PreviewGridControl(QObject* AControl);

} // namespace kv

/*
 * Shows a report's pages and lets the user search, zoom, print and export them. The constructor
 * starts with an empty document and BuildTools extends the tool bar of the base window;
 * InitPreview then has the main and the added templates make their pages and puts them into
 * m_document as one run. Search, outline, export and printing all read that document, so they have
 * nothing to work on before InitPreview has succeeded. While it runs, m_busy turns closing into a
 * cancel request, which the progress callback passes on to the engine. Printer choices are kept
 * per report in the user's settings file.
 */
#include "reports/preview/kvPrintPreview.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintJob.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportModel.h"
#include "reports/run/kvRepTemplateRB.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {
namespace {

// One entry of the export menu; the name becomes the object name of its action.
struct ExportEntry {
    const char* name;
    const char* text;
    int format;    // kvreport::ExportFormat; -1: the PDF command
    bool editable; // an editable format, refused when the report avoids editable export
};

// The menu follows the order of this table, and its first entry also becomes the default action of
// the export button.
const ExportEntry kExports[] = {
    {"actExportPdf", "Export to PDF", -1, false}, {"actExportOdt", "Export to ODT", 2, true},
    {"actExportHtml", "Export to HTML", 1, true}, {"actExportXls", "Export to XLS", 3, true},
    {"actExportBmp", "Export to BMP", 4, false},  {"actExportJpg", "Export to JPG", 5, false},
    {"actExportSvg", "Export to SVG", 7, false},
};

// Mail comes with the mail routes; the entries show where they will be.
const char* const kSends[][2] = {{"actSendHtml", "Send as HTML"},
                                 {"actSendPdf", "Send with PDF attachement"},
                                 {"actSendOdt", "Send with ODT attachement"}};

} // namespace

TfrmPrintPreview::TfrmPrintPreview(TfrmRepTemplateRB* ATemplate, QWidget* AParent)
    : kvprint::PreviewWindow(new kvreport::ReportDocument(kvreport::PreparedReport{}), AParent),
      m_template(ATemplate) {
    if (!ATemplate) throw kvp::Exception(QStringLiteral("TfrmPrintPreview.Create - wrong ATemplateForm."));
    // Takes ownership of the document that the initialiser list handed to the base as its page
    // source. The cast is valid only because that source is still the ReportDocument created
    // there.
    m_document.reset(static_cast<kvreport::ReportDocument*>(preview()->source()));
    setObjectName(QStringLiteral("frmPrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview - %1").arg(ATemplate->DocumentName()));
    OpenFile = [](const QString& APath) { QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); };
    BuildTools();
}

TfrmPrintPreview::~TfrmPrintPreview() {
    // Members are destroyed before the base class, so the page view must let go of m_document
    // first or it would be left pointing at a freed source.
    preview()->setSource(nullptr);
    for (TfrmRepTemplateRB* t : m_added)
        delete t;
    delete m_template;
}

// Finds the tool bar and the actions of the base window by object name, so those names must stay
// in step with the base. Needs m_template, whose settings decide which entries are enabled or
// visible.
void TfrmPrintPreview::BuildTools() {
    auto* bar = findChild<QToolBar*>(QStringLiteral("tbPreview"));
    action(QStringLiteral("actLandscape"))->setVisible(false); // the paper is the report's own

    auto* quick = new QAction(QStringLiteral("Quick print"), this);
    quick->setObjectName(QStringLiteral("actQuickPrint"));
    connect(quick, &QAction::triggered, this, [this] { QuickPrint(); });
    // The PDF action is hidden just below but stays in the bar, so it can still mark the place for
    // quick print.
    bar->insertAction(action(QStringLiteral("actPdf")), quick);
    action(QStringLiteral("actPdf"))->setVisible(false); // in the export entries below

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmExport"));
    for (const ExportEntry& e : kExports) {
        QAction* a = menu->addAction(QString::fromLatin1(e.text));
        a->setObjectName(QString::fromLatin1(e.name));
        // Only the entries marked editable are affected: with AvoidEditExport on, ODT, HTML and
        // XLS are greyed while PDF and the picture formats stay available.
        a->setEnabled(!(e.editable && m_template->AvoidEditExport()));
        const int format = e.format;
        connect(a, &QAction::triggered, this, [this, format] {
            if (format < 0)
                ExportToPdf();
            else
                ExportToFile(format);
        });
    }
    menu->addSeparator();
    for (const auto& send : kSends) {
        QAction* a = menu->addAction(QString::fromLatin1(send[1]));
        a->setObjectName(QString::fromLatin1(send[0]));
        a->setEnabled(false);
    }
    m_exportButton = new QToolButton(bar);
    m_exportButton->setObjectName(QStringLiteral("btnExport"));
    m_exportButton->setMenu(menu);
    // A click on the button runs the default action, and the arrow beside it opens the menu.
    m_exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_exportButton->setDefaultAction(menu->actions().first());
    // Each insertion goes directly before actFirst, so the order of the calls is the order on the
    // bar: export, search, separator, zoom, separator.
    bar->insertWidget(action(QStringLiteral("actFirst")), m_exportButton);

    auto* searchAction = new QAction(QStringLiteral("Text search"), this);
    searchAction->setObjectName(QStringLiteral("actTextSearch"));
    searchAction->setCheckable(true);
    searchAction->setShortcut(QKeySequence::Find);
    bar->insertAction(action(QStringLiteral("actFirst")), searchAction);
    bar->insertSeparator(action(QStringLiteral("actFirst")));

    m_zoomSpin = new QSpinBox(bar);
    m_zoomSpin->setObjectName(QStringLiteral("seZoom"));
    m_zoomSpin->setFixedWidth(60);
    m_zoomSpin->setRange(20, 270);
    m_zoomSpin->setSingleStep(10);
    m_zoomSpin->setValue(100);
    m_zoomSpin->setSuffix(QStringLiteral(" %"));
    m_zoomSpin->setKeyboardTracking(false); // a typed value counts once accepted
    m_zoomSpin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    bar->insertWidget(action(QStringLiteral("actFirst")), m_zoomSpin);
    bar->insertSeparator(action(QStringLiteral("actFirst")));
    connect(m_zoomSpin, &QSpinBox::valueChanged, this,
            [this](int APercent) { preview()->setZoom(APercent / 100.0); });
    // Zooming in and out stays within what the spin offers.
    for (const auto& [name, factor] : {std::pair{"actZoomIn", 1.25}, {"actZoomOut", 1 / 1.25}}) {
        // The earlier connections of the action are dropped, or a click would run the old zoom
        // step as well as this one.
        QAction* zoom = action(QString::fromLatin1(name));
        disconnect(zoom, &QAction::triggered, nullptr, nullptr);
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const double by = factor;
        // The result is held to the spin's range: zooming in at 250 % would give 312.5 % and stops
        // at 270 %, zooming out at 22 % would give 17.6 % and stops at 20 %.
        connect(zoom, &QAction::triggered, this, [this, by] {
            preview()->setZoom(
                qBound(m_zoomSpin->minimum() / 100.0, preview()->zoom() * by, m_zoomSpin->maximum() / 100.0));
        });
    }
    connect(preview(), &kvprint::PagePreview::zoomChanged, this, [this](double AFactor) {
        // Without the blocker the spin would send its rounded or limited value back to the page: a
        // zoom of 1.254 would be shown as 125 and then forced to 1.25.
        const QSignalBlocker quiet(m_zoomSpin);
        m_zoomSpin->setValue(qRound(AFactor * 100));
    });

    // The left panel: the search field above the outline.
    m_side = new QDockWidget(QStringLiteral("Outline"), this);
    m_side->setObjectName(QStringLiteral("dockOutline"));
    // The panel cannot be closed, moved or floated by the user; FillOutline decides whether it is
    // visible.
    m_side->setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* panel = new QWidget(m_side);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("edSearch"));
    m_search->setPlaceholderText(QStringLiteral("Find text"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_outline = new QTreeWidget(panel);
    m_outline->setObjectName(QStringLiteral("tvOutline"));
    m_outline->setHeaderHidden(true);
    layout->addWidget(m_outline);
    m_side->setWidget(panel);
    m_side->setMinimumWidth(125);
    addDockWidget(Qt::LeftDockWidgetArea, m_side);
    resizeDocks({m_side}, {170}, Qt::Horizontal);
    const bool searchable = m_template->Report()->TextSearch;
    searchAction->setVisible(searchable);
    // The field stays hidden until the search action is switched on.
    m_search->setVisible(false);
    connect(searchAction, &QAction::toggled, this, [this](bool AOn) {
        m_search->setVisible(AOn);
        if (AOn) m_search->setFocus();
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!FindNext(m_search->text())) statusBar()->showMessage(QStringLiteral("Text not found"));
    });
    // Activation and a plain click both lead to the page; FillOutline stored its number in the
    // item's user data.
    connect(m_outline, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* AItem) {
        preview()->setCurrentPage(AItem->data(0, Qt::UserRole).toInt());
    });
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* AItem) {
        preview()->setCurrentPage(AItem->data(0, Qt::UserRole).toInt());
    });

    // Close cancels while the pages are made.
    QAction* closeAction = action(QStringLiteral("actClose"));
    // The former handler has to go, or the action would also try to close the window while the
    // pages are made.
    disconnect(closeAction, &QAction::triggered, nullptr, nullptr);
    connect(closeAction, &QAction::triggered, this, [this] {
        if (m_busy)
            m_cancel = true;
        else
            close();
    });
    // Remember the printer chosen in the print dialog for this report.
    auto choose = choosePrinter;
    // Wraps the former chooser. It is captured as a copy, since calling the member from here would
    // call this lambda again without end. A cancelled dialog returns false and nothing is
    // remembered.
    choosePrinter = [this, choose](QPrinter& APrinter) {
        if (!choose(APrinter)) return false;
        RememberPrinter(APrinter.printerName());
        return true;
    };
    UpdateQuickPrintHint();
}

// Takes effect at the next InitPreview, which makes the pages; a null template is ignored.
void TfrmPrintPreview::AddReport(TfrmRepTemplateRB* ATemplate) {
    if (ATemplate) m_added.push_back(ATemplate);
}

bool TfrmPrintPreview::InitPreview() {
    m_busy = true;
    m_cancel = false;
    action(QStringLiteral("actClose"))->setText(QStringLiteral("Cancel"));
    // Called by the engine while it makes pages; an argument of 4 shows "Page 5". Processing
    // events here is what lets a click on Cancel or an attempt to close the window set m_cancel,
    // and the false returned then asks the engine to stop.
    auto progress = [this](int APages) {
        statusBar()->showMessage(QStringLiteral("Page %1").arg(APages + 1));
        QApplication::processEvents();
        return !m_cancel;
    };
    bool ok = true;
    m_failed = false;
    try {
        // The pages are collected in a local value and handed over only when every report is done.
        // A cancel or an error halfway therefore leaves the document with what it held before.
        kvreport::PreparedReport pages = m_template->Prepare(progress);
        for (TfrmRepTemplateRB* added : m_added)
            pages.append(added->Prepare(progress));
        m_document->setPrepared(std::move(pages));
    } catch (const kvreport::ReportCancelled&) {
        // A cancel is not a failure: m_failed stays false, by which RunReport knows to keep the
        // window.
        ok = false;
    } catch (const kvreport::ReportError& e) {
        ShowError(e.text);
        ok = false;
        m_failed = true;
    }
    m_busy = false;
    action(QStringLiteral("actClose"))->setText(QStringLiteral("Close"));
    statusBar()->clearMessage();
    // Layout and outline are refreshed after a cancel or an error too, from whatever the document
    // holds.
    preview()->relayout();
    FillOutline();
    return ok;
}

// Builds the tree from a flat list of nodes with levels; parents holds the path to the latest
// item. For levels 0, 1, 1, 0 the first node goes to the top, the next two are cut back to a path
// of one and become its children, and the last finds the path empty and goes to the top again.
// This relies on a node being at most one level deeper than the one before it.
void TfrmPrintPreview::FillOutline() {
    m_outline->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const kvreport::OutlineNode& node : m_document->prepared().outline) {
        auto* item = new QTreeWidgetItem({node.text});
        item->setData(0, Qt::UserRole, node.page);
        parents.resize(size_t(node.level));
        if (parents.empty())
            m_outline->addTopLevelItem(item);
        else
            parents.back()->addChild(item);
        parents.push_back(item);
    }
    // The panel also holds the search field, so it stays visible for a searchable report without
    // an outline.
    m_side->setVisible(m_outline->topLevelItemCount() > 0 || m_template->Report()->TextSearch);
}

bool TfrmPrintPreview::FindNext(const QString& AText) {
    const auto hits = m_document->prepared().find(AText);
    if (hits.empty()) {
        // Removes the mark of an earlier search, so that no old hit looks like a result for this
        // text.
        m_document->setHighlight(-1, {});
        preview()->viewport()->update();
        return false;
    }
    // A new text starts again at the first hit, while the same text moves on. With three hits
    // m_hit runs 0, 1, 2 and then (2 + 1) % 3 = 0, and the remainder also keeps it in range when
    // the number of hits has changed.
    if (AText != m_hitText) m_hit = -1;
    m_hitText = AText;
    m_hit = (m_hit + 1) % int(hits.size());
    const kvreport::SearchHit& hit = hits[size_t(m_hit)];
    m_document->setHighlight(hit.page, hit.rect);
    preview()->setCurrentPage(hit.page);
    // Repaints even when the hit is on the page already shown, where only the highlight moves.
    preview()->viewport()->update();
    return true;
}

// Exports the prepared pages, those of the added reports included, under a file name derived from
// the main report's document name. Without an application object the system's temporary folder is
// used.
QString TfrmPrintPreview::ExportTo(int AFormat) {
    const kvreport::ExportFormat format = kvreport::exportFormatOf(AFormat);
    const QString folder = HasApp() ? App()->GetTempDir() : QDir::tempPath();
    const kvreport::ExportResult r = kvreport::exportReport(m_document->prepared(), format, folder,
                                                            ToFileName(m_template->DocumentName()));
    if (!r.ok())
        throw kvp::Exception(QStringLiteral("Report \"%1\": %2").arg(m_template->ReportName(), r.error));
    return r.path;
}

// Runs from a menu action, and exceptions must not leave a Qt slot, so a failure is shown here.
// The clipboard receives the document name, not the path.
void TfrmPrintPreview::ExportToFile(int AFormat) {
    try {
        const QString path = ExportTo(AFormat);
        QApplication::clipboard()->setText(m_template->DocumentName());
        if (OpenFile) OpenFile(path);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TfrmPrintPreview::ExportToPdf() {
    const QString settings = HasApp() ? App()->GetGlobalIniFile() : QString();
    // A name of blanks only is trimmed to nothing and counts as no printer. When a printer is
    // named and printing on it fails, PrintOn shows the error and no file is written instead.
    const QString printer = settings.isEmpty() ? QString()
                                               : QSettings(settings, QSettings::IniFormat)
                                                     .value(QStringLiteral("PDFPrinter/Name"))
                                                     .toString()
                                                     .trimmed();
    if (!printer.isEmpty()) {
        PrintOn(printer);
        return;
    }
    ExportToFile(int(kvreport::ExportFormat::Pdf));
}

// Empty without an application object; the callers then neither read nor write printer settings.
QString TfrmPrintPreview::SettingsFile() const {
    return HasApp() ? App()->GetUserIniFile() : QString();
}

QString TfrmPrintPreview::ReportPrinter(const QString& ADefault) const {
    const QString file = SettingsFile();
    if (file.isEmpty()) return ADefault;
    QSettings s(file, QSettings::IniFormat);
    // The report's own entry comes first, then the user's default printer, then ADefault. An empty
    // entry counts as missing.
    QString printer = s.value(QStringLiteral("ReportPrinters/") + m_template->ReportName()).toString();
    if (printer.isEmpty()) printer = s.value(QStringLiteral("DefaultPrinter/Name")).toString();
    return printer.isEmpty() ? ADefault : printer;
}

void TfrmPrintPreview::RememberPrinter(const QString& AChosen) {
    const QString file = SettingsFile();
    if (file.isEmpty()) return;
    QSettings s(file, QSettings::IniFormat);
    const QString key = QStringLiteral("ReportPrinters/") + m_template->ReportName();
    // The old entry must go before the comparison, so that ReportPrinter answers with the fallback
    // and not the previous choice. If the fallback is "Office", choosing "Labels" is stored, and
    // choosing "office" later just leaves the entry removed. ReportPrinter opens its own
    // QSettings, but Qt shares changes to the same file within a process.
    s.remove(key);
    // Only a printer other than the one quick print would take anyway is remembered.
    if (AChosen.compare(ReportPrinter(QPrinterInfo::defaultPrinterName()), Qt::CaseInsensitive) != 0)
        s.setValue(key, AChosen);
    UpdateQuickPrintHint();
}

void TfrmPrintPreview::UpdateQuickPrintHint() {
    // Passes the system's default printer so that the hint shows a real name where quick print
    // itself would get an empty one.
    const QString printer = ReportPrinter(QPrinterInfo::defaultPrinterName());
    action(QStringLiteral("actQuickPrint"))->setToolTip(QStringLiteral("Quick print (%1)").arg(printer));
}

bool TfrmPrintPreview::PrintOn(const QString& APrinterName) {
    QPrinter printer(QPrinter::HighResolution);
    // An empty name leaves the QPrinter on the system's default printer.
    if (!APrinterName.isEmpty()) printer.setPrinterName(APrinterName);
    printer.setDocName(m_template->DocumentName());
    // Runs after the name and document name are set, so the hook can still change both.
    if (PreparePrinter) PreparePrinter(printer);
    QString error;
    if (!kvprint::printPages(*m_document, printer, &error)) {
        ShowError(QStringLiteral("Report \"%1\": %2").arg(m_template->ReportName(), error));
        return false;
    }
    return true;
}

void TfrmPrintPreview::QuickPrint() {
    // The result can be ignored because PrintOn has already shown an error.
    PrintOn(ReportPrinter());
}

void TfrmPrintPreview::closeEvent(QCloseEvent* AEvent) {
    // InitPreview is still running when this arrives through its event processing, so the window
    // must not go away beneath it. The request becomes a cancel, and the window stays open until
    // it is closed again.
    if (m_busy) {
        m_cancel = true;
        AEvent->ignore();
        return;
    }
    kvprint::PreviewWindow::closeEvent(AEvent);
}

} // namespace kv

/*
 * Wraps the page widget in a window whose commands are named QActions, found again by object name.
 * Commands change the preview, the preview answers with pageChanged or zoomChanged, and
 * updateState() then brings the page box, zoom list, buttons and status text in line. Printing and
 * PDF export ask through the replaceable hooks, run the job on the same source, and then lay the
 * preview out again. Signals are blocked while controls are refreshed, so a refresh does not act
 * as user input.
 */
#include "platform/print/PreviewWindow.h"

#include "platform/print/PagePreview.h"
#include "platform/print/PageSource.h"
#include "platform/print/PrintJob.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace kvprint {

namespace {
// The zoom list: fitted modes first, then factors.
const double kFactors[] = {0.5, 0.75, 1.0, 1.5, 2.0};
} // namespace

PreviewWindow::PreviewWindow(PageSource* source, QWidget* parent)
    : QMainWindow(parent, Qt::Window), m_source(source), m_preview(new PagePreview(this)) {
    setObjectName(QStringLiteral("PreviewWindow"));
    // Closing only hides the window, so its owner can show it again or must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setCentralWidget(m_preview);
    auto* bar = addToolBar(QStringLiteral("Preview"));
    bar->setObjectName(QStringLiteral("tbPreview"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly); // commands without an icon show their text

    // The default hooks are set here and capture this; a caller may assign its own afterwards. The
    // window title is read when a hook runs, so a title set after construction is used.
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        // The dialog's page limits need a maximum of at least 1, even for a source without pages.
        dialog.setMinMax(1, qMax(1, m_preview->pageCount()));
        return dialog.exec() == QDialog::Accepted;
    };
    askPdfFileName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Export to PDF"),
                                            windowTitle() + QStringLiteral(".pdf"),
                                            QStringLiteral("PDF files (*.pdf)"));
    };
    showMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // Each command must be created before action() looks it up for the toolbar, since the lookup
    // searches by name among the window's children.
    addCommand(QStringLiteral("actPrint"), QStringLiteral("Print..."), QKeySequence::Print,
               [this] { printDocument(); });
    addCommand(QStringLiteral("actPdf"), QStringLiteral("Export to PDF..."), QKeySequence(),
               [this] { exportPdf(); });
    bar->addActions({action(QStringLiteral("actPrint")), action(QStringLiteral("actPdf"))});
    bar->addSeparator();
    addCommand(QStringLiteral("actFirst"), QStringLiteral("First page"),
               QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { m_preview->setCurrentPage(0); });
    addCommand(QStringLiteral("actPrior"), QStringLiteral("Previous page"), QKeySequence(Qt::Key_PageUp),
               [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    addCommand(QStringLiteral("actNext"), QStringLiteral("Next page"), QKeySequence(Qt::Key_PageDown),
               [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    addCommand(QStringLiteral("actLast"), QStringLiteral("Last page"), QKeySequence(Qt::CTRL | Qt::Key_End),
               [this] { m_preview->setCurrentPage(m_preview->pageCount() - 1); });
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"actFirst", QStyle::SP_MediaSkipBackward},
        {"actPrior", QStyle::SP_ArrowLeft},
        {"actNext", QStyle::SP_ArrowRight},
        {"actLast", QStyle::SP_MediaSkipForward}};
    for (const auto& [name, icon] : icons)
        action(QString::fromLatin1(name))->setIcon(style()->standardIcon(icon));
    bar->addActions({action(QStringLiteral("actFirst")), action(QStringLiteral("actPrior"))});
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("sePage"));
    // Typing 12 goes to page 12 once the entry is finished, without first jumping to page 1.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_pageOf = new QLabel(bar);
    bar->addWidget(m_pageOf);
    bar->addActions({action(QStringLiteral("actNext")), action(QStringLiteral("actLast"))});
    bar->addSeparator();
    // Starts from the effective zoom, so from a fit mode the first step continues from the size on
    // screen; setZoom then switches to a fixed factor.
    addCommand(QStringLiteral("actZoomOut"), QStringLiteral("Zoom out"), QKeySequence::ZoomOut,
               [this] { m_preview->setZoom(m_preview->zoom() / 1.25); });
    addCommand(QStringLiteral("actZoomIn"), QStringLiteral("Zoom in"), QKeySequence::ZoomIn,
               [this] { m_preview->setZoom(m_preview->zoom() * 1.25); });
    action(QStringLiteral("actZoomOut"))->setIconText(QStringLiteral("\u2212"));
    action(QStringLiteral("actZoomIn"))->setIconText(QStringLiteral("+"));
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    m_zoom->addItem(QStringLiteral("Page width"));
    m_zoom->addItem(QStringLiteral("Whole page"));
    // The factors follow the two fit modes, so factor i is list entry i + 2; updateState() and
    // zoomChosen() rely on this offset.
    for (double f : kFactors)
        m_zoom->addItem(QStringLiteral("%1%").arg(qRound(f * 100)));
    bar->addAction(action(QStringLiteral("actZoomOut")));
    bar->addWidget(m_zoom);
    bar->addAction(action(QStringLiteral("actZoomIn")));
    bar->addSeparator();
    QAction* landscape =
        addCommand(QStringLiteral("actLandscape"), QStringLiteral("Landscape"), QKeySequence(), [this] {
            // The action has already toggled when this runs, so its checked state is the wanted
            // orientation. The layout is a copy: it must be handed back to the source before the
            // preview lays the pages out again.
            QPageLayout layout = m_source->pageLayout();
            layout.setOrientation(action(QStringLiteral("actLandscape"))->isChecked()
                                      ? QPageLayout::Landscape
                                      : QPageLayout::Portrait);
            m_source->setPageLayout(layout);
            m_preview->relayout();
        });
    landscape->setCheckable(true);
    // setChecked does not emit triggered, so showing the initial orientation does not run the
    // command.
    landscape->setChecked(source && source->pageLayout().orientation() == QPageLayout::Landscape);
    bar->addAction(landscape);
    bar->addSeparator();
    addCommand(QStringLiteral("actClose"), QStringLiteral("Close"), QKeySequence(Qt::Key_Escape),
               [this] { close(); });
    bar->addAction(action(QStringLiteral("actClose")));
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);

    // The box counts from 1, the preview from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this,
            [this](int page) { m_preview->setCurrentPage(page - 1); });
    // activated fires only on a user's choice, not when updateState() sets the index.
    connect(m_zoom, &QComboBox::activated, this, &PreviewWindow::zoomChosen);
    connect(m_preview, &PagePreview::pageChanged, this, &PreviewWindow::updateState);
    connect(m_preview, &PagePreview::zoomChanged, this, &PreviewWindow::updateState);
    resize(820, 900);
    // Comes after the connections and after all controls exist: the relayout it causes emits
    // pageChanged, which fills in the page box, labels and button states for the first time.
    m_preview->setSource(source);
    m_preview->setFocus();
}

QAction* PreviewWindow::action(const QString& name) const {
    // Only direct children are searched, which is why addCommand() gives its actions this window
    // as parent. An unknown name gives nullptr.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QAction* PreviewWindow::addCommand(const QString& name, const QString& text, const QKeySequence& key,
                                   const std::function<void()>& run) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window itself keeps its shortcut working independently of the
    // toolbar.
    addAction(a);
    connect(a, &QAction::triggered, this, run);
    return a;
}

void PreviewWindow::updateState() {
    const int count = m_preview->pageCount();
    const int page = m_preview->currentPage();
    {
        // Setting the range can itself change the value, and valueChanged would then turn the
        // preview's page in the middle of the refresh.
        const QSignalBlocker block(m_pageBox);
        // Without pages the box holds 0 as its only value; with 5 pages it runs from 1 to 5.
        m_pageBox->setRange(count ? 1 : 0, count);
        m_pageBox->setValue(count ? page + 1 : 0);
    }
    m_pageOf->setText(QStringLiteral(" of %1 ").arg(count));
    action(QStringLiteral("actFirst"))->setEnabled(page > 0);
    action(QStringLiteral("actPrior"))->setEnabled(page > 0);
    action(QStringLiteral("actNext"))->setEnabled(page + 1 < count);
    action(QStringLiteral("actLast"))->setEnabled(page + 1 < count);
    action(QStringLiteral("actPrint"))->setEnabled(count > 0);
    action(QStringLiteral("actPdf"))->setEnabled(count > 0);
    const int percent = qRound(m_preview->zoom() * 100);
    if (m_preview->zoomMode() == PagePreview::ZoomMode::Factor) {
        const QSignalBlocker block(m_zoom);
        m_zoom->setEditText(QString());
        int index = -1;
        // Compares whole percents, because repeated zoom steps rarely hit a factor exactly. At
        // 150% the match is i = 3, so entry 5 is selected; at 125% nothing matches and -1 clears
        // the selection.
        for (int i = 0; i < int(std::size(kFactors)); ++i)
            if (qRound(kFactors[i] * 100) == percent) index = i + 2;
        m_zoom->setCurrentIndex(index);
    }
    m_status->setText(
        QStringLiteral("Page %1 of %2    Zoom %3%").arg(count ? page + 1 : 0).arg(count).arg(percent));
}

void PreviewWindow::zoomChosen(int index) {
    if (index == 0)
        m_preview->setZoomMode(PagePreview::ZoomMode::PageWidth);
    else if (index == 1)
        m_preview->setZoomMode(PagePreview::ZoomMode::WholePage);
    else
        m_preview->setZoom(kFactors[index - 2]);
    // Gives the keyboard back to the page, so the keys scroll it instead of changing the list.
    m_preview->setFocus();
}

void PreviewWindow::printDocument() {
    QPrinter printer(QPrinter::HighResolution);
    // Set before the hook runs, so the print dialog opens with the source's paper and orientation.
    printer.setPageLayout(m_source->pageLayout());
    printer.setDocName(windowTitle());
    // An empty hook counts as a cancel.
    if (!choosePrinter || !choosePrinter(printer)) return;
    // Zeros mean all pages. The printer's range already counts from 1, while the preview's index
    // needs 1 added: index 2 prints from 3 to 3.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_preview->currentPage() + 1;
    }
    QString error;
    // printPages() turns standard exceptions into an error text, so the cursor is restored after
    // those failures too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = printPages(*m_source, printer, &error, from, to);
    QApplication::restoreOverrideCursor();
    // The job laid the source out again, so the page count may differ; this brings the preview in
    // line before any message appears.
    m_preview->relayout();
    if (!done && showMessage) showMessage(error);
}

void PreviewWindow::exportPdf() {
    QString path = askPdfFileName ? askPdfFileName() : QString();
    if (path.isEmpty()) return;
    // The check ignores case: "report" becomes "report.pdf", while "REPORT.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = writePdf(*m_source, path, windowTitle(), &error);
    QApplication::restoreOverrideCursor();
    m_preview->relayout();
    if (!done && showMessage) showMessage(error);
}

} // namespace kvprint

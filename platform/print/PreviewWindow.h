#pragma once
// The preview window of a page source: a top-level window of its own (its own task-bar
// button) with the page, page navigation, zoom, portrait/landscape, print and PDF. Asking for
// the printer and the PDF's file name and telling a failure go through hooks, which a caller
// may replace (the defaults are Qt's print dialog, file dialog and message box).
#include <functional>
#include <QMainWindow>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QSpinBox;

namespace kvprint {

class PageSource;
class PagePreview;

class PreviewWindow : public QMainWindow {
    Q_OBJECT
public:
    // The window does not own `source`; keep it alive while the window is open.
    explicit PreviewWindow(PageSource* source, QWidget* parent = nullptr);

    PagePreview* preview() const { return m_preview; }
    QAction* action(const QString& name) const; // "actFirst", "actPrior", "actNext", "actLast",
                                                // "actZoomIn", "actZoomOut", "actLandscape",
                                                // "actPrint", "actPdf", "actClose"
    QComboBox* zoomBox() const { return m_zoom; }
    QSpinBox* pageBox() const { return m_pageBox; }

    // Chooses the printer (and the pages); false cancels.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // The PDF's file name; empty cancels.
    std::function<QString()> askPdfFileName;
    // Tells the user what failed (one message per failed command).
    std::function<void(const QString& text)> showMessage;

    void printDocument();
    void exportPdf();

private:
    QAction* addCommand(const QString& name, const QString& text, const QKeySequence& key,
                        const std::function<void()>& run);
    void updateState();
    void zoomChosen(int index);

    PageSource* m_source;
    PagePreview* m_preview;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageOf = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace kvprint

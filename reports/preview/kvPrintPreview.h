#pragma once
// The preview window of a report-engine report: the page preview of platform/print with the
// report's tool bar (print, quick print to the remembered printer, export entries, text
// search, outline), busy while the pages are made (Close then cancels), and further reports
// printed together with this one. The window owns the templates it shows and frees them when
// it closes; a preview used only for an export is freed by its caller after the export.
#include "platform/print/PreviewWindow.h"
#include "platform/report/ReportDocument.h"

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QDockWidget;
class QSpinBox;
class QToolButton;

namespace kv {

class TfrmRepTemplateRB;

class TfrmPrintPreview : public kvprint::PreviewWindow {
    Q_OBJECT
public:
    // Takes the template (freed with the window).
    explicit TfrmPrintPreview(TfrmRepTemplateRB* ATemplate, QWidget* AParent = nullptr);
    ~TfrmPrintPreview() override;

    TfrmRepTemplateRB* Template() const { return m_template; }
    // A further report printed together with this one (its pages follow); owned from now on.
    void AddReport(TfrmRepTemplateRB* ATemplate);
    // Makes the pages (busy; Close cancels). False when cancelled or failed (the failure shown).
    bool InitPreview();
    bool IsBusy() const { return m_busy; }
    // The last InitPreview failed (its failure was shown); a cancelled one did not.
    bool Failed() const { return m_failed; }
    const kvreport::PreparedReport& Prepared() const { return m_document->prepared(); }

    // Writes the report into the temporary folder (codes of kvreport::ExportFormat); the path
    // of the (first) file. Raises kvp::Exception when the file cannot be written.
    QString ExportTo(int AFormat);
    // A menu's export: the file is written and opened (through OpenFile).
    void ExportToFile(int AFormat);
    // "Export to PDF": to the "PDFPrinter" printer of the global settings when one is named,
    // else into a file that is opened.
    void ExportToPdf();
    // Prints at once on the remembered printer of this report (else the user's default report
    // printer, else the system's), the added reports after it.
    void QuickPrint();
    // The printer quick print uses ("" for the system's default).
    QString ReportPrinter(const QString& ADefault = QString()) const;
    // Text search: the next place the text occurs after the current one (wrapping); false
    // when it occurs nowhere.
    bool FindNext(const QString& AText);

    QLineEdit* SearchEdit() const { return m_search; }
    QTreeWidget* Outline() const { return m_outline; }
    QToolButton* ExportButton() const { return m_exportButton; }
    // The zoom in percent (20 to 270 in steps of 10): a typed or stepped value zooms the page,
    // and it shows the zoom the page took by any other way.
    QSpinBox* ZoomSpin() const { return m_zoomSpin; }

    // Opens an exported file (the desktop's program by default).
    std::function<void(const QString& APath)> OpenFile;
    // Gets the printer quick print and the PDF printer print on ready (tests send it to a file).
    std::function<void(QPrinter& APrinter)> PreparePrinter;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void BuildTools();
    void FillOutline();
    void RememberPrinter(const QString& AChosen);
    bool PrintOn(const QString& APrinterName);
    void UpdateQuickPrintHint();
    QString SettingsFile() const;

    TfrmRepTemplateRB* m_template;
    std::vector<TfrmRepTemplateRB*> m_added;
    std::unique_ptr<kvreport::ReportDocument> m_document; // the page source the base shows
    bool m_busy = false;
    bool m_cancel = false;
    bool m_failed = false;
    QDockWidget* m_side = nullptr;
    QTreeWidget* m_outline = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_exportButton = nullptr;
    QSpinBox* m_zoomSpin = nullptr;
    int m_hit = -1;
    QString m_hitText;
};

} // namespace kv

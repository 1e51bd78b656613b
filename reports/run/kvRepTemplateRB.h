#pragma once
// The report-engine kind (report kinds 1 to 3): the report row, one pipeline per kept dataset,
// the stored layout, the document name and the per-language texts, and the pages made from
// them. A layout that cannot be read is an error naming the report, never a blank report.
#include "platform/report/PreparedReport.h"
#include "reports/run/kvRepTemplateBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace kvreport {
class Pipeline;
class Report;
} // namespace kvreport

namespace kvdata {
class DataSet;
}

namespace kv {

class TfrmRepTemplateRB : public TRepTemplateBase {
    Q_OBJECT
public:
    TfrmRepTemplateRB(const QString& AReportName, IkvRepTemplateHelper* AHelper);
    ~TfrmRepTemplateRB() override;

    // Reads the report row (raises when the report does not exist) and opens the datasets.
    void LoadReport(IkvSqlParamProvider* ACaller, QWidget* ADialogParent = nullptr);
    // Reads the stored layout; an empty one is a blank report. Raises kvp::Exception
    // "Report "<name>": <reason>" for a layout that cannot be read.
    void LoadTemplate();
    // Kind 3: the warnings about the main pipeline.
    void EditRichTexts();
    // The document name and the texts of the report language.
    void FillReportTexts(IkvSqlParamProvider* ACaller);
    // The pages. Raises kvreport::ReportError, kvreport::ReportCancelled.
    kvreport::PreparedReport Prepare(const std::function<bool(int)>& AProgress = {});

    // Saves the design: the layout, the stamp of the report row, the report's text controls
    // with their captions, and the memo and rich texts per language, in one transaction. A
    // failure rolls all of it back and is raised; the layout in memory stays as edited.
    // After a save the definitions form is told "RefreshModified" with the report id.
    void SaveDesign();
    void SetDefinitionsForm(std::function<void(const QString& AMessage, const QString& AReportID)> ANotify) {
        m_notifyDefinitions = std::move(ANotify);
    }

    kvreport::Report* Report() const { return m_report; }
    // The field names of the report dataset AIndex (empty for one that is not kept).
    QStringList FieldNamesOf(int AIndex) const;
    int ReportKind() const { return m_kind; }
    const QString& FormID() const { return m_formID; }
    int ReportLanguage() const { return m_language; }
    const QString& DocumentName() const { return m_documentName; }
    bool AvoidEditExport() const { return m_avoidEditExport; }
    const QString& DocName() const { return m_docName; }
    const QString& ExpName() const { return m_expName; }

private:
    QString m_formID;
    int m_language = 0;
    int m_kind = 0;
    QString m_docName, m_expName, m_documentName;
    QByteArray m_layout;
    bool m_avoidEditExport = false;
    void SaveTexts();
    void SaveLanguageText(const QString& AControlID, const QString& AText, bool ARich);

    std::function<void(const QString&, const QString&)> m_notifyDefinitions;
    kvreport::Report* m_report = nullptr; // a child of the form, so its elements are found by name
    std::vector<std::unique_ptr<kvreport::Pipeline>> m_pipelines;
};

} // namespace kv

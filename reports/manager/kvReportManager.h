#pragma once
// The report manager: one object for the three manager interfaces, installed in the form
// registry with SetReportManager. It runs a report by name (the kind read from its row),
// prints, exports, keeps the report handlers and the connection factories, and registers the
// report functions for as long as it lives. The panel, the run context, the office kinds and
// mail come later: until then those answer that they are not available.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvReportInterfaces.h"

#include <map>
#include <memory>
#include <QHash>
#include <QObject>

class QWidget;

namespace kv {

class TfrmPrintPreview;
class TfrmReportDesigner;

class TkvReportManager : public QObject, public IkvReportManager, public IkvReportManagerSys {
    Q_OBJECT
public:
    explicit TkvReportManager(QObject* AParent = nullptr);
    ~TkvReportManager() override;

    // Runs a report of a kind. By name, the parameters are asked in a dialog. The preview is
    // returned when it stays open (not modal); nullptr otherwise.
    TfrmPrintPreview* RunReport(bool AByName, const QString& AReportName, IkvSqlParamProvider* ACaller,
                                int AReportType, bool AModal);
    // Opens the designer on the report of that name (its datasets opened, the parameters asked).
    TfrmReportDesigner* DesignReport(const QString& AReportName, IkvSqlParamProvider* ACaller = nullptr);
    // The kind of the report of that name; 0 when there is none.
    int ReportKind(const QString& AReportName);
    void SetReportLanguage(int ALangID) { m_language = ALangID; }
    // Where dialogs and previews are parented (the main window).
    void SetDialogParent(QWidget* AParent) { m_dialogParent = AParent; }

    // IkvReportManager.
    void PrintReport(const QString& AReportName, IkvSqlParamProvider* ACaller, bool AModal) override;
    void RefreshContextReports() override {}
    void RegisterReportHandler(IkvReportHandler* AHandler, const QStringList& ANames) override;
    void RefreshParamLookups() override {}
    void SetReportParam(const QString&, const QVariant&) override {}
    void MailReportAsPdf(const QString& AReportName, IkvSqlParamProvider* ACaller) override;
    void ExportReport(const QString& AReportName, IkvSqlParamProvider* ACaller, quint8 AFormat,
                      QString& AFileName) override;
    bool LocateReport(const QString&) override { return false; }
    void RunFocusedReport() override {}

    // IkvRepTemplateHelper.
    int GetReportLanguage() override;
    IkvDSFactory* GetConnectionFactory(const QString& AConnectionID) override;
    IkvReportHandler* GetReportHandler(const QString& AReportName) override;

    // IkvReportManagerSys.
    void UpdateContextReports(QWidget*, QWidget*, quint8) override {}
    void CloseContextDataSets(const QString&) override {}
    QString GetFilterText() override { return QString(); }
    void Shutdown() override;
    void PrepareDataSet(kvdata::DataSet*, const QString&) override {}
    QString GetFocusedReportID() override { return QString(); }
    void RebuildTree() override {}

private:
    void WriteRunLog(const QString& AReportName);

    int m_language = 0;
    QWidget* m_dialogParent = nullptr;
    QHash<QString, IkvReportHandler*> m_handlers; // lower-case report name
    std::map<QString, std::shared_ptr<IkvDSFactory>> m_factories;
    bool m_registered = false;
};

} // namespace kv

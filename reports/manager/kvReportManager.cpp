/*
 * Turns a report name into an open preview, an exported file or a designer, with PrepareTemplate
 * as the shared first step. PrintReport looks up the kind and hands it to RunReport, which
 * prepares the main template, passes it to a new preview window, adds the templates of the sub
 * reports and has the window make the pages. ExportReport follows the same path with a preview
 * that is never shown. The manager passes itself to the templates as their helper for language,
 * connection factories and handlers. Shutdown drops the report functions and the cached factories,
 * and the destructor calls it as well.
 */
#include "reports/manager/kvReportManager.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "platform/common/Exception.h"
#include "reports/designer/kvReportDesigner.h"
#include "reports/functions/kvReportFunctions.h"
#include "reports/preview/kvPrintPreview.h"
#include "reports/run/kvRepTemplateRB.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace kv {
namespace {

const QString kRunLogType = QStringLiteral("23F16ED45D1B40449641E509A430BAB1");

// Both names are compared in upper case, so the case of the given name does not matter. The report
// row and its form row must both be valid to be found.
const QString kKindSql = QStringLiteral("SELECT rep_rptID FROM _Reports INNER JOIN _Forms ON frmID=rep_frmID "
                                        "WHERE UPPER(frmName)=UPPER('%s') AND "
                                        "repValid<>0 AND frmValid<>0");

// The hourglass for the length of a call.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs its own restore. The destructor sees
    // to that even when an exception leaves the call.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Doubles single quotes so that a name fits between the quotes the statement already has: O'Neil
// becomes O''Neil.
QString Quoted(QString AText) {
    return AText.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// A template of the report-engine kind made ready to prepare its pages: read, laid out,
// localised for the report language and given its texts.
std::unique_ptr<TfrmRepTemplateRB> PrepareTemplate(const QString& AName, IkvRepTemplateHelper* AHelper,
                                                   IkvSqlParamProvider* ACaller, QWidget* ADialogParent,
                                                   bool AForRun = true) {
    // The unique_ptr owns the template through all the steps, so a step that throws frees the
    // half-made one.
    auto t = std::make_unique<TfrmRepTemplateRB>(AName, AHelper);
    t->LoadReport(ACaller, ADialogParent);
    t->LoadTemplate();
    // DesignReport passes false, so the designer gets its template without this step.
    if (AForRun) t->EditRichTexts();
    if (IkvForms* forms = Forms()) forms->LocalizeForm(t.get(), AName, t->ReportLanguage(), QString());
    t->FillReportTexts(ACaller);
    return t;
}

} // namespace

TkvReportManager::TkvReportManager(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("ReportManager"));
    RegisterReportFunctions(*ReportFunctionTable());
    m_registered = true;
}

TkvReportManager::~TkvReportManager() {
    Shutdown();
}

// Can run twice, once through the interface and once from the destructor; m_registered lets only
// the first call remove the functions from the shared table. Clearing the map gives up the
// manager's share of the factories, so a pointer got from GetConnectionFactory must not be used
// after this.
void TkvReportManager::Shutdown() {
    if (m_registered) UnregisterReportFunctions(*ReportFunctionTable());
    m_registered = false;
    m_factories.clear();
}

void TkvReportManager::WriteRunLog(const QString& AReportName) {
    if (HasApp()) App()->WriteLog(kRunLogType, QStringLiteral("Report %1 printed.").arg(AReportName));
}

int TkvReportManager::ReportKind(const QString& AReportName) {
    int kind = 0;
    bool isNull = true;
    // A false result and a null kind both end as 0, the value for "no such report".
    if (!DB()->QueryIntegerEx(Format(kKindSql, {Quoted(AReportName)}), kind, isNull) || isNull) return 0;
    return kind;
}

TfrmPrintPreview* TkvReportManager::RunReport(bool AByName, const QString& AReportName,
                                              IkvSqlParamProvider* ACaller, int AReportType, bool AModal) {
    BusyCursor busy;
    WriteRunLog(AReportName);
    (void)AByName; // without the panel every run asks its parameters
    if (AReportType == 4 || AReportType == 5) {
        ShowError(
            QStringLiteral("Report \"%1\": this kind of report is not available yet.").arg(AReportName));
        return nullptr;
    }
    // The 0 of an unknown report ends here, without a message.
    if (AReportType < 1 || AReportType > 3) return nullptr;
    std::unique_ptr<TfrmRepTemplateRB> t = PrepareTemplate(AReportName, this, ACaller, m_dialogParent);
    auto* preview = new TfrmPrintPreview(t.release(), m_dialogParent);
    // The window frees itself once closed, so a caller that gets it back must not delete it or
    // rely on the pointer after that.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // A null caller, or one that does not offer sub reports, gives a null pointer here and the
    // report runs alone.
    if (auto* provider = dynamic_cast<IkvSubReportProvider*>(ACaller)) {
        QStringList names;
        provider->GetSubReports(AReportName, names);
        for (const QString& name : names) {
            try {
                preview->AddReport(PrepareTemplate(name, this, ACaller, m_dialogParent).release());
            } catch (const std::exception& e) {
                kvp::RethrowIfAbort(e); // a sub report that cannot be prepared is left out
            }
        }
    }
    // Shown before the pages are made, so that the user sees the progress and can cancel.
    preview->showMaximized();
    // Both conditions are needed: InitPreview also returns false after a cancel, but then Failed()
    // is false and the window stays open.
    if (!preview->InitPreview() && preview->Failed()) {
        // The failure was shown; a report that cannot be made is not shown blank.
        delete preview;
        return nullptr;
    }
    if (AModal) {
        preview->setWindowModality(Qt::ApplicationModal);
        preview->setWindowFlag(Qt::WindowStaysOnTopHint);
        preview->show();
        while (preview->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return nullptr;
    }
    return preview;
}

TfrmReportDesigner* TkvReportManager::DesignReport(const QString& AReportName, IkvSqlParamProvider* ACaller) {
    std::unique_ptr<TfrmRepTemplateRB> t;
    {
        // The inner block ends the hourglass before the designer appears.
        BusyCursor busy;
        t = PrepareTemplate(AReportName, this, ACaller, m_dialogParent, false);
    }
    auto* designer = new TfrmReportDesigner(t.release(), m_dialogParent);
    designer->show();
    return designer;
}

void TkvReportManager::PrintReport(const QString& AReportName, IkvSqlParamProvider* ACaller, bool AModal) {
    try {
        // Only Abort is swallowed here; other exceptions go on to the caller.
        RunReport(true, AReportName, ACaller, ReportKind(AReportName), AModal);
    } catch (const kvp::Abort&) {
        // The parameters were cancelled.
    }
}

void TkvReportManager::ExportReport(const QString& AReportName, IkvSqlParamProvider* ACaller, quint8 AFormat,
                                    QString& AFileName) {
    BusyCursor busy;
    WriteRunLog(AReportName);
    const int kind = ReportKind(AReportName);
    // AFileName is left as it was when the kind is not one of 1 to 3.
    if (kind < 1 || kind > 3) return;
    std::unique_ptr<TfrmRepTemplateRB> t = PrepareTemplate(AReportName, this, ACaller, m_dialogParent);
    // The hidden preview serves this export only and goes with it.
    TfrmPrintPreview preview(t.release());
    // InitPreview has already shown a report error, so Abort only has to stop the caller.
    if (!preview.InitPreview()) throw kvp::Abort();
    AFileName = preview.ExportTo(AFormat);
}

void TkvReportManager::MailReportAsPdf(const QString& AReportName, IkvSqlParamProvider*) {
    ShowError(QStringLiteral("Report \"%1\": mailing reports is not available yet.").arg(AReportName));
}

// Keys are in lower case to match the lookup in GetReportHandler. A later handler for the same
// name replaces the earlier one, and the manager never deletes handlers.
void TkvReportManager::RegisterReportHandler(IkvReportHandler* AHandler, const QStringList& ANames) {
    for (const QString& name : ANames)
        m_handlers.insert(name.toLower(), AHandler);
}

// A language of 0 means none was set, and the application's language is used instead.
int TkvReportManager::GetReportLanguage() {
    if (m_language) return m_language;
    return HasApp() ? App()->GetLangID() : 0;
}

// Factories are made on first request and shared afterwards: " main " and "MAIN" give the same key
// and so the same factory. The manager keeps ownership.
IkvDSFactory* TkvReportManager::GetConnectionFactory(const QString& AConnectionID) {
    const QString key = AConnectionID.trimmed().toUpper();
    auto it = m_factories.find(key);
    if (it == m_factories.end())
        it = m_factories.emplace(key, DB()->CreateConnectionFactory(AConnectionID)).first;
    return it->second.get();
}

// Gives nullptr when no handler was registered for the name.
IkvReportHandler* TkvReportManager::GetReportHandler(const QString& AReportName) {
    return m_handlers.value(AReportName.toLower());
}

} // namespace kv

#include "forms/service/kvFormsImpl.h"

#include "controls/base/kvStyles.h"
#include "forms/bases/kvFormOpeners.h"
#include "forms/bases/kvProgramIcon.h"
#include "forms/containers/kvInstallContainers.h"
#include "forms/dialogs/kvInstallDialogs.h"
#include "forms/localize/kvFormLocalizer.h"
#include "forms/metaimport/kvFormMetaImport.h"
#include "forms/sysinfo/kvSystemInfo.h"

#include <QApplication>
#include <QFile>

namespace kv {

TkvFormsImpl::TkvFormsImpl() {
    // The kinds every build has: the form bases open MDI forms and dialogs, the containers their
    // four kinds; F1 opens the help form and the window menu offers the metadata import.
    InstallFormOpeners(*this);
    InstallContainerKinds(*this);
    InstallContextHelp(*this);
    InstallMetaImportMenu(*this);
    // Windows without an icon of their own (the main window, dialogs) show the program's.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(ProgramIcon(true));
    RegisterPrintLinks();
}

TkvFormsImpl::~TkvFormsImpl() {
    UnregisterPrintLinks();
}

// ---- Styles

void TkvFormsImpl::SetStylesCharset(quint8) {}

// ---- Localization

void TkvFormsImpl::LocalizeForm(QWidget* AForm, const QString& AFormName, int ALangID,
                                const QString& ARecordType) {
    TkvFormMetaDataLocalizator::Localize(AForm, AFormName, ALangID, ARecordType);
}

// ---- Shutdown

void TkvFormsImpl::Shutdown() {
    for (auto& reg : m_regInfos)
        reg->DataSetBuilder = nullptr;
    if (IkvReportManagerSys* manager = GetReportManagerSys()) manager->Shutdown();
    m_reportManager = nullptr;
    if (m_hotKey) m_hotKey->setEnabled(false);
    qDeleteAll(m_styles);
    m_styles.clear();
    delete m_defaultOverlay;
    m_defaultOverlay = nullptr;
    m_fieldFormLinks.clear();
    // Only what this instance made: other instances and the documents still open for editing
    // keep their files in the shared temporary folder.
    for (const QString& file : std::as_const(m_tempFiles))
        QFile::remove(file);
    m_tempFiles.clear();
    m_shutDown = true;
}

IkvReportManagerSys* TkvFormsImpl::GetReportManagerSys() {
    return Supports<IkvReportManagerSys>(m_reportManager);
}

// ---- Main window links

void TkvFormsImpl::UpdateMainForm() {
    if (IkvMainForm* main = Supports<IkvMainForm>(GetMainForm())) main->UpdateMainForm();
}

IkvMainFormActions* TkvFormsImpl::GetMainFormActions() {
    return Supports<IkvMainFormActions>(GetMainForm());
}

IkvMainFormStatus* TkvFormsImpl::GetMainFormStatus() {
    return Supports<IkvMainFormStatus>(GetMainForm());
}

bool TkvFormsImpl::ImportFormMetadata(QWidget* AForm, const QString& AFormID) {
    return kv::ImportFormMetadata(AForm, AFormID);
}
void TkvFormsImpl::ImportActiveFormMetadata() {
    kv::ImportActiveFormMetadata();
}
void TkvFormsImpl::GetRepositoryBoundControls(const QString&, QStringList&) {}
bool TkvFormsImpl::IsRepositoryBoundColumn(QObject*, const QString&) {
    return false;
}
QString TkvFormsImpl::GetRepositoryItemCaption(const QString& AItemCode, int) {
    return AItemCode;
}

} // namespace kv

// The main window's settings: the general page of the settings dialog, the password dialog, and
// the places of its bars and panels kept in the user's settings file.
#include "controls/editors/kvLookupComboEdit.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "forms/settings/kvConfigDialog.h"
#include "platform/data/DataSource.h"
#include "shell/kvAutoHideDock.h"
#include "shell/kvBaseMain.h"
#include "shell/kvChangePass.h"
#include "shell/kvDataRead.h"

#include <QDockWidget>
#include <QGroupBox>
#include <QLayout>
#include <QToolBar>

namespace kv {

namespace {
const QString kWindowStateKey = QStringLiteral("WindowState");
// The version written with the saved state: a state of another layout is not applied.
constexpr int kWindowStateVersion = 1;

// The actions a user may run at start: every valid main-window action but the submenus.
QString LaunchActionsSql() {
    return Format(
        QStringLiteral(
            "SELECT A.actName,L.lntShortText FROM [_Actions] A LEFT JOIN [_LangText] L ON "
            "L.lnt_obtID=6 AND L.lnt_lngID=%d AND A.actID=L.lntObjectID WHERE "
            "A.actValid<>0 AND A.actGroup IN (1,3) AND (A.actType IS NULL OR A.actType<>1) ORDER BY "
            "A.actName"),
        {App()->GetLangID()});
}
} // namespace

void TfrmBaseMain::LoadGeneralSettings(TfrmConfig* AConfig) {
    AConfig->edConfirmSave->setChecked(DBSys()->GetConfirmSave());
    AConfig->edConfirmDelete->setChecked(DBSys()->GetConfirmDelete());
    AConfig->edConfirmAppClose->setChecked(m_closeConfirm);
    AConfig->edOpenExport->setChecked(m_exportDirectOpen);
    AConfig->edInitShowStartPanel->setChecked(m_showStartPanel);
    AConfig->edShowExitToolBtn->setChecked(m_showExitButton);
    // The start action: a look-up over the actions, keyed by the action's name.
    auto* launch = new TkvLookupComboBox;
    launch->setObjectName(QStringLiteral("edLaunch"));
    TkvLookupComboBoxProperties* props = launch->LookupProperties();
    props->KeyFieldNames = QStringLiteral("actName");
    props->ListFieldNames = QStringLiteral("actName;lntShortText");
    props->ShowHeader = false;
    m_launchActions = OpenReadOnly(LaunchActionsSql());
    props->SetListSource(new kvdata::DataSource(m_launchActions.get(), launch));
    launch->SetEditValue(m_startAction.trimmed().isEmpty() ? QVariant() : QVariant(m_startAction.trimmed()));
    // One line high like any drop-down: the group box gives it no more height than it asks for.
    launch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(launch, &TkvCustomEdit::EditValueChanged, AConfig, &TfrmConfig::ConfigChanged);
    if (auto* group = AConfig->findChild<QGroupBox*>(QStringLiteral("grpLaunch")))
        if (auto* layout = qobject_cast<QBoxLayout*>(group->layout())) layout->insertWidget(0, launch);
}

void TfrmBaseMain::SaveGeneralSettings(TfrmConfig* AConfig) {
    Tools()->PostActiveEdit();
    DBSys()->SetConfirmSave(AConfig->edConfirmSave->isChecked());
    DBSys()->SetConfirmDelete(AConfig->edConfirmDelete->isChecked());
    m_closeConfirm = AConfig->edConfirmAppClose->isChecked();
    m_exportDirectOpen = AConfig->edOpenExport->isChecked();
    m_showStartPanel = AConfig->edInitShowStartPanel->isChecked();
    m_showExitButton = AConfig->edShowExitToolBtn->isChecked();
    if (auto* launch = AConfig->findChild<TkvCustomEdit*>(QStringLiteral("edLaunch"))) {
        const QVariant v = launch->EditValue();
        m_startAction = VarIsClear(v) ? QString() : v.toString();
    }
    Tools()->WriteIniValues(SettingsSection(),
                            {QStringLiteral("InitShowStartPanel"), QStringLiteral("CloseConfirm"),
                             QStringLiteral("ExportGridDirectOpenExport"), QStringLiteral("ViewConfirmEdit"),
                             QStringLiteral("ViewConfirmDelete"), QStringLiteral("LaunchOnStartup"),
                             QStringLiteral("ShowExitToolBtn")},
                            {m_showStartPanel, m_closeConfirm, m_exportDirectOpen, DBSys()->GetConfirmSave(),
                             DBSys()->GetConfirmDelete(), m_startAction, m_showExitButton},
                            App()->GetUserIniFile());
}

void TfrmBaseMain::ShowSettings() {
    ShowConfigDialog([this](TfrmConfig* AConfig) { LoadGeneralSettings(AConfig); },
                     [this](TfrmConfig* AConfig) { SaveGeneralSettings(AConfig); }, this);
    m_launchActions.reset();
}

void TfrmBaseMain::ChangePassword() {
    TfrmChangePass dialog(this);
    dialog.exec();
}

void TfrmBaseMain::RestoreWindowState() {
    const QString text =
        Tools()
            ->ReadIniValue(SettingsSection(), kWindowStateKey, QString(), App()->GetUserIniFile())
            .toString();
    if (!text.isEmpty()) restoreState(QByteArray::fromBase64(text.toLatin1()), kWindowStateVersion);
    // The start panel follows the user's choice whatever the stored state says.
    if (m_autoHide) m_autoHide->SetPanelOffered(m_startPanel, m_showStartPanel);
}

QByteArray TfrmBaseMain::WindowState() const {
    return saveState(kWindowStateVersion);
}

void TfrmBaseMain::WriteUserSettings() {
    try {
        const bool autoHide = m_autoHide && m_autoHide->IsAutoHide();
        Tools()->WriteIniValues(
            SettingsSection(), {QStringLiteral("InitShowStartPanelAutoHide"), kWindowStateKey},
            {autoHide, QString::fromLatin1(WindowState().toBase64())}, App()->GetUserIniFile());
    } catch (const std::exception& E) {
        qWarning("Didizivuraz: the window settings were not stored: %s", E.what());
    }
}

} // namespace kv

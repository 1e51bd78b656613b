#pragma once
// The application object behind IkvApp and IkvAppSys: the logged-in user and their rights, the
// session language, folders and settings files, dated parameters, versions, the log and the
// session controller. One instance per process, created by the first App() call once
// InstallAppImpl has installed the factory.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvFixedKeys.h"
#include "core/services/kvLanguage.h"
#include "core/services/kvTranslations.h"
#include "core/ui/kvMsgDialog.h"
#include "core/util/kvDomainInfo.h"

#include <functional>
#include <memory>
#include <optional>

namespace kv {

class TkvAppStatusController;

// Right levels.
constexpr int kvRightNone = 0;
constexpr int kvRightReadOnly = 1;
constexpr int kvRightFull = 2;

// Login results.
enum TkvLoginResult : int {
    lrLoggedIn = 0,
    lrNoUser = 1, // no such user (name login) or no domain logon (domain login)
    lrWrongPassword = 2,
    lrDomainLoginRequired = 3,
    lrNoDomainUser = 4,
};

// The module list (a unit of its own) behind the application object's module operations.
class IkvAppModuleList {
public:
    virtual ~IkvAppModuleList() = default;
    virtual void RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) = 0;
    virtual void NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) = 0;
    virtual bool BroadcastModuleEvent(const QString& AEvent, QObject* AModule) = 0;
    virtual TInterfaceInfo* FindModule(const QString& ACode) = 0;
    virtual bool IsModuleChanging() = 0;
};

// What the application object shows and asks; tests replace these.
struct TkvAppHooks {
    // The message box: the modal result of the pressed button.
    std::function<int(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons)> ShowMessage;
    // The facts of the current logon for the domain login.
    std::function<TkvDomainInfo::Facts()> DomainFacts;
    // The current date and time (the date of the system parameters).
    std::function<QDateTime()> Now;
};

class TkvAppImpl : public IkvApp, public IkvAppSys {
public:
    TkvAppImpl();
    ~TkvAppImpl() override;
    TkvAppImpl(const TkvAppImpl&) = delete;
    TkvAppImpl& operator=(const TkvAppImpl&) = delete;

    TkvAppHooks Hooks;

    // Takes the module list; without one the module operations find and notify nothing.
    void SetModuleList(std::unique_ptr<IkvAppModuleList> AList);
    // Installation data read by the macros; set by the start-up.
    void SetOrganization(const QString& AName, const QString& AShortName, const QString& AID);
    // The folders of the Linux installation (kvAppFolders.h): application, settings and global file.
    void SetDefaultFolders();
    // The session controller once started; nullptr before.
    TkvAppStatusController* SessionController() const { return m_sessionController.get(); }
    // StartSession uses the controller this makes (tests inject fakes); by default a plain one.
    std::function<std::unique_ptr<TkvAppStatusController>(TkvAppImpl&)> MakeSessionController;

    // --- IkvApp ---
    int GetCodePage() override { return m_language.GetCodePage(); }
    quint8 GetFontCharset() override { return m_language.GetFontCharset(); }
    int GetLangID() override { return m_language.GetLangID(); }
    QString GetLoginName() override { return m_loginName; }
    QString GetUserName() override { return m_userName; }
    QString GetUserID() override { return m_userID; }
    QString GetUserSignature() override { return m_signature; }
    QString GetUserObjectGroup() override { return m_objectGroup; }
    bool IsAdmin() override { return m_admin || IsSysAdmin(); }
    bool IsSysAdmin() override { return m_userID == kvSysAdminID; }
    bool IsDomainLogin() override { return m_domainLogon; }
    bool CanEditDefaultSettings() override { return m_defaultSettingsRight; }
    QString GetAppDir() override { return m_appDir; }
    QString GetIniDir() override { return m_iniDir; }
    QString GetGlobalIniFile() override { return m_globalIniFile; }
    QString GetUserIniFile() override { return m_userIniFile; }
    QString GetUserDefValuesIniFile() override { return m_userDefValuesIniFile; }
    void SetAppDir(const QString& Value) override { m_appDir = Value; }
    void SetIniDir(const QString& Value) override;
    // Also takes the credential scrambling key of that file (the built-in one by default).
    void SetGlobalIniFile(const QString& Value) override;
    void SetUserIniFile(const QString& Value) override { m_userIniFile = Value; }
    void SetUserDefValuesIniFile(const QString& Value) override { m_userDefValuesIniFile = Value; }
    int GetNodeID() override { return m_nodeID; }
    int GetTag1() override { return m_tag1; }
    int GetTag2() override { return m_tag2; }
    void SetNodeID(int Value) override { m_nodeID = Value; }
    void SetTag2(int Value) override { m_tag2 = Value; }
    void SetTag1(int Value) override { m_tag1 = Value; }
    bool IsTerminal() override { return m_isTerminal; }
    bool GetSpareFlag() override { return m_spareFlag; }
    void SetSpareFlag(bool Value) override { m_spareFlag = Value; }
    quint8 GetLangCharset(int ALangID) override { return m_language.GetLangCharset(ALangID); }
    int GetRightLevel(const QString& ARightID, bool AIgnoreAdmin) override;
    int GetUserRightLevel(const QString& AUserID, const QString& ARightID, bool AIgnoreAdmin) override;
    bool IsUserInGroup(const QString& AGroupID) override;
    QString GetVersionValue(const QString& AVerID) override;
    QString GetCoreVersion() override;
    QString GetCoreRevision() override;
    QVariant GetParamValue(int AGroup, int ACode, const QDateTime& ADate) override;
    QList<QVariant> GetParamValues(int AGroup, const QList<int>& ACodes, const QDateTime& ADate) override;
    void SetParamValue(int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue) override;
    QString GetTempDir() override;
    void RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) override;
    bool CanManageGridViews() override { return CachedRight(m_gridViewsRight, kvRightGridViews); }
    bool CanUseFormFilter() override { return CachedRight(m_formFilterRight, kvRightFormFilter); }
    bool CanManageGridLayouts() override { return CachedRight(m_gridLayoutsRight, kvRightGridLayouts); }
    bool CanManageFormLayouts() override { return CachedRight(m_formLayoutsRight, kvRightFormLayouts); }
    bool CanEditObjectGroup(const QString& AObjectGroupID) override;
    void GetActiveSessions(QStringList& AList) override;
    void WriteLog(const QString& ALogTypeID, const QString& AMessage) override;
    bool CheckAppVersion(const QString& AVerID, const QString& AExpected) override;
    void NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) override;
    int GetLangCodePage(int ALangID) override { return m_language.GetLangCodePage(ALangID); }
    QString GetCollateWrapper(bool APostfix, int ALangID) override {
        return m_language.GetCollateWrapper(APostfix, ALangID);
    }
    QString GetOrgName() override { return m_orgName; }
    QString GetOrgShortName() override { return m_orgShortName; }
    QString GetOrgID() override { return m_orgID; }

    // --- IkvAppSys ---
    int Login(const TkvAppInitParams& AParams) override;
    bool CheckCoreVersion() override;
    bool BroadcastModuleEvent(const QString& AEvent, QObject* AModule) override;
    TInterfaceInfo* FindModule(const QString& ACode) override;
    bool StartSession() override;
    bool IsModuleChanging() override;
    QVariant GetSystemParam(int ACode, IkvDSFactory* AFactory) override;
    // The resource strings follow the session language too.
    void SetLanguage(int ALangID) override {
        m_language.SetLanguage(ALangID);
        InstallTranslations(ALangID);
    }

    // The host offers the domain login only where the logon is a domain logon.
    bool IsDomainLoginAvailable() const;

private:
    struct UserRow;
    int ShowMessage(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons);
    bool CachedRight(std::optional<bool>& ACache, const QString& ARightID);
    bool IsForcedDomainLogin(const TkvDomainInfo::Facts& AFacts);
    bool CheckPassword(const UserRow& ARow, const QString& APassword);
    void UpgradePasswordDigests(const UserRow& ARow, const QString& APassword);
    void StoreUser(const UserRow& ARow, int ARequestedLangID);
    bool LanguageIsOpen(int ALangID);
    void ReadTerminalFlag();
    void PrepareUserIniFiles();
    QList<QVariant> ReadParams(int AGroup, const QList<int>& ACodes, const QDateTime& ADate,
                               IkvDBBase* AConnection);
    bool CheckVersion(const QString& AVerID, const QString& AExpected, const QString& AMessage);

    TkvLanguageSettings m_language;
    QString m_userID, m_signature, m_loginName, m_objectGroup, m_userName;
    bool m_admin = false;
    bool m_domainLogon = false;
    bool m_defaultSettingsRight = false;
    bool m_isTerminal = false;
    QString m_appDir, m_iniDir, m_globalIniFile, m_userIniFile, m_userDefValuesIniFile;
    int m_nodeID = 0, m_tag1 = 0, m_tag2 = 0;
    bool m_spareFlag = false;
    std::optional<bool> m_gridViewsRight, m_formFilterRight, m_gridLayoutsRight, m_formLayoutsRight;
    QString m_orgName, m_orgShortName, m_orgID;
    std::unique_ptr<IkvAppModuleList> m_modules;
    std::unique_ptr<TkvAppStatusController> m_sessionController;
};

// What the program installs at start-up before anything else: the factory through which App()
// creates the one TkvAppImpl, and the message box behind every prompt (InstallMessageBoxPrompter).
void InstallAppImpl();

} // namespace kv

// The application object: state, rights, modules and the session.
#include "core/app/kvImpl_App.h"

#include "core/app/kvAppStatusController.h"
#include "core/app/kvModules.h"
#include "core/util/kvDomainInfo.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"

namespace kv {

// Wires the application object to its default hooks, answers questions about rights and groups,
// and hands module and session work to helper objects. The right checks combine the state a login
// leaves behind (user ID, admin flag, object group) with queries on the group tables. Module calls
// go to the list given to SetModuleList, and StartSession builds the controller whose ID
// GetActiveSessions later uses to leave out its own row.
TkvAppImpl::TkvAppImpl() {
    Hooks.ShowMessage = [](const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
        return MsgDialog(AText, AType, AButtons);
    };
    Hooks.DomainFacts = [] { return TkvDomainInfo::CurrentFacts(); };
    Hooks.Now = [] { return QDateTime::currentDateTime(); };
    MakeSessionController = [](TkvAppImpl& AApp) {
        return std::make_unique<TkvAppStatusController>(AApp, AApp);
    };
}

// Defined here, where kvAppStatusController.h is included: the class header only forward-declares
// the controller, and unique_ptr needs the complete type to delete it.
TkvAppImpl::~TkvAppImpl() = default;

void TkvAppImpl::SetModuleList(std::unique_ptr<IkvAppModuleList> AList) {
    m_modules = std::move(AList);
}

void TkvAppImpl::SetOrganization(const QString& AName, const QString& AShortName, const QString& AID) {
    m_orgName = AName;
    m_orgShortName = AShortName;
    m_orgID = AID;
}

int TkvAppImpl::ShowMessage(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons) {
    // With no hook set the answer is mrOk, as if the user had pressed OK.
    return Hooks.ShowMessage ? Hooks.ShowMessage(AText, AType, AButtons) : mrOk;
}

bool TkvAppImpl::IsDomainLoginAvailable() const {
    return TkvDomainInfo::IsDomainLogon(Hooks.DomainFacts ? Hooks.DomainFacts()
                                                          : TkvDomainInfo::CurrentFacts());
}

// ------------------------------------------------------------------ rights

int TkvAppImpl::GetRightLevel(const QString& ARightID, bool AIgnoreAdmin) {
    return GetUserRightLevel(m_userID, ARightID, AIgnoreAdmin);
}

int TkvAppImpl::GetUserRightLevel(const QString& AUserID, const QString& ARightID, bool AIgnoreAdmin) {
    if (!AIgnoreAdmin && IsAdmin()) return kvRightFull;
    // The full grant sorts first, so it wins over read-only grants of other groups.
    const QString sql =
        Format(QStringLiteral(
                   "SELECT ugrReadOnly FROM [_UsrGrpRights] U INNER JOIN [_Users2Groups] G ON "
                   "U.ugr_usgID=G.u2g_usgID WHERE G.u2gUser_usgID=%s AND U.ugr_rigID=%s AND G.u2gValid <> 0 "
                   "AND U.ugrValid <> 0 ORDER BY ugrReadOnly ASC"),
               {VarToQuotedSQL(AUserID), VarToQuotedSQL(ARightID)});
    QVariant value;
    // A query that returns false and a clear value both mean no right at all.
    if (!DB()->QueryVariant(sql, value) || VarIsClear(value)) return kvRightNone;
    bool ok = false;
    const double readOnly = value.toDouble(&ok);
    // Grants 1 and 0 sort to 0 first and give full; a lone 1 gives read-only. A value that is not
    // a number also counts as read-only, never as full.
    return ok && readOnly == 0 ? kvRightFull : kvRightReadOnly;
}

bool TkvAppImpl::IsUserInGroup(const QString& AGroupID) {
    if (IsAdmin()) return true;
    const QString sql = Format(QStringLiteral("SELECT COUNT(*) FROM [_Users2Groups] WHERE u2g_usgID=%0:s AND "
                                              "u2gUser_usgID=%1:s AND u2gValid<>0"),
                               {VarToQuotedSQL(AGroupID), VarToQuotedSQL(m_userID)});
    return DB()->QueryInteger(sql) > 0;
}

bool TkvAppImpl::CanEditObjectGroup(const QString& AObjectGroupID) {
    // The admin flag alone is not enough here, only the system administrator passes at once. A
    // user whose own group is the system object group may edit every group.
    return IsSysAdmin() || m_objectGroup.compare(AObjectGroupID, Qt::CaseInsensitive) == 0 ||
           m_objectGroup.compare(kvSystemObjectGroupID, Qt::CaseInsensitive) == 0;
}

bool TkvAppImpl::CachedRight(std::optional<bool>& ACache, const QString& ARightID) {
    // Only a full grant counts, read-only is cached as false. Once filled, the cache answers
    // without the database, so a grant changed meanwhile goes unnoticed.
    if (!ACache) ACache = GetRightLevel(ARightID, false) == kvRightFull;
    return *ACache;
}

// ------------------------------------------------------------------ modules

void TkvAppImpl::RegisterActionNotifyCatcher(QObject* AInstance, const QString& ACode) {
    // Registration throws without a list, while the notifications below quietly do nothing.
    if (!m_modules) throw Exception(QStringLiteral("The module list is not installed."));
    m_modules->RegisterActionNotifyCatcher(AInstance, ACode);
}

void TkvAppImpl::NotifyModules(const QString& ACode, const QString& AEvent, QObject* AParam) {
    if (m_modules) m_modules->NotifyModules(ACode, AEvent, AParam);
}

bool TkvAppImpl::BroadcastModuleEvent(const QString& AEvent, QObject* AModule) {
    return m_modules ? m_modules->BroadcastModuleEvent(AEvent, AModule) : true;
}

TInterfaceInfo* TkvAppImpl::FindModule(const QString& ACode) {
    return m_modules ? m_modules->FindModule(ACode) : nullptr;
}

bool TkvAppImpl::IsModuleChanging() {
    return m_modules && m_modules->IsModuleChanging();
}

// ------------------------------------------------------------------ session

bool TkvAppImpl::StartSession() {
    // The controller is stored before Start runs and stays even when Start refuses, so a second
    // call returns false in either case.
    if (m_sessionController) return false;
    m_sessionController = MakeSessionController(*this);
    return m_sessionController->Start();
}

void TkvAppImpl::GetActiveSessions(QStringList& AList) {
    AList.clear();
    const QString ownID = m_sessionController ? m_sessionController->SessionID() : QString();
    // The heartbeat refreshes a row every 60 seconds, so 70 leaves 10 seconds of slack: a row last
    // touched 65 seconds ago is listed, one of 75 seconds is not. GETDATE keeps the comparison on
    // the server's clock.
    const QString sql =
        Format(QStringLiteral("SELECT aseHostInfo,aseUser FROM _AppSessions WHERE aseID<>%s AND "
                              "aseLastActivityTime>DATEADD(s,-70,GETDATE())"),
               {QuoteString(ownID)});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next())
        AList.append(ds->fieldByName(QStringLiteral("aseHostInfo")).asString() + QLatin1Char('=') +
                     ds->fieldByName(QStringLiteral("aseUser")).asString());
}

void InstallAppImpl() {
    InstallMessageBoxPrompter();
    SetAppFactory([] {
        auto app = std::make_shared<TkvAppImpl>();
        // The module list goes in before the object is handed out, so module calls work from its
        // first use.
        app->SetModuleList(std::make_unique<TkvModuleList>());
        return app;
    });
}

} // namespace kv

// The login of the application object: name and password, or the domain account.
#include "core/app/kvImpl_App.h"

#include "core/util/kvDomainInfo.h"
#include "core/util/kvFormat.h"
#include "core/util/kvPasswords.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QDebug>

namespace kv {

namespace {

// Logs a user in by name and password or by domain account, and loads that user's state into the
// application object. Login reads one _UsersGroups row; a domain login then goes straight to
// StoreUser, while a name login must first pass the forced-domain rule and the password check.
// Every refusal returns before StoreUser, so a failed attempt leaves the user fields as they were.
// Old digests are renewed between the password check and StoreUser, the point where the typed
// password is known to be right.
const QString kMsgGeneratedPassword =
    QStringLiteral("Due to improved security in the system, please change\r\nyour password using tool "
                   "\"Modules/Change password\".");

} // namespace

// The columns of a _UsersGroups row the login uses.
struct TkvAppImpl::UserRow {
    QString ID, LoginName, Name, Signature, ObjectGroup, Pass, Internal;
    int LangID = 0;
    bool Admin = false, Generated = false;

    // Copies the row into plain values, so Login can release the data set before it runs further
    // queries. IDs and digests are trimmed because they are compared and verified later; the names
    // stay as stored.
    static UserRow Read(const kvdata::DataSet& ADataSet) {
        auto text = [&](const char* AName) { return ADataSet.fieldByName(QLatin1String(AName)).asString(); };
        auto flag = [&](const char* AName) {
            const kvdata::Field& f = ADataSet.fieldByName(QLatin1String(AName));
            // A null flag reads as false, so a row without a value is neither admin nor generated.
            return !f.isNull() && f.asBoolean();
        };
        UserRow row;
        row.ID = text("usgID").trimmed();
        row.LoginName = text("usgLoginName");
        row.Name = text("usgName");
        row.Signature = text("usgSignature");
        row.ObjectGroup = text("usg_otgID").trimmed();
        row.Pass = text("usgPass").trimmed();
        row.Internal = text("usgInternal").trimmed();
        row.LangID = ADataSet.fieldByName(QStringLiteral("usg_lngID")).asInteger();
        row.Admin = flag("usgAdmin");
        row.Generated = flag("usgGenerated");
        return row;
    }
};

// The rule is on only when the right object exists in _RightObjects; a count of 0 switches it off
// for everybody. With the rule on, the result is true unless the current domain account belongs to
// a valid, non-admin user who holds the right in full.
bool TkvAppImpl::IsForcedDomainLogin(const TkvDomainInfo::Facts& AFacts) {
    if (!DB()->QueryBoolean(Format(QStringLiteral("SELECT COUNT(*) FROM _RightObjects WHERE rigID=%0:s"),
                                   {VarToQuotedSQL(kvRightNotForcedDomainLogin)})))
        return false;
    // Only an account of a real domain logon can lift the restriction: a local account may
    // carry any name.
    if (!TkvDomainInfo::IsDomainLogon(AFacts)) return true;
    QString userID;
    DB()->QueryString(
        Format(QStringLiteral("SELECT usgID FROM [_UsersGroups] WHERE UPPER(usgDomainLogin)=UPPER(%s) AND "
                              "usgValid<>0 AND usgAdmin=0"),
               {VarToQuotedSQL(TkvDomainInfo::DomainUserName(AFacts))}),
        userID);
    userID = userID.trimmed();
    // An account that matches no user leaves the ID empty and stays restricted; a read-only grant
    // does not lift the rule either.
    return userID.isEmpty() || GetUserRightLevel(userID, kvRightNotForcedDomainLogin, false) != kvRightFull;
}

bool TkvAppImpl::CheckPassword(const UserRow& ARow, const QString& APassword) {
    // The old digests were made in the code page of the user's language.
    int codePage = ARow.LangID != 0 ? m_language.GetLangCodePage(ARow.LangID) : 0;
    // A user without a language (LangID 0), or one whose language yields no positive code page, is
    // checked in the session's code page.
    if (codePage <= 0) codePage = m_language.GetCodePage();
    if (!VerifyPasswordDigest(ARow.Pass, APassword, codePage)) return false;
    // Administrators must also match a second digest in usgInternal, derived from their ID and
    // password. Setting usgAdmin on a row is therefore not enough to log in with it: usgInternal
    // has to fit as well.
    if (ARow.ID == kvSysAdminID || ARow.Admin) {
        const QString internal = AdminInternalText(ARow.ID, APassword, ARow.ID == kvSysAdminID);
        if (!VerifyPasswordDigest(ARow.Internal, internal, codePage)) return false;
    }
    return true;
}

// Call it only after CheckPassword has succeeded, since it stores new digests of whatever password
// it is given.
void TkvAppImpl::UpgradePasswordDigests(const UserRow& ARow, const QString& APassword) {
    const bool admin = ARow.ID == kvSysAdminID || ARow.Admin;
    // One old digest is enough to renew the set: an admin with a new usgPass but an old
    // usgInternal gets both rewritten. For other users usgInternal is neither looked at nor
    // changed.
    if (!IsLegacyPasswordDigest(ARow.Pass) && !(admin && IsLegacyPasswordDigest(ARow.Internal))) return;
    QString sql = Format(QStringLiteral("UPDATE [_UsersGroups] SET usgPass=%s"),
                         {VarToQuotedSQL(MakePasswordDigest(APassword))});
    if (admin)
        sql += Format(QStringLiteral(", usgInternal=%s"),
                      {VarToQuotedSQL(MakePasswordDigest(
                          AdminInternalText(ARow.ID, APassword, ARow.ID == kvSysAdminID)))});
    sql += Format(QStringLiteral(" WHERE usgID=%s"), {VarToQuotedSQL(ARow.ID)});
    // The login stands even when the upgrade fails: the old digest is tried again next time.
    try {
        if (!DB()->ExecSQL(sql, true, false))
            qWarning("The password digest of a user could not be upgraded.");
    } catch (const std::exception& e) {
        qWarning("The password digest of a user could not be upgraded: %s", e.what());
    }
}

// Moves the cursor of the data set that GetLanguages returns and leaves it on the match or at the
// end. A missing or closed data set gives false, so the requested language is then ignored.
bool TkvAppImpl::LanguageIsOpen(int ALangID) {
    kvdata::DataSet* languages = DB()->GetLanguages();
    if (!languages || !languages->isActive()) return false;
    for (languages->first(); !languages->eof(); languages->next())
        if (languages->fieldByName(QStringLiteral("lngID")).asInteger() == ALangID) return true;
    return false;
}

void TkvAppImpl::StoreUser(const UserRow& ARow, int ARequestedLangID) {
    // The ID and the admin flag must be set before GetRightLevel below, which reads both to decide
    // whose rights it looks up.
    m_userID = ARow.ID;
    m_loginName = ARow.LoginName;
    m_userName = ARow.Name;
    m_signature = ARow.Signature;
    m_objectGroup = ARow.ObjectGroup;
    m_admin = ARow.Admin;
    int language = ARow.LangID;
    // With 2 stored and 5 requested, the session gets 5 if that language is listed and 2
    // otherwise; a request of 0 keeps the stored one.
    if (ARequestedLangID != 0 && LanguageIsOpen(ARequestedLangID)) language = ARequestedLangID;
    SetLanguage(language);
    // Any grant suffices here, even a read-only one.
    m_defaultSettingsRight = GetRightLevel(kvRightEditDefaultSettings, false) != kvRightNone;
    ReadTerminalFlag();
    PrepareUserIniFiles();
}

int TkvAppImpl::Login(const TkvAppInitParams& AParams) {
    // Read once, so the logon check, the forced-domain rule and the user lookup all judge the same
    // account.
    const TkvDomainInfo::Facts facts =
        Hooks.DomainFacts ? Hooks.DomainFacts() : TkvDomainInfo::CurrentFacts();
    // The domain login trusts the system's account: only a logon to a joined domain counts.
    if (AParams.DomainLogin && !TkvDomainInfo::IsDomainLogon(facts)) return lrNoUser;

    const bool forceDomain = !AParams.DomainLogin && IsForcedDomainLogin(facts);
    // The domain branch leaves out admin rows, so an administrator can only come in by name and
    // password.
    const QString sql =
        AParams.DomainLogin
            ? Format(QStringLiteral("SELECT * FROM [_UsersGroups] WHERE UPPER(usgDomainLogin)=UPPER(%s) AND "
                                    "usgValid<>0 AND "
                                    "usgAdmin=0"),
                     {VarToQuotedSQL(TkvDomainInfo::DomainUserName(facts))})
            : Format(QStringLiteral(
                         "SELECT * FROM [_UsersGroups] WHERE UPPER(usgLoginName)=UPPER(%s) AND usgValid<>0"),
                     {VarToQuotedSQL(AParams.LoginName)});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    if (ds->isEmpty()) return AParams.DomainLogin ? lrNoDomainUser : lrNoUser;
    ds->first();
    const UserRow row = UserRow::Read(*ds);
    ds.reset();

    if (AParams.DomainLogin) {
        m_domainLogon = true;
        StoreUser(row, AParams.LangID);
        return lrLoggedIn;
    }
    // forceDomain was decided from the domain account; here the user who was typed in gets a
    // chance too. The login is refused only when neither holds the right in full.
    if (forceDomain && GetUserRightLevel(row.ID, kvRightNotForcedDomainLogin, false) != kvRightFull)
        return lrDomainLoginRequired;
    if (!CheckPassword(row, AParams.Password)) return lrWrongPassword;
    UpgradePasswordDigests(row, AParams.Password);
    StoreUser(row, AParams.LangID);
    // The login is already complete at this point; the message only informs, and its result is
    // ignored.
    if (row.Generated) ShowMessage(kMsgGeneratedPassword, mtWarning, {mbOK});
    return lrLoggedIn;
}

} // namespace kv

// The application object's folders, settings files, dated parameters, versions and log.
#include "core/app/kvImpl_App.h"

#include "core/services/kvAppFolders.h"
#include "core/services/kvDatedParams.h"
#include "core/util/kvFiles.h"
#include "core/util/kvFormat.h"
#include "core/util/kvScramble.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/win/IniFile.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {

// This is compared as text with the "CORE" row of _Versions, ignoring case only, so the leading
// zero counts: a row holding "238" does not match "0238".
const QString kCoreVersion = QStringLiteral("0238");
const QString kCoreRevision = QStringLiteral("1");
const QString kMsgCoreVersion =
    QStringLiteral("Expected core version is %s.\r\nCurrent core version is %s.\r\nApplication will not work "
                   "correctly, data may be damaged!\r\nDo you want close application?");
const QString kMsgAppVersion = QStringLiteral(
    "Expected application version is %s.\r\nCurrent application version is %s.\r\nApplication will "
    "not work correctly, data may be damaged!\r\nDo you want close application?");
const QString kMsgIniUnreadable =
    QStringLiteral("The settings file \"%s\" cannot be read; the program goes on with default settings.");
const QString kMsgNoUserFileName = QStringLiteral(
    "The login name \"%s\" cannot name a settings file; the user's settings are kept in \"%s\".");
const QString kMsgTemplateNotCopied =
    QStringLiteral("The settings file \"%s\" could not be made from \"%s\".");

} // namespace

// ------------------------------------------------------------------ folders

void TkvAppImpl::SetIniDir(const QString& Value) {
    m_iniDir = Value;
    // An empty value is stored but creates no folder; otherwise mkpath also makes missing parent
    // folders.
    if (!Value.isEmpty()) QDir().mkpath(Value);
}

void TkvAppImpl::SetGlobalIniFile(const QString& Value) {
    m_globalIniFile = Value;
    // The key is read again whenever the path changes, so the scramble key in use belongs to the
    // settings file named last.
    SetScrambleKey(ReadScrambleKey(Value));
}

void TkvAppImpl::SetDefaultFolders() {
    // Each setter runs before the next default is worked out, so a default that depends on an
    // earlier folder finds it set. The application folder is stored with a closing slash, ready
    // for a file name to be appended.
    SetAppDir(IncludeTrailingChar(QCoreApplication::applicationDirPath(), QLatin1Char('/')));
    SetIniDir(DefaultIniDir());
    SetGlobalIniFile(DefaultGlobalIniFile());
}

QString TkvAppImpl::GetTempDir() {
    return UserTempDir(GetTempDirectory());
}

// ------------------------------------------------------------------ settings files

void TkvAppImpl::ReadTerminalFlag() {
    // The flag is cleared first, so each early return below leaves the program in non-terminal
    // mode, even when an earlier call had set it.
    m_isTerminal = false;
    const QFileInfo global(m_globalIniFile);
    if (m_globalIniFile.isEmpty()) return;
    if (!global.exists()) {
        // Defaults, as for a missing key; noted in the log, not shown at every login.
        qInfo("No global settings file \"%s\"; the default settings apply.", qUtf8Printable(m_globalIniFile));
        return;
    }
    // A folder of that name or a file without read access gets a visible warning, unlike a file
    // that is absent; the flag stays false in both cases.
    if (!global.isFile() || !global.isReadable()) {
        ShowMessage(Format(kMsgIniUnreadable, {m_globalIniFile}), mtWarning, {mbOK});
        return;
    }
    const kvwin::IniFile ini(m_globalIniFile, GetCodePage());
    // Only a value read as exactly "1" switches the flag on. A missing key gives the empty
    // default, and texts such as "True" count as off.
    m_isTerminal = ini.ReadString(QStringLiteral("Settings"), QStringLiteral("IsTerminal"), QString()) ==
                   QLatin1String("1");
}

void TkvAppImpl::PrepareUserIniFiles() {
    // The login name and user ID must be set before this runs, since both file names are built
    // from them.
    QString base = UserSettingsBaseName(m_loginName);
    if (base.isEmpty()) {
        // This is the fallback for a login name that yields no usable file name: user ID 17 gives
        // the base "user_17". The ID keeps the fallback files of different users apart, and the
        // message tells the user where the settings go.
        base = QStringLiteral("user_") + m_userID;
        ShowMessage(Format(kMsgNoUserFileName, {m_loginName, m_iniDir + base + QStringLiteral(".ini")}),
                    mtWarning, {mbOK});
    }
    // The parts are joined without a separator, so m_iniDir has to end in one: "C:/ini/" and base
    // "anna" give "C:/ini/anna_dv.ini" and "C:/ini/anna.ini".
    m_userDefValuesIniFile = m_iniDir + base + QStringLiteral("_dv.ini");
    m_userIniFile = m_iniDir + base + QStringLiteral(".ini");
    // Copies never overwrite; a missing template leaves the user's file missing (readers then get
    // their defaults).
    const auto fromTemplate = [&](const QString& AFile, const QString& ATemplateName) {
        if (QFileInfo::exists(AFile)) return;
        const QString source = FindSettingsTemplate(m_iniDir, ATemplateName);
        if (source.isEmpty()) return;
        // A failed copy is only reported. The path members stay set, so later readers and writers
        // still use the user's own file name and not the template's.
        if (!QFile::copy(source, AFile))
            ShowMessage(Format(kMsgTemplateNotCopied, {AFile, source}), mtWarning, {mbOK});
    };
    fromTemplate(m_userIniFile, QStringLiteral("Default.ini"));
    fromTemplate(m_userDefValuesIniFile, QStringLiteral("Default_dv.ini"));
}

// ------------------------------------------------------------------ parameters

QList<QVariant> TkvAppImpl::ReadParams(int AGroup, const QList<int>& ACodes, const QDateTime& ADate,
                                       IkvDBBase* AConnection) {
    // The result runs parallel to ACodes, with one slot per requested code. Slots start as Null,
    // so a code without a row and a failed query read the same to the caller. An empty code list
    // returns before the connection is touched.
    QList<QVariant> values(ACodes.size(), Null());
    if (ACodes.isEmpty()) return values;
    QString sql = QStringLiteral("SELECT * FROM [_Params] WHERE ") +
                  params::ParamsValidAt(AConnection, AGroup, ACodes, ADate);
    // The status parameters are read every minute: kept out of the SQL trace.
    if (std::all_of(ACodes.begin(), ACodes.end(), [](int ACode) { return ACode >= 1 && ACode <= 3; }))
        sql.prepend(QStringLiteral("/*SCAC*/"));
    std::unique_ptr<kvdata::DataSet> ds(AConnection->CreateDataSet(sql, false, true));
    try {
        // An Abort travels on to the caller. Other errors opening the query are shown here, and
        // the caller gets the all-Null list instead of an exception.
        ds->open();
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        ShowMessage(QString::fromUtf8(e.what()), mtError, {mbOK});
        return values;
    }
    // Each code takes its first row, as a read of that code alone does.
    QList<bool> seen(ACodes.size(), false);
    kvdata::Field* code = ds->findField(QStringLiteral("paramCode"));
    kvdata::Field* type = ds->findField(QStringLiteral("paramValType"));
    for (ds->first(); !ds->eof(); ds->next()) {
        // indexOf gives the first position of the code in ACodes, or -1 for a row whose code was
        // not asked for. Testing seen at that first position is enough, because the loop below
        // marks every repeat together with it.
        const int at = int(ACodes.indexOf(code->asInteger()));
        if (at < 0 || seen[at]) continue;
        // A code may be asked for more than once, and each occurrence gets the value. With ACodes
        // {5, 7, 5}, the row of code 5 has at = 0 and fills slots 0 and 2, while the row of code 7
        // fills slot 1.
        for (int i = at; i < ACodes.size(); ++i) {
            if (ACodes[i] != ACodes[at]) continue;
            // The code is marked before its type is examined. A first row with an unknown type
            // therefore settles the code as Null, and later rows of that code are not tried
            // instead.
            seen[i] = true;
            const QString column = params::ParamValueColumn(params::ParamType(type->asInteger()));
            if (column.isEmpty())
                qWarning("Parameter %d/%d has the unknown value type %d; it reads as Null.", AGroup,
                         ACodes[i], type->asInteger());
            else
                values[i] = ds->fieldByName(column).value();
        }
    }
    return values;
}

QVariant TkvAppImpl::GetParamValue(int AGroup, int ACode, const QDateTime& ADate) {
    // first() is valid even when the query fails, because ReadParams returns as many entries as it
    // was given codes.
    return ReadParams(AGroup, {ACode}, ADate, DB()).first();
}

QList<QVariant> TkvAppImpl::GetParamValues(int AGroup, const QList<int>& ACodes, const QDateTime& ADate) {
    return ReadParams(AGroup, ACodes, ADate, DB());
}

QVariant TkvAppImpl::GetSystemParam(int ACode, IkvDSFactory* AFactory) {
    // The time is cut off so that the parameter is looked up for the whole day: 14:35 becomes
    // 00:00 of the same date. Hooks.Now, when set, replaces the system clock.
    const QDateTime today((Hooks.Now ? Hooks.Now() : QDateTime::currentDateTime()).date(), QTime(0, 0));
    // System parameters are those of group 0. They are read through the given factory, or through
    // the main connection when it is null.
    return ReadParams(0, {ACode}, today, AFactory ? static_cast<IkvDBBase*>(AFactory) : DB()).first();
}

void TkvAppImpl::SetParamValue(int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue) {
    // The row valid at the date gets the value; without one, a row from that day on is inserted.
    try {
        IkvDBBase* db = DB();
        params::WriteParam(db, AGroup, ACode, ADate, AValue, params::NewParamType(db, AGroup, ACode, AValue));
    } catch (const std::exception& e) {
        // An Abort passes through, while other failures end in a message. Since nothing is
        // returned, the caller cannot tell from the call whether the value was stored.
        kvp::RethrowIfAbort(e);
        ShowMessage(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
}

// ------------------------------------------------------------------ versions

QString TkvAppImpl::GetVersionValue(const QString& AVerID) {
    QVariant value;
    DB()->QueryVariant(
        Format(QStringLiteral("SELECT verValue FROM [_Versions] WHERE verID=%s"), {VarToQuotedSQL(AVerID)}),
        value);
    return VarToStr(value);
}

QString TkvAppImpl::GetCoreVersion() {
    return kCoreVersion;
}

QString TkvAppImpl::GetCoreRevision() {
    return kCoreRevision;
}

bool TkvAppImpl::CheckVersion(const QString& AVerID, const QString& AExpected, const QString& AMessage) {
    QString current;
    DB()->QueryString(
        Format(QStringLiteral("SELECT verValue FROM [_Versions] WHERE verID=%s"), {VarToQuotedSQL(AVerID)}),
        current);
    // True means that the program may go on. A match asks nothing; on a mismatch the question is
    // whether to close, so Yes gives false and No gives true.
    if (current.compare(AExpected, Qt::CaseInsensitive) == 0) return true;
    const QString shown = FormatVarDef(current.trimmed(), QStringLiteral("?"));
    return ShowMessage(Format(AMessage, {AExpected, shown}), mtConfirmation, {mbYes, mbNo}) != mrYes;
}

bool TkvAppImpl::CheckCoreVersion() {
    return CheckVersion(QStringLiteral("CORE"), kCoreVersion, kMsgCoreVersion);
}

bool TkvAppImpl::CheckAppVersion(const QString& AVerID, const QString& AExpected) {
    return CheckVersion(AVerID, AExpected, kMsgAppVersion);
}

// ------------------------------------------------------------------ log

void TkvAppImpl::WriteLog(const QString& ALogTypeID, const QString& AMessage) {
    // The placeholders are numbered because the log type is used twice, in the test and in the
    // inserted row. A type that is absent or not marked valid makes the statement insert nothing,
    // without an error. The texts arrive already quoted by VarToQuotedSQL, so the SQL has no
    // quotes around them, and the time comes from the database server.
    const QString sql = Format(
        QStringLiteral("IF EXISTS(SELECT * FROM _LogType WHERE lgtID=%1:s AND lgtValid=1) INSERT INTO _Log "
                       "(logID,log_lgtID,logMessage,logWhoUpdated,logLastNodeID,logLastUpdated) VALUES "
                       "(%0:s,%1:s,%2:s,%3:s,%4:d,GETDATE())"),
        {VarToQuotedSQL(GuidWithoutDashes()), VarToQuotedSQL(ALogTypeID), VarToQuotedSQL(AMessage),
         VarToQuotedSQL(m_loginName), m_nodeID});
    try {
        // Only an Abort is swallowed here; any other exception from the statement reaches the
        // caller of WriteLog.
        DB()->ExecSQL(sql, false, false);
    } catch (const kvp::Abort&) {
    }
}

} // namespace kv

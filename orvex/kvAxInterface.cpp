/*
 * Carries one update from a package folder into one target database. The constructor reads the
 * package's table list and import flags and connects the target; Execute then checks the update
 * number, runs the script phases around the merge and commits or rolls back. The mergers receive
 * this object as their context and come back to it for table settings, group lists, logging,
 * progress and abort checks. Many failures are only logged and counted where they occur; Execute
 * tests the shared counter at fixed points and turns it into an exception, so new steps must count
 * their failures too.
 */
#include "orvex/kvAxInterface.h"

#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "orvex/kvAxMergers.h"
#include "orvex/kvOrvexUpdateNo.h"
#include "platform/sqlclient/SqlClient.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"

#include <mutex>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvex {

namespace {

// Accepts flags stored as a number or as text: "True", "1" and "-1" are true, while null, "0" and
// text that is no number are false, since toLongLong gives 0 for it.
bool IsTrue(const QVariant& v) {
    if (IsNull(v)) return false;
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               v.toString().toLongLong() != 0;
    return v.toLongLong() != 0;
}

// File names are appended to the result directly, so the trailing slash must be there: on Windows
// C:\pkg becomes C:/pkg/, and C:/pkg/ stays as it is.
QString WithSlash(const QString& folder) {
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.endsWith(u'/')) f += u'/';
    return f;
}

} // namespace

// Throws when the database kind is unsupported, the package cannot be loaded or the target cannot
// be opened, so a finished object has a target to work on. A connection handed in is only
// borrowed: it must outlive this object, because even the destructor may still roll back on it.
TkvAxInterface::TkvAxInterface(const TkvDatabaseInfo& info, const QString& packageFolder, qint32 reserved,
                               const QString& packagePassword, sqlclient::Connection* target)
    : TkvAxBase(*this), m_kind(info.Kind), m_reserved(reserved), m_folder(WithSlash(packageFolder)) {
    if (m_kind == kKindOracle)
        throw kvp::Exception(
            QStringLiteral("Databáze Oracle nelze v této verzi aktualizovat (chybí klient Oracle)."));
    if (m_kind != kKindMsSql)
        throw kvp::Exception(
            QStringLiteral("Databázové soubory Jet nelze v této verzi aktualizovat (nelze je zapisovat)."));

    const QString dataFile = m_folder + QLatin1String(kPackageDataFile);
    // A folder without the data file is accepted: m_package stays null, and Execute then skips the
    // merge and the constraint switching but still runs the script, ModInfo and version steps.
    if (QFileInfo::exists(dataFile)) {
        m_package = std::make_unique<jet::StagingDatabase>();
        try {
            m_package->loadFile(dataFile, packagePassword);
            // The mergers look package rows up by their key and reference columns, object by object.
            m_package->indexColumnsEndingWith(QStringLiteral("ID"));
            // This list drives both GetTableInfo and SwitchConstraints. A table left out by
            // StrictIgnore keeps its triggers on and makes GetTableInfo throw if a merger asks for
            // it.
            m_tables = m_package->query(
                QStringLiteral("SELECT * FROM __AllTables WHERE StrictIgnore = 0 ORDER BY OrderID"));
            m_flags = m_package->query(QStringLiteral("SELECT * FROM __ImportInfo"));
        } catch (const kvp::Exception& e) {
            throw kvp::Exception(
                WithError(QStringLiteral("Balíček aktualizace %1 nelze načíst:").arg(dataFile), e));
        }
    }

    m_name = info.Host.isEmpty() ? info.DbName : info.Host + QStringLiteral(" - ") + info.DbName;
    if (target) {
        m_target = target;
        if (m_name.isEmpty()) m_name = target->params().host;
    } else {
        sqlclient::ConnectParams params;
        params.host = info.Host;
        params.database = info.DbName;
        params.login = info.Login;
        params.password = info.Password;
        // The routines are registered once per process, before the first embedded connection is
        // made here. The file test also precedes connecting, so a wrong database name is reported
        // by name; an empty path skips the test.
        if (sqlclient::isEmbeddedHost(info.Host)) {
            static std::once_flag routines;
            std::call_once(routines, [] { schema::registerRoutines(); });
            const QString file = schema::embeddedDatabasePath(params);
            if (!file.isEmpty() && !QFileInfo::exists(file))
                throw kvp::Exception(QStringLiteral("Databáze %1 neexistuje (%2).").arg(info.DbName, file));
        }
        m_ownedTarget = sqlclient::createConnection(params);
        if (!m_ownedTarget->isOpen()) m_ownedTarget->open(params);
        m_target = m_ownedTarget.get();
    }
}

// Ends a transaction that is still open when the object goes away. Exceptions are swallowed
// because one leaving a destructor would terminate the program.
TkvAxInterface::~TkvAxInterface() {
    if (m_inTransaction) {
        try {
            Rollback();
        } catch (...) {
        }
    }
}

// --- services --------------------------------------------------------------------

void TkvAxInterface::GetTableInfo(const QString& table, TkvAxTableInfo& info) {
    // The first row whose name matches, ignoring case, wins. Null text settings become empty
    // strings, so callers need no null test.
    for (int r = 0; r < m_tables.size(); ++r) {
        if (m_tables.value(r, QStringLiteral("Name")).toString().compare(table, Qt::CaseInsensitive) != 0)
            continue;
        auto text = [&](const char* c) {
            const QVariant v = m_tables.value(r, QLatin1String(c));
            return IsNull(v) ? QString() : v.toString().trimmed();
        };
        info.PK = text("PK");
        info.Prefix = text("Prefix");
        info.MergeWhere = text("MergeWhere");
        info.SelfFKFields = text("SelfFKFields");
        info.DestDelete = IsTrue(m_tables.value(r, QStringLiteral("DestDelete")));
        info.SelfRelated = IsTrue(m_tables.value(r, QStringLiteral("SelfRelated")));
        return;
    }
    // Another table's settings would merge with the wrong key: refuse.
    throw kvp::Exception(
        QStringLiteral("Tabulka %1 chybí v seznamu tabulek balíčku (__AllTables).").arg(table));
}

void TkvAxInterface::CheckAbort() {
    // The exception unwinds through the running merger to Execute, whose handler rolls the
    // transaction back.
    if (OnQueryAbort && OnQueryAbort()) throw TkvAxAbort();
}
void TkvAxInterface::ProgressStart(int maximum) {
    // The callback's first argument tells the two calls apart: false starts a new range with its
    // maximum, true advances by one step and carries 0.
    if (OnProgress) OnProgress(false, maximum);
}
void TkvAxInterface::ProgressStep() {
    if (OnProgress) OnProgress(true, 0);
}
void TkvAxInterface::Log(const QString& text) {
    if (OnLog) OnLog(text);
}

QString TkvAxInterface::GetObjectGroupList() {
    // The groups are read on first use and then kept, so groups added to the target afterwards are
    // not seen. An empty list text counts as not yet read, which is why the ids are cleared before
    // they are collected again.
    if (m_groupList.isEmpty()) {
        m_groupIds.clear();
        const Rows r = Target(QStringLiteral("SELECT * FROM ") + QuoteName(QStringLiteral("_ObjectGroup")));
        for (int i = 0; i < r.size(); ++i)
            m_groupIds << r.value(i, QStringLiteral("otgID")).toString().trimmed();
        m_groupList = QuotedList(m_groupIds);
    }
    return m_groupList;
}

bool TkvAxInterface::InTargetGroups(const QVariant& groupId) {
    if (IsNull(groupId) || groupId.toString().trimmed().isEmpty()) return false;
    // Called for its side effect of filling m_groupIds. The ids there are trimmed, so the argument
    // is trimmed as well before the comparison.
    GetObjectGroupList();
    return m_groupIds.contains(groupId.toString().trimmed(), Qt::CaseInsensitive);
}

bool TkvAxInterface::Flag(const char* name) const {
    // Flags come from the first row of __ImportInfo; without a package or a row each flag is false
    // and its merger does not run.
    return m_flags.size() > 0 && IsTrue(m_flags.value(0, QLatin1String(name)));
}

QString LockedDatabaseMessage(const QString& name) {
    return QStringLiteral("Databáze %1 je zamčena jiným spojením a zámek se ani po čekání neuvolnil; "
                          "aktualizaci zkuste znovu, až ji nikdo nebude měnit.")
        .arg(name);
}

QString TkvAxInterface::LockedMessage() const {
    return LockedDatabaseMessage(m_name);
}

// --- transactions ----------------------------------------------------------------

void TkvAxInterface::BeginTransaction() {
    ExecSql(QStringLiteral("BEGIN TRANSACTION"));
    // Set only after the statement succeeded, so a failed BEGIN leaves nothing for the handler in
    // Execute to undo.
    m_inTransaction = true;
}
void TkvAxInterface::Commit() {
    ExecSql(QStringLiteral("COMMIT"));
    // Cleared only after the COMMIT succeeded; if it throws, the flag is still set and Execute
    // rolls back.
    m_inTransaction = false;
}
void TkvAxInterface::Rollback() {
    // Cleared first so that a ROLLBACK that throws is not tried again by the destructor. The count
    // is tested because the transaction may already be gone, for example after a script item ran
    // its own ROLLBACK.
    m_inTransaction = false;
    if (m_target->transactionCount() > 0) ExecSql(QStringLiteral("ROLLBACK"));
}

// --- the update of one database ---------------------------------------------------

bool TkvAxInterface::Execute(quint16 updateNo) {
    // True while triggers and foreign keys may be off, so the handler knows whether it has to
    // switch them on again.
    bool constraintsOff = false;
    try {
        // The version check and the reading of the script come before BEGIN, so a refused update
        // or an unreadable script ends with nothing to roll back.
        if (!CheckVersion(updateNo)) return false;
        LoadChangeScript();
        BeginTransaction();
        RunChangeScript(false);
        if (m_failures) throw kvp::Exception(QStringLiteral("Změnový script skončil s chybou."));
        LoadModInfo();
        if (m_package) {
            // Set before the call, because an abort or error halfway through leaves some tables
            // already switched off.
            constraintsOff = true;
            SwitchConstraints(false);
            RunMergers();
            TkvAxExpRightsRun::RunCorrection(*this);
            TkvAxExpOtherRun::RunCleanup(*this);
            // Switching the checks on validates the merged rows; a failure fails the merge.
            constraintsOff = false;
            SwitchConstraints(true);
            if (m_failures)
                throw kvp::Exception(
                    QStringLiteral("Aktualizace skončila s chybami (%1), databáze zůstává beze změny.")
                        .arg(m_failures));
        }
        // With a package, the second phase starts after the constraints are on again, so its
        // statements see the merged rows and are themselves checked.
        RunChangeScript(true);
        if (m_failures) throw kvp::Exception(QStringLiteral("Změnový script skončil s chybou."));
        WriteVersion(updateNo);
        Commit();
        Log(QString());
        Log(QStringLiteral("Změny zapsány do databáze."));
        Log(QString());
        return true;
    } catch (const std::exception& e) {
        // Remembered now because Rollback clears the flag, and the message about unwritten changes
        // belongs only to an update that had begun.
        const bool began = m_inTransaction;
        try {
            if (m_inTransaction) Rollback();
            if (constraintsOff) {
                // Switching on may count failures of its own; the old count is put back so that
                // the result reports the update's failures, not those of the restoring.
                const int failures = m_failures;
                SwitchConstraints(true);
                m_failures = failures;
            }
        } catch (const std::exception&) {
        }
        if (began) {
            Log(QString());
            Log(QStringLiteral("Změny NEBYLY zapsány do databáze."));
            Log(QString());
        }
        Log(QString());
        if (IsLockTimeout(e))
            Log(LockedMessage());
        else
            Log(WithError(QStringLiteral("Akce ukončena s chybou:"), e));
        // An exception alone does not count as a failure. With this minimum of 1, a false result
        // with zero failures can only mean that the database was already updated.
        if (m_failures == 0) m_failures = 1;
        return false;
    }
}

void TkvAxInterface::RunMergers() {
    // FormsChecked drives two mergers, with the containers merger between them, so keep the order
    // when adding one. ActionsAllChecked matters only when ActionsChecked is set as well.
    if (Flag("FormsChecked")) TkvAxExpForms::Run(*this);
    if (Flag("ContnsChecked")) TkvAxExpContns::Run(*this);
    if (Flag("FormsChecked")) TkvAxExpDataSets::Run(*this);
    if (Flag("ReportsChecked")) TkvAxExpReports::Run(*this);
    if (Flag("ActionsChecked")) {
        if (Flag("ActionsAllChecked"))
            TkvAxExpActions::RunAll(*this);
        else
            TkvAxExpActions::RunSelected(*this);
    }
    if (Flag("EntityChecked")) TkvAxExpEntity::Run(*this);
    if (Flag("AllChecked")) TkvAxExpOtherRun::RunAll(*this);
}

// For n = 41, a stored 41 lets the update run and logs it as number 42, a stored 42 means it was
// applied before and returns false without a failure, and other numbers count as a failure.
bool TkvAxInterface::CheckVersion(quint16 n) {
    const Rows r = Target(
        QStringLiteral("SELECT * FROM %1 WHERE verID='DBUN'").arg(QuoteName(QStringLiteral("_Versions"))));
    const QVariant v = r.value(0, QStringLiteral("verValue"));
    const quint16 stored = DecodeUpdateNo(IsNull(v) ? QString() : v.toString().trimmed());
    if (MatchesUpdateNo(stored, n)) {
        if (n != kUpdateNoWildcard) Log(QStringLiteral("Bude aplikována aktualizace č. %1").arg(int(n) + 1));
        return true;
    }
    // n + 1 is computed as int, so the modulo is needed to wrap 65535 to 0, just as the cast in
    // WriteVersion does.
    if (MatchesUpdateNo(stored, quint16((n + 1) % 65536))) {
        Log(QStringLiteral("Tato databáze již byla aktualizována."));
        return false;
    }
    NoteFailure();
    Log(QStringLiteral(
            "Databázi nelze aktualizovat!\r\nTato aktualizace je určena pro databázi na kterou byla "
            "aplikována aktualizace č. %1.\r\nČíslo poslední databázové aktualizace je však %2.")
            .arg(n)
            .arg(stored));
    return false;
}

// Stores n + 1, so after update 41 the value is 42: the next update in line matches and a repeat
// of this one is recognised. The wildcard number leaves the stored value alone.
void TkvAxInterface::WriteVersion(quint16 n) {
    if (n == kUpdateNoWildcard) return;
    const QString table = QStringLiteral("_Versions");
    TkvAxTarget t(*this, table, QStringLiteral("SELECT * FROM %1 WHERE verID='DBUN'").arg(QuoteName(table)),
                  QStringLiteral("verID"));
    const QString text = EncodeUpdateNo(quint16(n + 1));
    if (t.Count() > 0)
        t.Update(0, {{QStringLiteral("vervalue"), text}});
    else
        t.Append({{QStringLiteral("verid"), QStringLiteral("DBUN")}, {QStringLiteral("vervalue"), text}});
}

// The file is optional, but one that exists and cannot be read throws and so rolls the update
// back. Its bytes go into the first organization row, or into a new row with a fresh key when the
// table is empty.
void TkvAxInterface::LoadModInfo() {
    QFile f(m_folder + QLatin1String(kModInfoFile));
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly))
        throw kvp::Exception(QStringLiteral("Soubor %1 nelze číst: %2").arg(f.fileName(), f.errorString()));
    const QByteArray bytes = f.readAll();
    const QString table = QStringLiteral("_Organization");
    TkvAxTarget t(*this, table, QStringLiteral("SELECT * FROM ") + QuoteName(table), QStringLiteral("sogID"));
    if (t.Count() > 0)
        t.Update(0, {{QStringLiteral("sogmodinfo"), bytes}});
    else
        t.Append({{QStringLiteral("sogid"), kv::GuidWithoutDashes()}, {QStringLiteral("sogmodinfo"), bytes}});
}

void TkvAxInterface::LoadChangeScript() {
    const QString file = m_folder + QLatin1String(kPackageScriptFile);
    if (!QFileInfo::exists(file)) return;
    // The organization id decides which RunFor items are enabled. It is read before LoadModInfo
    // can insert a row, so a new database passes an empty id, which enables items regardless of
    // RunFor.
    const Rows r = Target(QStringLiteral("SELECT * FROM ") + QuoteName(QStringLiteral("_Organization")));
    const QVariant org = r.value(0, QStringLiteral("sogID"));
    m_script.LoadFromFile(file, IsNull(org) ? QString() : org.toString().trimmed());
}

// Runs the enabled items of one phase in file order. An ordinary error is counted and the next
// item still runs, so one pass logs the errors of the whole phase; Execute stops the update
// afterwards.
void TkvAxInterface::RunChangeScript(bool after) {
    if (m_script.Count() == 0 || !(after ? m_script.HasAfterItems() : m_script.HasBeforeItems())) return;
    Log(QStringLiteral("Spouštím změnový script..."));
    ProgressStart(m_script.Count());
    int run = 0;
    const quint8 phase = after ? 1 : 0;
    for (int k = 0; k < m_script.Count(); ++k) {
        const TkvAxScriptItem& item = m_script.Item(k);
        if (!item.Enabled || item.RunAt != phase) continue;
        // Each item runs one transaction level deeper than the merge: its COMMIT can end only
        // that level, and a level that is gone (ROLLBACK) or left open afterwards stops the merge
        // before anything else runs outside its transaction.
        const int depth = m_target->transactionCount();
        ExecSql(QStringLiteral("BEGIN TRANSACTION"));
        try {
            ExecSql(item.Text);
            ++run;
        } catch (const kvp::Exception& e) {
            // A lock timeout ends the phase at once, so that Execute can log the message about the
            // locked database.
            if (IsLockTimeout(e)) throw;
            NoteFailure();
            Log(QStringLiteral("Spuštění příkazu č. %1 (\"%2\") vyvolalo tuto chybu:")
                    .arg(QString::number(k + 1), item.ShortText()) +
                (IsEnglishMessage(e) ? u'\n' : u' ') + ReplaceLineBreaks(e.message().trimmed(), u' '));
        }
        // With depth 1 the count must be 2 here: an extra COMMIT leaves 1, a ROLLBACK 0 and an
        // unclosed BEGIN 3.
        if (m_target->transactionCount() != depth + 1) {
            NoteFailure();
            throw kvp::Exception(
                QStringLiteral("Příkaz č. %1 (\"%2\") ukončuje nebo otevírá transakci (COMMIT, ROLLBACK, "
                               "BEGIN TRANSACTION); změnový script nesmí řídit transakci aktualizace.")
                    .arg(QString::number(k + 1), item.ShortText()));
        }
        ExecSql(QStringLiteral("COMMIT"));
        ProgressStep();
    }
    // Czech needs three plural forms: 1, 2 to 4, and the rest including 0. Only items that
    // succeeded are counted.
    if (run == 1)
        Log(QStringLiteral("Spuštěn jeden příkaz"));
    else if (run >= 2 && run <= 4)
        Log(QStringLiteral("Spuštěny %1 příkazy").arg(run));
    else
        Log(QStringLiteral("Spuštěno %1 příkazů").arg(run));
    Log(QString());
}

// Handles the triggers of each listed table and the foreign keys that point to it, which may
// belong to tables outside the list. Failures are logged and counted, and the loop goes on to the
// next table.
void TkvAxInterface::SwitchConstraints(bool enable) {
    Log(QStringLiteral("%1 databázové objekty zpracovávaných tabulek...")
            .arg(enable ? QStringLiteral("Zapínám") : QStringLiteral("Vypínám")));
    Log(QString());
    ProgressStart(m_tables.size());
    for (int r = 0; r < m_tables.size(); ++r) {
        const QString table = m_tables.value(r, QStringLiteral("Name")).toString().trimmed();
        ExecSqlLogged(
            QStringLiteral("ALTER TABLE %1 %2 TRIGGER ALL")
                .arg(QuoteName(table), enable ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")));
        Rows fks;
        try {
            // rkeyid is the referenced table and fkeyid the one holding the key, so this finds
            // incoming references. Both names are compared in upper case so that a case-sensitive
            // collation still matches.
            fks = Target(
                QStringLiteral("SELECT C.name AS fkname,FT.name AS tablename FROM sysreferences R INNER JOIN "
                               "sysobjects C ON R.constid=C.id INNER JOIN sysobjects RT ON R.rkeyid=RT.id "
                               "INNER JOIN sysobjects FT ON R.fkeyid=FT.id WHERE UPPER(RT.name)=") +
                Lit(table.toUpper()));
        } catch (const kvp::Exception& e) {
            Log(e.message());
            NoteFailure();
        }
        // WITH CHECK makes the server validate the existing rows; a plain CHECK CONSTRAINT would
        // enable the key without testing what was merged while it was off.
        for (int i = 0; i < fks.size(); ++i)
            ExecSqlLogged(QStringLiteral("ALTER TABLE %1 %2 CONSTRAINT %3")
                              .arg(QuoteName(fks.value(i, QStringLiteral("tablename")).toString()),
                                   enable ? QStringLiteral("WITH CHECK CHECK") : QStringLiteral("NOCHECK"),
                                   QuoteName(fks.value(i, QStringLiteral("fkname")).toString())));
        ProgressStep();
        // An abort is honoured only while switching off; switching on has to reach the last table.
        if (!enable) CheckAbort();
    }
}

} // namespace orvex

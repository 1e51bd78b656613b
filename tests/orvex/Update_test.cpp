// The whole update of one database: version check, change script phases, the
// merge in one transaction, abort and failures.
#include "orvex/kvOrvexUpdateNo.h"
#include "OrvexTestSupport.h"

#include <QFile>

using namespace orvextest;

namespace {

const QDateTime kNew(QDate(2024, 1, 1), QTime(8, 0));

// Gives each test its own target database and an empty package folder. A test puts a script,
// package or mod info file into the folder, calls runUpdate on it and then checks the result, the
// log and the tables.
class Update : public ::testing::Test {
protected:
    void SetUp() override { target = createTarget(); }
    qint64 n(const QString& sql) { return count(*target, sql); }
    QString dbun() {
        return scalar(*target, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='DBUN'"))
            .toString();
    }
    // WriteOnly truncates, so a second call replaces the earlier script. The ASSERT leaves just
    // this helper, not the calling test.
    void writeScript(const QString& text) {
        QDir().mkpath(dir.path());
        QFile f(dir.filePath(QLatin1String(orvex::kPackageScriptFile)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLocal8Bit());
    }
    // The inserted row is the trace a script item leaves, and fryCount finds it by the same code.
    // The code goes into the SQL literal unescaped, so it must not contain a quote.
    static QString fry(const char* code) {
        return QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode) VALUES ('%1','%2')")
            .arg(id(code), QLatin1String(code));
    }
    qint64 fryCount(const char* code) {
        return n(QStringLiteral("SELECT COUNT(*) FROM _FormatRepository WHERE fryCode='%1'")
                     .arg(QLatin1String(code)));
    }
    std::unique_ptr<sqlclient::Connection> target;
    QTemporaryDir dir;
};

TEST_F(Update, ChangeScriptRunsBothPhasesForItsOrganisationWithoutPackageFile) {
    writeScript(QStringLiteral("/*# RunAt=0 #*/\r\n") + fry("BEFORE") + QStringLiteral("\r\n/*##*/\r\n") +
                QStringLiteral("/*# RunAt=1 #*/\r\n") + fry("AFTER") + QStringLiteral("\r\n/*##*/\r\n") +
                QStringLiteral("/*# RunAt=1;RunFor=0123456789ABCDEF0123456789ABCDEF #*/\r\n") +
                fry("OTHERORG") + QStringLiteral("\r\n/*##*/\r\n") +
                QStringLiteral("/*# RunAt=1; RunFor=%1 #*/\r\n").arg(kOrgGroup) + fry("MYORG") +
                QStringLiteral("\r\n/*##*/\r\n"));
    // No update number is stored yet and a run for number 0 is accepted. A successful run stores
    // its own number plus one, hence the 1 below.
    const RunResult r = runUpdate(*target, dir.path(), 0);
    ASSERT_TRUE(r.ok) << qPrintable(r.log.join(u'\n'));
    EXPECT_EQ(fryCount("BEFORE"), 1);
    EXPECT_EQ(fryCount("AFTER"), 1);
    EXPECT_EQ(fryCount("OTHERORG"), 0);
    EXPECT_EQ(fryCount("MYORG"), 1);
    EXPECT_EQ(dbun(), orvex::EncodeUpdateNo(1));
    // One item runs in phase 0. In phase 1 AFTER and MYORG run, while OTHERORG is left out of the
    // count, which gives two.
    EXPECT_TRUE(logHas(r, QStringLiteral("Spuštěn jeden příkaz")));
    EXPECT_TRUE(logHas(r, QStringLiteral("Spuštěny 2 příkazy")));
    EXPECT_FALSE(logHas(r, QStringLiteral("Vypínám databázové objekty"))); // no package file: no merge step
}

TEST_F(Update, FailingScriptStatementLeavesTheDatabaseUnchanged) {
    // The second item fails after the first has inserted its row, so the zero count below shows
    // that the row was rolled back. The log counts items from 1.
    writeScript(QStringLiteral("/*# RunAt=0 #*/\n") + fry("FIRST") +
                QStringLiteral("\n/*##*/\n/*# RunAt=0 #*/\nUPDATE NoSuchTable SET x=1\n/*##*/\n"));
    const RunResult r = runUpdate(*target, dir.path(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(
        logHas(r, QStringLiteral("Spuštění příkazu č. 2 (\"UPDATE NoSuchTable ...\") vyvolalo tuto chybu:")));
    EXPECT_TRUE(logHas(r, QStringLiteral("Změny NEBYLY zapsány do databáze.")));
    EXPECT_EQ(fryCount("FIRST"), 0);
    EXPECT_TRUE(dbun().isEmpty());
}

// A script item runs inside the update's transaction: one that would end it (or leave a level
// open) stops the update with nothing written, and the next run starts clean.
TEST_F(Update, ScriptItemThatEndsTheTransactionStopsTheUpdateWithNothingWritten) {
    const char* const enders[] = {"COMMIT", "COMMIT TRANSACTION", "ROLLBACK", "ROLLBACK TRANSACTION",
                                  "BEGIN TRANSACTION"};
    for (const char* ender : enders) {
        target = createTarget();
        // The ender follows an INSERT within one item, so the rows of both items are at stake. The
        // log quotes the first 19 characters of the item, which is why it shows the INSERT and not
        // the ender.
        writeScript(QStringLiteral("/*# RunAt=0 #*/\n") + fry("FIRST") + QStringLiteral("\n/*##*/\n") +
                    QStringLiteral("/*# RunAt=0 #*/\n") + fry("SECOND") + u'\n' + QLatin1String(ender) +
                    QStringLiteral("\n/*##*/\n/*# RunAt=1 #*/\n") + fry("THIRD") +
                    QStringLiteral("\n/*##*/\n"));
        const RunResult r = runUpdate(*target, dir.path(), 0);
        EXPECT_FALSE(r.ok) << ender;
        EXPECT_TRUE(logHas(r, QStringLiteral("Příkaz č. 2 (\"INSERT INTO _Format...\") ukončuje nebo otevírá "
                                             "transakci")))
            << ender << ": " << qPrintable(r.log.join(u'\n'));
        EXPECT_TRUE(logHas(r, QStringLiteral("Změny NEBYLY zapsány do databáze."))) << ender;
        EXPECT_EQ(fryCount("FIRST") + fryCount("SECOND") + fryCount("THIRD"), 0) << ender;
        EXPECT_TRUE(dbun().isEmpty()) << ender;
        // A level left open here would make the next run nest inside it, and that run's own commit
        // would not make its writes final.
        EXPECT_EQ(target->transactionCount(), 0) << ender;

        writeScript(QStringLiteral("/*# RunAt=0 #*/\n") + fry("FIRST") + QStringLiteral("\n/*##*/\n"));
        const RunResult again = runUpdate(*target, dir.path(), 0);
        EXPECT_TRUE(again.ok) << ender << ": " << qPrintable(again.log.join(u'\n'));
        EXPECT_EQ(fryCount("FIRST"), 1) << ender;
    }
    // A transaction the item opens and closes itself stays inside the update's.
    target = createTarget();
    // BEGIN raises the transaction level by one and COMMIT lowers it again, so the item ends at
    // the level it started with. The update's own transaction still decides whether INNER stays.
    writeScript(QStringLiteral("/*# RunAt=0 #*/\nBEGIN TRANSACTION\n") + fry("INNER") +
                QStringLiteral("\nCOMMIT\n/*##*/\n"));
    const RunResult r = runUpdate(*target, dir.path(), 0);
    EXPECT_TRUE(r.ok) << qPrintable(r.log.join(u'\n'));
    EXPECT_EQ(fryCount("INNER"), 1);
    EXPECT_EQ(dbun(), orvex::EncodeUpdateNo(1));
}

TEST_F(Update, AbortMidwayRollsBackAndKeepsTheUpdateNumber) {
    target->execute(QStringLiteral("INSERT INTO _Versions (verID,verValue) VALUES ('DBUN','%1')")
                        .arg(orvex::EncodeUpdateNo(4)));
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    for (const char* tag : {"F1", "F2", "F3", "F4"})
        addForm(p, tag, QLatin1String(tag), kOrgGroup, kNew);
    p.save(dir.path());
    int asked = 0;
    // The callback answers true from its 46th call on. The package has to cause at least that many
    // calls, or the merge would finish and the run succeed, so fewer forms may need a smaller
    // limit.
    const RunResult r = runUpdate(*target, dir.path(), 4, [&] { return ++asked > 45; });
    EXPECT_FALSE(r.ok);
    EXPECT_GT(asked, 45); // the abort came during the merge, not before it
    EXPECT_TRUE(logHas(r, QStringLiteral("Změny NEBYLY zapsány do databáze.")));
    EXPECT_TRUE(logHas(r, QStringLiteral("Akce ukončena s chybou: Předčasně ukončeno uživatelem.")));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmID='%1'").arg(id("F1"))), 0);
    EXPECT_EQ(dbun(), orvex::EncodeUpdateNo(4));
    // The constraints are on again: an orphan view is refused.
    EXPECT_THROW(target->execute(QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID) VALUES ('%1','%2')")
                                     .arg(id("V"), id("NOFORM"))),
                 kvp::Exception);
}

TEST_F(Update, UpdateNumbersDecideWhetherTheDatabaseIsUpdated) {
    // A stored 5 means that update 4 was the last one applied. Number 3 is therefore a mismatch
    // and counts as a failure, while number 4 stops the run without one.
    target->execute(QStringLiteral("INSERT INTO _Versions (verID,verValue) VALUES ('DBUN','%1')")
                        .arg(orvex::EncodeUpdateNo(5)));
    writeScript(QStringLiteral("/*# RunAt=0 #*/\n") + fry("RAN") + QStringLiteral("\n/*##*/\n"));
    RunResult r = runUpdate(*target, dir.path(), 3); // another update
    EXPECT_FALSE(r.ok);
    EXPECT_GT(r.failures, 0);
    EXPECT_TRUE(logHas(
        r,
        QStringLiteral("aplikována aktualizace č. 3.\r\nČíslo poslední databázové aktualizace je však 5.")));
    r = runUpdate(*target, dir.path(), 4); // this update was applied already
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failures, 0);
    EXPECT_TRUE(logHas(r, QStringLiteral("Tato databáze již byla aktualizována.")));
    EXPECT_EQ(fryCount("RAN"), 0);
    r = runUpdate(*target, dir.path(), orvex::kUpdateNoWildcard); // the wildcard: runs, writes no number
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(logHas(r, QStringLiteral("Bude aplikována")));
    EXPECT_EQ(fryCount("RAN"), 1);
    EXPECT_EQ(dbun(), orvex::EncodeUpdateNo(5));
}

TEST_F(Update, FailingRowFailsTheDatabasesUpdate) {
    PackageBuilder p(*target);
    p.flag("AllChecked").tableSetting(QStringLiteral("_FormatRepository"), QStringLiteral("Merge"), 1);
    p.add(QStringLiteral("_FormatRepository"),
          {{QStringLiteral("fryID"), id("GOOD")}, {QStringLiteral("fryCode"), QStringLiteral("GOOD")}});
    // The null key makes this row fail although the row before it is valid. One bad row must take
    // the good one with it, so GOOD is counted as 0 below.
    p.add(QStringLiteral("_FormatRepository"),
          {{QStringLiteral("fryID"), orvex::Null()}, {QStringLiteral("fryCode"), QStringLiteral("BAD")}});
    p.save(dir.path());
    const RunResult r = runUpdate(*target, dir.path(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(logHas(r, QStringLiteral("Chyba zápisu do tabulky _FormatRepository ():")));
    EXPECT_TRUE(logHas(r, QStringLiteral("Změny NEBYLY zapsány do databáze.")));
    EXPECT_EQ(fryCount("GOOD"), 0);
    EXPECT_TRUE(dbun().isEmpty());
}

TEST_F(Update, ForeignKeysThatFailWhenSwitchedOnAgainFailTheMerge) {
    PackageBuilder p(*target);
    p.flag("AllChecked").tableSetting(QStringLiteral("_FormView"), QStringLiteral("Merge"), 1);
    // The row names a form that does not exist, which goes unnoticed while the foreign keys are
    // off. The error comes when they are switched on again, early enough for the row to be rolled
    // back.
    p.add(QStringLiteral("_FormView"),
          {{QStringLiteral("frvID"), id("ORPHAN")}, {QStringLiteral("frv_frmID"), id("NOFORM")}});
    p.save(dir.path());
    const RunResult r = runUpdate(*target, dir.path(), 0);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(logHas(r, QStringLiteral("Zapínám databázové objekty zpracovávaných tabulek...")));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _FormView WHERE frvID='%1'").arg(id("ORPHAN"))), 0);
    EXPECT_TRUE(dbun().isEmpty());
}

TEST_F(Update, ModInfoIsStoredInTheOrganisationRow) {
    QFile f(dir.filePath(QLatin1String(orvex::kModInfoFile)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data holds a zero byte, where a length taken from the string
    // would end: 2 bytes, 7 letters and 2 more bytes make 11.
    f.write(QByteArray("\x01\x02modules\x00\xff", 11));
    f.close();
    // The folder holds neither a script nor a package, and the run must still succeed for the mod
    // info alone.
    ASSERT_TRUE(runUpdate(*target, dir.path(), 0).ok);
    EXPECT_EQ(scalar(*target, QStringLiteral("SELECT sogModInfo FROM _Organization")).toByteArray(),
              QByteArray("\x01\x02modules\x00\xff", 11));
}

} // namespace

// The library state behind the exports: registration, the run over the listed
// databases, the run log, the update number of the installation.
#include "core/util/kvScramble.h"
#include "Installation.h"
#include "orvex/kvOrvexUpdateNo.h"
#include "orvex/kvThinDll.h"

#include <mutex>
#include <QElapsedTimer>

using namespace orvextest;
using orvex::TkvThinDll;

namespace {

// Collects the log lines of a run through a plain function pointer plus an object pointer. The
// mutex guards appending to lines; has reads without it and is meant for use after run has
// returned.
struct Recorder {
    std::mutex m;
    QStringList lines;
    std::function<void(const QString&)> onLine;
    static void append(void* self, const char* line) {
        auto* r = static_cast<Recorder*>(self);
        const QString text = QString::fromUtf8(line);
        {
            std::lock_guard<std::mutex> lock(r->m);
            r->lines << text;
        }
        // Called after the lock is released, so a handler may take its time or call back into the
        // library without holding up the mutex.
        if (r->onLine) r->onLine(text);
    }
    bool has(const QString& text) {
        for (const QString& l : lines)
            if (l.contains(text)) return true;
        return false;
    }
};

// Both view and log are passed by address and must stay alive while the merge logs. Waiting here
// keeps them in scope and lets tests read the lines straight after the call.
void run(TkvThinDll& state, Recorder& log, const QString& package, int kind = 0, quint16 no = 0) {
    const OrvexLogView view{&log, &Recorder::append};
    state.StartMerge(nullptr, nullptr, &view, 0, kind, package, no);
    state.Wait();
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. If
// creation fails, the message is reported and the caller receives a null pointer.
std::unique_ptr<TkvThinDll> createState() {
    QString message;
    auto state = TkvThinDll::Create(&message);
    EXPECT_TRUE(state) << qPrintable(message);
    return state;
}

// Opens a connection of its own, so it sees what is stored in the database file. An empty string
// means that _Versions has no DBUN value, which the tests read as "no update recorded".
QString dbun(const QString& host) {
    auto conn = openFile(host);
    return scalar(*conn, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='DBUN'")).toString();
}

TEST(ThinDll, RegistrationChecksTheInstallationAndListsItsDatabases) {
    Installation inst;
    auto state = createState();
    QString message;
    EXPECT_FALSE(state->RegisterAppDir(inst.path(), 0, &message)); // no DB.ini
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ve zvoleném adresáři nebyla nalezena instalace")));
    // Each section tries one rule: DB1 has only a host, DB2 brings its own login without a
    // password, DB3 differs from DB2 in letter case alone, and DB4 has a password without a login.
    // UNO holds the encoded number 7.
    inst.writeIni(QStringLiteral("[DB]\nLogin=%1\nPswd=%2\nCount=4\nUNO=%3\n"
                                 "[DB1]\nHost=srv\n"
                                 "[DB2]\nHost=srv\nDbPostfix=B\nAlias=Plant B\nLogin=%4\n"
                                 "[DB3]\nHost=SRV\nDbPostfix=b\nAlias=plant b\n"
                                 "[DB4]\nHost=srv2\nPswd=%4\n")
                      .arg(kv::ScrambleToHex(QStringLiteral("sa")), kv::ScrambleToHex(QStringLiteral("pw")),
                           orvex::EncodeUpdateNo(7), kv::ScrambleToHex(QStringLiteral("own"))));
    message.clear();
    EXPECT_FALSE(state->RegisterAppDir(inst.path(), 5, &message)); // UNO is 7: neither 5 nor 6
    EXPECT_EQ(message, QStringLiteral(
                           "Tato aktualizace je určena pro produkt KV Didizivuraz,\nna který byla aplikována "
                           "aktualizace č. 5.\nČíslo poslední aplikované aktualizace je však 7."));
    EXPECT_TRUE(state->RegisterAppDir(inst.path(), 6, &message)); // already applied: may run again
    // Accepted although UNO is 7, so this number is not held to the comparison that refused 5.
    EXPECT_TRUE(state->RegisterAppDir(inst.path(), 65534, &message));
    // The checks below index the database list, so the test stops here if registration fails.
    ASSERT_TRUE(state->RegisterAppDir(inst.path(), 7, &message));
    // With DB3 dropped, the indexes no longer follow the section numbers: index 2 is DB4.
    ASSERT_EQ(state->Count(), 3); // DB3 repeats DB2 in other letter case
    EXPECT_EQ(state->Database(0).DisplayName, QStringLiteral("srv - Didizivuraz"));
    EXPECT_EQ(state->Database(1).DisplayName, QStringLiteral("srv - Didizivuraz_B (Plant B)"));
    // The state keeps credentials in scrambled form, hence the unscrambling before each
    // comparison.
    EXPECT_EQ(kv::UnscrambleHex(state->Database(0).Login), QStringLiteral("sa"));
    EXPECT_EQ(kv::UnscrambleHex(state->Database(1).Login), QStringLiteral("own"));
    EXPECT_TRUE(state->Database(1).Password.isEmpty()); // its own login, no password of its own
    EXPECT_EQ(kv::UnscrambleHex(state->Database(2).Password),
              QStringLiteral("pw")); // no login: both from [DB]
    // Databases start unticked, so tests that expect an update set Selected themselves.
    EXPECT_FALSE(state->Database(0).Selected);
}

// The database list is as long as the entries DB.ini holds, whatever its count says.
TEST(ThinDll, RegistrationListsTheEntriesThatExistWhateverTheCount) {
    Installation inst;
    // The count is two billion while only sections 1 and 7 exist. The gap shows that a missing
    // section does not end the listing, and the time limit below would catch a loop that counts up
    // to Count.
    inst.writeIni(QStringLiteral("[DB]\nCount=2000000000\n[DB1]\nHost=a\n[DB7]\nHost=b\n"));
    auto state = createState();
    QString message;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(state->RegisterAppDir(inst.path(), 0, &message));
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_EQ(state->Count(), 2);
    // The second position belongs to section DB7, since the list closes the gap.
    EXPECT_EQ(state->Database(1).DisplayName, QStringLiteral("b - Didizivuraz"));
}

TEST(ThinDll, SecondStateOfTheSameUserIsRefused) {
    Installation inst;
    auto first = createState();
    QString message;
    EXPECT_FALSE(TkvThinDll::Create(&message));
    EXPECT_EQ(message,
              QStringLiteral("Průvodce aktualizací je již spuštěn.\nNení povolen běh více instancí."));
    // Destroying the first state gives up its claim, so the same call now succeeds.
    first.reset();
    EXPECT_TRUE(TkvThinDll::Create(&message));
}

// Merges one package into two databases, where the second is prepared to fail, and follows the
// effects on both files, the log and DB.ini through three runs.
TEST(ThinDll, FailingDatabaseIsRolledBackAloneAndTheInstallationKeepsItsNumber) {
    Installation inst;
    const QString db1 = inst.database("one"), db2 = inst.database("two");
    // This row shares rtl_frcID and rtl_lngID with the package row below but has another rtlID.
    // The clash makes the write to _ReportTextsLang fail in db2, while db1 has no such row and
    // accepts it.
    openFile(db2)->execute(
        QStringLiteral("INSERT INTO _ReportTextsLang (rtlID,rtl_frcID,rtl_lngID) VALUES ('%1','%2',1029)")
            .arg(id("RTLTARGET"), id("FRC")));
    // DB3 points to the same file as DB1, but its alias makes it a separate entry. It stays
    // unticked to test the line about databases that were not chosen.
    inst.writeIni(
        QStringLiteral(
            "[DB]\nCount=3\n[DB1]\nHost=%1\n[DB2]\nHost=%2\nAlias=two\n[DB3]\nHost=%1\nAlias=not ticked\n")
            .arg(db1, db2));
    auto schemaSource = openFile(db1);
    PackageBuilder p(*schemaSource);
    // Merge is turned on for just two tables. _FormatRepository gives a harmless row whose absence
    // from db2 can be checked later, and _ReportTextsLang gives the row that clashes.
    p.flag("AllChecked")
        .tableSetting(QStringLiteral("_ReportTextsLang"), QStringLiteral("Merge"), 1)
        .tableSetting(QStringLiteral("_FormatRepository"), QStringLiteral("Merge"), 1);
    p.add(QStringLiteral("_FormatRepository"),
          {{QStringLiteral("fryID"), id("FRY")}, {QStringLiteral("fryCode"), QStringLiteral("merged")}});
    p.add(QStringLiteral("_ReportTextsLang"), {{QStringLiteral("rtlID"), id("RTLPKG")},
                                               {QStringLiteral("rtl_frcID"), id("FRC")},
                                               {QStringLiteral("rtl_lngID"), 1029}});
    // Closes this connection to db1 before the merge opens the same file; the builder already has
    // its columns.
    schemaSource.reset();
    QTemporaryDir package;
    p.save(package.path());

    auto state = createState();
    QString message;
    ASSERT_TRUE(state->RegisterAppDir(inst.path(), 0, &message));
    state->Database(0).Selected = state->Database(1).Selected = true;
    Recorder log;
    // Filled during the run by the handler below. The handler stays attached for the later runs
    // and goes on adding answers, so the list is compared before the second run starts.
    QVector<bool> abortAnswers;
    log.onLine = [&](const QString& line) {
        if (line.startsWith(QStringLiteral("====="))) { // between two databases: the run goes on
            QString q, i;
            abortAnswers << state->DoUserAbort(false, &q, &i);
        }
    };
    run(*state, log, package.path());
    // The package was run with number 0, so a successful database records 1, the number that
    // follows it.
    EXPECT_EQ(dbun(db1), orvex::EncodeUpdateNo(1));
    EXPECT_TRUE(dbun(db2).isEmpty());
    // The _FormatRepository row does not clash with anything, yet it must be missing too: the
    // failure undoes the whole update of db2, not only the table that failed.
    EXPECT_EQ(count(*openFile(db2),
                    QStringLiteral("SELECT COUNT(*) FROM _FormatRepository WHERE fryID='%1'").arg(id("FRY"))),
              0);
    EXPECT_FALSE(state->Database(0).Failed);
    EXPECT_TRUE(state->Database(1).Failed);
    EXPECT_TRUE(log.has(QStringLiteral("Chyba zápisu do tabulky _ReportTextsLang")));
    EXPECT_TRUE(log.has(
        QStringLiteral("Databáze %1 - Didizivuraz (not ticked) nebyla zvolena k aktualizaci.").arg(db1)));
    EXPECT_EQ(abortAnswers, (QVector<bool>{false, false}));
    QString q, i;
    // Once the run is over, the request to abort is granted at once and q stays empty.
    EXPECT_TRUE(state->DoUserAbort(true, &q, &i));
    EXPECT_TRUE(q.isEmpty());

    state->WriteUpdateNo(); // a database failed: the installation is not updated
    EXPECT_FALSE(inst.readIni().contains(QStringLiteral("UNO")));
    ASSERT_EQ(inst.logFiles().size(), 1);
    run(*state, log, package.path()); // in the same minute: a second file, the first kept
    EXPECT_EQ(inst.logFiles().size(), 2);
    EXPECT_TRUE(state->Database(1).Failed);

    // With the failing database unticked, the remaining ticked one succeeds. WriteUpdateNo then
    // stores 1, which shows that an unticked database does not hold the installation back.
    state->Database(1).Selected = false;
    run(*state, log, package.path());
    state->WriteUpdateNo();
    EXPECT_TRUE(inst.readIni().contains(QStringLiteral("UNO=") + orvex::EncodeUpdateNo(1)));
}

// Runs one registered state against several unusable inputs. Each case must produce its own log
// line, mark the database as failed and leave it without an update number.
TEST(ThinDll, BadPackagesAndUnsupportedTargetsGiveClearLines) {
    Installation inst;
    const QString db = inst.database("one");
    inst.writeIni(QStringLiteral("[DB]\nCount=1\n[DB1]\nHost=%1\n").arg(db));
    QFile good(QStringLiteral(KV_SOURCE_DIR "/tests/platform/jet/data/DateTestDatabase.mdb"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray mdb = good.readAll();
    struct Case {
        QByteArray bytes;
        int kind;
        const char* line;
    };
    // The second case cuts 1000 bytes, less than a page of 4096, so the file ends inside a page.
    // The third keeps exactly 8 pages, 32768 bytes, and passes a check of size alone. The last two
    // cases need no package bytes, because the target kind itself is refused.
    const Case cases[] = {
        {QByteArray("no database at all"), 0, "is not a Jet database"},
        {mdb.left(mdb.size() - 1000), 0, "is truncated or damaged"},
        // Cut at a page boundary: the size looks right, the pages of the table are gone.
        {mdb.left(8 * 4096), 0, "cannot be read whole"},
        {mdb, 0, "no such table: __AllTables"}, // a Jet file that is no update package
        {QByteArray(), 1, "Databáze Oracle nelze v této verzi aktualizovat"},
        {QByteArray(), 3, "Databázové soubory Jet nelze v této verzi aktualizovat"},
    };
    auto state = createState();
    QString message;
    ASSERT_TRUE(state->RegisterAppDir(inst.path(), 0, &message));
    state->Database(0).Selected = true;
    for (const Case& c : cases) {
        QTemporaryDir package;
        // A null array means that no package file is written at all. An empty but non-null array
        // would write a file of zero length, so isNull and isEmpty are not interchangeable here.
        if (!c.bytes.isNull()) {
            QFile f(QDir(package.path()).filePath(QLatin1String(orvex::kPackageDataFile)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        Recorder log;
        // The state, its registration and the tick carry over between cases; only the package
        // folder and the recorder are new, so a line from an earlier case cannot satisfy the check
        // below.
        run(*state, log, package.path(), c.kind);
        EXPECT_TRUE(log.has(QString::fromUtf8(c.line))) << c.line << "\n"
                                                        << qPrintable(log.lines.join(u'\n'));
        EXPECT_TRUE(state->Database(0).Failed) << c.line;
        EXPECT_TRUE(dbun(db).isEmpty()) << c.line;
        // The reader's English and the merge's Czech never share a line.
        for (const QString& line : log.lines)
            EXPECT_FALSE(line.contains(QStringLiteral("nelze načíst")) &&
                         line.contains(QStringLiteral("Jet")))
                << qPrintable(line);
    }
}

TEST(ThinDll, LanguageFilesAreClearedOnRequest) {
    Installation inst;
    // The files are empty, as only their names matter. The set mixes upper and lower case
    // extensions with two that must survive: an unrelated one, and DEUX, which merely begins like
    // a language extension.
    for (const char* name : {"a.ENU", "b.csy", "c.DEU", "keep.txt", "Didizivuraz.DEUX"}) {
        QFile f(inst.path(QLatin1String(name)));
        f.open(QIODevice::WriteOnly);
    }
    inst.writeIni(QStringLiteral("[DB]\nCount=1\n[DB1]\nHost=x\n"));
    auto state = createState();
    QString message;
    ASSERT_TRUE(state->RegisterAppDir(inst.path(), 0, &message));
    // With true the language files stay; the same call with false below removes them.
    state->ClearAppDir(true);
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("a.ENU"))));
    state->ClearAppDir(false);
    EXPECT_FALSE(QFile::exists(inst.path(QStringLiteral("a.ENU"))));
    EXPECT_FALSE(QFile::exists(inst.path(QStringLiteral("b.csy"))));
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("keep.txt"))));
    // Shows that the extension has to match as a whole, not just by its first three letters.
    EXPECT_TRUE(QFile::exists(inst.path(QStringLiteral("Didizivuraz.DEUX"))));
}

} // namespace

/*
 * Loads an installation's database list from DB.ini, merges a package into the selected databases
 * on a worker thread and stores the new update number. RegisterAppDir fills the list; StartMerge
 * starts RunMerge, which passes each selected entry to MergeOneDb. There TkvAxInterface does the
 * merge and reports through LogLine and SetProgress. The worker uses the list without a lock, so
 * it must not be registered anew during a run. WriteUpdateNo belongs after the run, since it reads
 * the abort flag and the Failed marks.
 */
#include "orvex/kvThinDll.h"

#include "core/util/kvScramble.h"
#include "orvex/kvAxInterface.h"
#include "orvex/kvOrvexUpdateNo.h"
#include "platform/win/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace orvex {

namespace {

std::mutex g_dialogsMutex;
OrvexDialogs g_dialogs{};

const char* const kLanguageMasks[] = {"*.ENU", "*.CSY", "*.DEU", "*.HUN", "*.PLK", "*.SKY",
                                      "*.BEL", "*.ETI", "*.HRV", "*.LTH", "*.LVI", "*.ROM",
                                      "*.SRL", "*.UKR", "*.RUS", "*.TRK", "*.SLV", "*.DAN"};

// The fixed name makes all instances meet at one file. The runtime folder belongs to one user, so
// users do not block each other there; in a shared temporary folder they do.
QString LockPath() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/Orvex_Mutex_{7054F6DE-5D81-4BF9-AF48-E452EA83C126}.lock");
}

} // namespace

// The table is copied, so the host's structure may go away after the call, but its context and
// functions must stay usable. Null restores the empty table, with which information goes to stderr
// and questions count as answered yes.
void SetHostDialogs(const OrvexDialogs* dialogs) {
    std::lock_guard<std::mutex> lock(g_dialogsMutex);
    g_dialogs = dialogs ? *dialogs : OrvexDialogs{};
}

void ShowInformation(const QString& text) {
    OrvexDialogs d;
    {
        // Copied under the lock and called after its release: a box can stay open for long, and a
        // callback that sets the dialogs again would otherwise block on this mutex.
        std::lock_guard<std::mutex> lock(g_dialogsMutex);
        d = g_dialogs;
    }
    if (d.information)
        d.information(d.context, text.toUtf8().constData());
    else
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

bool AskQuestion(const QString& text) {
    OrvexDialogs d;
    {
        std::lock_guard<std::mutex> lock(g_dialogsMutex);
        d = g_dialogs;
    }
    return d.question ? d.question(d.context, text.toUtf8().constData()) != 0 : true;
}

// Returns null and fills the message when the lock is not obtained, be it held elsewhere or its
// file impossible to create. The message is left alone on success.
std::unique_ptr<TkvThinDll> TkvThinDll::Create(QString* message) {
    auto lock = std::make_unique<QLockFile>(LockPath());
    lock->setStaleLockTime(0); // only a dead owner's lock is stale
    if (!lock->tryLock(0)) {
        *message = QStringLiteral("Průvodce aktualizací je již spuštěn.\nNení povolen běh více instancí.");
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<TkvThinDll> state(new TkvThinDll);
    state->m_lock = std::move(lock);
    return state;
}

TkvThinDll::~TkvThinDll() {
    // The worker uses this object's members, and destroying a joinable std::thread ends the
    // program.
    Wait();
}

void TkvThinDll::Wait() {
    // Must not be reached from the worker itself, for instance out of a host callback, because a
    // thread cannot join itself.
    if (m_worker.joinable()) m_worker.join();
}

QString TkvThinDll::PackagePassword() const {
    // No ini file is known until RegisterAppDir has got past its checks.
    if (m_iniPath.isEmpty()) return QString::fromLatin1(kDefaultPackagePassword);
    return kvwin::IniFile(m_iniPath).ReadString(QStringLiteral("Orvex"), QStringLiteral("PackagePassword"),
                                                QString::fromLatin1(kDefaultPackagePassword));
}

bool TkvThinDll::RegisterAppDir(const QString& folderArg, quint16 n, QString* message) {
    QString folder = QDir::fromNativeSeparators(folderArg);
    // File names are appended by plain concatenation here and in SaveLog, which both rely on the
    // closing slash.
    if (!folder.endsWith(u'/')) folder += u'/';
    const QString ini = folder + QStringLiteral("DB.ini");
    const bool program = QFileInfo::exists(folder + QStringLiteral("Didizivuraz")) ||
                         QFileInfo::exists(folder + QStringLiteral("Didizivuraz.exe"));
    if (!program || !QFileInfo::exists(ini)) {
        *message = QStringLiteral(
            "Ve zvoleném adresáři nebyla nalezena instalace produktu KV Didizivuraz.\nZvolte jiný.");
        return false;
    }
    kvwin::IniFile file(ini);
    const quint16 stored =
        DecodeUpdateNo(file.ReadString(QStringLiteral("DB"), QStringLiteral("UNO"), QString()));
    // The next number passes too because WriteUpdateNo stores n + 1, so the same update can be run
    // again: for n = 7 the stored 7 and 8 are accepted, 6 and 9 refused.
    if (!MatchesUpdateNo(stored, n) && !MatchesUpdateNo(stored, quint16((n + 1) % 65536))) {
        *message =
            QStringLiteral("Tato aktualizace je určena pro produkt KV Didizivuraz,\nna který byla aplikována "
                           "aktualizace č. %1.\nČíslo poslední aplikované aktualizace je však %2.")
                .arg(n)
                .arg(stored);
        return false;
    }
    // The refusals above come before any member changes, so a refused folder leaves the earlier
    // registration in force.
    m_databases.clear();
    const QString login = file.ReadString(QStringLiteral("DB"), QStringLiteral("Login"), QString());
    const QString password = file.ReadString(QStringLiteral("DB"), QStringLiteral("Pswd"), QString());
    // The sections DB1..DB<Count> the file holds: a damaged count cannot make the list longer.
    const int count = file.ReadInteger(QStringLiteral("DB"), QStringLiteral("Count"), 0);
    static const QRegularExpression entry(QStringLiteral("^DB([0-9]{1,9})$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QList<int> present;
    for (const QString& s : file.ReadSections())
        if (const auto m = entry.match(s.trimmed()); m.hasMatch()) {
            // This n is the section's number and hides the update number inside the block. At most
            // nine digits match, so the conversion cannot overflow an int.
            const int n = m.captured(1).toInt();
            if (n >= 1 && n <= count && !present.contains(n)) present << n;
        }
    // Numeric order puts DB2 before DB10. The indexes the host uses follow this order.
    std::sort(present.begin(), present.end());
    for (const int i : present) {
        const QString section = QStringLiteral("DB%1").arg(i);
        TkvDbInfo db;
        const QString postfix = file.ReadString(section, QStringLiteral("DbPostfix"), QString());
        db.DbName =
            postfix.isEmpty() ? QStringLiteral("Didizivuraz") : QStringLiteral("Didizivuraz_") + postfix;
        db.Host = file.ReadString(section, QStringLiteral("Host"), QString());
        const QString alias = file.ReadString(section, QStringLiteral("Alias"), QString());
        db.DisplayName = db.Host + QStringLiteral(" - ") + db.DbName;
        if (!alias.isEmpty()) db.DisplayName += QStringLiteral(" (") + alias + u')';
        db.Login = file.ReadString(section, QStringLiteral("Login"), QString());
        db.Password = file.ReadString(section, QStringLiteral("Pswd"), QString());
        // Login and password are replaced together, so an entry never pairs its own password with
        // the common login.
        if (db.Login.isEmpty()) {
            db.Login = login;
            db.Password = password;
        }
        db.DisplayNameUtf8 = db.DisplayName.toUtf8();
        bool duplicate = db.DisplayName.isEmpty();
        // The first entry of a name wins. The alias is part of the name, so one database under two
        // aliases stays listed twice.
        for (const TkvDbInfo& other : m_databases)
            duplicate = duplicate || other.DisplayName.compare(db.DisplayName, Qt::CaseInsensitive) == 0;
        if (!duplicate) m_databases.push_back(std::move(db));
    }
    m_appDir = folder;
    m_iniPath = ini;
    m_registeredUpdateNo = n;
    // With no entry left this is false and sets no message, although the folder is already
    // registered.
    return !m_databases.empty();
}

void TkvThinDll::StartMerge(const OrvexMainWindow* mainWindow, const OrvexProgressBar* progressBar,
                            const OrvexLogView* logView, qint32 reserved, int kind,
                            const QString& packageFolder, quint16 updateNo) {
    if (m_running) return; // one run at a time
    // A finished worker stays joinable until joined, and assigning a new thread over it would end
    // the program.
    Wait();
    // The callback tables are copied because the worker outlives this call.
    m_main = mainWindow ? *mainWindow : OrvexMainWindow{};
    m_progress = progressBar ? *progressBar : OrvexProgressBar{};
    m_log = logView ? *logView : OrvexLogView{};
    m_reserved = reserved;
    // Kind 2 denotes the package and cannot be a target, so it becomes 3 like every other value
    // besides 0 and 1.
    m_kind = kind == 0 ? 0 : kind == 1 ? 1 : 3;
    m_packageFolder = packageFolder;
    m_mergeUpdateNo = updateNo;
    // Both flags are set before the thread starts, so an abort requested right after this call is
    // not wiped out and DoUserAbort already sees the run.
    m_abort = false;
    m_running = true;
    m_worker = std::thread([this] { RunMerge(); });
}

void TkvThinDll::RunMerge() {
    m_logLines.clear();
    // Unselected entries are reset as well, or a failure from an earlier run would still hold back
    // WriteUpdateNo.
    for (TkvDbInfo& db : m_databases)
        db.Failed = false;
    if (m_main.setEnabled) m_main.setEnabled(m_main.context, 0);
    try {
        for (size_t i = 0; i < m_databases.size(); ++i) {
            // Checked between databases; within one the context asks through OnQueryAbort. With
            // three selected and an abort during the first, the loop stops at i = 1 and marks the
            // second and third as failed.
            if (m_abort) {
                // Each selected database the abort left out is named: the user must know
                // which of them still wait for the update.
                for (size_t j = i; j < m_databases.size(); ++j)
                    if (m_databases[j].Selected) {
                        m_databases[j].Failed = true;
                        LogLine(QStringLiteral("Databáze %1 nebyla aktualizována (aktualizace přerušena).")
                                    .arg(m_databases[j].DisplayName));
                    }
                break;
            }
            if (i > 0) {
                LogLine(QString());
                LogLine(QString(55, u'='));
            }
            TkvDbInfo& db = m_databases[i];
            if (db.Selected) {
                MergeOneDb(db);
            } else {
                LogLine(QString());
                LogLine(QStringLiteral("Databáze %1 nebyla zvolena k aktualizaci.").arg(db.DisplayName));
            }
        }
    } catch (const std::exception& e) {
        LogLine(QString());
        LogLine(QString::fromUtf8(e.what()));
    }
    // The log is saved and the run flag cleared before the window is enabled, so a host that
    // reacts to the enabling finds the run over.
    SaveLog();
    m_running = false;
    if (m_main.setEnabled) m_main.setEnabled(m_main.context, 1);
}

void TkvThinDll::MergeOneDb(TkvDbInfo& db) {
    // Declared outside the try so that it lives through the handler and is destroyed before the
    // progress is reset.
    std::unique_ptr<TkvAxInterface> context;
    try {
        TkvDatabaseInfo info;
        info.Kind = quint8(m_kind);
        info.DbName = db.DbName;
        info.Host = db.Host;
        info.Login = kv::UnscrambleHex(db.Login);
        info.Password = kv::UnscrambleHex(db.Password);
        context = std::make_unique<TkvAxInterface>(info, m_packageFolder, m_reserved, PackagePassword());
        context->OnLog = [this](const QString& line) { LogLine(line); };
        context->OnQueryAbort = [this] { return m_abort.load(); };
        context->OnProgress = [this](bool step, int value) { SetProgress(step, value); };
        LogLine(QString());
        LogLine(QStringLiteral("Spouštím aktualizaci databáze %1...").arg(db.DisplayName));
        LogLine(QString());
        if (context->Execute(m_mergeUpdateNo)) {
            LogLine(QString());
            LogLine(QStringLiteral("Úspěšně aktualizováno ..."));
        }
        // The mark follows the failure count, not the answer of Execute.
        db.Failed = context->Failures() > 0;
    } catch (const std::exception& e) {
        const auto* kv = dynamic_cast<const kvp::Exception*>(&e);
        LogLine(QString());
        // A lock timeout has its own message naming the database. Otherwise a kvp::Exception gives
        // its text directly, and other errors are decoded from UTF-8. Nothing is rethrown, so
        // RunMerge goes on to the next database.
        LogLine(IsLockTimeout(e) ? LockedDatabaseMessage(db.DisplayName)
                : kv             ? kv->message()
                                 : QString::fromUtf8(e.what()));
        db.Failed = true;
    }
    context.reset();
    SetProgress(false, 100);
}

// A text of several lines (an error under its Czech lead) reaches the log view line by line.
void TkvThinDll::LogLine(const QString& text) {
    QString lines = text;
    // CR LF must go first, or a CR would stay at the end of each line. An empty text splits into
    // one empty line, which is how callers write a blank one.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : lines.split(u'\n')) {
        m_logLines << line;
        if (m_log.appendLine) m_log.appendLine(m_log.context, line.toUtf8().constData());
    }
}

void TkvThinDll::SetProgress(bool step, int value) {
    // A step moves on by one, ignores the value and stops at the maximum; otherwise the value
    // becomes the new maximum and counting restarts at 0.
    if (step) {
        if (m_progressPos < m_progressMax) ++m_progressPos;
    } else {
        m_progressMax = value;
        m_progressPos = 0;
    }
    // Scales to 0..65535, rounding halves up: 1 of 2 gives (65535 + 1) / 2 = 32768. A maximum of 0
    // gives -1 instead of a division by zero, and qint64 is needed because the product exceeds an
    // int beyond 16384 steps.
    const int position =
        m_progressMax == 0 ? -1 : int(qint64(m_progressPos) * 65535 * 2 / m_progressMax + 1) / 2;
    if (m_progress.setPosition) m_progress.setPosition(m_progress.context, position);
}

// The run log goes to the installation folder, or to the per-user data folder when
// that cannot be written; an existing log is never overwritten.
void TkvThinDll::SaveLog() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm"));
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/Veltrano/Didizivuraz/Logs/");
    const QByteArray text = m_logLines.join(u'\n').toUtf8() + '\n';
    for (const QString& dir : {m_appDir, fallback}) {
        if (dir.isEmpty() || !QDir().mkpath(dir)) continue;
        // The stamp ends at the minute, so a second log within the same minute gets the suffix
        // "_2".
        for (int n = 1; n < 1000; ++n) {
            const QString name =
                dir + stamp + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".log");
            QFile f(name);
            if (f.exists()) continue;
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) break; // not writable: next folder
            // A short write removes the partial file and moves on to the next folder. If both
            // folders fail, m_lastLogFile keeps its former value.
            if (f.write(text) == text.size()) {
                m_lastLogFile = name;
                return;
            }
            f.remove();
            break;
        }
    }
}

// Shows nothing itself: it fills one of the texts and leaves the box, and RequestAbort after a
// yes, to the caller.
bool TkvThinDll::DoUserAbort(bool ask, QString* question, QString* information) {
    if (!m_running) return true;
    if (ask) {
        *question = QStringLiteral("Skutečně si přejete přerušit aktualizaci databáze !?");
    } else {
        *information = QStringLiteral("Probíhá aktualizace databáze\nPrůvodce nyní nelze uzavřít.");
    }
    return false;
}

void TkvThinDll::WriteUpdateNo() {
    // The wildcard fits any installation and so tells no next number to store.
    if (m_abort || m_registeredUpdateNo == kUpdateNoWildcard || m_iniPath.isEmpty()) return;
    for (const TkvDbInfo& db : m_databases)
        if (db.Failed) return; // the installation is not updated while one of its databases is not
    kvwin::IniFile file(m_iniPath);
    file.WriteString(QStringLiteral("DB"), QStringLiteral("UNO"),
                     EncodeUpdateNo(quint16(m_registeredUpdateNo + 1)));
    file.UpdateFile();
}

void TkvThinDll::ClearAppDir(bool keep) {
    if (keep || m_appDir.isEmpty()) return;
    QDir dir(m_appDir);
    // Qt matches these masks without regard to case, so "x.enu" goes too. Subfolders are not
    // searched, and a file that cannot be removed is passed over.
    for (const char* mask : kLanguageMasks)
        for (const QString& name : dir.entryList({QLatin1String(mask)}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
}

} // namespace orvex

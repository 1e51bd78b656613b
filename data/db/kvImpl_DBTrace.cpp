/*
 * Keeps the traced statements in memory and writes them out as a readable log and as a script of
 * the data-changing ones. Log is the entry point: it masks passwords first, adds the entry to the
 * trace list, and passes the statement on to the script list if IsScriptStatement accepts it. Both
 * files are rewritten in full from their lists, so whatever SetActive clears is gone from them
 * after the next write. The same masked text feeds both files.
 */
#include "data/db/kvImpl_DBTrace.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvLocaleFormats.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace kv {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// Separates the statement from the text that follows it in one string. The trace shows it as a
// line break, and the script takes what stands before the first mark.
const QString kLineMark = QStringLiteral("<$>");

QString nowText() {
    const TkvLocaleFormats* f = LocaleFormats();
    const QDateTime now = QDateTime::currentDateTime();
    return QLocale().toString(now, f->ShortDateFormat + QLatin1Char(' ') + f->LongTimeFormat);
}

bool startsWithText(const QString& AText, const QString& APrefix) {
    return AText.startsWith(APrefix, Qt::CaseInsensitive);
}

void saveLines(const QString& AFileName, const QStringList& ALines) {
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure
    // part-way leaves the previous log intact. A failed write also shows up as a failed commit.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file.errorString()));
    QString text;
    for (const QString& line : ALines)
        text += line + kCRLF;
    file.write(text.toUtf8());
    if (!file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, file.errorString()));
}

bool folderWritable(const QString& ADir) {
    // An empty folder name is refused up front, which makes TraceFolder fall back to the user's
    // log folder.
    if (ADir.isEmpty()) return false;
    const QFileInfo info(ADir);
    return info.isDir() && info.isWritable();
}

} // namespace

// Looks at the beginning of the text alone, so leading blanks would hide a statement; Log trims it
// first. "EXEC myProc" is accepted, "exec sp_who" is not.
bool IsScriptStatement(const QString& AStatement) {
    return startsWithText(AStatement, QStringLiteral("INSERT")) ||
           startsWithText(AStatement, QStringLiteral("DELETE")) ||
           startsWithText(AStatement, QStringLiteral("UPDATE")) ||
           (startsWithText(AStatement, QStringLiteral("EXEC")) &&
            !startsWithText(AStatement, QStringLiteral("EXEC sp_")));
}

void ApplySQLMonitor(const QList<QObject*>& AFactories, bool AActive) {
    // Entries without the IkvDSFactorySys interface, null ones included, fail the cast and are
    // skipped.
    for (QObject* f : AFactories)
        if (auto* sys = dynamic_cast<IkvDSFactorySys*>(f)) sys->SetSQLMonitor(AActive);
}

void TkvSQLTrace::SetActive(bool AActive) {
    // Setting the flag to the value it already has still starts a new trace. Log does not test the
    // flag, so the decision to trace lies with its caller.
    m_active = AActive;
    m_traceLines.clear();
    m_scriptLines.clear();
}

QString TkvSQLTrace::TraceFolder(const QString& AAppDir) {
    if (folderWritable(AAppDir)) return QDir(AAppDir).absolutePath() + QLatin1Char('/');
    return UserLogFolder();
}

QString TkvSQLTrace::UserLogFolder() {
    const QString dir =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/');
}

namespace {

// The string and binary literals of AText from AFrom on become '***'.
QString maskLiterals(const QString& AText, qsizetype AFrom) {
    // A doubled quote belongs to the literal, so 'O''Neil' is masked as one piece and not cut in
    // the middle. Text before AFrom is kept, which leaves the column list of an INSERT readable.
    static const QRegularExpression literal(QStringLiteral(R"(N?'(?:[^']|'')*'|\b0x[0-9A-Fa-f]+)"));
    return AText.left(AFrom) + AText.mid(AFrom).replace(literal, QStringLiteral("'***'"));
}

// Statements that write password columns or logins: the values they write.
QString maskPasswordWrites(QString AText) {
    const auto ci = QRegularExpression::CaseInsensitiveOption;
    // A password column (its name holds "pass", "pwd" or "pswd"; the users'
    // internal digest) compared with or set to a literal.
    static const QString column = QStringLiteral(R"((?:\w*(?:pass|pwd|pswd)\w*|usgInternal))");
    static const QRegularExpression assignment(
        QStringLiteral(R"((\[?\b%1\]?)(\s*=\s*)(N?'(?:[^']|'')*'|0x[0-9A-Fa-f]+))").arg(column), ci);
    // The name and the equals sign are put back from groups 1 and 2: "usrPwd = 'abc'" becomes
    // "usrPwd = '***'".
    AText.replace(assignment, QStringLiteral("\\1\\2'***'"));
    // An INSERT whose column list names a password column: every value.
    static const QRegularExpression insert(QStringLiteral(R"(\bINSERT\b[^(]*\(([^)]*)\)\s*VALUES\b)"), ci);
    static const QRegularExpression passwordColumn(QStringLiteral(R"(\b%1\b)").arg(column), ci);
    const QRegularExpressionMatch m = insert.match(AText);
    // Values are not matched to their columns, so the literals after VALUES are masked together:
    // "(usrName, usrPwd) VALUES (7, 'x')" keeps the 7 and loses the 'x'.
    if (m.hasMatch() && m.captured(1).contains(passwordColumn)) AText = maskLiterals(AText, m.capturedEnd());
    // The old and new password of sp_password.
    static const QRegularExpression spPassword(QStringLiteral(R"(\bsp_password\b)"), ci);
    const QRegularExpressionMatch sp = spPassword.match(AText);
    // The arguments may be given by position, with no name to recognize them by, so the literals
    // after the procedure name are masked regardless.
    if (sp.hasMatch()) AText = maskLiterals(AText, sp.capturedEnd());
    return AText;
}

} // namespace

QString TkvSQLTrace::Masked(const QString& AText) const {
    // Key=value passwords of connection texts and PASSWORD = '...' of logins.
    static const QRegularExpression connectionKey(
        QStringLiteral(R"(\b(Pswd|Password|PWD)(\s*=\s*)('(?:[^']|'')*'|[^;\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = maskPasswordWrites(AText);
    // An unquoted value runs to the next semicolon or line end: "PWD=abc;Server=x" becomes
    // "PWD=***;Server=x".
    text.replace(connectionKey, QStringLiteral("\\1\\2***"));
    if (Secrets)
        for (const QString& secret : Secrets())
            if (!secret.isEmpty()) text.replace(secret, QStringLiteral("***"));
    return text;
}

void TkvSQLTrace::Log(const QString& ASQL, const QString& AInfo, const QString& AAppDir) {
    if (startsWithText(ASQL, QStringLiteral("/*SCAC*/"))) return;
    const QString sql = Masked(ASQL);

    m_traceLines << nowText();
    // The replacement works on a copy because the mark in sql is still needed below to find the
    // end of the statement.
    if (!sql.trimmed().isEmpty()) m_traceLines << QString(sql).replace(kLineMark, kCRLF).trimmed();
    if (!AInfo.trimmed().isEmpty()) {
        QString info = Masked(AInfo);
        // Line breaks go before the marks are expanded; the other way round, the breaks made from
        // the marks would be flattened too.
        info.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        m_traceLines << info.replace(kLineMark, kCRLF).trimmed();
    }
    m_traceLines << QString();
    const QString folder = TraceFolder(AAppDir);
    saveLines(folder + QStringLiteral("sql.log"), m_traceLines);

    const int mark = sql.indexOf(kLineMark);
    const QString statement = (mark < 0 ? sql : sql.left(mark)).trimmed();
    if (IsScriptStatement(statement)) {
        // Statement and "GO" are added together, so each statement forms a batch of its own in the
        // script.
        m_scriptLines << statement << QStringLiteral("GO");
        saveLines(folder + QStringLiteral("sqlScript.log"), m_scriptLines);
    }
}

} // namespace kv

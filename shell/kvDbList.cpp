/*
 * Reads the database list into entries once, at construction, and answers later questions from
 * that copy. The usual path is Locate for the file, the constructor for the entries, ChooseIndex
 * for a position, then ConnectionText or WriteDefault with that position. Positions count from 0
 * in the list, while ids are the numbers of the file's sections, and the two differ as soon as a
 * number is missing. Credentials stay scrambled in the entries and are unscrambled only for the
 * connection text.
 */
#include "shell/kvDbList.h"

#include "core/util/kvScramble.h"
#include "platform/win/IniFile.h"

#include "core/util/kvFormat.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace kv {

namespace {

// Both the name of the common section and the prefix of the numbered ones.
const QString kDB = QStringLiteral("DB");

// An empty postfix gives the plain name without the underscore; "Test" gives "Didizivuraz_Test".
QString DatabaseName(const QString& APostfix) {
    return APostfix.isEmpty() ? QStringLiteral("Didizivuraz") : QStringLiteral("Didizivuraz_") + APostfix;
}

// The numbers n of the sections "DB<n>" the file holds, 1..ACount, ascending: the list is as
// long as its entries, whatever the count says.
QList<int> PresentEntries(const kvwin::IniFile& AIni, int ACount) {
    // Nine digits at most keep the number within an int. The common section "DB" has no digits and
    // so never counts as an entry.
    static const QRegularExpression name(QStringLiteral("^DB([0-9]{1,9})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<int> numbers;
    for (const QString& section : AIni.ReadSections())
        if (const auto m = name.match(section.trimmed()); m.hasMatch()) {
            const int n = m.captured(1).toInt();
            // With Count=3 and the sections DB1, DB3 and DB7 the result is 1 and 3, as 7 lies
            // above the count.
            if (n >= 1 && n <= ACount && !numbers.contains(n)) numbers << n;
        }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

TkvDbList::TkvDbList(const QString& AFileName) : m_fileName(AFileName) {
    const kvwin::IniFile ini(AFileName);
    const QString countText = ini.ReadString(kDB, QStringLiteral("Count"), QString()).trimmed();
    // A missing Count also gives -1, but its text is empty, so only a count that is written down
    // and negative here is reported.
    const int count = ini.ReadInteger(kDB, QStringLiteral("Count"), -1);
    if (!countText.isEmpty() && count < 0)
        m_problem =
            Format(QStringLiteral("The database list %s has a damaged entry count (Count=%s); it is read "
                                  "as 0."),
                   {AFileName, countText});
    m_default = ini.ReadInteger(kDB, QStringLiteral("Default"), 0);
    const QString login = ini.ReadString(kDB, QStringLiteral("Login"), QString());
    const QString password = ini.ReadString(kDB, QStringLiteral("Pswd"), QString());
    // Without a positive count the section DB itself describes the one entry, whose Id stays 0.
    if (count <= 0) {
        TDbInfo e;
        e.Host = ini.ReadString(kDB, QStringLiteral("Host"), QString());
        e.Database = DatabaseName(ini.ReadString(kDB, QStringLiteral("DbPostfix"), QString()));
        e.Login = login;
        e.Password = password;
        e.Alias = e.Host + QStringLiteral(" - ") + e.Database;
        m_entries << e;
        return;
    }
    const QList<int> present = PresentEntries(ini, count);
    if (present.size() < count)
        m_problem =
            Format(QStringLiteral("The database list %s announces %d entries (Count) but holds %d; the "
                                  "missing ones are left out."),
                   {AFileName, count, int(present.size())});
    for (const int n : present) {
        const QString section = kDB + QString::number(n);
        TDbInfo e;
        e.Id = n;
        e.Host = ini.ReadString(section, QStringLiteral("Host"), QString());
        e.Database = DatabaseName(ini.ReadString(section, QStringLiteral("DbPostfix"), QString()));
        e.Login = ini.ReadString(section, QStringLiteral("Login"), QString());
        // Login and password fall back to the common section separately, so an entry may override
        // just one of them.
        if (e.Login.isEmpty()) e.Login = login;
        e.Password = ini.ReadString(section, QStringLiteral("Pswd"), QString());
        if (e.Password.isEmpty()) e.Password = password;
        e.Alias = ini.ReadString(section, QStringLiteral("Alias"), QString());
        if (e.Alias.isEmpty()) e.Alias = e.Host + QStringLiteral(" - ") + e.Database;
        m_entries << e;
    }
}

// Ids 1 and 3 with 3 wanted give position 1. A number that matches no id is taken as a position
// and limited to the list: 9 gives 1 here too.
int TkvDbList::ChooseIndex(int ADbId) const {
    if (m_entries.isEmpty()) return -1;
    int wanted = ADbId >= 0 ? ADbId : m_default;
    if (wanted < 0) wanted = 0;
    if (wanted > 0)
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].Id == wanted) {
                wanted = i;
                break;
            }
    return qBound(0, wanted, int(m_entries.size()) - 1);
}

// AIndex must be a valid position; the -1 ChooseIndex returns for an empty list must not get here.
QString TkvDbList::ConnectionText(int AIndex) const {
    const TDbInfo& e = m_entries.at(AIndex);
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Host=") + e.Host + crlf + QStringLiteral("Database=") + e.Database + crlf +
           QStringLiteral("Login=") + UnscrambleHex(e.Login) + crlf + QStringLiteral("Pswd=") +
           UnscrambleHex(e.Password) + crlf;
}

bool TkvDbList::WriteDefault(int AIndex) const {
    kvwin::IniFile ini(m_fileName);
    if (ini.ReadString(kDB, QStringLiteral("LastAsDefault"), QString()) != QStringLiteral("1")) return false;
    // Stores the id, not the position, because ChooseIndex looks Default up by id. The m_default
    // read at construction stays as it was.
    ini.WriteString(kDB, QStringLiteral("Default"), QString::number(m_entries.at(AIndex).Id));
    ini.UpdateFile();
    return true;
}

QString TkvDbList::Locate(const QString& AAppDir) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) {
        const QString path = data + QStringLiteral("/Veltrano/Didizivuraz/DB.ini");
        if (QFileInfo::exists(path)) return path;
    }
    // Returned without a check that it exists; the constructor copes with a missing file.
    return QDir(AAppDir).filePath(QStringLiteral("DB.ini"));
}

} // namespace kv

// The domain queries of the login on Linux (see kvDomainInfo.h).
#include "core/util/kvDomainInfo.h"

#include <QFile>
#include <QHostInfo>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace kv {

namespace {

// Looks up the account of the effective user id and falls back to the USER variable when there is
// no entry. The name found points into the local buffer, so it is copied into a QString before
// returning.
QString accountName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

// Whether /etc/passwd lists the account: directory accounts come through SSSD or
// winbind and are not there.
bool listedInPasswd(const QString& AName) {
    QFile file(QStringLiteral("/etc/passwd"));
    // An unreadable file counts as listed, so AccountDomain does not take the account for a
    // directory account on missing evidence.
    if (!file.open(QIODevice::ReadOnly)) return true;
    // The colon ends the name field, so "ann" does not match a line starting with "anna:".
    const QByteArray prefix = AName.toLocal8Bit() + ':';
    while (!file.atEnd()) {
        if (file.readLine().startsWith(prefix)) return true;
    }
    return false;
}

// One existing file is enough; its content is not read.
bool hostJoined() {
    for (const char* path :
         {"/etc/sssd/sssd.conf", "/etc/krb5.keytab", "/var/lib/samba/private/secrets.tdb"}) {
        if (QFile::exists(QString::fromLatin1(path))) return true;
    }
    return false;
}

} // namespace

TkvDomainInfo::Facts TkvDomainInfo::CurrentFacts() {
    Facts facts;
    facts.computerName = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).toUpper();
    facts.accountName = accountName();
    // Needs the account name set just before.
    facts.listedLocally = listedInPasswd(facts.accountName);
    facts.dnsDomain = QHostInfo::localDomainName();
    facts.joined = hostJoined();
    return facts;
}

QString TkvDomainInfo::AccountDomain(const Facts& AFacts) {
    const QString& name = AFacts.accountName;
    if (name.isEmpty()) return QString();
    const qsizetype backslash = name.indexOf(QLatin1Char('\\'));
    if (backslash > 0) return name.left(backslash).toUpper();
    const qsizetype at = name.lastIndexOf(QLatin1Char('@'));
    // Text is needed on both sides of the "@"; a name such as "user@" goes on to the cases below.
    if (at > 0 && at + 1 < name.size()) return name.mid(at + 1).section(QLatin1Char('.'), 0, 0).toUpper();
    if (!AFacts.listedLocally && AFacts.joined && !AFacts.dnsDomain.isEmpty())
        return AFacts.dnsDomain.section(QLatin1Char('.'), 0, 0).toUpper();
    return AFacts.computerName; // a local account belongs to the computer
}

QString TkvDomainInfo::DomainUserName(const Facts& AFacts) {
    const QString domain = AccountDomain(AFacts);
    if (domain.isEmpty()) return QString();
    QString user = AFacts.accountName;
    // Section -1 is the part after the last backslash, or the whole name when there is none.
    user = user.section(QLatin1Char('\\'), -1);
    const qsizetype at = user.lastIndexOf(QLatin1Char('@'));
    if (at > 0) user.truncate(at);
    return domain + QLatin1Char('\\') + user;
}

bool TkvDomainInfo::IsDomainLogon(const Facts& AFacts) {
    const QString domain = AccountDomain(AFacts);
    // AccountDomain answers with the computer name for a local account, so the comparison is what
    // rules local logons out.
    return AFacts.joined && !AFacts.computerName.isEmpty() && !domain.isEmpty() &&
           !AFacts.dnsDomain.isEmpty() && domain.compare(AFacts.computerName, Qt::CaseInsensitive) != 0;
}

QString TkvDomainInfo::GetDnsDomainName() {
    return QHostInfo::localDomainName();
}

QString TkvDomainInfo::GetDomainUserName() {
    return DomainUserName(CurrentFacts());
}

bool TkvDomainInfo::IsDomainLogon() {
    return IsDomainLogon(CurrentFacts());
}

} // namespace kv

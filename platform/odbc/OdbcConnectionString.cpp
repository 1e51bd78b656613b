/*
 * Translates between connection-string dialects. Text is parsed into an ordered list of names and
 * values, changed there, and joined again with ODBC quoting. OLE DB strings, known by their
 * Provider, become driver strings for FreeTDS or MDB Tools, while a string without a Provider
 * passes through unchanged. Opening a connection starts from the client's parameters, whose host
 * may itself be such a string; a separately given database, login or password then overrides what
 * it says.
 */
#include "platform/odbc/OdbcConnectionString.h"

namespace kvodbc {

namespace {

bool nameIs(const QString& name, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Follows the order of the string, not of `names`: "Server=a;Data Source=b" gives "a" whichever
// name is listed first. Empty values are passed over, whereas attributeValue stops at the first
// matching name.
QString firstOf(const ConnectionAttributes& attributes, std::initializer_list<const char*> names) {
    for (const auto& a : attributes)
        if (nameIs(a.first, names) && !a.second.isEmpty()) return a.second;
    return QString();
}

} // namespace

// Keeps duplicates and empty values. From "x;UID= u1 ;PWD={a;b}" the piece "x" is skipped, "u1"
// loses its spaces and "a;b" keeps its semicolon. Each pass moves `i` forward or leaves the loop,
// so malformed text ends too.
ConnectionAttributes parseConnectionString(const QString& text) {
    ConnectionAttributes result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a piece without "=": skipped
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        const QString name = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == QLatin1Char(' '))
            ++i;
        QString value;
        const QChar open = i < n ? text[i] : QChar();
        if (open == QLatin1Char('{') || open == QLatin1Char('"') || open == QLatin1Char('\'')) {
            const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
            ++i;
            // A doubled closing character stands for one: {a}}b} gives a}b. Without a closing
            // quote the value runs to the end of the text.
            while (i < n) {
                if (text[i] == close) {
                    if (i + 1 < n && text[i + 1] == close) { // doubled: one literal character
                        value += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            // Anything between the closing quote and the next semicolon is dropped.
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (next < 0 ? n : next) - i).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (!name.isEmpty()) result.append({name, value});
    }
    return result;
}

QString attributeValue(const ConnectionAttributes& attributes, const QString& name) {
    for (const auto& a : attributes)
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) return a.second;
    return QString();
}

// Braces go around a value that holds a separator or a brace, or outer spaces that parsing would
// trim. "a}b;c" becomes "{a}}b;c}".
QString quoteAttribute(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && !value.contains(QLatin1Char('=')) &&
                       value == value.trimmed();
    if (plain) return value;
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString buildConnectionString(const ConnectionAttributes& attributes) {
    QStringList parts;
    // Empty values are left out, so callers can pass optional parts such as a port without testing
    // them.
    for (const auto& a : attributes)
        if (!a.second.isEmpty()) parts << a.first + QLatin1Char('=') + quoteAttribute(a.second);
    return parts.join(QLatin1Char(';'));
}

QString sqlServerConnectionString(const QString& host, const QString& database, const QString& login,
                                  const QString& password) {
    QString server = host.trimmed();
    QString port;
    // SQL Server writes the port after a comma: "sql1,1500" gives SERVER=sql1 and PORT=1500.
    // Without a comma the port stays empty and is not sent.
    const qsizetype comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    return buildConnectionString({{QStringLiteral("DRIVER"), FreeTdsDriver},
                                  {QStringLiteral("SERVER"), server},
                                  {QStringLiteral("PORT"), port},
                                  {QStringLiteral("DATABASE"), database},
                                  {QStringLiteral("UID"), login},
                                  {QStringLiteral("PWD"), password},
                                  {QStringLiteral("ClientCharset"), QStringLiteral("UTF-8")}});
}

QString accessConnectionString(const QString& fileName) {
    return buildConnectionString(
        {{QStringLiteral("DRIVER"), MdbToolsDriver}, {QStringLiteral("DBQ"), fileName}});
}

QString odbcConnectionString(const QString& text) {
    const ConnectionAttributes attributes = parseConnectionString(text);
    const QString provider = attributeValue(attributes, QStringLiteral("Provider")).trimmed();
    if (provider.isEmpty()) return text;
    // Only the start is compared, so a provider name with a version behind it still matches.
    auto providerIs = [&provider](const char* prefix) {
        return provider.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
    };
    if (providerIs("SQLOLEDB") || providerIs("SQLNCLI") || providerIs("MSOLEDBSQL")) {
        return sqlServerConnectionString(firstOf(attributes, {"Data Source", "Server", "Address", "Addr"}),
                                         firstOf(attributes, {"Initial Catalog", "Database"}),
                                         firstOf(attributes, {"User ID", "UID"}),
                                         firstOf(attributes, {"Password", "PWD"}));
    }
    if (providerIs("Microsoft.Jet.OLEDB") || providerIs("Microsoft.ACE.OLEDB"))
        return accessConnectionString(firstOf(attributes, {"Data Source"}));
    if (providerIs("MSDASQL")) {
        // MSDASQL is the OLE DB bridge to ODBC. Its Extended Properties hold a complete ODBC
        // string, which replaces the other attributes; without it they are passed on minus
        // Provider, which belongs to OLE DB.
        const QString extended = attributeValue(attributes, QStringLiteral("Extended Properties"));
        if (!extended.isEmpty()) return extended;
        ConnectionAttributes rest;
        for (const auto& a : attributes)
            if (!nameIs(a.first, {"Provider"})) rest.append(a);
        return buildConnectionString(rest);
    }
    return text;
}

QString connectionStringFromParams(const sqlclient::ConnectParams& params) {
    ConnectionAttributes attributes;
    if (params.host.contains(QLatin1Char('='))) {
        // Translating first means that a SQL Server provider string already uses DATABASE, UID and
        // PWD when the parameters are merged in below.
        attributes = parseConnectionString(odbcConnectionString(params.host));
    } else {
        attributes.append({QStringLiteral("DSN"), params.host});
    }
    // An existing name is overwritten in place so that it is not sent twice: host "DSN=shop;UID=a"
    // with login "b" gives "DSN=shop;UID=b". An empty parameter keeps what the host string says.
    auto setIfGiven = [&attributes](const QString& name, const QString& value) {
        if (value.isEmpty()) return;
        for (auto& a : attributes)
            if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
                a.second = value;
                return;
            }
        attributes.append({name, value});
    };
    setIfGiven(QStringLiteral("DATABASE"), params.database);
    setIfGiven(QStringLiteral("UID"), params.login);
    setIfGiven(QStringLiteral("PWD"), params.password);
    return buildConnectionString(attributes);
}

} // namespace kvodbc

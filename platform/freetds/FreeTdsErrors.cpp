#include "platform/freetds/FreeTdsErrors.h"
#include <cerrno>
#include <QStringList>

namespace sqlclient::freetds {

bool isLinkLostError(int dbErr, int osErr) {
    switch (dbErr) {
    case 10005: // DB-Library: connection failure on the open DBPROCESS
    case 10010: // DB-Library: read from the server failed
    case 10025: // DB-Library: write to the server failed
    case 20004: // SYBEREAD: read from the server failed
    case 20006: // SYBEWRIT: write to the server failed
    case 20009: // SYBECONN: server unavailable
    case 20017: // SYBESEOF: unexpected end of file from the server
    case 20047: // SYBEDDNE: DBPROCESS is dead
        return true;
    default:
        break;
    }
    switch (osErr) {
    case 10050: // network is down
    case 10052: // network dropped connection on reset
    case 10053: // connection aborted
    case 10054: // connection reset by peer
    case ENETDOWN:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case EPIPE:
        return true;
    default:
        return false;
    }
}

QString typeNameOfDbType(int t, bool variable) {
    switch (t) {
    case 47: // SYBCHAR: char and varchar (and the n-types, converted) come as SYBCHAR
    case 39:
        return variable ? QStringLiteral("varchar") : QStringLiteral("char");
    case 103:
        return QStringLiteral("nvarchar");
    case 35:
        return QStringLiteral("text");
    case 99:
        return QStringLiteral("ntext");
    case 48:
        return QStringLiteral("tinyint");
    case 52:
        return QStringLiteral("smallint");
    case 56:
    case 38:
        return QStringLiteral("int");
    case 127:
        return QStringLiteral("bigint");
    case 50:
    case 104:
        return QStringLiteral("bit");
    case 62:
    case 109:
        return QStringLiteral("float");
    case 59:
        return QStringLiteral("real");
    case 60:
    case 110:
        return QStringLiteral("money");
    case 122:
        return QStringLiteral("smallmoney");
    case 106:
        return QStringLiteral("decimal");
    case 108:
        return QStringLiteral("numeric");
    case 61:
    case 111:
        return QStringLiteral("datetime");
    case 58:
        return QStringLiteral("smalldatetime");
    case 40:
        return QStringLiteral("date");
    case 41:
        return QStringLiteral("time");
    case 42:
        return QStringLiteral("datetime2");
    case 43:
        return QStringLiteral("datetimeoffset");
    case 45:
        return variable ? QStringLiteral("varbinary") : QStringLiteral("binary");
    case 37:
        return QStringLiteral("varbinary");
    case 34:
        return QStringLiteral("image");
    case 36:
        return QStringLiteral("uniqueidentifier");
    default:
        return QString();
    }
}

bool parseTypeDeclaration(const QString& decl, DeclaredType& out) {
    const QString d = decl.trimmed().toLower();
    if (d.isEmpty()) return false;
    DeclaredType r;
    const qsizetype open = d.indexOf(QLatin1Char('('));
    r.name = (open < 0 ? d : d.left(open)).trimmed();
    if (open >= 0) {
        const qsizetype close = d.indexOf(QLatin1Char(')'), open);
        const QStringList args =
            d.mid(open + 1, (close < 0 ? d.size() : close) - open - 1).split(QLatin1Char(','));
        const bool numeric = r.name == QLatin1String("decimal") || r.name == QLatin1String("numeric");
        if (numeric) {
            r.precision = args.value(0).trimmed().toInt();
            r.scale = args.value(1).trimmed().toInt();
        } else if (args.value(0).trimmed() == QLatin1String("max")) {
            r.size = -1;
        } else {
            r.size = args.value(0).trimmed().toInt();
        }
    }
    out = r;
    return true;
}

} // namespace sqlclient::freetds

// The built-ins that read what the interpreter keeps of the batch and the
// session: the error a CATCH block handles, the transaction's state and the
// identity values the last inserts generated; and the RETURNING that OUTPUT adds.
#include "platform/tsql/TranslatorInternal.h"

namespace tsql {

namespace {

struct SessionFunction {
    const char* name;
    SessionValue value;
    const char* type;
    int size;
};

const SessionFunction kFunctions[] = {
    {"ERROR_NUMBER", SessionValue::ErrorNumber, "int", 0},
    {"ERROR_MESSAGE", SessionValue::ErrorMessage, "nvarchar", 4000},
    {"ERROR_SEVERITY", SessionValue::ErrorSeverity, "int", 0},
    {"ERROR_STATE", SessionValue::ErrorState, "int", 0},
    {"ERROR_LINE", SessionValue::ErrorLine, "int", 0},
    {"ERROR_PROCEDURE", SessionValue::ErrorProcedure, "nvarchar", 128},
    {"XACT_STATE", SessionValue::XactState, "smallint", 0},
    {"SCOPE_IDENTITY", SessionValue::ScopeIdentity, "numeric", 0},
    {"@@IDENTITY", SessionValue::Identity, "numeric", 0},
};

} // namespace

QString Translator::returningSql() const {
    if (m_returning.isEmpty()) return QString();
    QStringList cols{QStringLiteral("rowid")};
    for (const QString& c : m_returning)
        cols << quote(c);
    return QStringLiteral(" RETURNING ") + cols.join(QStringLiteral(", "));
}

bool Translator::sessionFunction(const QString& upper, const std::vector<Sql>& args, Sql& out) {
    if (upper == u"IDENT_CURRENT") { // any session's last value: the table's sequence
        out.text = QStringLiteral("tsql_ident_current(%1)")
                       .arg(args.empty() ? QStringLiteral("NULL") : args[0].text);
        out.type = makeType(QStringLiteral("numeric"), 0, 38, 0);
        return true;
    }
    for (const SessionFunction& f : kFunctions) {
        if (upper != QLatin1String(f.name)) continue;
        ParamSource p;
        p.kind = ParamSource::Kind::Session;
        p.literal = int(f.value);
        out.text = param(p);
        out.type = QLatin1String(f.type) == u"numeric" ? makeType(QStringLiteral("numeric"), 0, 38, 0)
                                                       : makeType(QString::fromLatin1(f.type), f.size);
        return true;
    }
    return false;
}

} // namespace tsql

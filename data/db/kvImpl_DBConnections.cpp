/*
 * Turns a row of _Connections into a connection text and, on request, into a connected factory.
 * The two lookups and CreateConnectionFactory each read the row and pass it to
 * FinalConnectionString, which finds the login, fills the placeholders and expands the macros. The
 * lookups answer false for a missing row or a blank text, where CreateConnectionFactory raises; a
 * damaged login raises in all three.
 */
#include "data/db/kvImpl_DBConnections.h"

#include "core/util/kvFormat.h"
#include "core/util/kvScramble.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "data/db/kvImpl_DBRows.h"

#include <QCoreApplication>

namespace kv {

namespace {

QString tr(const char* AText) {
    return QCoreApplication::translate("kvImpl_DB", AText);
}

// Tabs and line breaks lie below 0x20 and count as unreadable too, while an empty text passes.
bool readable(const QString& AText) {
    for (QChar c : AText)
        if (c.unicode() < 0x20 || c == QChar::ReplacementCharacter) return false;
    return true;
}

} // namespace

quint8 ConnectionTypeToKind(const QString& AConType) {
    if (AConType == u"1" || AConType == u"12" || AConType == u"13" || AConType == u"14") return 1;
    if (AConType == u"2") return 2;
    return 0;
}

// The last line serves "12" as well as unknown texts. CreateConnectionFactory asks only when the
// kind is 1, so there it can only mean "12".
quint8 ConnectionTypeToDialect(const QString& AConType) {
    if (AConType == u"1") return 0;
    if (AConType == u"13") return 2;
    if (AConType == u"14") return 3;
    return 1;
}

QString UnscrambleCredential(const QString& AScrambled, const QString& AConnectionCode) {
    const QString hex = AScrambled.trimmed();
    QString plain;
    try {
        plain = UnscrambleHex(hex);
    } catch (const Exception&) {
        // This character fails the readable() test below, so a decoding error ends in the same
        // message as an unreadable result.
        plain = QString(QChar::ReplacementCharacter);
    }
    // A damaged text or one scrambled with another key unscrambles to bytes that
    // are no readable UTF-8 text: it must not be sent anywhere.
    if (!readable(plain) || ScrambleToHex(plain).compare(hex, Qt::CaseInsensitive) != 0)
        throw Exception(Format(tr("The stored login of connection %s is damaged."), {AConnectionCode}));
    return plain;
}

TkvNamedConnections::TkvNamedConnections(IkvDBBase* ADB, TFactoryMaker AMakeFactory,
                                         TMainFactory AMainFactory)
    : m_db(ADB), m_makeFactory(std::move(AMakeFactory)), m_mainFactory(std::move(AMainFactory)) {}

// Login and password come as a pair from one source: from the row if it has a login, otherwise
// from the main connection. Without either source both placeholders are replaced by nothing. On
// false, S is left empty.
bool TkvNamedConnections::FinalConnectionString(const TkvRow& ARow, QString& S) {
    S = ARow.Text(QStringLiteral("conConnection")).trimmed();
    if (S.isEmpty()) return false;
    const QString code = ARow.Text(QStringLiteral("conCode"));
    QString login;
    QString password;
    if (!ARow.Text(QStringLiteral("conLogin")).trimmed().isEmpty()) {
        login = UnscrambleCredential(ARow.Text(QStringLiteral("conLogin")), code);
        password = UnscrambleCredential(ARow.Text(QStringLiteral("conPass")), code);
    } else if (IkvDSFactory* main = m_mainFactory ? m_mainFactory() : nullptr) {
        if (auto* sys = dynamic_cast<IkvDSFactorySys*>(main)) {
            login = sys->GetLogin();
            password = sys->GetPassword();
        }
    }
    S.replace(QStringLiteral("#LOGIN#"), login, Qt::CaseInsensitive);
    S.replace(QStringLiteral("#PASS#"), password, Qt::CaseInsensitive);
    S = Tools()->ExpandMacros(S, nullptr, false);
    return true;
}

bool TkvNamedConnections::GetConnectionStringByCode(const QString& ACode, QString& S) {
    // Cleared first, so that a code without a row does not leave the caller's old text in S.
    S.clear();
    const QList<TkvRow> rows =
        ReadRows(m_db, Format(QStringLiteral("SELECT * FROM [_Connections] WHERE conCode=%s AND conValid=1"),
                              {VarToQuotedSQL(ACode)}));
    return !rows.isEmpty() && FinalConnectionString(rows.first(), S);
}

bool TkvNamedConnections::GetConnectionStringByID(const QString& AID, QString& S) {
    S.clear();
    const QList<TkvRow> rows =
        ReadRows(m_db, Format(QStringLiteral("SELECT * FROM _Connections WHERE conID=%s"), {IdLiteral(AID)}));
    return !rows.isEmpty() && FinalConnectionString(rows.first(), S);
}

std::shared_ptr<IkvDSFactory> TkvNamedConnections::CreateConnectionFactory(const QString& AConnectionID) {
    const QList<TkvRow> rows =
        ReadRows(m_db, Format(QStringLiteral("SELECT * FROM _Connections WHERE conID=%s"),
                              {IdLiteral(AConnectionID)}));
    // No row at all reads as a blank connection text with an empty code.
    if (rows.isEmpty()) throw Exception(Format(tr("Blank connection string \"%s\"."), {QString()}));
    const TkvRow& row = rows.first();
    const QString code = row.Text(QStringLiteral("conCode"));
    const QString type = row.Text(QStringLiteral("conType"));
    // The type is checked before the text is built, so an unsupported type raises without its
    // login being unscrambled.
    const quint8 kind = ConnectionTypeToKind(type);
    if (kind == 0) throw Exception(Format(tr("Connection %s uses unsupported DB type."), {code}));
    QString connection;
    if (!FinalConnectionString(row, connection))
        throw Exception(Format(tr("Blank connection string \"%s\"."), {code}));
    std::shared_ptr<IkvDSFactory> factory = m_makeFactory ? m_makeFactory(kind) : nullptr;
    if (!factory)
        throw Exception(Format(kind == 1
                                   ? tr("Connection %s needs the ODBC back end, which is not available.")
                                   : tr("Connection %s: the SQL Server client is not available."),
                               {code}));
    // The dialect is set before connecting, and for kind 1 only. Type "14", for example, gives
    // kind 1 and dialect 3, while type "2" connects with no dialect set here.
    if (kind == 1) factory->SetDialect(ConnectionTypeToDialect(type));
    // If this raises, the local shared pointer releases the new factory and the caller gets none.
    factory->Connect(connection);
    return factory;
}

} // namespace kv

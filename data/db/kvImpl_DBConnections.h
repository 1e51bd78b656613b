#pragma once
// Named connections: rows of _Connections turned into final connection texts
// and connected dataset factories of the right back end.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"

#include <functional>
#include <memory>

namespace kv {

class TkvRow;

// "1", "12", "13", "14" -> 1 (ADO/ODBC), "2" -> 2 (SQL Server client), else 0.
quint8 ConnectionTypeToKind(const QString& AConType);
// "1" -> 0, "12" -> 1, "13" -> 2, "14" -> 3; any other text -> 1.
quint8 ConnectionTypeToDialect(const QString& AConType);

// A stored (scrambled) login or password in the clear. Text that is not the
// scrambled form of a readable text raises instead of handing garbage to a server.
QString UnscrambleCredential(const QString& AScrambled, const QString& AConnectionCode);

class TkvNamedConnections {
public:
    using TFactoryMaker = std::function<std::shared_ptr<IkvDSFactory>(quint8 AKind)>;
    using TMainFactory = std::function<IkvDSFactory*()>;

    // ADB reads _Connections; AMakeFactory creates an unconnected factory of a
    // back-end kind (nullptr when that back end is not available);
    // AMainFactory gives the main connection (its login and password fill rows
    // without a login of their own).
    TkvNamedConnections(IkvDBBase* ADB, TFactoryMaker AMakeFactory, TMainFactory AMainFactory);

    bool GetConnectionStringByCode(const QString& ACode, QString& S);
    bool GetConnectionStringByID(const QString& AID, QString& S);
    // A new factory connected to that connection; the caller owns it. Raises for
    // an unknown type, a blank connection text and every connection error; the
    // main connection is never touched.
    std::shared_ptr<IkvDSFactory> CreateConnectionFactory(const QString& AConnectionID);

    // The final text of one row: placeholders "#LOGIN#" and "#PASS#" filled,
    // then the macros expanded. False for an empty connection text.
    bool FinalConnectionString(const TkvRow& ARow, QString& S);

private:
    IkvDBBase* m_db;
    TFactoryMaker m_makeFactory;
    TMainFactory m_mainFactory;
};

} // namespace kv

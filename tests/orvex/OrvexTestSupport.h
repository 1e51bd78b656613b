#pragma once
// Test support of the merge library: seeded embedded target databases and update
// packages built directly as staging databases (nothing here writes Jet files),
// saved as package snapshots into a package folder.
#include "orvex/kvAxInterface.h"
#include "platform/jet/StagingDatabase.h"
#include "platform/sqlclient/SqlClient.h"
#include "platform/sqlfactory/ConnectionFactory.h"

#include <gtest/gtest.h>
#include <memory>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

namespace orvextest {

inline const QString kOrgGroup = QStringLiteral("3DDA443AE06935B84A7C2859C519E664");
inline const QString kDesignGroup = QStringLiteral("3EDCC491435B4394B1F217E408E85519");
inline const QString kForeignGroup = QStringLiteral("0000000000000000000000000000FFFF");
inline const QString kRootRight = QStringLiteral("FA6390FC5ACD428F99A7D3E7B256C282");

// A 32-character identifier made of a short tag (up to 30 characters), padded with zeros and
// ended by the tag's length, so that tags differing only in trailing zeros stay distinct:
// id("F1") = "F1000...0002", id("SQ1") != id("SQ10").
inline QString id(const char* tag) {
    const QString t = QString::fromLatin1(tag);
    Q_ASSERT(t.size() <= 30);
    return t.leftJustified(30, u'0') + QString::number(t.size()).rightJustified(2, u'0');
}

std::unique_ptr<sqlclient::Connection> createTarget();
// A database file made with the schema (and the tiny demo plant when `demo`).
void createTargetFile(const QString& path, bool demo = false);
QVariant scalar(sqlclient::Connection& conn, const QString& sql);
qint64 count(sqlclient::Connection& conn, const QString& sql);

class PackageBuilder {
public:
    // Package tables with the target's columns, the table list with every metadata
    // table the mergers write, and the import flags (all off).
    explicit PackageBuilder(sqlclient::Connection& schemaSource);
    PackageBuilder& flag(const char* name, bool on = true);
    PackageBuilder& add(const QString& table, const QVariantMap& values);
    // Changes one column of the table list's row of `table`.
    PackageBuilder& tableSetting(const QString& table, const QString& column, const QVariant& value);
    void save(const QString& folder);
    jet::StagingDatabase& db() { return m_db; }

private:
    jet::StagingDatabase m_db;
};

// A form with its Czech short text, one view and one control.
void addForm(PackageBuilder& p, const char* tag, const QString& name, const QString& group,
             const QDateTime& changed, const QString& viewGroup = QString());

struct RunResult {
    bool ok = false;
    QStringList log;
    int failures = 0;
};

// Runs the whole update of `target` from `folder` as the worker does.
RunResult runUpdate(sqlclient::Connection& target, const QString& folder, quint16 updateNo,
                    std::function<bool()> abortQuery = {});
inline bool logHas(const RunResult& r, const QString& text) {
    for (const QString& l : r.log)
        if (l.contains(text)) return true;
    return false;
}

} // namespace orvextest

#pragma once
// A fresh copy of a seeded embedded database file per test (the seeded file is
// made once per test run), a SQL Server factory connected to it, and service
// fakes for the language id and the macro expansion.
#include "data/mssql/kvMS_DSFactory.h"
#include "tests/common/kvNullServices.h"

#include <memory>
#include <QTemporaryDir>

namespace kvtest {

// Language 1033, no collation wrapper.
class SeedApp : public NullIkvApp {
public:
    int LangID = 1033;
    int GetLangID() override { return LangID; }
};

// Macros: "#YEAR#" becomes Year ("2026"), every other text stays.
class SeedTools : public NullIkvTools {
public:
    QString Year = QStringLiteral("2026");
    QString ExpandMacros(const QString& AText, IkvSqlParamProvider*, bool) override {
        return QString(AText).replace(QStringLiteral("#YEAR#"), Year);
    }
};

class SeededDatabase {
public:
    SeededDatabase();
    ~SeededDatabase();
    // "Host=file:<copy>..." of this test's copy.
    QString ConnectionString() const;
    QString Path() const { return m_path; }
    // A new factory connected to the copy.
    std::shared_ptr<kv::TkvDSFactory> Connect() const;

    std::shared_ptr<SeedApp> App = std::make_shared<SeedApp>();
    std::shared_ptr<SeedTools> Tools = std::make_shared<SeedTools>();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace kvtest

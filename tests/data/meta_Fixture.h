/*
 * Gives each test its own database copy and opens the connection in SetUp before creating the
 * maintenance object, which gets the factory as a raw pointer and a fixed language list of 1033
 * and 1029. Rows go in through exec and are checked through count, whose argument is everything
 * after FROM, condition included.
 */
#pragma once
// Metadata maintenance on a seeded database: a factory, the maintenance object
// over it, and helpers that insert rows and count them.
#include "data/db/kvImpl_DBMetadata.h"
#include "tests/data/db_TestSupport.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

// 32-digit identifiers made from a short name: "F" -> "F0000000000000000000000000000000".
inline QString Id(const char* AName) {
    return QString::fromLatin1(AName).leftJustified(32, QLatin1Char('0'));
}

class MetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        f = db.Connect();
        meta = std::make_unique<kv::TkvMetadataMaintenance>(f.get(), [] { return QList<int>{1033, 1029}; });
    }
    // ASSERT_TRUE leaves only this helper; the calling test runs on with the failure recorded.
    void exec(const QString& sql) { ASSERT_TRUE(f->ExecSQL(sql, true, true)) << sql.toStdString(); }
    int count(const QString& sql) { return f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM ") + sql); }
    void addText(int type, const QString& id, int language = 1033, const char* text = "text") {
        exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID, lnt_lngID, lntObjectID, lntShortText) VALUES "
                            "(%1, %2, '%3', '%4')")
                 .arg(type)
                 .arg(language)
                 .arg(id, QString::fromUtf8(text)));
    }
    int texts(int type, const QString& id) {
        return count(QStringLiteral("_LangText WHERE lnt_obtID=%1 AND lntObjectID='%2'").arg(type).arg(id));
    }
    void addRight(const QString& id, int type, const QString& object, const QString& parent = QString()) {
        ASSERT_TRUE(meta->AddRightObject(id, parent, QString::number(type), object, false));
    }

    // Members are destroyed in reverse: meta first, then the factory it points to, then the
    // database with its file.
    SeededDatabase db;
    std::shared_ptr<kv::TkvDSFactory> f;
    std::unique_ptr<kv::TkvMetadataMaintenance> meta;
};

} // namespace kvtest

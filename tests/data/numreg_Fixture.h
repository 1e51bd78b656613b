/*
 * Sets up two registers over one empty document table, both with prefix "AB" and length 8, so a
 * test can tell whether numbers are kept apart by register and not just by prefix. SetUp goes from
 * the table to its _Tables row, the definition naming the number column, and the registers, and
 * then creates the TkvDocNumReg on the same factory.
 */
#pragma once
// A document table "kvtDoc" with one number register definition on a seeded
// database, and helpers to add registers and stored numbers.
#include "core/util/kvSqlLiterals.h"
#include "data/db/kvImpl_DocNumReg.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

// Identifiers fill the whole char(32) column, so no blank padding gets into comparisons.
inline const QString kDocTable = QStringLiteral("11111111111111111111111111111111");
inline const QString kDocDefinition = QStringLiteral("22222222222222222222222222222222");
inline const QString kRegAB = QStringLiteral("AB000000000000000000000000000001");
inline const QString kRegOther = QStringLiteral("AB000000000000000000000000000002");

class NumRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        f = db.Connect();
        exec("CREATE TABLE kvtDoc (docID int NOT NULL PRIMARY KEY, docNumber varchar(20) NULL, doc_nrgID "
             "char(32) NULL,"
             " docKind int NULL, docValid bit NOT NULL DEFAULT 1)");
        exec(QStringLiteral("INSERT INTO _Tables (tblID, tblName, tblPrefix) VALUES ('%1', 'kvtDoc', 'doc')")
                 .arg(kDocTable));
        exec(QStringLiteral("INSERT INTO _NumRegDefinition (nrdID, nrd_tblID, nrdNRFieldName, nrdType) "
                            "VALUES ('%1', '%2', "
                            "'docNumber', 0)")
                 .arg(kDocDefinition, kDocTable));
        addRegister(kRegAB, "AB", 8, 0);
        addRegister(kRegOther, "AB", 8, 0);
        reg = std::make_unique<kv::TkvDocNumReg>(f.get());
    }

    void exec(const QString& sql) { ASSERT_TRUE(f->ExecSQL(sql, true, true)) << sql.toStdString(); }
    void exec(const char* sql) { exec(QString::fromLatin1(sql)); }
    // length covers the whole number, prefix included: "AB" with 8 leaves six digits for the
    // counter.
    void addRegister(const QString& id, const char* prefix, int length, int minimum,
                     const QString& definition = kDocDefinition) {
        // The prefix placeholder has no quotes of its own because VarToQuotedSQL supplies them.
        exec(QStringLiteral(
                 "INSERT INTO _NumReg (nrgID, nrg_nrdID, nrgPrefix, nrgLenght, nrgMinValue, nrgIsReadOnly, "
                 "nrgClosed, nrgDefault) VALUES ('%1', '%2', %3, %4, %5, 0, 0, 0)")
                 .arg(id, definition, kv::VarToQuotedSQL(QString::fromLatin1(prefix)))
                 .arg(length)
                 .arg(minimum));
    }
    void addNumber(const char* number, const QString& registerID = kRegAB, bool valid = true) {
        exec(QStringLiteral(
                 "INSERT INTO kvtDoc (docID, docNumber, doc_nrgID, docValid) VALUES (%1, '%2', '%3', %4)")
                 .arg(++m_lastID)
                 .arg(QString::fromLatin1(number), registerID)
                 .arg(valid ? 1 : 0));
    }

    SeededDatabase db;
    std::shared_ptr<kv::TkvDSFactory> f;
    std::unique_ptr<kv::TkvDocNumReg> reg;

private:
    // Counts up from 1 in each test, so rows a test inserts itself need a docID well beyond it,
    // such as 100.
    int m_lastID = 0;
};

} // namespace kvtest

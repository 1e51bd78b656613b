#pragma once
// A private in-memory embedded connection and helpers to run T-SQL on it.
#include "platform/tsql/EmbeddedConnection.h"
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <QDateTime>
#include <QString>
#include <QVariant>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace exectest {

inline std::unique_ptr<tsql::EmbeddedConnection>
openConnection(const QString& host = QStringLiteral(":memory:")) {
    auto c = std::make_unique<tsql::EmbeddedConnection>();
    sqlclient::ConnectParams p;
    p.host = host;
    p.database = QStringLiteral("Didizivuraz");
    c->open(p);
    return c;
}

class ExecTest : public ::testing::Test {
protected:
    void SetUp() override { db = openConnection(); }

    sqlclient::BatchResult run(const QString& batch) { return db->execute(batch); }
    // The first result set of a batch; fails the test when there is none.
    sqlclient::ResultSet rows(const QString& batch) {
        auto r = db->execute(batch);
        EXPECT_FALSE(r.resultSets.isEmpty()) << batch.toStdString();
        return r.resultSets.isEmpty() ? sqlclient::ResultSet{} : r.resultSets.first();
    }
    QVariant scalar(const QString& batch) {
        const auto rs = rows(batch);
        return rs.rows.isEmpty() || rs.rows[0].isEmpty() ? QVariant() : rs.rows[0][0];
    }
    // The error number a batch raises, 0 when it succeeds.
    int errorOf(const QString& batch, QString* message = nullptr) {
        try {
            db->execute(batch);
        } catch (const sqlclient::SqlError& e) {
            if (message) *message = e.message();
            return e.number();
        }
        return 0;
    }
    // Checks a table of (statement, expected) cases: `answer` gives a statement's result as text; a
    // statement the engine refuses reads "error N".
    template <class Case, class Answer> void expectAnswers(const Case* cases, size_t n, Answer answer) {
        for (size_t k = 0; k < n; ++k) {
            QString text, message;
            try {
                text = answer(QString::fromUtf8(cases[k].sql));
            } catch (const sqlclient::SqlError& e) {
                text = QStringLiteral("error %1").arg(e.number());
                message = e.message();
            }
            EXPECT_EQ(text, QString::fromUtf8(cases[k].expected))
                << cases[k].sql << " / " << message.toStdString();
        }
    }
    // One column of every row as text, joined by "," (NULL as "NULL").
    QString column(const QString& batch, int col = 0) {
        QStringList out;
        for (const auto& r : rows(batch).rows)
            out << (r[col].isNull() ? QStringLiteral("NULL") : r[col].toString());
        return out.join(u',');
    }

    std::unique_ptr<tsql::EmbeddedConnection> db;
};

} // namespace exectest

#pragma once
// Tables of cases: a batch and what it gives, every result set written as text
// ("a|b;c|d / e": cells by '|', rows by ';', result sets by " / ", NULL as NULL)
// or "error N" when it raises SQL Server's error N.
#include "exec_fixture.h"
#include <vector>

namespace exectest {

struct Case {
    const char* batch;
    const char* expected;
};

class CaseTest : public ExecTest {
protected:
    QString outcome(const QString& batch) {
        try {
            QStringList sets;
            for (const auto& rs : run(batch).resultSets) {
                QStringList rows;
                for (const auto& r : rs.rows) {
                    QStringList cells;
                    for (const QVariant& v : r)
                        cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                    rows << cells.join(u'|');
                }
                sets << rows.join(u';');
            }
            return sets.join(QStringLiteral(" / "));
        } catch (const sqlclient::SqlError& e) {
            return QStringLiteral("error %1").arg(e.number());
        }
    }
    // Runs the cases in order (later ones may read what earlier ones wrote).
    void expectCases(const std::vector<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(outcome(QString::fromUtf8(c.batch)), QString::fromUtf8(c.expected)) << c.batch;
    }
};

} // namespace exectest

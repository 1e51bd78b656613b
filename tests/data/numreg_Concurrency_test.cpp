// Two sessions taking numbers from one register at the same time on one
// database file never get the same number.
#include "tests/data/numreg_Fixture.h"

#include <atomic>
#include <thread>

using namespace kv;
using namespace kvtest;

namespace {

TEST_F(NumRegTest, TwoSessionsNeverTakeTheSameNumber) {
    constexpr int kPerSession = 200;
    std::shared_ptr<TkvDSFactory> second = db.Connect();
    std::atomic<int> nextID{1000};
    QStringList errors[2];
    QStringList numbers[2];

    auto session = [&](int index, TkvDSFactory* factory) {
        TkvDocNumReg own(factory);
        try {
            for (int i = 0; i < kPerSession; ++i)
                numbers[index] << own.TakeNumber(kRegAB, [&](const QString& n) {
                    factory->ExecSQL(
                        QStringLiteral(
                            "INSERT INTO kvtDoc (docID, docNumber, doc_nrgID) VALUES (%1, '%2', '%3')")
                            .arg(nextID++)
                            .arg(n, kRegAB),
                        true, true);
                });
        } catch (const std::exception& e) {
            errors[index] << QString::fromUtf8(e.what());
        }
    };
    std::thread a(session, 0, f.get());
    std::thread b(session, 1, second.get());
    a.join();
    b.join();

    ASSERT_TRUE(errors[0].isEmpty()) << errors[0].join(u'\n').toStdString();
    ASSERT_TRUE(errors[1].isEmpty()) << errors[1].join(u'\n').toStdString();
    QStringList all = numbers[0] + numbers[1];
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * kPerSession);
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT docNumber) FROM kvtDoc")),
              2 * kPerSession);
    EXPECT_EQ(reg->NextNumber(kRegAB), QStringLiteral("AB000401"));
}

} // namespace

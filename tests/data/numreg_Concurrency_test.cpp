// Two sessions taking numbers from one register at the same time on one
// database file never get the same number.
#include "platform/data/DataSet.h"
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

TEST_F(NumRegTest, TwoSessionsPostingRecordsNumberedBeforePostNeverShareANumber) {
    // The way document forms number a record: NextNumber in the before-post
    // handler, inside the post's transaction.
    constexpr int kPerSession = 100;
    std::shared_ptr<TkvDSFactory> second = db.Connect();
    std::atomic<int> nextID{1000};
    QStringList errors[2];

    auto session = [&](int index, TkvDSFactory* factory) {
        TkvDocNumReg own(factory);
        try {
            std::unique_ptr<kvdata::DataSet> docs(factory->CreateDataSet(
                QStringLiteral("SELECT docID, docNumber, doc_nrgID FROM kvtDoc WHERE 0=1"), true, true));
            AsDEO(docs.get())->SetOnBeforePostEarly([&](kvdata::DataSet* ds) {
                ds->fieldByName(QStringLiteral("docNumber")).setAsString(own.NextNumber(kRegAB));
            });
            docs->open();
            for (int i = 0; i < kPerSession; ++i) {
                docs->append();
                docs->fieldByName(QStringLiteral("docID")).setAsInteger(nextID++);
                docs->fieldByName(QStringLiteral("doc_nrgID")).setAsString(kRegAB);
                docs->post();
            }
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
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT docNumber) FROM kvtDoc")),
              2 * kPerSession);
}

} // namespace

// Two sessions taking numbers from one register at the same time on one
// database file never get the same number.
#include "platform/data/DataSet.h"
#include "tests/data/numreg_Fixture.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace kv;
using namespace kvtest;

namespace {

class TwoSessions : public NumRegTest {
protected:
    // Runs `work` on two threads at once, each with its own connection to the
    // database; the errors of both, empty when all went well.
    QStringList run(const std::function<void(int index, TkvDSFactory* factory)>& work) {
        std::shared_ptr<TkvDSFactory> second = db.Connect();
        QStringList errors[2];
        auto session = [&](int index, TkvDSFactory* factory) {
            try {
                work(index, factory);
            } catch (const std::exception& e) {
                errors[index] << QString::fromUtf8(e.what());
            }
        };
        std::thread a(session, 0, f.get());
        std::thread b(session, 1, second.get());
        a.join();
        b.join();
        return errors[0] + errors[1];
    }
    std::atomic<int> nextID{1000};
};

TEST_F(TwoSessions, NeverTakeTheSameNumber) {
    constexpr int kPerSession = 200;
    QStringList numbers[2];
    const QStringList errors = run([&](int index, TkvDSFactory* factory) {
        TkvDocNumReg own(factory);
        for (int i = 0; i < kPerSession; ++i)
            numbers[index] << own.TakeNumber(kRegAB, [&](const QString& n) {
                factory->ExecSQL(
                    QStringLiteral("INSERT INTO kvtDoc (docID, docNumber, doc_nrgID) VALUES (%1, '%2', '%3')")
                        .arg(nextID++)
                        .arg(n, kRegAB),
                    true, true);
            });
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    QStringList all = numbers[0] + numbers[1];
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * kPerSession);
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT docNumber) FROM kvtDoc")),
              2 * kPerSession);
    EXPECT_EQ(reg->NextNumber(kRegAB), QStringLiteral("AB000401"));
}

TEST_F(TwoSessions, PostingRecordsNumberedBeforePostNeverShareANumber) {
    // The way document forms number a record: NextNumber in the before-post
    // handler, inside the post's transaction.
    constexpr int kPerSession = 100;
    const QStringList errors = run([&](int, TkvDSFactory* factory) {
        TkvDocNumReg own(factory);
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
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(f->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT docNumber) FROM kvtDoc")),
              2 * kPerSession);
}

} // namespace

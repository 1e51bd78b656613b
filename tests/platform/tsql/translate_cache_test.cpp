// The translation cache: texts that differ only in literals share one compiled
// batch with the literals bound; literals written into the SQL keep entries apart.
#include "exec_fixture.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/TranslationCache.h"
#include <QTemporaryDir>

using namespace exectest;

TEST(LiftLiterals, KeyIgnoresLiteralValuesButKeepsEverythingElse) {
    const auto a =
        tsql::liftLiterals(u"SELECT * FROM T WHERE a='x' AND b=1 AND c=N'ž' /* 'not' 2 */ AND t1.d=1.5");
    const auto b =
        tsql::liftLiterals(u"SELECT * FROM T WHERE a='it''s' AND b=22 AND c=N'' /* 'not' 2 */ AND t1.d=7.2");
    EXPECT_EQ(a.key, b.key);
    ASSERT_EQ(b.values.size(), 4);
    EXPECT_EQ(b.values[0], QVariant(QStringLiteral("it's")));
    EXPECT_EQ(b.values[1], QVariant(qint64(22)));
    EXPECT_EQ(b.values[2], QVariant(QString()));
    EXPECT_DOUBLE_EQ(b.values[3].toDouble(), 7.2);
    EXPECT_NE(a.key, tsql::liftLiterals(u"SELECT * FROM T WHERE a='x' OR b=1 AND c=N'ž' AND t1.d=1.5").key);
    // A number where a text was gives another translation ('+' adds instead of joining).
    EXPECT_NE(a.key, tsql::liftLiterals(u"SELECT * FROM T WHERE a=1 AND b=1 AND c=N'ž' AND t1.d=1.5").key);
    // So does a decimal of another precision or scale (1.25 is numeric(3,2), 1.5 numeric(2,1)).
    EXPECT_NE(a.key, tsql::liftLiterals(u"SELECT * FROM T WHERE a='x' AND b=1 AND c=N'ž' AND t1.d=1.25").key);
}

namespace {

class CacheTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        run(QStringLiteral("CREATE TABLE T (id int NOT NULL PRIMARY KEY, name varchar(10), d datetime)"));
        run(QStringLiteral("INSERT INTO T VALUES (1, 'alpha', '2020-01-01') INSERT INTO T VALUES (2, 'beta', "
                           "'2020-06-01') INSERT INTO T VALUES (3, 'gamma', NULL)"));
        session = std::make_unique<tsql::EngineSession>(db->handle(), 99);
    }
    QString run2(const QString& batch) {
        QStringList out;
        for (const auto& r : session->execute(batch).resultSets.value(0).rows)
            out << r.value(0).toString();
        return out.join(u',');
    }
    std::unique_ptr<tsql::EngineSession> session;
};

} // namespace

TEST_F(CacheTest, LiteralsAreBoundIntoOneSharedTranslation) {
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id > 1 AND name <> 'beta'")),
              QStringLiteral("gamma"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id > 0 AND name <> 'gamma'")),
              QStringLiteral("alpha,beta"));
    // A date literal stays a date wherever the shared translation compares it with a date.
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id > 0 AND d >= '2020-06-01'")),
              QStringLiteral("beta"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id > 0 AND d >= '2020-1-1 0:0:0'")),
              QStringLiteral("alpha,beta"));
    EXPECT_EQ(session->cache().size(), 2);
}

TEST_F(CacheTest, TextAndNumberLiteralsDoNotShareATranslation) {
    // SQL Server: text + text joins, text + number converts the text and adds.
    EXPECT_EQ(run2(QStringLiteral("DECLARE @v varchar(5) SET @v='5' SELECT @v + '1'")), QStringLiteral("51"));
    EXPECT_EQ(run2(QStringLiteral("DECLARE @v varchar(5) SET @v='5' SELECT @v + 1")), QStringLiteral("6"));
}

TEST_F(CacheTest, InlineLiteralsKeepTheirOwnEntries) {
    EXPECT_EQ(run2(QStringLiteral("SELECT CONVERT(varchar(2), name) FROM T ORDER BY 1")),
              QStringLiteral("al,be,ga"));
    EXPECT_EQ(run2(QStringLiteral("SELECT CONVERT(varchar(3), name) FROM T ORDER BY 1")),
              QStringLiteral("alp,bet,gam"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name, id * -1 FROM T ORDER BY 2")),
              QStringLiteral("gamma,beta,alpha"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name, id * -1 FROM T ORDER BY 1")),
              QStringLiteral("alpha,beta,gamma"));
    EXPECT_EQ(session->cache().size(), 4);
}

TEST_F(CacheTest, SchemaChangesDropStaleTranslations) {
    EXPECT_EQ(session->execute(QStringLiteral("SELECT * FROM T WHERE id=1")).resultSets[0].columns.size(), 3);
    session->execute(QStringLiteral("ALTER TABLE T ADD extra bit"));
    EXPECT_EQ(session->cache().size(), 0); // DDL is never cached and clears the rest
    const auto rs = session->execute(QStringLiteral("SELECT * FROM T WHERE id=2")).resultSets[0];
    ASSERT_EQ(rs.columns.size(), 4);
    EXPECT_EQ(rs.columns[3].typeName, QStringLiteral("bit"));
    // A change made on another connection is seen too.
    run(QStringLiteral("ALTER TABLE T DROP COLUMN extra"));
    EXPECT_EQ(session->execute(QStringLiteral("SELECT * FROM T WHERE id=3")).resultSets[0].columns.size(), 3);
}

TEST_F(CacheTest, TextLiteralColumnsTakeTheirLengthFromEachRun) {
    auto first =
        session->execute(QStringLiteral("SELECT 'ab' AS t, name + 'x' AS u FROM T WHERE id=1")).resultSets[0];
    auto second =
        session->execute(QStringLiteral("SELECT 'abcdef' AS t, name + 'xyz' AS u FROM T WHERE id=1"))
            .resultSets[0];
    EXPECT_EQ(session->cache().size(), 1);
    EXPECT_EQ(first.columns[0].size, 2);
    EXPECT_EQ(second.columns[0].size, 6);
    EXPECT_EQ(second.rows[0][1].toString(), QStringLiteral("alphaxyz"));
    EXPECT_EQ(second.columns[1].size, -1); // no length that could cut a longer literal of another run
}

TEST_F(CacheTest, AFortyThousandKeyInListBindsEveryKey) {
    QStringList ids;
    for (int i = 0; i < 40000; ++i)
        ids << QString::number(i % 3 + 1);
    const QString text = QStringLiteral("SELECT COUNT(*) FROM T WHERE id IN (%1)").arg(ids.join(u','));
    EXPECT_EQ(run2(text), QStringLiteral("3"));
    // Too large to be kept by its exact text: found again by its lifted text.
    tsql::LiftedLiterals first, again;
    const tsql::CompiledBatchPtr batch = session->compile(text, first);
    EXPECT_EQ(session->compile(text, again), batch);
    EXPECT_EQ(again.values.size(), 40000);
    EXPECT_EQ(run2(text), QStringLiteral("3"));
}

TEST_F(CacheTest, TheSameTextAgainReusesItsBatchWithItsOwnLiterals) {
    const QString text = QStringLiteral("SELECT name FROM T WHERE id > 1 AND name <> 'beta'");
    tsql::LiftedLiterals first, again;
    const tsql::CompiledBatchPtr batch = session->compile(text, first);
    EXPECT_EQ(session->compile(text, again), batch);
    EXPECT_EQ(again.values, first.values);
    // A text differing only in a literal shares the batch but binds its own values.
    tsql::LiftedLiterals other;
    EXPECT_EQ(session->compile(QStringLiteral("SELECT name FROM T WHERE id > 0 AND name <> 'gamma'"), other),
              batch);
    EXPECT_EQ(other.values.value(1), QVariant(QStringLiteral("gamma")));
    EXPECT_EQ(session->cache().size(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(run2(text), QStringLiteral("gamma"));
        EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id > 0 AND name <> 'gamma'")),
                  QStringLiteral("alpha,beta"));
    }
}

TEST_F(CacheTest, TheSameTextSeesSchemaChangesOfEveryKind) {
    const QString text = QStringLiteral("SELECT * FROM T WHERE id=1");
    const auto columns = [&] { return session->execute(text).resultSets.value(0).columns.size(); };
    EXPECT_EQ(columns(), 3);
    session->execute(QStringLiteral("ALTER TABLE T ADD extra bit")); // on this session
    EXPECT_EQ(columns(), 4);
    run(QStringLiteral("ALTER TABLE T DROP COLUMN extra")); // on another
    EXPECT_EQ(columns(), 3);
    // Inside a transaction the added column shows; after the rollback it is gone.
    session->execute(QStringLiteral("BEGIN TRANSACTION"));
    session->execute(QStringLiteral("ALTER TABLE T ADD extra bit"));
    EXPECT_EQ(columns(), 4);
    session->execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(columns(), 3);
    // Written rows show at once: only translations are kept, never data.
    session->execute(QStringLiteral("BEGIN TRANSACTION"));
    session->execute(QStringLiteral("UPDATE T SET name='changed' WHERE id=1"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id=1")), QStringLiteral("changed"));
    session->execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(run2(QStringLiteral("SELECT name FROM T WHERE id=1")), QStringLiteral("alpha"));
}

TEST(TranslationCacheFile, TheSameTextSeesASchemaChangeMadeByAnotherConnection) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("cache.sqlite"));
    auto one = openConnection(host);
    auto two = openConnection(host);
    one->execute(QStringLiteral("CREATE TABLE T (id int NOT NULL PRIMARY KEY, name varchar(10))"));
    one->execute(QStringLiteral("INSERT INTO T VALUES (1, 'alpha')"));
    const QString text = QStringLiteral("SELECT * FROM T");
    EXPECT_EQ(two->execute(text).resultSets.value(0).columns.size(), 2);
    one->execute(QStringLiteral("ALTER TABLE T ADD extra varchar(5) NOT NULL DEFAULT 'x'"));
    const auto rs = two->execute(text).resultSets.value(0);
    ASSERT_EQ(rs.columns.size(), 3);
    EXPECT_EQ(rs.rows.value(0).value(2).toString(), QStringLiteral("x"));
}

TEST(TranslationCacheExactTexts, TextsSentOnceAreNotKeptAndDoNotPushOutRepeatedOnes) {
    tsql::TranslationCache cache;
    auto batch = std::make_shared<tsql::CompiledBatch>();
    const QString repeated = QStringLiteral("SELECT name FROM T WHERE id=1");
    tsql::LiftedLiterals lifted = tsql::liftLiterals(repeated);
    tsql::LiftedLiterals found;
    cache.remember(0, repeated, lifted, batch);
    EXPECT_EQ(cache.findExact(0, repeated, found), nullptr); // sent once: not kept by its text
    cache.remember(0, repeated, lifted, batch);
    EXPECT_EQ(cache.findExact(0, repeated, found), batch); // sent again: kept
    // Far more one-off texts (posted rows) than the exact level holds.
    for (int i = 0; i < 5000; ++i) {
        const QString once = QStringLiteral("INSERT INTO T VALUES (%1, 'row %1')").arg(i);
        cache.remember(0, once, tsql::liftLiterals(once), batch);
    }
    EXPECT_EQ(cache.findExact(0, repeated, found), batch);
    EXPECT_EQ(found.values, lifted.values);
    EXPECT_EQ(cache.findExact(0, QStringLiteral("INSERT INTO T VALUES (7, 'row 7')"), found), nullptr);
}

// Every statement template the program sends to its main database, filled as in
// common/TemplateFiller.h (names standing for tables or columns filled with real
// ones, see TemplateRunFills.h), runs on a seeded database file with the tiny
// demo plant and the schema's routines. Statements run inside a transaction that
// is rolled back afterwards, so none sees another's changes.
//
// Templates that do not run yet are listed in TemplateRunKnownFailures.h with the
// reason. The test fails when a template outside that list fails, and when a
// listed one runs (take it off the list), so the list only shrinks.
#include "common/TemplateFiller.h"
#include "EmbeddedTestSupport.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "TemplateRunFills.h"
#include "TemplateRunKnownFailures.h"
#include <QTemporaryDir>

using namespace schematest;

namespace {

// The error a template raised; empty when it ran to the end.
QString runRolledBack(sqlclient::Connection& conn, const QString& text) {
    QString error;
    try {
        conn.execute(QStringLiteral("BEGIN TRANSACTION"));
        conn.execute(text);
    } catch (const sqlclient::SqlError& e) {
        error = QStringLiteral("%1: %2").arg(e.number()).arg(e.message());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    try {
        if (conn.transactionCount() > 0) conn.execute(QStringLiteral("ROLLBACK TRANSACTION"));
    } catch (const std::exception& e) {
        if (error.isEmpty()) error = QStringLiteral("rollback: ") + QString::fromUtf8(e.what());
    }
    return error;
}

} // namespace

TEST(TemplateRun, EveryMainStatementRunsOnTheSchema) {
    QString missing;
    const std::vector<templates::Template> list = templates::loadTemplates(
        QStringLiteral(KV_SOURCE_DIR "/tests/platform/tsql/data/tsql-templates.tsv"), &missing);
    ASSERT_FALSE(list.empty()) << "template list not found: " << missing.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("templates.sqlite"));
    params.database = QStringLiteral("Didizivuraz");
    ASSERT_EQ(schema::ensureEmbeddedDatabase(params, kAdminPassword), schema::EnsureResult::Created);
    auto conn = std::make_unique<tsql::EmbeddedConnection>();
    if (!conn->isOpen()) conn->open(params);
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);

    const QHash<int, QString>& known = templateRunKnownFailures();
    int tried = 0, ran = 0, skipped = 0;
    QStringList unexpected, nowPassing;
    for (const templates::Template& t : list) {
        if (t.kind != QLatin1String("stmt")) continue;
        QString text;
        if (!templateRunText(t, &text)) {
            ++skipped;
            continue;
        }
        ++tried;
        const QString error = runRolledBack(*conn, text);
        if (error.isEmpty()) {
            ++ran;
            if (known.contains(t.id)) nowPassing << QString::number(t.id);
        } else if (!known.contains(t.id)) {
            unexpected << QStringLiteral("%1: %2\n  %3").arg(t.id).arg(error, text.simplified().left(400));
        }
    }
    std::printf(
        "[ templates ] %d statements tried, %d ran, %d known failures, %d skipped (pieces of a statement)\n",
        tried, ran, tried - ran, skipped);
    EXPECT_GT(tried, 900) << "the template list was not read";
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.size() << " templates failed outside the known list:\n"
                                      << unexpected.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(nowPassing.isEmpty()) << "known failures that run now (take them off the list): "
                                      << nowPassing.join(QStringLiteral(", ")).toStdString();
}

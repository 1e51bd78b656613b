// Every SQL template the program sends to its main database must parse. The
// templates and the filling of their placeholders are in common/TemplateFiller.h;
// rows with target "main" are used.
#include "common/TemplateFiller.h"
#include "platform/tsql/AstPrinter.h"
#include "platform/tsql/ParseError.h"
#include "platform/tsql/Parser.h"
#include <gtest/gtest.h>

namespace {

using namespace templates;

TEST(ParserCorpus, EveryMainTemplateParses) {
    // When nothing can be loaded, this receives the text shown in the skip message.
    QString missing;
    const std::vector<Template> templates =
        loadTemplates(QStringLiteral(KV_TEST_DATA_DIR "/tsql-templates.tsv"), &missing);
    // A missing list skips the test instead of failing it, so the suite can run without the data
    // file.
    if (templates.empty()) GTEST_SKIP() << "template list not found: " << missing.toStdString();

    int tried = 0, skipped = 0;
    QStringList failures;
    for (const Template& t : templates) {
        QString text;
        const FragmentUse use = prepare(t, &text);
        // Fragments that cannot stand alone are counted, not parsed, so the final message shows
        // how much was left out.
        if (use == FragmentUse::Skip) {
            ++skipped;
            continue;
        }
        ++tried;
        try {
            // A bare condition is not a statement, so parseBatch would reject it.
            if (use == FragmentUse::Expression) {
                tsql::parseExpression(text);
            } else {
                const tsql::ast::Batch batch = tsql::parseBatch(text);
                // The canonical text parses back to itself.
                const QString printed = tsql::printStatements(batch.statements);
                // If the printed text does not parse, the error lands in the same catch as one
                // from the template, and is listed with the original text.
                const QString again = tsql::printStatements(tsql::parseBatch(printed).statements);
                if (printed != again)
                    failures << QStringLiteral("%1: printer round trip differs:\n  %2\n  %3")
                                    .arg(t.id)
                                    .arg(printed, again);
            }
        } catch (const tsql::ParseError& e) {
            // Failures are gathered so that one run lists all of them.
            failures
                << QStringLiteral("%1: %2 [%3]\n  %4").arg(t.id).arg(e.message()).arg(e.position()).arg(text);
        }
    }
    // Without this lower bound, a list that loaded only in part could pass with few templates
    // tried.
    EXPECT_GT(tried, 1000) << "the template list was not read";
    RecordProperty("templates_parsed", tried);
    RecordProperty("fragments_skipped", skipped);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " of " << tried << " templates failed (" << skipped
                                    << " cut-off fragments skipped):\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// Fuzzes the T-SQL front end: any text either parses or raises ParseError (no
// crash, no hang, no other exception), and what parses prints to a canonical text
// that parses back to the same text.
#include "platform/tsql/AstPrinter.h"
#include "platform/tsql/ParseError.h"
#include "platform/tsql/Parser.h"
#include <cstdio>
#include <cstdlib>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const tsql::ScriptBatch& batch : tsql::splitBatches(text)) {
        if (text.mid(batch.offset, batch.text.size()) != batch.text) std::abort();
    }
    QString printed;
    try {
        printed = tsql::printStatements(tsql::parseBatch(text).statements);
    } catch (const tsql::ParseError&) {
        return 0;
    }
    QString again;
    try {
        again = tsql::printStatements(tsql::parseBatch(printed).statements);
    } catch (const tsql::ParseError& e) {
        std::fprintf(stderr, "canonical text does not parse: %s\n%s\n", e.what(),
                     printed.toUtf8().constData());
        std::abort();
    }
    if (again != printed) {
        std::fprintf(stderr, "canonical text is not stable:\n%s\n%s\n", printed.toUtf8().constData(),
                     again.toUtf8().constData());
        std::abort();
    }
    return 0;
}

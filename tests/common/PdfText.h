#pragma once
// The text of a PDF a test wrote, as pdftotext reads it keeping the page layout; a failure of the
// tool fails the test and reads as no text.
#include <gtest/gtest.h>
#include <QProcess>
#include <QStringList>

namespace kvtest {

inline QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page (pdftotext ends every page with a form feed).
inline QStringList pdfPages(const QString& path) {
    QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

} // namespace kvtest

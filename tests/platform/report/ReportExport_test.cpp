// Exports read back: the PDF's text by pdftotext, one image per page named "<name> - 0001.BMP",
// HTML in UTF-8 with every script intact, the spreadsheet's cells, an SVG per page; an
// earlier export that cannot be replaced and a folder that cannot be written are errors.
#include "ReportFixture.h"

#include "platform/office/Workbook.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportExport.h"
#include "tests/common/PdfText.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

using namespace kvreport;

namespace {

// The report is built once, on the first call, and shared by later ones, so the note is added a
// single time. The data and the engine end with the call, while the prepared report is returned by
// value.
PreparedReport sales(int rows) {
    static auto report = [] {
        auto r = kvreporttest::groupedList();
        auto* note =
            r->band(Band::Kind::Summary)->addElement(Element::Kind::Label, QStringLiteral("lblNote"));
        // Cyrillic and Czech letters in one label cannot both survive a single-byte code page, so
        // the HTML check shows whether the text really went out as UTF-8.
        note->Caption = QStringLiteral("Итого – Součet");
        note->Top = 6;
        note->Width = 80;
        return r;
    }();
    auto data = kvreporttest::orders(rows);
    ReportEngine engine(*report, QStringLiteral("Sales"));
    engine.addPipeline(data.get());
    return engine.run();
}

// A file that cannot be opened reads as an empty string, so the checks on its content fail instead
// of working on nothing.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// All formats go into the same folder under the same name and differ only in their suffix. The
// order matters for the bitmaps: their files are counted and measured before the shorter report
// replaces them.
TEST(ReportExportTest, EachFormatReadsBack) {
    QTemporaryDir dir;
    const PreparedReport r = sales(200);
    // Several pages are needed to show that the image formats write one file per page.
    ASSERT_GE(r.pageCount(), 3);

    const ExportResult pdf = exportReport(r, exportFormatOf(0), dir.path(), QStringLiteral("Sales"));
    ASSERT_TRUE(pdf.ok()) << pdf.error.toStdString();
    EXPECT_EQ(pdf.path, dir.filePath(QStringLiteral("Sales.PDF")));
    const QString pdfText = kvtest::pdfText(pdf.path);
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Sales by customer")));
    // arg() replaces both %1 with the same number, so this looks for the label of the last page,
    // such as "Page 5 of 5".
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Page %1 of %1").arg(r.pageCount())));
    EXPECT_TRUE(pdfText.contains(QStringLiteral("Total Gama")));

    const ExportResult bmp = exportReport(r, ExportFormat::Bmp, dir.path(), QStringLiteral("Sales"));
    ASSERT_TRUE(bmp.ok()) << bmp.error.toStdString();
    // For formats with a file per page, the result names the file of the first page.
    EXPECT_EQ(bmp.path, dir.filePath(QStringLiteral("Sales - 0001.BMP")));
    QStringList pages = QDir(dir.path()).entryList({QStringLiteral("Sales - *.BMP")});
    EXPECT_EQ(pages.size(), r.pageCount());
    // The page number is padded to four digits, so page 12 is "0012" and the files sort in page
    // order.
    EXPECT_TRUE(pages.contains(QStringLiteral("Sales - %1.BMP").arg(r.pageCount(), 4, 10, QLatin1Char('0'))));
    // 210 mm / 25.4 * 150 gives 1240 pixels and 297 mm / 25.4 * 150 gives 1754, both rounded.
    EXPECT_EQ(QImageReader(bmp.path).size(), QSize(1240, 1754)); // A4 at 150 dpi

    // A shorter report replaces every page file of the earlier one.
    ASSERT_TRUE(exportReport(sales(3), ExportFormat::Bmp, dir.path(), QStringLiteral("Sales")).ok());
    // Files left over from the longer report would look like pages of the new one.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Sales - *.BMP")}).size(), 1);

    for (ExportFormat f : {ExportFormat::Jpeg, ExportFormat::Tiff, ExportFormat::Svg}) {
        const ExportResult page = exportReport(r, f, dir.path(), QStringLiteral("Sales"));
        ASSERT_TRUE(page.ok()) << page.error.toStdString();
        // Only the last four characters are compared, the dot and three letters, as in "Sales -
        // 0001.SVG".
        EXPECT_TRUE(page.path.endsWith(QStringLiteral(" - 0001") + exportSuffix(f).right(4)));
        EXPECT_TRUE(QFile::exists(page.path));
    }
    EXPECT_TRUE(readText(dir.filePath(QStringLiteral("Sales - 0001.SVG"))).contains(QStringLiteral("<svg")));

    const ExportResult html = exportReport(r, ExportFormat::Html, dir.path(), QStringLiteral("Sales"));
    ASSERT_TRUE(html.ok());
    const QString htmlText = readText(html.path);
    EXPECT_TRUE(htmlText.contains(QStringLiteral("Итого – Součet")));
    EXPECT_TRUE(htmlText.contains(QStringLiteral("utf-8"), Qt::CaseInsensitive));

    const ExportResult odt = exportReport(r, ExportFormat::Odt, dir.path(), QStringLiteral("Sales"));
    ASSERT_TRUE(odt.ok());
    QFile odtFile(odt.path);
    ASSERT_TRUE(odtFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(odtFile.read(2), QByteArray("PK")); // a zip package

    const ExportResult xlsx = exportReport(r, ExportFormat::Spreadsheet, dir.path(), QStringLiteral("Sales"));
    ASSERT_TRUE(xlsx.ok()) << xlsx.error.toStdString();
    QList<QStringList> cells;
    ASSERT_TRUE(kvoffice::readWorksheet(xlsx.path, QString(), cells));
    // There is a row for each of the 200 orders, and the title and group rows come on top.
    ASSERT_GT(cells.size(), 200);
    EXPECT_EQ(cells[0].value(0), QStringLiteral("Sales by customer"));
    // Row 0 is the title, row 1 the heading of the first customer and row 2 that customer's first
    // order, with the ID in column 0 and the amount in column 1.
    EXPECT_EQ(cells[1].value(0), QStringLiteral("Alfa"));
    EXPECT_EQ(cells[2].value(0), QStringLiteral("1"));
    EXPECT_EQ(cells[2].value(1), QStringLiteral("1.25")); // the amounts' own column
}

TEST(ReportExportTest, FilesThatCannotBeWrittenOrReplacedAreErrors) {
    QTemporaryDir dir;
    const PreparedReport r = sales(3);
    // None of these folders exists, and the export is expected to fail instead of creating them.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    for (ExportFormat f :
         {ExportFormat::Pdf, ExportFormat::Html, ExportFormat::Bmp, ExportFormat::Spreadsheet}) {
        const ExportResult e = exportReport(r, f, missing, QStringLiteral("Sales"));
        EXPECT_FALSE(e.ok()) << exportSuffix(f).toStdString();
        // A failed export must not name a file, so a caller cannot go on to open one that was not
        // written.
        EXPECT_TRUE(e.path.isEmpty());
    }
    // An earlier export that cannot be deleted (a folder where the file would be; the tests
    // may run as root, whom permissions do not stop).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sales.PDF")));
    const ExportResult blocked = exportReport(r, ExportFormat::Pdf, dir.path(), QStringLiteral("Sales"));
    EXPECT_EQ(blocked.error, QStringLiteral("Close previous export!"));
}

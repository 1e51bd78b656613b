// The grid's export in every format through the tools service, as the tool bar's commands ask
// for it: the file name the user picks (or the free one in the temporary folder), then the
// file read back with the same readers a user's programs would use.
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "core/util/kvTypes.h"
#include "platform/office/Workbook.h"

#include "KitTestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kv;

namespace {

// Parts with a Cyrillic name, a quote, markup characters and an empty quantity.
std::unique_ptr<kvtest::MemoryTable> Parts() {
    using kvdata::makeColumn;
    // The rows stand in ID order while their quantities are 12.5, empty and 3, so a descending
    // sort by Qty gives the IDs 1, 3, 2 and can't be mistaken for the table's own order.
    return std::make_unique<kvtest::MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int", 0, "Parts", true),
                                       makeColumn("Name", "varchar", 30), makeColumn("Qty", "float")},
        QVector<kvdata::Row>{{1, QStringLiteral("Насос «Д-2»"), 12.5},
                             {2, QStringLiteral("Seal <A&B> \"x\""), Null()},
                             {3, QStringLiteral("Клапан"), 3.0}},
        "Parts");
}

// A file that can't be opened gives an empty array, just like an empty file. ReadBack then reports
// an XML error for formats 1 and 2 and returns no rows for format 3.
QByteArray ReadFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The cells of an exported file, read back by a reader of its format.
QList<QStringList> ReadBack(int AFormat, const QString& APath) {
    QList<QStringList> rows;
    // AFormat takes the same numbers as the export: 0 workbook, 1 HTML, 2 XML, 3 plain text. A
    // failed workbook read is recorded as a test failure, but the test goes on with whatever rows
    // there are.
    if (AFormat == 0) {
        QString error;
        EXPECT_TRUE(kvoffice::readWorksheet(APath, QString(), rows, &error)) << error.toStdString();
        return rows;
    }
    const QString text = QString::fromUtf8(ReadFile(APath));
    // Splitting at blanks drops the padding but also breaks up cells: the name of part 1 comes
    // back as two words, and an empty quantity leaves no entry at all.
    if (AFormat == 3) {
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return rows;
    }
    // HTML (well-formed XHTML rows) and our XML: one row per <tr>/<record>, the header from
    // <th>/<column caption>.
    QXmlStreamReader xml(
        AFormat == 1
            ? text.mid(text.indexOf(QStringLiteral("<table"))).section(QStringLiteral("</table>"), 0, 0) +
                  QStringLiteral("</table>")
            : text);
    // For HTML only the first table is parsed; section() cuts off its closing tag, so the code
    // adds it again. An error also ends this loop, because atEnd() then turns true.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const QString name = xml.name().toString();
        // These elements open a row and the branches below append to the last one, so a cell must
        // lie inside one of them: rows.last() may not be called on an empty list.
        if (name == QLatin1String("tr") || name == QLatin1String("record") ||
            name == QLatin1String("columns"))
            rows << QStringList();
        else if (name == QLatin1String("column"))
            rows.last() << xml.attributes().value(QStringLiteral("caption")).toString();
        else if (name == QLatin1String("th") || name == QLatin1String("td") || name == QLatin1String("value"))
            rows.last() << xml.readElementText();
    }
    // A cell text written without escaping, such as the name of part 2, breaks the XML or looks
    // like a child element, which readElementText() refuses. Either way the error shows up here.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

// Shows a grid bound to the Parts table and replaces the file name dialog with a function that
// records each question in asked and replies with answer. A test sets answer before it exports
// through tools, then looks at the files in dir.
class GridExport : public ::testing::Test {
protected:
    void SetUp() override {
        grid = window.Add(new TkvGrid(&window.widget));
        grid->setObjectName(QStringLiteral("grdParts"));
        view = static_cast<TkvGridDBTableView*>(grid->CreateView(QStringLiteral("DB Table")));
        view->SetDataSource(&table->source);
        view->CreateAllItems();
        grid->GetLevels()->SetGridView(view);
        window.Show(420);
        // An empty answer plays the user's cancel. The flag is recorded as 1 or 0, and the filter
        // has a bar of its own, so a record reads like "kvExport.xml|1|XML files|*.XML".
        m_old = SetFileNamePrompter([this](QString& AFileName, bool ASave, const QString& AFilter) {
            asked << QStringLiteral("%1|%2|%3").arg(AFileName).arg(ASave).arg(AFilter);
            if (answer.isEmpty()) return false;
            AFileName = answer;
            return true;
        });
    }
    // The installed function captures this fixture, so the previous one must be back before the
    // fixture is destroyed.
    void TearDown() override { SetFileNamePrompter(m_old); }

    // Declared before window so that it is destroyed after it: the view in the window is given a
    // pointer to this table's source.
    std::unique_ptr<kvtest::MemoryTable> table = Parts();
    kvtest::Window window;
    TkvGrid* grid = nullptr;
    TkvGridDBTableView* view = nullptr;
    TkvToolsImpl tools;
    QTemporaryDir dir;
    QString answer;
    QStringList asked;

private:
    TkvFileNamePrompter m_old;
};

TEST_F(GridExport, EveryFormatReadsBackWithItsTextsAndTheNameTheUserPicked) {
    struct Case {
        int format;
        const char* ask; // what the save dialog is asked with
        const char* file;
    };
    const Case cases[] = {
        {0, "kvExport.xlsx|1|Excel files|*.xlsx", "parts.xlsx"},
        {1, "kvExport.html|1|HTML files|*.HTML;*HTM", "parts.html"},
        {2, "kvExport.xml|1|XML files|*.XML", "parts.xml"},
        {3, "kvExport.txt|1|Text files|*.TXT", "parts.txt"},
    };
    const QList<QStringList> expected = {{"ID", "Name", "Qty"},
                                         {"1", "Насос «Д-2»", "12.5"},
                                         {"2", "Seal <A&B> \"x\"", ""},
                                         {"3", "Клапан", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(grid->KitCanExport(quint8(c.format)));
        // Emptied for each format, so the comparison below also proves that one export asks
        // exactly once.
        asked.clear();
        // The user types the name without its extension: the format's own is added.
        answer = dir.filePath(QFileInfo(QString::fromLatin1(c.file)).completeBaseName());
        tools.ExportGrid(grid, quint8(c.format), false);
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.ask)});
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::exists(path));
        QList<QStringList> rows = ReadBack(c.format, path);
        // value() gives an empty list for a missing row, so a file that is too short fails the
        // comparison instead of crashing the test.
        if (c.format == 3) { // text pads with blanks: compare the words
            EXPECT_EQ(rows.value(1), (QStringList{"1", "Насос", "«Д-2»", "12.5"}));
            EXPECT_EQ(rows.value(3), (QStringList{"3", "Клапан", "3"}));
            continue;
        }
        // Padding only adds cells up to the three columns; a row with a surplus cell still fails
        // the comparison.
        for (QStringList& row : rows)
            while (row.size() < 3)
                row << QString(); // a workbook leaves trailing empty cells out
        EXPECT_EQ(rows, expected);
    }
    // The user cancels the dialog: nothing is written.
    answer.clear();
    tools.ExportGrid(grid, 0, false);
    // The four files are those of the loop above, one per format.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
    EXPECT_FALSE(grid->KitCanExport(4));
}

TEST_F(GridExport, TheSpreadsheetKeepsNumbersAsNumbersAndXmlMarksEmptyValues) {
    const QString xlsx = dir.filePath(QStringLiteral("typed.xlsx"));
    // KitExport takes the path directly, so no file name is asked for here.
    grid->KitExport(0, xlsx);
    QList<QStringList> cells;
    ASSERT_TRUE(kvoffice::readWorksheet(xlsx, QStringLiteral("Parts"), cells));
    EXPECT_EQ(cells.value(1).value(2), QStringLiteral("12.5"));
    const QString xmlPath = dir.filePath(QStringLiteral("marks.xml"));
    grid->KitExport(2, xmlPath);
    const QString xml = QString::fromUtf8(ReadFile(xmlPath));
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // Both spellings of an empty element mean the same in XML, so either is accepted.
    EXPECT_TRUE(xml.contains(QStringLiteral("<value field=\"Qty\" null=\"true\"></value>")) ||
                xml.contains(QStringLiteral("<value field=\"Qty\" null=\"true\"/>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<column field=\"Name\" caption=\"Name\"/>")));
}

TEST_F(GridExport, AnUnwritableFolderGivesOneMessageAndLeavesNoFile) {
    // A folder below a plain file cannot be made by anyone (also not by root).
    const QString blocker = dir.filePath(QStringLiteral("plain"));
    // The temporary QFile creates the empty file and closes it at the end of this statement.
    QFile(blocker).open(QIODevice::WriteOnly);
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        answer = blocker + QStringLiteral("/out/parts");
        try {
            tools.ExportGrid(grid, quint8(format), false);
            // Reached only when the export returns normally; each format has to throw.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().contains(blocker + QStringLiteral("/out/parts.")))
                << e.message().toStdString();
            // The path may appear only once, so a message that wraps another one and repeats the
            // path fails.
            EXPECT_EQ(e.message().count(blocker), 1) << e.message().toStdString();
        }
    }
    // Folders are listed too, so a leftover "out" would be noticed as well as a partial file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("plain")});
    // The grid works on.
    EXPECT_EQ(view->rowCount(), 3);
    kvtest::Shot(&window.widget, QStringLiteral("gridexport_after_refused_file"));
}

TEST_F(GridExport, AChartAtTheRootExportsItsDataInTheChartsOrder) {
    auto* chartGrid = window.Add(new TkvGrid(&window.widget));
    chartGrid->setObjectName(QStringLiteral("grdPartsChart"));
    auto* chart = qobject_cast<TkvGridDBChartView*>(chartGrid->CreateView(QStringLiteral("DB Chart View")));
    ASSERT_NE(chart, nullptr);
    chart->setObjectName(QStringLiteral("grdPartsChartView"));
    chartGrid->GetLevels()->SetGridView(chart);
    // Both grids in the window share this source; the chart's sorting must show in its own export.
    chart->SetDataSource(&table->source);
    chart->Categories()->FieldName = QStringLiteral("Name");
    chart->CreateSeries(QStringLiteral("Qty"))->SortOrder = kv::csoDescending;
    chart->CreateSeries(QStringLiteral("ID"))->Visible = false; // a hidden series is not written
    chart->CreateSeries(QStringLiteral("Weight"));              // nor one whose field is missing
    chart->Redraw();
    kvtest::Shot(&window.widget, QStringLiteral("gridexport_chart"));
    // The chart's order: by quantity, the empty one (drawn as 0) last.
    const QList<QStringList> expected = {
        {"Name", "Qty"}, {"Насос «Д-2»", "12.5"}, {"Клапан", "3"}, {"Seal <A&B> \"x\"", ""}};
    for (int format = 0; format < 4; ++format) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(chartGrid->KitCanExport(quint8(format)));
        answer = dir.filePath(QStringLiteral("chart%1").arg(format));
        tools.ExportGrid(chartGrid, quint8(format), false);
        // The extension is left to the export, so the file is found by pattern. With no match,
        // value(0) is an empty QFileInfo and the next check stops the test.
        const QString path =
            QDir(dir.path()).entryInfoList({QStringLiteral("chart%1.*").arg(format)}).value(0).filePath();
        ASSERT_FALSE(path.isEmpty());
        QList<QStringList> rows = ReadBack(format, path);
        if (format == 3) {
            EXPECT_EQ(rows.value(0), (QStringList{"Name", "Qty"}));
            EXPECT_EQ(rows.value(1), (QStringList{"Насос", "«Д-2»", "12.5"}));
            EXPECT_EQ(rows.value(2), (QStringList{"Клапан", "3"}));
            // The row with the empty quantity is only counted here; the other formats compare its
            // cells.
            EXPECT_EQ(rows.size(), 4);
            continue;
        }
        for (QStringList& row : rows)
            while (row.size() < 2)
                row << QString();
        EXPECT_EQ(rows, expected);
    }
    // The spreadsheet keeps the values as numbers; XML marks the empty one.
    QList<QStringList> cells;
    ASSERT_TRUE(
        kvoffice::readWorksheet(dir.filePath(QStringLiteral("chart0.xlsx")), QStringLiteral("Parts"), cells));
    EXPECT_EQ(cells.value(1).value(1), QStringLiteral("12.5"));
    const QString xml = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("chart2.xml"))));
    EXPECT_TRUE(xml.contains(QStringLiteral("<column field=\"Qty\" caption=\"Qty\"/>"))) << xml.toStdString();
    // The empty quantity is sorted as 0 but must still be exported as empty.
    EXPECT_TRUE(xml.contains(QStringLiteral("null=\"true\"")));
}

} // namespace

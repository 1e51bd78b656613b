// A record view printed in its own layout, read back from the PDF with pdftotext: group rows
// with their records and group footers, bands above records of two lines, lines of cards, and
// the details of an expanded record under it; every record once, in order, across the pages.
#include "common/Screenshot.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/GridBand.h"
#include "platform/grid/RecordView.h"
#include "platform/print/GridReportLink.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintJob.h"
#include "tests/common/PdfText.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

using kvtest::pdfPages;

QStringList matches(const QString& text, const QString& pattern) {
    QStringList found;
    for (const QRegularExpressionMatch& m : QRegularExpression(pattern).globalMatch(text))
        found << m.captured();
    return found;
}

QString itemName(int id, const char* prefix = "Item") {
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(id, 5, 10, QLatin1Char('0'));
}

// `rows` items: ID, Name ("Item-00001"...), Qty (ID % 4), Store ("S" + ID % 3).
class Items {
public:
    explicit Items(int rows, const char* prefix = "Item") {
        auto provider = std::make_shared<kvdata::VectorRowProvider>();
        provider->columns = {kvdata::makeColumn("ID", "int", 0, "Items", true),
                             kvdata::makeColumn("Name", "varchar", 40), kvdata::makeColumn("Qty", "int"),
                             kvdata::makeColumn("Store", "varchar", 10)};
        for (int i = 1; i <= rows; ++i)
            provider->rows.append({i, itemName(i, prefix), i % 4, QStringLiteral("S%1").arg(i % 3)});
        ds.setProvider(provider);
        ds.open();
        model = std::make_unique<kvdata::DataSetModel>(&ds);
        view.setModel(model.get());
        view.setGridMode(false);
        view.createAllColumns();
        view.resize(520, 320);
    }
    kvgrid::GridColumn* col(const char* field) { return view.columnByFieldName(QString::fromLatin1(field)); }
    kvdata::DataSet ds{QStringLiteral("Items")};
    std::unique_ptr<kvdata::DataSetModel> model;
    kvgrid::RecordView view;
};

// Writes the link's PDF and returns its pages' texts.
QStringList print(kvprint::GridReportLink& link, QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name + QStringLiteral(".pdf"));
    QString error;
    EXPECT_TRUE(kvprint::writePdf(link, path, name, &error)) << error.toStdString();
    return pdfPages(path);
}

void previewShot(kvprint::GridReportLink& link, const QString& name) {
    kvprint::PreviewWindow window(&link);
    window.resize(700, 800);
    window.show();
    kvtest::screenshot(window, QStringLiteral("print"), name);
}

TEST(GridPrintGroups, GroupRowsRecordsAndFootersPrintAsShownOrAllOpen) {
    QTemporaryDir dir;
    Items items(120);
    items.view.setGroupIndex(items.col("Qty"), 0);
    items.view.setGroupFooters(kvgrid::GroupFooterMode::AlwaysVisible);
    items.view.setGroupSummary(items.col("ID"), kvgrid::SummaryKind::Sum);
    ASSERT_EQ(items.view.groupCount(), 4);
    items.view.expandAllGroups(false);
    items.view.setGroupExpanded(1, true); // Qty 1 open, the others closed
    kvprint::GridReportLink link(&items.view);
    QStringList pages = print(link, dir, QStringLiteral("groups_shown"));
    QString all = pages.join(QLatin1Char('\n'));
    // The open group's 30 records only, each once; four group rows and four footers.
    QStringList expected;
    for (int id = 1; id <= 120; id += 4)
        expected << itemName(id);
    EXPECT_EQ(matches(all, QStringLiteral("Item-\\d{5}")), expected);
    EXPECT_EQ(matches(all, QStringLiteral("Qty : \\d")),
              QStringList({"Qty : 0", "Qty : 1", "Qty : 2", "Qty : 3"}));
    // Each footer's sum is the sum of its group's IDs, wherever the group is closed or open.
    for (int q = 0; q < 4; ++q) {
        int sum = 0;
        for (int id = 1; id <= 120; ++id)
            sum += id % 4 == q ? id : 0;
        const QString text = items.view.footerText({items.col("ID"), kvgrid::SummaryKind::Sum, double(sum)});
        EXPECT_TRUE(all.contains(text)) << text.toStdString();
    }

    link.FullExpand = true;
    pages = print(link, dir, QStringLiteral("groups_all"));
    all = pages.join(QLatin1Char('\n'));
    EXPECT_GT(pages.size(), 1);
    EXPECT_EQ(link.pageCount(), pages.size());
    // Every record once, by group (Qty 0 first: 4, 8, ...), then by ID.
    expected.clear();
    for (int q = 0; q < 4; ++q)
        for (int id = 1; id <= 120; ++id)
            if (id % 4 == q) expected << itemName(id);
    EXPECT_EQ(matches(all, QStringLiteral("Item-\\d{5}")), expected);
    for (const QString& page : pages)
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("ID\\s+Name\\s+Qty\\s+Store"))));
    // The view itself kept its closed groups.
    EXPECT_FALSE(items.view.isGroupExpanded(0));
    previewShot(link, QStringLiteral("preview_groups"));
}

TEST(GridPrintBands, BandsHeadEveryPageAndRecordsOfTwoLinesTakeTwiceTheRoom) {
    QTemporaryDir dir;
    Items table(200);
    kvprint::GridReportLink tableLink(&table.view);
    tableLink.layoutPages();
    const int tableRows = tableLink.rowsOnPage(1); // later pages: no title

    Items items(200);
    items.view.setLayout(kvgrid::RecordView::Layout::Banded);
    items.view.addBand()->setCaption(QStringLiteral("Article"));
    kvgrid::GridBand* stock = items.view.addBand();
    stock->setCaption(QStringLiteral("Stock"));
    stock->setFixedKind(kvgrid::BandFixedKind::Right);
    items.col("ID")->setBandPosition({0, 0, 0, 1});
    items.col("Name")->setBandPosition({0, 0, 1, 1}); // under the ID: a record of two lines
    items.col("Qty")->setBandPosition({1, 0, 0, 2});
    items.col("Store")->setBandPosition({1, 1, 0, 2});
    kvprint::GridReportLink link(&items.view);
    const QStringList pages = print(link, dir, QStringLiteral("bands"));
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(link.pageCount(), pages.size());
    // Three header lines (the band row, the columns' two lines) against one, two lines a record.
    EXPECT_EQ(link.rowsOnPage(1), (tableRows + 1 - 3) / 2);
    QStringList printed;
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Article\\s+Stock"))))
            << page.left(300).toStdString();
        printed << matches(page, QStringLiteral("Item-\\d{5}"));
    }
    QStringList expected;
    for (int id = 1; id <= 200; ++id)
        expected << itemName(id);
    EXPECT_EQ(printed, expected);
    previewShot(link, QStringLiteral("preview_bands"));
}

TEST(GridPrintCards, CardsFillLinesAcrossThePageAndEveryCardPrintsOnce) {
    QTemporaryDir dir;
    Items items(60);
    items.view.setLayout(kvgrid::RecordView::Layout::Cards);
    items.view.setCardWidth(200); // 150 points: three cards across an A4 page
    kvprint::GridReportLink link(&items.view);
    const QStringList pages = print(link, dir, QStringLiteral("cards"));
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(link.rowsOnPage(0) % 3, 0);
    QStringList printed;
    for (const QString& page : pages) {
        printed << matches(page, QStringLiteral("Item-\\d{5}"));
        // Cards name their values themselves: no column header line over them.
        EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("ID\\s+Name\\s+Qty"))));
    }
    // Cards run left to right: a text line holds the names of three neighbouring cards.
    EXPECT_TRUE(
        pages[0].contains(QRegularExpression(QStringLiteral("Name:\\s+Item-00001\\s+Name:\\s+Item-00002\\s+"
                                                            "Name:\\s+Item-00003"))));
    QStringList expected;
    for (int id = 1; id <= 60; ++id)
        expected << itemName(id);
    EXPECT_EQ(printed, expected);
    previewShot(link, QStringLiteral("preview_cards"));
}

TEST(GridPrintCards, VerticalCardsRunDownAColumnThenAcrossAndEveryCardPrintsOnce) {
    QTemporaryDir dir;
    Items items(100);
    items.view.setLayout(kvgrid::RecordView::Layout::Cards);
    items.view.setVerticalCards(true);
    items.view.setCardWidth(200); // three columns of cards across an A4 page
    kvprint::GridReportLink link(&items.view);
    const QStringList pages = print(link, dir, QStringLiteral("cards_vertical"));
    // A page: three columns of `down` cards; the cards fill the pages in turn.
    const int down = link.rowsOnPage(0) / 3;
    ASSERT_GE(down, 2);
    ASSERT_EQ(link.rowsOnPage(0), 3 * down);
    const int perPage = 3 * down;
    ASSERT_EQ(pages.size(), (100 + perPage - 1) / perPage);
    ASSERT_GE(pages.size(), 2);
    QStringList all;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const int first = 1 + p * perPage;
        EXPECT_EQ(link.firstRowOfPage(p), first - 1);
        // Each page holds its own run of cards, each once.
        QStringList printed = matches(pages[p], QStringLiteral("Item-\\d{5}"));
        all << printed;
        printed.sort();
        QStringList expected;
        for (int id = first; id < first + perPage && id <= 100; ++id)
            expected << itemName(id);
        EXPECT_EQ(printed, expected);
        // A card's neighbour to the right is the card a column further on, the one under it the
        // next card.
        if (first + 2 * down <= 100) {
            EXPECT_TRUE(pages[p].contains(QRegularExpression(
                QStringLiteral("Name:\\s+%1\\s+Name:\\s+%2\\s+Name:\\s+%3")
                    .arg(itemName(first), itemName(first + down), itemName(first + 2 * down)))));
        }
    }
    const int lineOf1 = int(pages[0].left(pages[0].indexOf(itemName(1))).count(QLatin1Char('\n')));
    const int lineOf2 = int(pages[0].left(pages[0].indexOf(itemName(2))).count(QLatin1Char('\n')));
    EXPECT_GT(lineOf2, lineOf1);
    EXPECT_EQ(all.size(), 100);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 100);
    previewShot(link, QStringLiteral("preview_cards_vertical"));
}

TEST(GridPrintDetails, TheExpandedRecordsDetailsPrintUnderIt) {
    QTemporaryDir dir;
    Items master(8);
    Items detail(3, "Part");
    auto* port = new QWidget;
    detail.view.setParent(port);
    master.view.setDetailWidget(port, 6);
    master.view.show();
    ASSERT_TRUE(master.view.expandMasterRow(2));
    kvprint::GridReportLink link(&master.view);
    const QString all = print(link, dir, QStringLiteral("details")).join(QLatin1Char('\n'));
    EXPECT_EQ(
        matches(all, QStringLiteral("(Item|Part)-\\d{5}")),
        QStringList({itemName(1), itemName(2), itemName(3), itemName(1, "Part"), itemName(2, "Part"),
                     itemName(3, "Part"), itemName(4), itemName(5), itemName(6), itemName(7), itemName(8)}));
    previewShot(link, QStringLiteral("preview_details"));
    // Collapsed, the details are not printed.
    master.view.collapseMasterRow();
    EXPECT_FALSE(print(link, dir, QStringLiteral("collapsed"))
                     .join(QLatin1Char('\n'))
                     .contains(QStringLiteral("Part-")));
    detail.view.setParent(nullptr);
}

} // namespace

// The band engine on small fixtures: group totals against sums computed from the rows, page
// numbering "n of N", sub-reports walking the lines of each order, blank reports, stretching
// memos, searching, and the errors that name the report and the element.
#include "ReportFixture.h"

#include "platform/expr/ExprValues.h"
#include "platform/report/ReportEngine.h"

#include <gtest/gtest.h>
#include <map>

using namespace kvreport;
using namespace kvreporttest;

namespace {

// Goes through the pages and their items in drawing order, so the result can be compared with a
// list in the expected print order. An element that printed nothing gives an empty list.
std::vector<QString> textsOf(const PreparedReport& r, const QString& element) {
    std::vector<QString> out;
    for (const auto& page : r.pages) {
        for (const DrawItem& item : page) {
            if (item.element == element) out.push_back(r.textOf(item));
        }
    }
    return out;
}

// The pipelines stay the caller's and must live until the run ends; the engine itself lasts for
// this one run. "Sales" is the report name that error messages carry.
PreparedReport run(const Report& report, std::initializer_list<Pipeline*> pipes) {
    ReportEngine engine(report, QStringLiteral("Sales"));
    for (Pipeline* p : pipes)
        engine.addPipeline(p);
    return engine.run();
}

} // namespace

// Expected values are computed from the same rows that the engine walked, so the test holds
// whatever customers and amounts the fixture makes up.
TEST(ReportEngineTest, GroupFootersMatchTheSumsOfTheirRowsAndPagesCountToN) {
    auto report = groupedList();
    // One row gives a single group, while 300 rows spread the groups over several pages.
    for (int rows : {1, 7, 300}) {
        auto data = orders(rows);
        const PreparedReport r = run(*report, {data.get()});
        // The sums by customer, computed from the rows themselves.
        std::map<QString, double> sums;
        double all = 0;
        // The engine has already walked this pipeline, so it is set back to its first row. The
        // loop reads before it moves on and so needs at least one row, which holds for all three
        // counts.
        data->first();
        do {
            sums[data->value(QStringLiteral("Customer")).toString()] +=
                data->value(QStringLiteral("Amount")).toDouble();
            all += data->value(QStringLiteral("Amount")).toDouble();
        } while (data->next());
        std::vector<QString> expected;
        // std::map hands the customers out sorted by name, so the lists match only if the groups
        // print in that order too.
        for (const auto& [customer, sum] : sums)
            expected.push_back(QString::number(sum, 'f', 2));
        EXPECT_EQ(textsOf(r, QStringLiteral("sumCustomer")), expected) << rows;
        // A list of exactly one text: the grand total must print once, not once per page or group.
        EXPECT_EQ(textsOf(r, QStringLiteral("sumAll")), std::vector<QString>{QString::number(all, 'f', 2)});
        // The footer reads the last row of its own group, not the next group's first.
        std::vector<QString> footers;
        for (const auto& [customer, sum] : sums)
            footers.push_back(QStringLiteral("Total ") + customer);
        EXPECT_EQ(textsOf(r, QStringLiteral("exprFooter")), footers);
        EXPECT_EQ(textsOf(r, QStringLiteral("fldID")).size(), size_t(rows));
        // Every page says "Page n of N" with the final count.
        const auto pages = textsOf(r, QStringLiteral("sysPages"));
        // One page label per page; fatal, because the loop below indexes the list by page number.
        ASSERT_EQ(int(pages.size()), r.pageCount());
        for (int p = 0; p < r.pageCount(); ++p)
            EXPECT_EQ(pages[size_t(p)], QStringLiteral("Page %1 of %2").arg(p + 1).arg(r.pageCount()));
        // One outline node per customer, on the page where its group begins.
        EXPECT_EQ(r.outline.size(), sums.size());
    }
    auto many = orders(300);
    // Proves that the page checks above really ran over a report of many pages.
    EXPECT_GT(run(*report, {many.get()}).pageCount(), 5);
}

TEST(ReportEngineTest, ItemsStayInsideThePrintableAreaAndTheFooterSitsAtTheFoot) {
    auto report = groupedList();
    auto data = orders(300);
    const PreparedReport r = run(*report, {data.get()});
    // Positions are in millimetres from the top of the page, and 297 is the height of A4. The 1e-6
    // in the checks absorbs floating point rounding.
    const double bottom = 297 - report->MarginBottom;
    for (const auto& page : r.pages) {
        for (const DrawItem& item : page) {
            EXPECT_GE(item.rect.top(), report->MarginTop - 1e-6);
            EXPECT_LE(item.rect.bottom(), bottom + 1e-6) << item.element.toStdString();
            if (item.element == u"sysPages") {
                // The footer band ends at the bottom margin however full the page is, so its top
                // is that edge minus the band height. This also holds on the last page, which may
                // be partly empty.
                EXPECT_NEAR(item.rect.top(), bottom - report->band(Band::Kind::PageFooter)->Height, 1e-6);
            }
        }
    }
}

// Three orders with two, no and one line cover the cases of a linked detail: several rows, none,
// and a single one.
TEST(ReportEngineTest, SubReportsWalkTheDetailRowsOfEachMaster) {
    auto master = orders(3);
    // The two lines of order 1 are not next to each other, so the link has to pick lines by their
    // OrderID and cannot just read on from where the last order stopped.
    TablePipeline lines(QStringLiteral("Lines"), {QStringLiteral("OrderID"), QStringLiteral("Item")},
                        {{qint64(1), QStringLiteral("bolt")},
                         {qint64(3), QStringLiteral("nut")},
                         {qint64(1), QStringLiteral("washer")}});
    // For each order, only lines whose OrderID equals the order's ID take part in the sub-report.
    lines.linkTo(master.get(), QStringLiteral("ID"), QStringLiteral("OrderID"));
    Report report;
    report.DataPipeline = QStringLiteral("Orders");
    Band* detail = report.band(Band::Kind::Detail);
    detail->addElement(Element::Kind::Field, QStringLiteral("fldID"))->DataField = QStringLiteral("ID");
    Element* sub = detail->addElement(Element::Kind::SubReport, QStringLiteral("subLines"));
    sub->DataPipeline = QStringLiteral("Lines");
    // The place of the sub-report within the detail band: its lines start 6 mm below the top of
    // the order and 20 mm in from the left margin, as checked at the end.
    sub->Top = 6;
    sub->Left = 20;
    // A sub-report has bands of its own, so its detail band repeats per line while the outer one
    // repeats per order.
    Band* subDetail = sub->subReport()->band(Band::Kind::Detail);
    subDetail->Height = 5;
    subDetail->addElement(Element::Kind::Field, QStringLiteral("fldItem"))->DataField =
        QStringLiteral("Item");
    // Sits in the summary of the sub-report, so it prints once per order, after the lines, and
    // counts that order's lines only.
    auto* none = sub->subReport()
                     ->band(Band::Kind::Summary)
                     ->addElement(Element::Kind::Expression, QStringLiteral("cntLines"));
    none->Expression = QStringLiteral("Lines.Item");
    none->CalcType = QStringLiteral("count");

    const PreparedReport r = run(report, {master.get(), &lines});
    ASSERT_EQ(r.pageCount(), 1);
    std::vector<QString> order;
    // Joins name and text into one entry, so a single comparison checks both the values and the
    // order of printing.
    for (const DrawItem& item : r.pages[0])
        order.push_back(item.element + u'=' + r.textOf(item));
    // Order 2 has no lines but still prints its count as 0, and the count starts anew for each
    // order: 2, 0, 1.
    EXPECT_EQ(order, (std::vector<QString>{"fldID=1", "fldItem=bolt", "fldItem=washer", "cntLines=2",
                                           "fldID=2", "cntLines=0", "fldID=3", "fldItem=nut", "cntLines=1"}));
    // Lines print below their order, shifted to the sub-report's place.
    const auto& page = r.pages[0];
    // Items 0 to 3 belong to order 1 (its ID, bolt, washer and the count), and item 4 is the ID of
    // order 2.
    EXPECT_DOUBLE_EQ(page[1].rect.left(), report.MarginLeft + 20);
    EXPECT_DOUBLE_EQ(page[1].rect.top(), page[0].rect.top() + 6);
    EXPECT_GT(page[4].rect.top(), page[3].rect.top()); // the next order below the last line
}

// Covers three kinds of emptiness: a pipeline without rows, a report without a pipeline, and a
// report without elements.
TEST(ReportEngineTest, ReportsWithoutRowsOrPipelinePrintBlankNotFail) {
    auto report = groupedList();
    // The fields exist and only the rows are missing, so this tests an empty result and not an
    // unknown field.
    TablePipeline empty(QStringLiteral("Orders"),
                        {QStringLiteral("ID"), QStringLiteral("Customer"), QStringLiteral("Amount")});
    const PreparedReport r = run(*report, {&empty});
    EXPECT_EQ(r.pageCount(), 1);
    EXPECT_EQ(textsOf(r, QStringLiteral("lblTitle")).size(), 1u);
    EXPECT_TRUE(textsOf(r, QStringLiteral("fldID")).empty());
    // The total still prints, as a formatted zero, although no row was added to it.
    EXPECT_EQ(textsOf(r, QStringLiteral("sumAll")), std::vector<QString>{QStringLiteral("0.00")});
    EXPECT_EQ(textsOf(r, QStringLiteral("sysPages")), std::vector<QString>{QStringLiteral("Page 1 of 1")});

    Report letter; // no pipeline: the detail band prints once
    letter.band(Band::Kind::Detail)->addElement(Element::Kind::Label, QStringLiteral("lblHello"))->Caption =
        QStringLiteral("Hello");
    const PreparedReport once = run(letter, {});
    EXPECT_EQ(textsOf(once, QStringLiteral("lblHello")), std::vector<QString>{QStringLiteral("Hello")});

    // Even with nothing to print there is one page, so a caller can rely on a first page being
    // there.
    const PreparedReport blank = run(Report(), {});
    EXPECT_EQ(blank.pageCount(), 1);
    EXPECT_TRUE(blank.pages[0].empty());
}

// The label in the summary shows where the detail band ended, which makes the growth of the band
// visible in the result.
TEST(ReportEngineTest, StretchingMemosGrowTheirBandAndPushWhatFollows) {
    Report report;
    Band* detail = report.band(Band::Kind::Detail);
    detail->Height = 6;
    Element* memo = detail->addElement(Element::Kind::Memo, QStringLiteral("memoBody"));
    memo->Width = 40;
    memo->Stretch = true;
    memo->Text =
        QStringLiteral("A long text that cannot stay on one line of forty millimetres, ").repeated(4);
    report.band(Band::Kind::Summary)->addElement(Element::Kind::Label, QStringLiteral("lblAfter"))->Caption =
        QStringLiteral("after");
    const PreparedReport r = run(report, {});
    const DrawItem& body = r.pages[0][0];
    // The band was set to only 6 mm, so a height above 20 can only come from stretching.
    EXPECT_GT(body.rect.height(), 20);
    // The memo is item 0 and the label item 1; the label may touch the memo but not overlap it.
    EXPECT_GE(r.pages[0][1].rect.top(), body.rect.bottom() - 1e-6);

    memo->Stretch = false; // clipped to its own height
    // The same report is run again by a new engine, so the height reached by stretching must not
    // have stayed in the element.
    EXPECT_DOUBLE_EQ(run(report, {}).pages[0][0].rect.height(), memo->Height);
}

// Sets up the engine directly instead of through run(), because values and functions have to be
// handed over before it starts.
TEST(ReportEngineTest, ExpressionsReadValuesFunctionsAndThePageCount) {
    Report report;
    report.DocumentName = QStringLiteral("Offer");
    Band* detail = report.band(Band::Kind::Detail);
    // Two bands of 200 mm need 400 mm and an A4 page has 297, so the two rows make two pages.
    detail->Height = 200; // two rows do not share a page
    auto add = [&](const char* name, const char* clause) {
        detail->addElement(Element::Kind::Expression, QString::fromLatin1(name))->Expression =
            QString::fromLatin1(clause);
    };
    // The first page already has to print the final count, which is known only after the last row
    // has been placed.
    add("exprWhere", "'Page ' + IntToStr(Page) + '/' + IntToStr(PageCount)");
    // Limit is 10, so Twice gives 20; the amounts 1.25 and 2.5 then make 21.25 and 22.5.
    add("exprParam", "Twice(Limit) + Orders.Amount");
    add("exprDoc", "UpperCase(DocumentName)");
    report.DataPipeline = QStringLiteral("Orders");
    auto data = orders(2);
    ReportEngine engine(report, QStringLiteral("Offer"));
    engine.addPipeline(data.get());
    engine.setValue(QStringLiteral("Limit"), 10);
    auto functions = std::make_shared<kvexpr::FunctionTable>();
    // The argument is converted to a number before it is doubled, and the result goes back as a
    // QVariant.
    functions->add({QStringLiteral("Twice"),
                    1,
                    1,
                    [](const kvexpr::Args& a) { return QVariant(kvexpr::toDouble(a[0]) * 2); },
                    {},
                    {}});
    engine.setFunctions(functions);
    const PreparedReport r = engine.run();
    EXPECT_EQ(textsOf(r, QStringLiteral("exprWhere")), (std::vector<QString>{"Page 1/2", "Page 2/2"}));
    EXPECT_EQ(textsOf(r, QStringLiteral("exprParam")), (std::vector<QString>{"21.25", "22.5"}));
    EXPECT_EQ(textsOf(r, QStringLiteral("exprDoc")), (std::vector<QString>{"OFFER", "OFFER"}));
}

// Each case adds one faulty element to a good report and expects an error that starts with the
// names of the report and the element.
TEST(ReportEngineTest, FaultsNameTheReportAndTheElement) {
    struct Case {
        const char* element;
        Element::Kind kind;
        const char* field;      // DataField
        const char* expression; // Expression
        const char* message;
    } cases[] = {
        {"fldLost", Element::Kind::Field, "Amont", "", "The pipeline \"Orders\" has no field \"Amont\""},
        {"exprBad", Element::Kind::Expression, "", "Amount +", "Unexpected end of clause (position 9)"},
        {"exprFn", Element::Kind::Expression, "", "Thrice(Amount)", "Unknown name \"Thrice\" (position 1)"},
        {"exprDiv", Element::Kind::Expression, "", "Amount div 0", "Division by zero (position 8)"},
    };
    auto data = orders(3);
    for (const Case& c : cases) {
        // Built anew for each case, so the faulty element of the previous one cannot raise its
        // error first.
        auto report = groupedList();
        Element* e = report->band(Band::Kind::Detail)->addElement(c.kind, QString::fromLatin1(c.element));
        e->DataField = QString::fromLatin1(c.field);
        e->Expression = QString::fromLatin1(c.expression);
        try {
            run(*report, {data.get()});
            // Reached only if the run raised no error at all.
            ADD_FAILURE() << c.element << " ran";
        } catch (const ReportError& error) {
            const QString expected = QStringLiteral("Report \"Sales\", element \"%1\": %2")
                                         .arg(QString::fromLatin1(c.element), QString::fromUtf8(c.message));
            // Only the beginning is compared, so the message may go on after the expected part.
            EXPECT_EQ(error.text.left(expected.size()), expected) << error.text.toStdString();
        }
    }
}

TEST(ReportEngineTest, SearchFindsTextsPageByPageAndProgressCanCancel) {
    auto report = groupedList();
    auto data = orders(300);
    const PreparedReport r = run(*report, {data.get()});
    // Case is ignored unless asked for, so this finds "Total Gama". There is one footer per
    // customer, hence one hit.
    const auto hits = r.find(QStringLiteral("total gama"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].element, QStringLiteral("exprFooter"));
    // Hits count pages from 0. Gama is the last group, so its footer stands on the last page.
    EXPECT_EQ(hits[0].page, r.pageCount() - 1);
    EXPECT_TRUE(r.find(QStringLiteral("total gama"), Qt::CaseSensitive).empty());
    // The page label "Page n of N" contains this text once on every page, so there are as many
    // hits as pages.
    const auto pages = r.find(QStringLiteral("of %1").arg(r.pageCount()));
    EXPECT_EQ(int(pages.size()), r.pageCount());
    // Strictly rising page numbers mean one hit per page, in page order.
    for (size_t i = 1; i < pages.size(); ++i)
        EXPECT_GT(pages[i].page, pages[i - 1].page);

    ReportEngine engine(*report, QStringLiteral("Sales"));
    engine.addPipeline(data.get());
    int calls = 0;
    // Returning true lets the run go on and false stops it. With calls for 0, 1 and 2 pages, the
    // third one returns false, and the run ends with ReportCancelled instead of a result.
    engine.setProgress([&](int pages) {
        ++calls;
        return pages < 2;
    });
    EXPECT_THROW(engine.run(), ReportCancelled);
    EXPECT_GE(calls, 3);
}

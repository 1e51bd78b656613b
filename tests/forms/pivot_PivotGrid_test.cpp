// The pivot grid over a table of costs: its cells, group totals and grand totals against the
// database's own GROUP BY for each summary kind, date group intervals against the date parts,
// top values with and without "Others", a group closed and opened by a click on its header, and
// the values a field's filter drop-down leaves out.
#include "controls/pivot/kvDBPivotGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/FormsFixture.h"

#include <cmath>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace kv;
using namespace kvtest;
using F = TkvPivotGridField;

namespace {

// Feeds a pivot grid from a table of 90 generated costs and compares its cells with SQL aggregates
// over the same table. Place puts fields into areas, Query runs the GROUP BY, and RowLine and
// ColumnLine find the line that belongs to a group, so that Cell can read the value to compare.
// Because SQL supplies the expected numbers, the data can change without new constants, as long as
// the machines, kinds and years stay the same. After a field is changed, the grid must be
// refreshed, or the change enclosed in BeginUpdate and EndUpdate, before cells are read.
class PivotGrid : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        Exec(QStringLiteral("CREATE TABLE Costs (cID int NOT NULL PRIMARY KEY, cMachine varchar(20), "
                            "cKind varchar(20), cDate datetime, cAmount float)"));
        // 90 costs over four machines, three kinds and eighteen months; every seventh amount is
        // missing, so counts and averages differ from the number of rows.
        QStringList values;
        // Worked rows: i=1 gives Machine 2, Parts, 2025-02-07 and 53.25; i=7 has no amount. Since
        // 4 and 3 share no factor, all twelve pairs of machine and kind occur. The amounts are
        // missing in 12 of the 90 rows.
        for (int i = 1; i <= 90; ++i) {
            const QDate day = QDate(2025, 1, 1).addDays((i * 37) % 540);
            const QString amount =
                i % 7 == 0 ? QStringLiteral("NULL") : QString::number((i * 53) % 97 + 0.25 * (i % 4));
            values << QStringLiteral("(%1,'Machine %2','%3','%4',%5)")
                          .arg(i)
                          .arg(i % 4 + 1)
                          .arg(QStringList{"Repair", "Service", "Parts"}[(i * 5) % 3])
                          .arg(day.toString(Qt::ISODate))
                          .arg(amount);
        }
        Exec(QStringLiteral("INSERT INTO Costs (cID,cMachine,cKind,cDate,cAmount) VALUES ") +
             values.join(u','));
        data.reset(DB()->CreateDataSet(QStringLiteral("SELECT cID,cMachine,cKind,cDate,cAmount FROM Costs"),
                                       false, true));
        source = std::make_unique<kvdata::DataSource>(data.get());
        data->open();
        pivot = new TkvDBPivotGrid;
        pivot->setObjectName(QStringLiteral("pvgCosts"));
        pivot->resize(760, 520);
        // The data source has to be set before CreateAllFields, because the fields are made from
        // the columns of its dataset.
        pivot->SetDataSource(source.get());
        pivot->CreateAllFields();
    }
    void TearDown() override {
        // Taken down from the reader to the data: the pivot uses source, and source uses data.
        delete pivot;
        source.reset();
        data.reset();
        FormsFixture::TearDown();
    }
    F* Field(const char* AName) { return pivot->FieldByName(QLatin1String(AName)); }
    // AIndex orders the fields inside one area, the outer one first: cMachine at 0 and cKind at 1
    // give kinds nested in machines. AName must be a field of the dataset, since the result of the
    // lookup is used unchecked.
    void Place(const char* AName, F::TkvPivotArea AArea, int AIndex = 0) {
        Field(AName)->Area = AArea;
        Field(AName)->AreaIndex = AIndex;
    }
    // Rows of a GROUP BY query: the group texts joined by "/" -> the aggregate columns.
    QMap<QString, QVariantList> Query(const QString& ASql, int AGroupColumns) {
        std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(ASql, false, true));
        rows->open();
        // The map sorts by key, so an ORDER BY in the query is lost, and rows with equal keys
        // would overwrite each other. With AGroupColumns 0 the single row is stored under an empty
        // key, and callers fetch it with first().
        QMap<QString, QVariantList> result;
        for (; !rows->eof(); rows->next()) {
            QStringList key;
            QVariantList values;
            for (int i = 0; i < rows->fieldCount(); ++i)
                (i < AGroupColumns ? static_cast<void>(key << rows->field(i)->asString())
                                   : static_cast<void>(values << rows->field(i)->value()));
            result.insert(key.join(u'/'), values);
        }
        return result;
    }
    // The line of an axis whose group path (texts from the outer field in) is APath; a total
    // line when ATotal; -1 when there is none.
    static int Line(const QVector<kvgrid::PivotLine>& ALines, const QVector<kvgrid::PivotNode>& ANodes,
                    const QStringList& APath, bool ATotal = false) {
        for (int i = 0; i < ALines.size(); ++i) {
            const kvgrid::PivotLine& line = ALines[i];
            // The grand total has no group path, so only an empty APath finds it.
            if (line.kind == kvgrid::PivotLine::GrandTotal) {
                if (APath.isEmpty()) return i;
                continue;
            }
            // An open group can have two lines with the same path, its own and its total; ATotal
            // decides which of them is meant.
            if ((line.kind == kvgrid::PivotLine::Total) != ATotal) continue;
            QStringList path;
            // Climbs from the innermost group to the outermost and stops before node 0, which is
            // the root and has no text of its own. Prepending turns the path round, for example
            // into "Machine 1", "Parts".
            for (int n = line.node; n > 0; n = ANodes[n].parent)
                path.prepend(ANodes[n].text);
            if (path == APath) return i;
        }
        return -1;
    }
    int RowLine(const QStringList& APath, bool ATotal = false) const {
        return Line(pivot->Result().rowLines, pivot->Result().rowNodes, APath, ATotal);
    }
    int ColumnLine(const QStringList& APath) const {
        return Line(pivot->Result().columnLines, pivot->Result().columnNodes, APath);
    }
    // The cell's value as the cell view holds it.
    QVariant Cell(int ARow, int AColumn) const {
        QAbstractItemModel* model = pivot->CellView()->model();
        // The edit role gives the value itself, not the formatted text, so it can be compared as a
        // number.
        return model->data(model->index(ARow, AColumn), Qt::EditRole);
    }
    void ExpectNear(const QVariant& AActual, const QVariant& AExpected, const QString& AWhere) const {
        // Null must meet null: a sum over missing amounts is no zero. A failed assertion here
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(AActual.isNull(), AExpected.isNull()) << AWhere.toStdString();
        if (!AExpected.isNull()) {
            EXPECT_NEAR(AActual.toDouble(), AExpected.toDouble(), 1e-9) << AWhere.toStdString();
        }
    }

    std::unique_ptr<kvdata::DataSet> data;
    std::unique_ptr<kvdata::DataSource> source;
    TkvDBPivotGrid* pivot = nullptr;
};

TEST_F(PivotGrid, CellsAndTotalsMatchGroupByForEverySummaryKind) {
    const struct {
        F::TkvPivotSummaryType kind;
        const char* sql;
    } cases[] = {{F::stSum, "SUM(cAmount)"},
                 {F::stCount, "COUNT(cAmount)"},
                 {F::stMin, "MIN(cAmount)"},
                 {F::stMax, "MAX(cAmount)"},
                 {F::stAverage, "AVG(cAmount)"}};
    Place("cMachine", F::faRow, 0);
    Place("cKind", F::faRow, 1);
    Place("cAmount", F::faData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Field("cAmount")->SummaryType = c.kind;
        // The summary kind changed after the last calculation, so the grid has to calculate anew
        // before its cells are compared.
        pivot->Refresh();
        ASSERT_EQ(pivot->CellView()->model()->columnCount(), 1);
        const auto leaves = Query(
            QStringLiteral("SELECT cMachine,cKind,%1 FROM Costs GROUP BY cMachine,cKind").arg(c.sql), 2);
        // Four machines times three kinds. The check guards the loop below, which would pass
        // without comparing anything if the query came back empty.
        ASSERT_EQ(leaves.size(), 12);
        for (auto it = leaves.cbegin(); it != leaves.cend(); ++it) {
            const int row = RowLine(it.key().split(u'/'));
            ASSERT_GE(row, 0) << it.key().toStdString();
            ExpectNear(Cell(row, 0), it->at(0), it.key());
        }
        const auto machines =
            Query(QStringLiteral("SELECT cMachine,%1 FROM Costs GROUP BY cMachine").arg(c.sql), 1);
        for (auto it = machines.cbegin(); it != machines.cend(); ++it) {
            // The flag asks for the machine's total line; its own line has the same path.
            const int row = RowLine({it.key()}, true);
            ASSERT_GE(row, 0) << it.key().toStdString();
            ExpectNear(Cell(row, 0), it->at(0), it.key() + QStringLiteral(" Total"));
        }
        // The grand total is compared with an aggregate over all rows. For averages this matters,
        // because the average of the machines' averages would generally be another number.
        const auto all = Query(QStringLiteral("SELECT %1 FROM Costs").arg(c.sql), 0);
        ExpectNear(Cell(RowLine({}), 0), all.first().at(0), QStringLiteral("Grand Total"));
    }
    // Lines in order: machines ascending, each with its kinds and then its total.
    QStringList headers;
    for (int i = 0; i < 5; ++i)
        headers << pivot->CellView()->model()->headerData(i, Qt::Vertical, Qt::DisplayRole).toString();
    EXPECT_EQ(headers,
              QStringList({"\u2212 Machine 1", "  Parts", "  Repair", "  Service", "Machine 1 Total"}));
}

TEST_F(PivotGrid, DateIntervalsGroupLikeTheDateParts) {
    const struct {
        F::TkvPivotGroupInterval interval;
        const char* part;
        QStringList firstTexts;
    } cases[] = {{F::giDateYear, "YEAR(cDate)", {"2025", "2026"}},
                 {F::giDateQuarter, "(MONTH(cDate)-1)/3+1", {"Qtr 1", "Qtr 2", "Qtr 3", "Qtr 4"}},
                 {F::giDateMonth,
                  "MONTH(cDate)",
                  {QLocale().standaloneMonthName(1), QLocale().standaloneMonthName(2)}}};
    Place("cMachine", F::faRow);
    Place("cDate", F::faColumn);
    Place("cAmount", F::faData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        Field("cDate")->GroupInterval = c.interval;
        pivot->Refresh();
        const auto expected = Query(
            QStringLiteral("SELECT cMachine,%1 AS cPart,SUM(cAmount) AS cSum FROM Costs GROUP BY cMachine,%1")
                .arg(c.part),
            2);
        const kvgrid::PivotResult& r = pivot->Result();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // A key such as "Machine 1/2025" splits into the row group and the number of the date
            // part.
            const QStringList key = it.key().split(u'/');
            // The column group whose value is the date part.
            int column = -1;
            // Columns are found by the group's value, not by its text, because a header such as
            // "Qtr 1" or a month name does not contain the plain number. Total lines are skipped.
            for (int i = 0; i < r.columnLines.size(); ++i)
                if (r.columnLines[i].kind == kvgrid::PivotLine::Value &&
                    r.columnNodes[r.columnLines[i].node].value.toInt() == key[1].toInt())
                    column = i;
            ASSERT_GE(column, 0) << it.key().toStdString();
            ExpectNear(Cell(RowLine({key[0]}), column), it->at(0), it.key());
        }
        QStringList texts;
        for (int i = 0; i < c.firstTexts.size(); ++i)
            texts << pivot->CellView()->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(texts, c.firstTexts);
    }
    pivot->show();
    screenshot(*pivot, QStringLiteral("controls"), QStringLiteral("pivot_months"));
}

TEST_F(PivotGrid, TopValuesKeepTheLargestGroupsAndOthersTheRest) {
    Place("cMachine", F::faRow);
    Place("cAmount", F::faData);
    F* machine = Field("cMachine");
    // The count alone does not say which groups stay. The descending sort by the sum of cAmount
    // makes them the two most expensive machines.
    machine->TopValueCount = 2;
    machine->SortBySummaryField = Field("cAmount");
    machine->SortBySummaryType = F::stSum;
    machine->SortOrder = F::soDescending;
    const auto top = Query(QStringLiteral("SELECT TOP 2 cMachine,SUM(cAmount) FROM Costs GROUP BY cMachine "
                                          "ORDER BY SUM(cAmount) DESC"),
                           1);
    const double all = Query(QStringLiteral("SELECT SUM(cAmount) FROM Costs"), 0).first().at(0).toDouble();
    double topSum = 0;
    for (const auto& v : top)
        topSum += v.at(0).toDouble();

    const struct {
        bool others;
        int lines;
        double grand;
    } cases[] = {{false, 3, topSum}, {true, 4, all}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        machine->TopValueShowOthers = c.others;
        pivot->Refresh();
        ASSERT_EQ(pivot->CellView()->model()->rowCount(), c.lines);
        for (auto it = top.cbegin(); it != top.cend(); ++it)
            ExpectNear(Cell(RowLine({it.key()}), 0), it->at(0), it.key());
        // The largest first.
        EXPECT_GE(Cell(0, 0).toDouble(), Cell(1, 0).toDouble());
        if (c.others) {
            // "Others" stands behind the two kept machines, at index 2, whatever the size of its
            // sum.
            EXPECT_EQ(RowLine({"Others"}), 2);
            EXPECT_NEAR(Cell(2, 0).toDouble(), all - topSum, 1e-9);
        }
        EXPECT_NEAR(Cell(RowLine({}), 0).toDouble(), c.grand, 1e-9);
    }
}

TEST_F(PivotGrid, AClickOnAGroupHeaderClosesAndOpensIt) {
    // Several fields change at once; the enclosed block lets the grid take them over together at
    // EndUpdate.
    pivot->BeginUpdate();
    Place("cMachine", F::faRow, 0);
    Place("cKind", F::faRow, 1);
    Place("cDate", F::faColumn);
    Field("cDate")->GroupInterval = F::giDateYear;
    Place("cAmount", F::faData);
    pivot->EndUpdate();
    pivot->show();
    // The click below needs real header positions, which exist only once the window is shown and
    // laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pivot));
    QApplication::processEvents();
    QHeaderView* rows = pivot->CellView()->verticalHeader();
    const int before = pivot->CellView()->model()->rowCount();
    // Per machine its own line, three kinds and its total; then the grand total.
    ASSERT_EQ(before, 4 * 5 + 1);
    // Kept from the open state, to be compared with the single line that remains after closing.
    const QVariant machineTotal = Cell(RowLine({"Machine 1"}, true), 0);
    screenshot(*pivot, QStringLiteral("controls"), QStringLiteral("pivot_open"));

    // Clicks close to the left edge of the first row header, five pixels below its top, wherever
    // that section is scrolled to.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(10, rows->sectionViewportPosition(0) + 5));
    // The five lines of Machine 1 shrink to one, so 21 lines become 17 and Machine 2 moves up to
    // index 1.
    EXPECT_EQ(pivot->CellView()->model()->rowCount(), before - 4);
    EXPECT_EQ(pivot->CellView()->model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(),
              QStringLiteral("\u2212 Machine 2"));
    // The closed group keeps one line with its total.
    EXPECT_EQ(pivot->CellView()->model()->headerData(0, Qt::Vertical, Qt::DisplayRole).toString(),
              QStringLiteral("+ Machine 1"));
    EXPECT_EQ(Cell(0, 0), machineTotal);
    screenshot(*pivot, QStringLiteral("controls"), QStringLiteral("pivot_closed"));

    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, QPoint(10, rows->sectionViewportPosition(0) + 5));
    EXPECT_EQ(pivot->CellView()->model()->rowCount(), before);
}

// A field's header drops down its values; unticking some leaves their rows out of every cell and
// total, whichever area the field sits in, and the header shows the field is filtered.
TEST_F(PivotGrid, TheHeadersFilterListsTheValuesAndUntickedOnesLeaveTheirRowsOut) {
    // The cases cover a field outside the visible axes, a field on the row axis, and a date
    // filtered by its year. In the last one, leaving out 2025 equals keeping dates from 2026 on,
    // as the data begins in 2025.
    const struct {
        const char* field;
        F::TkvPivotArea area;
        F::TkvPivotGroupInterval interval;
        const char* hide;  // the value unticked in the list
        const char* where; // the rows that stay
    } cases[] = {{"cKind", F::faFilter, F::giDefault, "Repair", "cKind<>'Repair'"},
                 {"cMachine", F::faRow, F::giDefault, "Machine 2", "cMachine<>'Machine 2'"},
                 {"cDate", F::faFilter, F::giDateYear, "2025", "cDate>='2026-01-01'"}};
    pivot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pivot));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        pivot->BeginUpdate();
        // Every field goes back to the filter area with nothing hidden, so a case does not inherit
        // the layout or the filter of the one before.
        for (F* field : pivot->Fields()) {
            field->Area = F::faFilter;
            field->HiddenValues.clear();
        }
        Place("cMachine", F::faRow);
        Place("cAmount", F::faData);
        // For cMachine this only repeats the row area with another index; the other two fields
        // stay in the filter area, where their hidden values must count just the same.
        Place(c.field, c.area, 1);
        Field(c.field)->GroupInterval = c.interval;
        pivot->EndUpdate();

        // The drop-down lists "(Show All)", then each value once, in order, all ticked.
        QToolButton* header = pivot->FieldHeader(Field(c.field));
        ASSERT_NE(header, nullptr);
        EXPECT_FALSE(header->font().bold());
        QTest::mouseClick(header, Qt::LeftButton);
        TkvPivotFilterPopup* popup = pivot->FilterPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->isVisible());
        QListWidget* list = popup->Values();
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) {
            texts << list->item(i)->text();
            EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << i;
        }
        // The list shows years, not single dates, when the field is grouped by year, so the
        // database is asked for the same part.
        const QString column = c.interval == F::giDateYear ? QStringLiteral("YEAR(cDate)") : c.field;
        QStringList values{QStringLiteral("(Show All)")};
        for (const QString& key :
             Query(QStringLiteral("SELECT DISTINCT %1 FROM Costs ORDER BY %1").arg(column), 1).keys())
            values << key;
        EXPECT_EQ(texts, values);

        // The value unticked by keys, then OK.
        const int at = int(texts.indexOf(QLatin1String(c.hide)));
        // Index 0 is "(Show All)", and -1 would mean the value is not listed. For "Repair" the
        // index is 2, after "(Show All)" and "Parts", which makes two steps down from Home.
        ASSERT_GT(at, 0);
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < at; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        EXPECT_EQ(list->item(at)->checkState(), Qt::Unchecked);
        // With some values ticked and others not, "(Show All)" shows the state in between.
        EXPECT_EQ(list->item(0)->checkState(), Qt::PartiallyChecked);
        screenshot(*popup, QStringLiteral("controls"),
                   QStringLiteral("pivot_filter_") + QLatin1String(c.field));
        QTest::mouseClick(popup->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(popup && popup->isVisible());

        // Cells and the grand total against the database over the rows that stay.
        const auto sums = Query(
            QStringLiteral("SELECT cMachine,SUM(cAmount) FROM Costs WHERE %1 GROUP BY cMachine").arg(c.where),
            1);
        // One line per machine that still has rows, plus the grand total: hiding Machine 2 leaves
        // 3 + 1 lines.
        EXPECT_EQ(pivot->CellView()->model()->rowCount(), sums.size() + 1);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            ExpectNear(Cell(RowLine({it.key()}), 0), it->at(0), it.key());
        ExpectNear(
            Cell(RowLine({}), 0),
            Query(QStringLiteral("SELECT SUM(cAmount) FROM Costs WHERE %1").arg(c.where), 0).first().at(0),
            QStringLiteral("grand total"));
        header = pivot->FieldHeader(Field(c.field));
        EXPECT_TRUE(header->font().bold());
        screenshot(*pivot, QStringLiteral("controls"),
                   QStringLiteral("pivot_filtered_") + QLatin1String(c.field));
    }

    // Open again: the hidden value stays unticked. "(Show All)" ticks every value, then clears
    // them all, which leaves nothing to show: OK is off. Cancel keeps the filter.
    QTest::mouseClick(pivot->FieldHeader(Field("cDate")), Qt::LeftButton);
    TkvPivotFilterPopup* popup = pivot->FilterPopup();
    ASSERT_NE(popup, nullptr);
    QListWidget* list = popup->Values();
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    QTest::keyClick(list, Qt::Key_Home);
    // From the mixed state the first press ticks everything; the second, from the fully ticked
    // state, clears everything.
    QTest::keyClick(list, Qt::Key_Space);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Checked) << i;
    EXPECT_TRUE(popup->OkButton()->isEnabled());
    QTest::keyClick(list, Qt::Key_Space);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState(), Qt::Unchecked) << i;
    EXPECT_FALSE(popup->OkButton()->isEnabled());
    screenshot(*popup, QStringLiteral("controls"), QStringLiteral("pivot_filter_none"));
    QTest::mouseClick(popup->CancelButton(), Qt::LeftButton);
    // Still only 2025 is hidden, although every value was unticked in the list: the ticks reach
    // the field through OK, not while they are being changed.
    EXPECT_EQ(Field("cDate")->HiddenValues.size(), 1);

    // With filtering switched off in the customize options the header drops nothing down.
    pivot->OptionsCustomize()->Filtering = false;
    QTest::mouseClick(pivot->FieldHeader(Field("cDate")), Qt::LeftButton);
    // Accepts both no popup at all and one that exists but is not shown.
    EXPECT_FALSE(pivot->FilterPopup() && pivot->FilterPopup()->isVisible());
}

} // namespace

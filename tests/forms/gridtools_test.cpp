// Grids of forms over the embedded engine: quick filters from the column menu, footer totals
// against SQL sums over the same rows, server sorting and its undo, in-memory filters.
#include "controls/base/kvStyles.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvAggregateStatement.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/gridtools/kvMemDSFilter.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/VectorRowProvider.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/GridFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;

namespace {

// Searches depth first for an exact text, so a caption must be given with its mnemonic, as in
// "&Group by this column". Hidden and disabled items are found too, which lets the tests check
// their state. A null menu gives nullptr, so callers can report a menu that did not open as a
// missing item.
QAction* FindItem(QMenu* AMenu, const QString& AText) {
    if (!AMenu) return nullptr;
    for (QAction* a : AMenu->actions()) {
        if (a->text() == AText) return a;
        if (QAction* sub = a->menu() ? FindItem(a->menu(), AText) : nullptr) return sub;
    }
    return nullptr;
}

// Stays on the top level, unlike FindItem, and leaves out hidden items, so the result is what a
// user would read there. The menu must not be null.
QStringList Captions(QMenu* AMenu) {
    QStringList out;
    for (QAction* a : AMenu->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

// Drives the grid through real mouse and key events and compares it with SQL run directly on
// kvt_Part. The click helpers take their positions from cellRect, so a test calls show() before it
// uses them. Filters and summary kinds may be set before that.
class GridTools : public kvtest::PartsGridFixture {
protected:
    void SetUp() override {
        // The worked numbers in the tests rest on these 200 records, whose quantities start at 1
        // in the first row and reach 200.
        MakeGrid(200);
        // Without a visible footer there would be nothing for footerMenu to click on.
        view->setShowFooter(true);
        form.resize(520, 360);
    }
    void show() {
        AsDS(ds.get())->Requery(true, true); // a filter set before showing applies
        form.show();
        QApplication::setActiveWindow(&form);
        // Pending show and layout events are handled here, so that the cell rectangles read next
        // match what is on screen.
        QApplication::processEvents();
    }
    TkvGridColumn* col(const char* AField) { return view->GetColumnByFieldName(QString::fromLatin1(AField)); }
    // A right click on a record's cell, a header or the footer cell of a column.
    QMenu* rightClick(const QPoint& APos) {
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, APos);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, APos);
        // The menu opens after the release, through the event loop, so CurrentGridMenu is asked
        // only once the events have run.
        QApplication::processEvents();
        return CurrentGridMenu();
    }
    // ARow counts the rows shown from zero: in the unfiltered grid row 2 holds quantity 3. After a
    // filter the same index means another record, so most follow-up menus are opened on row 0.
    QMenu* cellMenu(int ARow, const char* AField) {
        return rightClick(view->cellRect(ARow, col(AField)).center());
    }
    QMenu* footerMenu(const char* AField) {
        // Row 0 serves only to find the column's horizontal position. The height comes from the
        // viewport: 6 pixels above its lower edge lies in the footer.
        const QRect cell = view->cellRect(0, col(AField));
        return rightClick(QPoint(cell.center().x(), view->viewport()->height() - 6));
    }
    void choose(QMenu* AMenu, const QString& AText) {
        QAction* a = FindItem(AMenu, AText);
        // A fatal assertion in a helper leaves the helper alone. The calling test goes on, and its
        // own checks then run against an unchanged grid.
        ASSERT_TRUE(a) << AText.toStdString();
        ASSERT_TRUE(a->isEnabled()) << AText.toStdString();
        a->trigger();
        QApplication::processEvents();
    }
    void typeFilter(QMenu* AMenu, const char* AEdit, const QString& AText) {
        auto* edit = AMenu->findChild<QLineEdit*>(QString::fromLatin1(AEdit));
        ASSERT_TRUE(edit);
        ASSERT_TRUE(edit->isEnabled());
        QTest::keyClicks(edit, AText);
        // Checked before Return is sent, since Return applies the filter. Keys add to what the
        // edit already holds, so this also fails if the edit did not start empty.
        EXPECT_EQ(edit->text(), AText);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
    int rows() {
        // Fetching everything first makes recordCount cover the whole result and not just the
        // records read so far.
        ds->fetchAll();
        return ds->recordCount();
    }
    // Counts in the table itself, past the grid and its filters, so each expected number is
    // independent of the code under test.
    int sqlCount(const QString& AWhere) {
        return f->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM kvt_Part WHERE ") + AWhere);
    }
    // The index runs over the columns that have a summary, not over all columns: prtQty is 1 when
    // prtID is counted as well, and 0 when it stands alone. A missing or invalid total reads as 0
    // here, so a test for an empty total must look at isValid().
    double footer(int AIndex) { return view->summaries().value(AIndex).value.toDouble(); }
    IkvSQL* sql() { return AsDEO(ds.get())->GetSQLObject(); }
};

TEST_F(GridTools, QuickFiltersOfTheColumnMenuNarrowTheRowsAndCancelItemsUndoThem) {
    show();
    QMenu* menu = cellMenu(2, "prtQty");
    ASSERT_TRUE(menu);
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("gridtools_column_menu"));
    EXPECT_TRUE(FindItem(menu, QStringLiteral("&Group by this column"))->isVisible());
    // With no filter set the item is present but disabled, which is why choose() checks isEnabled
    // before it triggers.
    EXPECT_FALSE(FindItem(menu, QStringLiteral("Cancel ALL context filters"))->isEnabled());

    // Kind 0: the focused cell's value (row 3, quantity 3).
    choose(menu, QStringLiteral("Filter by cell"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).value().toInt(), 3);
    // One row is left after the filter, so the menu has to be opened on row 0.
    choose(cellMenu(0, "prtQty"), QStringLiteral("Cancel ALL context filters"));
    EXPECT_EQ(rows(), 200);

    // Kind 1.
    choose(cellMenu(4, "prtQty"), QStringLiteral("Filter out cell"));
    EXPECT_EQ(rows(), sqlCount(QStringLiteral("prtQty <> 5")));
    // Kind 3 accumulates with it; each filter gets its own cancel item.
    menu = cellMenu(0, "prtName");
    // The typed asterisk acts as the wildcard and reaches the server as the percent sign of LIKE,
    // as the count below expects.
    typeFilter(menu, gridmenu::FilterForEdit, QStringLiteral("Part 0001*"));
    EXPECT_EQ(rows(), sqlCount(QStringLiteral("prtQty <> 5 AND prtName LIKE 'Part 0001%'")));
    // Opened afresh, because the cancel items must reflect the filter just typed.
    menu = cellMenu(0, "prtName");
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("gridtools_column_menu_filtered"));
    // "Cancel ALL context filters" does not contain this text, so two active filters must give
    // exactly two captions.
    QStringList cancels = Captions(menu).filter(QStringLiteral("Cancel filter "));
    ASSERT_EQ(cancels.size(), 2) << Captions(menu).join(u'|').toStdString();
    choose(menu, cancels[0]); // the first (kind 1) goes
    // Only the name condition may remain. The record with quantity 5, if its name matches, is back
    // among the rows.
    EXPECT_EQ(rows(), sqlCount(QStringLiteral("prtName LIKE 'Part 0001%'")));
    choose(cellMenu(0, "prtName"), QStringLiteral("Cancel ALL context filters"));

    // Kind 5.
    typeFilter(cellMenu(0, "prtName"), gridmenu::FilterOutEdit, QStringLiteral("Part 0002*"));
    EXPECT_EQ(rows(), sqlCount(QStringLiteral("NOT prtName LIKE 'Part 0002%'")));
    // A quote, a bracket and a comment marker stay inside the literal.
    typeFilter(cellMenu(0, "prtName"), gridmenu::FilterForEdit, QStringLiteral("Part 00030' --[a]"));
    // The name filter above is still active, but no part bears this name anyway. An empty result
    // shows that the statement ran: a quote that ended the literal early would have let the rest
    // act as SQL.
    EXPECT_EQ(rows(), 0);
}

TEST_F(GridTools, FooterTotalsRunOverTheFilteredRowsWithTheirOrParenthesised) {
    // With quantities 1 to 200 this keeps 1 to 4 and 196 to 200: 9 records whose sum is 10 + 990 =
    // 1000.
    const QString where = QStringLiteral("prtQty < 5 OR prtQty > 195");
    // Set before show(), whose requery brings the condition into the rows and the totals.
    sql()->SetFilter(where);
    col("prtQty")->setSummaryKind(kvgrid::SummaryKind::Sum);
    col("prtID")->setSummaryKind(kvgrid::SummaryKind::Count);
    show();
    const auto sum = [this](const QString& W) {
        return f->QueryInteger(QStringLiteral("SELECT SUM(prtQty) FROM kvt_Part WHERE ") + W);
    };
    EXPECT_EQ(footer(0), 0 + sqlCount(where)); // prtID comes first: its count
    EXPECT_EQ(footer(1), sum(where));

    // A column filter joins the condition: the OR of the filter must not widen it.
    choose(cellMenu(0, "prtQty"), QStringLiteral("Filter out cell")); // quantity 1
    QMenu* menu = footerMenu("prtQty");
    ASSERT_TRUE(menu);
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("gridtools_footer_menu"));
    EXPECT_TRUE(FindItem(menu, QStringLiteral("Sum"))->isChecked());
    choose(menu, QStringLiteral("Recalc Summary"));
    // Filtering out quantity 1 must bring the sum from 1000 to 999. Without the parentheses AND
    // would bind to the second half alone, quantity 1 would still pass through prtQty < 5, and the
    // sum would stay at 1000.
    EXPECT_EQ(footer(1), sum(QStringLiteral("(") + where + QStringLiteral(") AND prtQty <> 1")));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();

    // The kind items change the column's summary.
    choose(footerMenu("prtQty"), QStringLiteral("Maximum"));
    // The new kind takes effect at once: the maximum is read without choosing Recalc Summary
    // again.
    EXPECT_EQ(col("prtQty")->summaryKind(), kvgrid::SummaryKind::Max);
    EXPECT_EQ(footer(1), 200);

    // A failing statement empties the totals and says why.
    exec(QStringLiteral("DROP TABLE kvt_Part"));
    choose(footerMenu("prtQty"), QStringLiteral("Recalc Summary"));
    // Read through isValid() because footer() would turn an empty total into 0, which looks like a
    // real sum.
    EXPECT_FALSE(view->summaries().value(1).value.isValid());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("The totals could not be computed:")));
}

TEST_F(GridTools, RecalcSummarySelectedTotalsOnlyTheSelectedRecordsOfTheFilteredRows) {
    sql()->SetFilter(QStringLiteral("prtQty < 5 OR prtQty > 195"));
    // The selected records are picked out by key, so the view has to know its key field before the
    // selected totals are asked for.
    view->KeyFieldNames = QStringLiteral("prtID");
    col("prtQty")->setSummaryKind(kvgrid::SummaryKind::Sum);
    show();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(1, col("prtQty")).center());
    // Control adds row 5 to the selection. A plain click would replace row 1 and leave one record
    // selected.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->cellRect(5, col("prtQty")).center());
    ASSERT_EQ(view->selectedCount(), 2);
    // In quantity order the filtered rows are 1, 2, 3, 4, 196, 197 and so on, so rows 1 and 5 give
    // 2 + 197 = 199, against 1000 for the whole filter.
    const int expected =
        view->cellValue(1, col("prtQty")).toInt() + view->cellValue(5, col("prtQty")).toInt();
    choose(footerMenu("prtQty"), QStringLiteral("Recalc Summary - selected"));
    EXPECT_EQ(footer(0), expected);
    // The restriction to the selection holds for one calculation: the plain item totals all
    // filtered rows again although two were selected.
    choose(footerMenu("prtQty"), QStringLiteral("Recalc Summary"));
    EXPECT_EQ(footer(0), f->QueryInteger(QStringLiteral(
                             "SELECT SUM(prtQty) FROM kvt_Part WHERE prtQty < 5 OR prtQty > 195")));
}

TEST(GridToolsStatements, TheAggregateWrapsTheRowsAndParenthesisesBothConditions) {
    const QString s = AggregateStatement(
        QStringLiteral("SELECT TOP 65 * FROM (SELECT * FROM T) VudodIrudi WHERE a=1 OR b=2 ORDER BY a"),
        QStringLiteral("SELECT * FROM T"), QStringLiteral("Sum([q]) As FootRes0"),
        QStringLiteral("[k] IN (1,2)"));
    // Both conditions need their own parentheses. In a=1 OR b=2 AND [k] IN (1,2) every row with
    // a=1 would be totalled, selected or not.
    EXPECT_TRUE(s.contains(QStringLiteral("WHERE (a=1 OR b=2) AND ([k] IN (1,2))"))) << s.toStdString();
    // A TOP carried over from the grid's statement would total just the first 65 rows, and the
    // order means nothing to a total.
    EXPECT_FALSE(s.contains(QStringLiteral("TOP 65")));
    EXPECT_FALSE(s.contains(QStringLiteral("ORDER BY")));
    EXPECT_TRUE(s.contains(QStringLiteral("SELECT Sum([q]) As FootRes0 FROM (")));
    // Kind 0 stands for no summary and gives an empty expression. Otherwise the last argument
    // becomes the number in the result's name, so 3 yields FootRes3 and each total can be matched
    // to its column.
    EXPECT_EQ(FooterExpression(0, QStringLiteral("[q]"), 1), QString());
    EXPECT_EQ(FooterExpression(5, QStringLiteral("[q]"), 3), QStringLiteral("Avg([q]) As FootRes3"));
}

TEST_F(GridTools, ServerSortIsUndoneColumnByColumnWhenTheReopenFails) {
    show();
    // One row height above the centre of the first cell lies in the column header, whose menu
    // holds the sort items.
    choose(rightClick(view->cellRect(0, col("prtQty")).center() - QPoint(0, view->rowHeight())),
           QStringLiteral("Sort &descending"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).value().toInt(), 200);
    // A column the server cannot order by.
    TkvGridColumn* bad = view->CreateColumn();
    bad->setFieldName(QStringLiteral("NoSuchColumn"));
    view->setSortOrder(bad, kvgrid::SortOrder::Ascending, true);
    ASSERT_EQ(prompts.size(), 1);
    // The failing column is dropped and the earlier sort on prtQty survives. The single prompt
    // above shows that the user is told once.
    EXPECT_EQ(view->sortColumns(), QList<kvgrid::GridColumn*>{col("prtQty")});
    EXPECT_TRUE(ds->isActive());
    // The position after the reopening is not taken for granted. Moving to the first record makes
    // the next check one of order: 200 on top means still descending.
    ds->first();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).value().toInt(), 200);
    choose(cellMenu(0, "prtQty"), QStringLiteral("Cancel sort"));
    EXPECT_EQ(ds->fieldByName(QStringLiteral("prtQty")).value().toInt(), 1);
}

// ---- in-memory records

std::shared_ptr<kvdata::VectorRowProvider> StockRows() {
    auto p = std::make_shared<kvdata::VectorRowProvider>();
    p->columns = {kvdata::makeColumn("ID", "int", 0, "Stock", true),
                  kvdata::makeColumn("Name", "varchar", 30), kvdata::makeColumn("Due", "datetime"),
                  kvdata::makeColumn("Done", "bit")};
    const char* names[] = {"Bolt", "Nut", "Washer", "Bush", "Rivet"};
    // Yields IDs 1 to 5, due on 1 to 5 March 2026 at 8:30, with Done true for IDs 1, 3 and 5. Two
    // names start with B, which the mask filter below relies on.
    for (int i = 0; i < 5; ++i)
        p->rows.append({i + 1, QString::fromLatin1(names[i]), QDateTime(QDate(2026, 3, i + 1), QTime(8, 30)),
                        i % 2 == 0});
    return p;
}

TEST(GridToolsMemory, FiltersForAndOutOfInMemoryRecordsFromTheMenu) {
    kvtest::ServiceScope services;
    SetTools(std::make_shared<TkvToolsImpl>());
    kvdata::DataSet ds;
    ds.setProvider(StockRows());
    ds.open();
    // The declaration order matters: locals are destroyed in reverse, so the form with its view
    // goes first, then the source, and the data set they read from last.
    kvdata::DataSource source(&ds);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* view = new TkvGridDBTableView(&form);
    layout->addWidget(view);
    view->SetDataSource(&source);
    view->CreateAllItems();
    SetupGridView(view);
    form.resize(420, 260);
    form.show();
    QApplication::processEvents();
    auto menuAt = [&](int ARow) {
        QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                          view->cellRect(ARow, view->GetColumnByFieldName("Name")).center());
        QApplication::processEvents(); // the menu opens after the release
        return CurrentGridMenu();
    };
    auto type = [](QMenu* AMenu, const char* AEdit, const QString& AText) {
        ASSERT_TRUE(AMenu);
        auto* edit = AMenu->findChild<QLineEdit*>(QString::fromLatin1(AEdit));
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // The mask ignores case, and the percent sign is rewritten to the asterisk of the in-memory
    // filter syntax.
    type(menuAt(0), gridmenu::FilterForEdit, QStringLiteral("b%")); // kind 2
    EXPECT_EQ(ds.recordCount(), 2);                                 // Bolt, Bush
    EXPECT_EQ(TkvMemDSFilter::Current(ds), QStringLiteral("Name LIKE 'b*'"));
    type(menuAt(0), gridmenu::FilterOutEdit, QStringLiteral("Nut")); // kind 4 replaces it
    // All but Nut: 5 - 1 = 4. Had the filter joined the first one, only Bolt and Bush would be
    // left.
    EXPECT_EQ(ds.recordCount(), 4);
    QMenu* menu = menuAt(0);
    QAction* cancel = FindItem(menu, QStringLiteral("Cancel ALL context filters"));
    ASSERT_TRUE(cancel && cancel->isEnabled());
    cancel->trigger();
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST(GridToolsMemory, ExpressionsWriteDatesInOneFormWhateverTheLocale) {
    // A default-constructed QLocale is a copy of the current default, kept here to be put back.
    // German writes dates differently from the form expected below, so a locale-dependent
    // conversion would show.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    kvdata::DataSet ds;
    ds.setProvider(StockRows());
    ds.open();
    kvdata::Field& due = ds.fieldByName(QStringLiteral("Due"));
    kvdata::Field& done = ds.fieldByName(QStringLiteral("Done"));
    kvdata::Field& name = ds.fieldByName(QStringLiteral("Name"));
    EXPECT_EQ(TkvMemDSFilter::Expression(due, 0, due.value()),
              QStringLiteral("Due='2026-03-01 08:30:00.000'"));
    // Restored as soon as the date is checked. The check before it is not fatal, so this line is
    // reached even when it fails and later tests keep their locale.
    QLocale::setDefault(saved);
    // Filtering out true must keep records where Done is null, so null is named explicitly. A
    // comparison with null is never true and would drop them.
    EXPECT_EQ(TkvMemDSFilter::Expression(done, 1, true), QStringLiteral("Done IS NULL OR Done=False"));
    EXPECT_EQ(TkvMemDSFilter::Expression(done, 1, false), QStringLiteral("Done=True"));
    // An empty value stands for null: filtering it out asks for IS NOT NULL, filtering for it asks
    // for IS NULL.
    EXPECT_EQ(TkvMemDSFilter::Expression(name, 4, QString()), QStringLiteral("Name IS NOT NULL"));
    EXPECT_EQ(TkvMemDSFilter::Expression(name, 2, QString()), QStringLiteral("Name IS NULL"));
    QString warning;
    // In an exclusion the percent sign is compared as a plain character, not as a mask, and the
    // warning tells the user so. Null names are kept by the second half.
    EXPECT_EQ(TkvMemDSFilter::Expression(name, 4, QStringLiteral("ab%"), &warning),
              QStringLiteral("Name<>'ab%' OR Name IS NULL"));
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Partial comparing")));
    // The quote is doubled so that it stays part of the text and does not end the literal.
    EXPECT_EQ(TkvMemDSFilter::Expression(name, 0, QStringLiteral("O'Neil")),
              QStringLiteral("Name='O''Neil'"));
}

TEST(GridToolsStyles, RowCellAndOverridingStylesComeFromTheFSColumns) {
    kvtest::ServiceScope services;
    SetTools(std::make_shared<TkvToolsImpl>());
    auto rows = std::make_shared<kvdata::VectorRowProvider>();
    // FS__ holds a style code for the whole row, FS__Price one for the Price cell, and
    // FS__IgnoreColumnStyles__ one that is laid over both.
    rows->columns = {kvdata::makeColumn("ID", "int", 0, "Part", true),
                     kvdata::makeColumn("Name", "varchar", 20),
                     kvdata::makeColumn("Price", "float"),
                     kvdata::makeColumn("FS__", "varchar", 10),
                     kvdata::makeColumn("FS__Price", "varchar", 10),
                     kvdata::makeColumn("FS__IgnoreColumnStyles__", "varchar", 10)};
    const QVariant none;
    // The four rows cover the cases in turn: row and cell style, the same with an overriding
    // style, no codes at all, and a code with no style behind it.
    rows->rows = {{1, QStringLiteral("Bolt"), 9.5, QStringLiteral("ROW"), QStringLiteral("PRICE"), none},
                  {2, QStringLiteral("Nut"), 3.0, QStringLiteral("ROW"), QStringLiteral("PRICE"),
                   QStringLiteral("OVER")},
                  {3, QStringLiteral("Pin"), 1.0, none, none, none},
                  {4, QStringLiteral("Clip"), 2.0, QStringLiteral("NOSUCH"), none, none}};
    kvdata::DataSet ds;
    ds.setProvider(rows);
    ds.open();
    kvdata::DataSource source(&ds);
    TkvStyle row, price, over;
    row.SetColor(Qt::yellow);
    price.SetColor(Qt::green);
    price.SetBold(true);
    over.SetTextColor(Qt::blue);
    // The table holds plain pointers to the styles above and the hook captures it by reference, so
    // all of them are declared before the view and outlive it. An unknown code gives a null
    // pointer.
    const QHash<QString, QObject*> styles{
        {QStringLiteral("ROW"), &row}, {QStringLiteral("PRICE"), &price}, {QStringLiteral("OVER"), &over}};
    TkvGridDBTableView view;
    view.SetDataSource(&source);
    view.CreateAllItems();
    HookGridContentStyles(&view, [&](const QString& ACode) { return styles.value(ACode); });
    // Asks the hook directly with an empty CellStyle, so what comes back was set by the content
    // styles alone, without painting.
    auto style = [&](int ARow, const char* AField) {
        kvgrid::CellStyle s;
        view.onContentStyle(ARow, view.GetColumnByFieldName(QString::fromLatin1(AField)), s);
        return s;
    };
    EXPECT_EQ(style(0, "Name").color, QColor(Qt::yellow));
    // Bold was never set on the row style, so it stays without a value. That differs from false,
    // which would switch off bold coming from elsewhere.
    EXPECT_FALSE(style(0, "Name").bold.has_value());
    EXPECT_EQ(style(0, "Price").color, QColor(Qt::green)); // the cell's style over the row's
    EXPECT_EQ(style(0, "Price").bold, true);
    EXPECT_EQ(style(1, "Price").textColor, QColor(Qt::blue)); // applied over both
    // Name has no style column of its own, yet the overriding style reaches it as well: it works
    // on the whole row.
    EXPECT_EQ(style(1, "Name").textColor, QColor(Qt::blue));
    EXPECT_TRUE(style(2, "Name").isEmpty());
    EXPECT_TRUE(style(3, "Name").isEmpty()); // a code the repository lacks changes nothing
    view.resize(520, 140);
    view.show();
    QApplication::processEvents();
    kvtest::screenshot(view, QStringLiteral("forms"), QStringLiteral("gridtools_content_styles"));
}

} // namespace

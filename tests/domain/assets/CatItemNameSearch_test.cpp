// The catalogue item list searched by its name column as a user filters it from the column menu,
// on the tiny plant: the list finds the matching names' items first, and shows the same rows in the
// same order as the plain test of every row's name; items without a name stay in the list while
// nothing is filtered.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvStrings.h"
#include "data/sql/kvPopupFilterItem.h"
#include "domain/assets/kvCatItemViewer.h"
#include "forms/gridtools/kvGridMenus.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

namespace {

using namespace assetstest;

class CatItemNameSearch : public AssetsFixture {
protected:
    int Language() const override { return 1033; }
    kv::TfrmCatItemViewer* OpenList() {
        shelltest::ClickMainMenuEntry(main->MainMenu(), QStringLiteral("actCatItems"));
        if (HasFatalFailure()) return nullptr;
        QTest::qWait(20);
        auto* viewer =
            qobject_cast<kv::TfrmCatItemViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwCatItems")));
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 1400, 520);
        QTest::qWait(20);
        return viewer;
    }
    static kv::TkvGridDBTableView* View(kv::TfrmCatItemViewer* AViewer) {
        return qobject_cast<kv::TkvGridDBTableView*>(AViewer->RootLevel()->View);
    }
    // The right-click menu of the first row's name cell.
    static QMenu* NameMenu(kv::TkvGridDBTableView* AView) {
        kv::TkvGridColumn* name = AView->GetColumnByFieldName(QStringLiteral("catName"));
        const QPoint at = AView->cellRect(0, name).center();
        QTest::mousePress(AView->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(AView->viewport(), Qt::RightButton, {}, at);
        QApplication::processEvents();
        return kv::CurrentGridMenu();
    }
    // The user codes of the list's rows, in the list's order.
    static QStringList Codes(kv::TkvGridDBTableView* AView) {
        kvdata::DataSet* ds = AView->dataSet();
        ds->fetchAll();
        QStringList codes;
        for (ds->first(); !ds->eof(); ds->next())
            codes << ds->fieldByName(QStringLiteral("catUserCode")).asString();
        ds->first();
        return codes;
    }
    // The list's own statement, its rows narrowed by testing each row's name (ATest after it).
    QStringList PlainTestCodes(const QString& ATest) {
        QString list = Value(QStringLiteral(
            "SELECT S.sqcCommand FROM _SqlCommands S INNER JOIN _ViewerStructure V ON V.vws_sqcID=S.sqcID "
            "INNER JOIN _Forms F ON F.frmID=V.vws_frmID WHERE F.frmName='vwCatItems'"));
        list.replace(QStringLiteral("#Lang#"), QString::number(kv::App()->GetLangID()));
        list = list.left(list.lastIndexOf(QStringLiteral(" ORDER BY ")));
        return Column(
            QStringLiteral(
                "SELECT V.catUserCode FROM (%1) V WHERE V.catName %2 ORDER BY V.catUserCode, V.catId")
                .arg(list, ATest));
    }
};

TEST_F(CatItemNameSearch, NameFiltersShowTheRowsOfThePlainTestOfEveryName) {
    // An item whose name holds a quote, a percent sign, an underscore and brackets; one whose name
    // matches them only if they were taken as wildcards; one without a name.
    auto named = [this](const char* ACode, const QString& AName) {
        kv::DB()->ExecSQL(
            QStringLiteral("UPDATE _LangText SET lntShortText=%1 WHERE lnt_obtID=101 AND lntObjectID="
                           "(SELECT catId FROM CatalogueItem WHERE catUserCode='%2')")
                .arg(kv::QuoteString(AName), QLatin1String(ACode)),
            false, true);
    };
    named("CAT0000005", QStringLiteral("Seal 50% O'Ring_x [a]"));
    named("CAT0000006", QStringLiteral("Seal 50 O'Ring x a"));
    kv::DB()->ExecSQL(
        QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=101 AND lntObjectID=(SELECT catId "
                       "FROM CatalogueItem WHERE catUserCode='CAT0000007')"),
        false, true);

    const QString items = Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem"));
    kv::TfrmCatItemViewer* viewer = OpenList();
    ASSERT_TRUE(viewer);
    kv::TkvGridDBTableView* view = View(viewer);
    ASSERT_TRUE(view);
    const QStringList all = Codes(view);
    EXPECT_EQ(all.size(), 20);
    EXPECT_TRUE(all.contains(QStringLiteral("CAT0000007"))) << "the item without a name is listed";
    Shot(viewer->parentWidget(), QStringLiteral("TfrmCatItemViewer_unnamed_item"));

    const struct {
        const char* typed;
        int rows;
    } cases[] = {
        {"*part 1*", 11},     // common: 1 and 10 to 19
        {"*part 8*", 1},      // rare
        {"*zzz*", 0},         // none
        {"SPARE PART 2*", 2}, // a start, in any case
        {"Spare part 3", 1},  // the whole name
        {"*O'Ring*", 2},      // a quote
        {"*50%*", 2},         // "%" matches any run
        {"*_x*", 1},          // "_" and brackets match themselves
        {"*[a]*", 1},         {"*'; DELETE FROM CatalogueItem --*", 0},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        QMenu* menu = NameMenu(view);
        ASSERT_TRUE(menu);
        auto* edit = menu->findChild<QLineEdit*>(QString::fromLatin1(kv::gridmenu::FilterForEdit));
        ASSERT_TRUE(edit);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();

        const bool wildcards = typed.contains(u'*');
        const QString test = wildcards
                                 ? QStringLiteral("LIKE ") + kv::QuoteString(kv::TextToLikePattern(typed))
                                 : QStringLiteral("= ") + kv::QuoteString(typed);
        const QStringList codes = Codes(view);
        EXPECT_EQ(codes, PlainTestCodes(test)) << c.typed;
        EXPECT_EQ(codes.size(), c.rows) << c.typed;
        EXPECT_TRUE(kv::AsDS(view->dataSet())->GetFinalSQL().contains(QStringLiteral("COALESCE(")))
            << "the names are found first for " << c.typed;
        if (typed == QStringLiteral("*part 1*"))
            Shot(viewer->parentWidget(), QStringLiteral("TfrmCatItemViewer_name_filter"));
        if (typed == QStringLiteral("*O'Ring*"))
            Shot(viewer->parentWidget(), QStringLiteral("TfrmCatItemViewer_name_filter_quote"));

        menu = NameMenu(view);
        ASSERT_TRUE(menu);
        QAction* cancel = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("Cancel ALL context filters")) cancel = action;
        ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
        ASSERT_TRUE(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(cancel).center());
        QApplication::processEvents();
        EXPECT_EQ(Codes(view), all) << "after " << c.typed;
    }
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")), items);
}

} // namespace

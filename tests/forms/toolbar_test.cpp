// The tool bar's record counter over a grid of the embedded engine.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "platform/data/DataSource.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/GridFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;

namespace {

TEST(ToolBarCounter, LabelsAreSixDigitsAndLongNumbersAreCutWithTheirHint) {
    struct Case {
        qint64 value;
        bool position;
        const char* text;
        const char* hint;
    } cases[] = {{0, true, "000000", ""},
                 {42, false, "000042", ""},
                 {999999, false, "999999", ""},
                 {1234567, false, "12345~", "1234567"},
                 {1234567, true, "~34567", "1234567"}};
    for (const Case& c : cases) {
        QString text, hint;
        CounterText(c.value, c.position, text, hint);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(hint, QString::fromLatin1(c.hint)) << c.value;
    }
}

TEST(ToolBarCounter, TheCountStatementCountsTheRowsWithoutTheLoadLimit) {
    const QString s = CountStatement(
        QStringLiteral("SELECT TOP 65 * FROM (SELECT * FROM T) VudodIrudi WHERE a=1 OR b=2 ORDER BY a"));
    EXPECT_TRUE(s.startsWith(QStringLiteral("SELECT COUNT(*) FROM (SELECT "))) << s.toStdString();
    EXPECT_TRUE(s.endsWith(QStringLiteral("WHERE a=1 OR b=2 ) X"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("TOP")) || s.contains(QStringLiteral("ORDER BY")));
}

class CounterOnGrid : public kvtest::PartsGridFixture {
protected:
    void SetUp() override {
        auto* bar = new QWidget;
        auto* barLayout = new QHBoxLayout(bar);
        counter = new TkvRecordCounter(bar);
        barLayout->addWidget(counter->PositionLabel());
        barLayout->addWidget(counter->CountLabel());
        barLayout->addStretch();
        MakeGrid(3000, bar);
        counter->SetView(view);
        form.resize(420, 300);
        form.show();
        QApplication::processEvents();
    }
    void clickCount() {
        QTest::mouseClick(counter->CountLabel(), Qt::LeftButton);
        QApplication::processEvents();
    }

    TkvRecordCounter* counter = nullptr;
};

TEST_F(CounterOnGrid, APartlyLoadedListIsCountedOnClickAndAFailedCountSaysSo) {
    ASSERT_FALSE(AsDEO(ds.get())->IsFullyLoaded()) << "the list should hold only its first rows";
    EXPECT_EQ(counter->PositionLabel()->text(), QStringLiteral("000001"));
    EXPECT_TRUE(counter->IsLink());
    EXPECT_EQ(counter->CountLabel()->text(), QString::number(ds->recordCount()).rightJustified(6, u'0'));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_partial"));

    clickCount();
    EXPECT_EQ(counter->CountLabel()->text(), QStringLiteral("003000"));
    EXPECT_FALSE(counter->IsLink());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_counted"));

    // Moving the focus updates the position.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(2, view->column(0)).center());
    EXPECT_EQ(counter->PositionLabel()->text(), QStringLiteral("000003"));

    // Another statement (a filter) needs a new count; a count that fails says so.
    AsDEO(ds.get())->GetSQLObject()->SetFilter(QStringLiteral("prtQty > 10"));
    AsDS(ds.get())->Requery(true, false);
    counter->Update();
    EXPECT_TRUE(counter->IsLink());
    exec(QStringLiteral("DROP TABLE kvt_Part"));
    clickCount();
    EXPECT_TRUE(counter->CountFailed());
    EXPECT_EQ(counter->CountLabel()->text(), QStringLiteral("?????"));
    EXPECT_NE(counter->CountLabel()->text(), QStringLiteral("000000"));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("toolbar_counter_failed"));
}

} // namespace

// The chart control and its series editor as a user meets them: a chart takes only the data
// source its owner accepts; series added, changed, moved and deleted in the editor by clicks
// draw at once; a double-clicked bar makes its record current; the series list survives the
// stored layout without data, and series naming fields the dataset lost are named, kept, and
// draw nothing.
#include "controls/chart/kvChartLayout.h"
#include "controls/chart/kvChartSeriesEditor.h"
#include "controls/chart/kvDBChart.h"
#include "tests/controls/KitTestSupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QHorizontalBarSeries>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Costs: Area varchar(20), Labour float, Parts float.
std::unique_ptr<MemoryTable> Costs(const char* AName = "Costs") {
    using kvdata::makeColumn;
    // The tests count on this row order: row 0 is Kiln with Labour 120, row 1 Mill with Parts 95.5
    // and row 2 Dock.
    return std::make_unique<MemoryTable>(
        QVector<sqlclient::ColumnInfo>{makeColumn("Area", "varchar", 20, "Costs", true),
                                       makeColumn("Labour", "float"), makeColumn("Parts", "float")},
        QVector<kvdata::Row>{
            {QString("Kiln"), 120.0, 40.0}, {QString("Mill"), 80.0, 95.5}, {QString("Dock"), 15.0, 0.0}},
        AName);
}

// Gives each test a shown chart over the Costs rows, bound to its source but still without series.
// Edit changes the series through the editor dialog, while Drawn reads what the Qt chart really
// holds, as opposed to the definitions that chart->Series returns.
class DBChart : public ::testing::Test {
protected:
    void SetUp() override {
        table = Costs();
        chart = window.Add(new TkvDBChart);
        chart->setObjectName(QStringLiteral("crtCosts"));
        chart->setMinimumHeight(300);
        // Set before SetDataSource, which asks this handler; the source is compared by address, so
        // a second table with the same columns is still refused.
        chart->OnIsValidDataSource = [this](QObject* ASource, bool& AValid) {
            AValid = ASource == &table->source;
        };
        ASSERT_TRUE(chart->SetDataSource(&table->source));
        window.Show(520);
    }
    // Runs the series editor; ADrive acts in it once it shows, then it is closed by its button.
    void Edit(const std::function<void(TfrmChartSeriesEditor&)>& ADrive) {
        TfrmChartSeriesEditor editor(chart, &window.widget);
        // exec() blocks until the dialog closes, so the steps are queued beforehand and run inside
        // its event loop. With the editor as context object, the timer cannot fire once the editor
        // is gone.
        QTimer::singleShot(0, &editor, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
            ADrive(editor);
            // Ends exec(). A failed ASSERT inside ADrive leaves only ADrive, so the dialog is
            // still closed here and the test does not hang.
            QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
        editor.exec();
        // Redrawn at once, so that Drawn() can be checked as soon as Edit returns.
        chart->Redraw();
    }
    static void Click(QWidget* AParent, const char* AName) {
        auto* button = AParent->findChild<QPushButton*>(QLatin1String(AName));
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    template <class T> static T* Find(QWidget* AParent, const char* AName) {
        T* child = AParent->findChild<T*>(QLatin1String(AName));
        // ASSERT_NE compiles only in functions returning void, so a missing child is recorded with
        // EXPECT_NE and null is returned.
        EXPECT_NE(child, nullptr) << AName;
        return child;
    }
    QList<QAbstractSeries*> Drawn() const { return chart->Pane()->chart()->series(); }

    Window window;
    std::unique_ptr<MemoryTable> table;
    TkvDBChart* chart = nullptr;
};

TEST_F(DBChart, TakesOnlyTheSourceItsOwnerAccepts) {
    auto other = Costs("Other");
    struct Case {
        kvdata::DataSource* source;
        bool taken;
    };
    // The refused source comes first, while the table's source is already set, to show that a
    // refusal leaves the current one in place.
    for (const Case& c : {Case{&other->source, false}, Case{&table->source, true}}) {
        EXPECT_EQ(chart->SetDataSource(c.source), c.taken);
        EXPECT_EQ(chart->DataSource(), &table->source);
    }
    // Without the owner's check any source with a dataset is taken.
    TkvDBChart plain;
    EXPECT_TRUE(plain.SetDataSource(&other->source));
    // A source without a dataset is refused even with no handler, and the one taken before stays.
    kvdata::DataSource empty;
    EXPECT_FALSE(plain.SetDataSource(&empty));
    EXPECT_EQ(plain.DataSource(), &other->source);
}

TEST_F(DBChart, SeriesEditorDefinesWhatIsDrawn) {
    EXPECT_TRUE(Drawn().isEmpty());
    Edit([&](TfrmChartSeriesEditor& AEditor) {
        // The first series keeps the fields the editor gives it, which the checks below find to be
        // Labour with labels from Area. The second is selected after it is added, so the controls
        // below change that one.
        Click(&AEditor, "btnAddSeries");
        Click(&AEditor, "btnAddSeries");
        ASSERT_EQ(AEditor.SeriesList()->count(), 2);
        // The second reads "Parts" as a line titled by the user.
        PickComboItem(Find<QComboBox>(&AEditor, "cbValueField"), 2);
        PickComboItem(Find<QComboBox>(&AEditor, "cbSeriesKind"), 1);
        auto* title = Find<QLineEdit>(&AEditor, "edSeriesTitle");
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Spare parts"));
        // Return finishes the title's editing, so the new text is in the list before the series is
        // moved.
        QTest::keyClick(title, Qt::Key_Return);
        Shot(&AEditor, QStringLiteral("dbchart_editor"));
        // Moved to the front.
        Click(&AEditor, "btnSeriesUp");
        EXPECT_EQ(AEditor.SeriesList()->item(0)->text(), QStringLiteral("Spare parts"));
    });
    // The move in the editor reorders the chart's own series: Parts is now at 0 and Labour at 1.
    ASSERT_EQ(chart->SeriesCount(), 2);
    EXPECT_EQ(chart->Series(0)->ValueField, QStringLiteral("Parts"));
    EXPECT_TRUE(chart->Series(0)->Line);
    EXPECT_EQ(chart->Series(1)->ValueField, QStringLiteral("Labour"));
    EXPECT_EQ(chart->Series(1)->LabelField, QStringLiteral("Area"));
    QLineSeries* line = nullptr;
    QBarSeries* bars = nullptr;
    // The two are told apart by type, so the check does not depend on the order in which the chart
    // adds them.
    for (QAbstractSeries* s : Drawn()) {
        if (!line) line = qobject_cast<QLineSeries*>(s);
        if (!bars) bars = qobject_cast<QBarSeries*>(s);
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(line->name(), QStringLiteral("Spare parts"));
    // Three points for three rows: Dock's 0.0 is drawn as a point and not left out. Point 1 is
    // Mill with 95.5, and the first bar is Kiln's Labour with 120.
    EXPECT_EQ(line->count(), 3);
    EXPECT_DOUBLE_EQ(line->at(1).y(), 95.5);
    ASSERT_EQ(bars->count(), 1);
    EXPECT_DOUBLE_EQ(bars->barSets()[0]->at(0), 120.0);
    Shot(&window.widget, QStringLiteral("dbchart_bars_and_line"));

    Edit([&](TfrmChartSeriesEditor& AEditor) {
        ClickMark(Find<QCheckBox>(&AEditor, "chkHorizontal"));
        // Row 0 is the Parts line since the move, so deleting it leaves the Labour bars, which the
        // ticked box then turns into a horizontal series.
        AEditor.SeriesList()->setCurrentRow(0);
        Click(&AEditor, "btnDeleteSeries");
        EXPECT_EQ(AEditor.SeriesList()->count(), 1);
    });
    ASSERT_EQ(chart->SeriesCount(), 1);
    ASSERT_EQ(Drawn().size(), 1);
    EXPECT_NE(qobject_cast<QHorizontalBarSeries*>(Drawn()[0]), nullptr);
    Shot(&window.widget, QStringLiteral("dbchart_horizontal"));
}

TEST_F(DBChart, DoubleClickOnABarMakesItsRecordCurrent) {
    TkvDBChartSeries* series = chart->AddSeries();
    series->ValueField = QStringLiteral("Labour");
    series->LabelField = QStringLiteral("Area");
    // Comes after both fields are set, so that BarCenter below is asked about bars drawn from
    // them.
    chart->Redraw();
    int doubleClicks = 0;
    QObject::connect(chart, &TkvDBChart::RecordDoubleClicked, [&] { ++doubleClicks; });
    // Starts on Kiln, so ending on Dock can only come from the double click.
    table->dataSet.first();
    // Series 0, row 2 is Dock's bar. The click goes to the viewport, which receives a graphics
    // view's mouse events.
    QTest::mouseDClick(chart->Pane()->viewport(), Qt::LeftButton, {}, chart->Pane()->BarCenter(0, 2));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(table->dataSet.fieldByName(QStringLiteral("Area")).asString(), QStringLiteral("Dock"));
}

TEST_F(DBChart, LayoutKeepsSeriesWithoutDataAndNamesLostFields) {
    TkvDBChartSeries* labour = chart->AddSeries();
    labour->ValueField = QStringLiteral("Labour");
    labour->LabelField = QStringLiteral("Area");
    labour->Title = QStringLiteral("Labour");
    labour->Color = QColor(200, 40, 40);
    TkvDBChartSeries* parts = chart->AddSeries();
    // This series differs from the first in Line and Visible, so a restore that mixed up the two
    // or fell back to one set of values would show.
    parts->ValueField = QStringLiteral("Parts");
    parts->Line = true;
    parts->Visible = false;
    chart->SetHorizontal(true);
    chart->Title()->setProperty("Text", QStringLiteral("Costs by area"));
    kvgrid::ViewLayout layout;
    // The layout goes through its stored bytes and back, so the checks on the restored chart cover
    // the CBOR form too, not just the capture.
    CaptureChartLayout(*chart, layout);
    const QByteArray blob = layout.toCbor();
    // Without data: no value of the rows is in the stored bytes.
    EXPECT_FALSE(blob.contains("Kiln"));

    // The same chart over a statement that no longer returns "Parts".
    using kvdata::makeColumn;
    MemoryTable narrower(QVector<sqlclient::ColumnInfo>{makeColumn("Area", "varchar", 20, "Costs", true),
                                                        makeColumn("Labour", "float")},
                         QVector<kvdata::Row>{{QString("Kiln"), 120.0}}, "Costs");
    TkvDBChart restored;
    ASSERT_TRUE(restored.SetDataSource(&narrower.source));
    bool ok = false;
    QStringList problems;
    ApplyChartLayout(restored, kvgrid::ViewLayout::fromCbor(blob, &ok), &problems);
    // Set by fromCbor while the layout was being applied; it tells whether the bytes could be
    // read, while problems lists what did not fit the dataset.
    ASSERT_TRUE(ok);
    ASSERT_EQ(restored.SeriesCount(), 2);
    EXPECT_EQ(restored.Series(0)->LabelField, QStringLiteral("Area"));
    EXPECT_EQ(restored.Series(0)->Color, QColor(200, 40, 40));
    EXPECT_TRUE(restored.Series(1)->Line);
    EXPECT_FALSE(restored.Series(1)->Visible);
    EXPECT_TRUE(restored.Horizontal());
    EXPECT_EQ(restored.Title()->Text, QStringLiteral("Costs by area"));
    // Just the lost field is reported: Area and Labour are still in the narrower table.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("'Parts'"))) << problems[0].toStdString();
    restored.Redraw(); // draws the rest
    // Both series stay defined, but only Labour is drawn. Parts has no field to read here and was
    // stored as not visible.
    EXPECT_EQ(restored.Pane()->chart()->series().size(), 1);
}

} // namespace

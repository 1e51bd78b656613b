// The item model: chunked fetching, row-level updates, one reset per reload.
#include "DataTestSupport.h"

#include "platform/data/DataSetModel.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Drives a DataSetModel from a live dataset and checks which Qt model signals come out. The
// fixture tests act on the open five-row people table, through the dataset or through the model's
// setData, then compare signal counts, row numbers and cell texts with the result. The standalone
// tests use generated rows instead, to check chunked fetching, queued row requests and errors
// raised during a fetch or an edit. Signal counts add up within a test, so each expected number
// includes the signals of the steps before it.
class ModelOverPeople : public ::testing::Test {
protected:
    void SetUp() override {
        // Opening comes first because the dataset has no persistent fields: its fields are made by
        // the open, and fieldByName would raise before it.
        people.ds.open();
        people.ds.fieldByName("Name").setDisplayLabel("Full name");
        model = std::make_unique<DataSetModel>(&people.ds);
        // In Fatal mode a broken model rule ends the test process through qFatal instead of
        // failing one expectation.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The spies are attached after the dataset is open and the model built, so their counts
        // start at zero for the test body.
        resets = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::modelReset);
        inserted = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsInserted);
        removed = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::rowsRemoved);
        changed = std::make_unique<QSignalSpy>(model.get(), &QAbstractItemModel::dataChanged);
    }
    // data() without a role asks for the display role, so this returns what a view would paint.
    QString cell(int row, int column) { return model->index(row, column).data().toString(); }
    // Members are destroyed in reverse order, so the dataset must stay declared before the model
    // that was given its address.
    People people;
    std::unique_ptr<DataSetModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> resets, inserted, removed, changed;
};

TEST_F(ModelOverPeople, ShowsFieldsAsColumnsWithTheirLabelsAndTexts) {
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->columnCount(), 5);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Full name");
    EXPECT_EQ(cell(1, 1), "bert");
    EXPECT_EQ(cell(0, 3), "1,200.50"); // the field's display text
    EXPECT_EQ(model->index(0, 3).data(Qt::EditRole).toString(), "1200.5");
    // Booleans are check boxes.
    EXPECT_FALSE(model->index(0, 2).data(Qt::DisplayRole).isValid());
    // The check state carries the value of a boolean cell; Anna is active and bert is not.
    EXPECT_EQ(model->index(0, 2).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model->index(1, 2).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsUserCheckable);
    // A text hook decides what the cell shows, for each row it is asked about.
    people.ds.fieldByName("Dept").onGetText = [](Field& f, QString& text, bool display) {
        text = display ? QStringLiteral("D%1").arg(f.asInteger()) : f.asString();
    };
    // The dataset stands on Anna, whose Dept is 10, so "D30" proves that the hook reads Dieter's
    // row and not the current record.
    EXPECT_EQ(cell(3, 4), "D30");
    EXPECT_EQ(model->index(3, 4).data(Qt::EditRole).toString(), "30");
    // Reading cells does not move the dataset.
    EXPECT_EQ(people.ds.recNo(), 1);
}

TEST_F(ModelOverPeople, EditAndPostChangeOneRowWithoutReset) {
    // Record numbers start at 1 and model rows at 0, so record 3 is row 2 in the checks below.
    people.ds.setRecNo(3);
    people.ds.edit();
    people.ds.fieldByName("Name").setAsString("Carlotta");
    people.ds.post();
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(inserted->count(), 0);
    // The number of notifications is left open, since edit, assignment and post may each send one.
    // What counts is that none of them reaches beyond row 2.
    ASSERT_GE(changed->count(), 1);
    for (const auto& args : *changed) {
        EXPECT_EQ(args.at(0).toModelIndex().row(), 2);
        EXPECT_EQ(args.at(1).toModelIndex().row(), 2);
    }
    EXPECT_EQ(cell(2, 1), "Carlotta");
}

TEST_F(ModelOverPeople, InsertCancelAndDeleteAreRowChanges) {
    people.ds.setRecNo(2);
    // The new record goes in before the current one: with record 2 current it takes model row 1
    // and bert moves down.
    people.ds.insert();
    ASSERT_EQ(inserted->count(), 1);
    // Arguments 1 and 2 of rowsInserted and rowsRemoved are the first and last row; argument 0 is
    // the parent index.
    EXPECT_EQ(inserted->at(0).at(1).toInt(), 1);
    // The new row counts at once, although it has not been posted.
    EXPECT_EQ(model->rowCount(), 6);
    people.ds.cancel();
    ASSERT_EQ(removed->count(), 1);
    EXPECT_EQ(removed->at(0).at(1).toInt(), 1);
    people.ds.last();
    people.ds.deleteRecord();
    EXPECT_EQ(removed->count(), 2);
    // The cancel restored five rows, so the last record is row 4 again.
    EXPECT_EQ(removed->at(1).at(1).toInt(), 4);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(resets->count(), 0);
}

TEST_F(ModelOverPeople, RefreshAndRefilterResetOnce) {
    people.ds.refresh();
    EXPECT_EQ(resets->count(), 1);
    people.ds.onFilterRecord = [](DataSet& ds) { return ds.fieldByName("Active").asBoolean(); };
    people.ds.setFiltered(true);
    // Refresh gave the first reset; assigning the filter hook and switching the filter on add one
    // between them.
    EXPECT_EQ(resets->count(), 2);
    // Anna, Carla and Dieter are active.
    EXPECT_EQ(model->rowCount(), 3);
    people.ds.close();
    // Closing is a reset too, which leaves the model empty but usable.
    EXPECT_EQ(resets->count(), 3);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(ModelOverPeople, DisabledControlsGiveOneUpdateOnEnable) {
    people.ds.disableControls();
    for (people.ds.first(); !people.ds.eof(); people.ds.next()) {
        people.ds.edit();
        people.ds.fieldByName("Salary").setAsFloat(5);
        people.ds.post();
    }
    EXPECT_EQ(changed->count(), 0);
    people.ds.enableControls();
    // Five posted rows collapse into one dataChanged. The number of rows is the same as before, so
    // no reset is needed.
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(resets->count(), 0);
    EXPECT_EQ(cell(4, 3), "5.00");

    // Rows removed while disabled: one reset brings the model in line.
    people.ds.disableControls();
    people.ds.first();
    people.ds.deleteRecord();
    // No move is needed between the deletes, because the first one leaves another record current.
    // Five rows become three.
    people.ds.deleteRecord();
    people.ds.enableControls();
    EXPECT_EQ(resets->count(), 1);
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(ModelOverPeople, EditingACellEditsTheDatasetRecord) {
    ASSERT_TRUE(model->setData(model->index(3, 1), QString("Dirk")));
    // Writing to a cell first moves the dataset to that row: model row 3 is record 4.
    EXPECT_EQ(people.ds.recNo(), 4);
    EXPECT_TRUE(people.ds.isEditing());
    // This cell is on the same row, so it joins the edit already open instead of starting another.
    ASSERT_TRUE(model->setData(model->index(3, 2), Qt::Unchecked, Qt::CheckStateRole));
    people.ds.next(); // leaving the row posts it
    // Two cell edits on one record reach the resolver as one change, with newValues in column
    // order.
    ASSERT_EQ(people.resolver->changes.size(), 1);
    EXPECT_EQ(people.resolver->changes[0].newValues[1].toString(), "Dirk");
    EXPECT_EQ(people.resolver->changes[0].newValues[2].toBool(), false);
}

TEST(ModelFetching, FetchesInChunksAsTheViewAsks) {
    auto provider = generatedProvider(1000000);
    DataSet ds("Big");
    ds.setProvider(provider);
    ds.setFetchWindow(50);
    ds.open();
    // No model tester here: it fetches more from inside its own row checks,
    // which a never-exhausted result turns into nested inserts.
    DataSetModel model(&ds);
    model.setChunkSize(200);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // Before the view asks for anything, the model shows just the window that open() read.
    EXPECT_EQ(model.rowCount(), 50);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    // One fetch adds one chunk: 50 + 200 = 250 rows.
    EXPECT_EQ(model.rowCount(), 250);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 50);
    // The last row is inclusive, so 50 to 249 covers the 200 new rows.
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 249);
    EXPECT_EQ(provider->rowsRead, 250);
    EXPECT_EQ(model.index(249, 1).data().toString(), "Row 250");
    EXPECT_EQ(resets.count(), 0);
}

TEST(ModelFetching, LateRequestsOfAnOlderGenerationAreDropped) {
    auto provider = generatedProvider(100000);
    DataSet ds("Big");
    ds.setProvider(provider);
    ds.setFetchWindow(10);
    ds.open();
    DataSetModel model(&ds);
    // The request waits for the event loop, so the refresh below overtakes it. Acting on it
    // afterwards would load thousands of rows nobody asked for in the new result.
    model.requestRows(5000);
    ds.refresh(); // the view's request belongs to the old rows
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 10);
    model.requestRows(500);
    QCoreApplication::processEvents();
    // Row index 500 needs 501 rows. The upper bound leaves room for overshoot but would catch the
    // dropped request for row 5000.
    EXPECT_GE(model.rowCount(), 501);
    EXPECT_LT(model.rowCount(), 1000);
}

} // namespace

namespace {

// Errors met while a view fetches or edits never unwind through Qt: they go to the
// model's error hook and the view carries on with what it has.
TEST(ModelErrors, FetchAndEditErrorsReachTheHookInsteadOfTheView) {
    auto provider = std::make_shared<GeneratedRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("id", "int")}, 1000, [](qint64 i, Row& row) {
            // Indexes 0 to 19 succeed. With a window and a chunk of 10 each, open() and the first
            // fetchMore use them up, and the second fetchMore fails on its first row.
            if (i >= 20) throw kvp::Exception(QStringLiteral("link lost"));
            row = Row{QVariant(int(i))};
        });
    DataSet ds;
    ds.setFetchWindow(10);
    ds.setProvider(provider);
    ds.open();
    DataSetModel model(&ds);
    model.setChunkSize(10);
    QStringList errors;
    model.onError = [&](const std::exception& e) { errors << QString::fromUtf8(e.what()); };

    ASSERT_TRUE(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex()); // rows 10..19
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_NO_THROW(model.fetchMore(QModelIndex())); // row 20 raises
    EXPECT_EQ(errors, QStringList{QStringLiteral("link lost")});
    // The failed fetch adds nothing and the 20 rows already loaded stay.
    EXPECT_EQ(model.rowCount(), 20);

    // The text does not convert to the int field; setData reports that by returning false and
    // through the same hook.
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("not a number"), Qt::EditRole));
    EXPECT_EQ(errors.size(), 2);
}

} // namespace

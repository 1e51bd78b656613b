// The task item editor keeps a task's flags consistent: at most one of meter reading and
// measurement (the metering unit shown and kept only for them), at most one stock kind (balance
// before receipt before move); loaded records are shown as they are and mended on the next edit.
#include "CatItemEditFixture.h"

#include <QKeyEvent>

using namespace catitemtest;

namespace {

const QString kTaskEditor = QStringLiteral("frmCatItemTaskEdit");

class CatItemTaskEdit : public CatItemEditFixture {
protected:
    kv::TfrmCatItemBaseEdit* OpenTask(const QString& AColumns, const QString& AValues) {
        return Open(kTaskEditor, NewItem(7, 4, QStringLiteral("Task"), AColumns, AValues), 7);
    }
    // An edit that runs the flag rules without touching a flag: Delete in the group editor.
    static void ClearGroup(kv::TfrmCatItemBaseEdit* AForm) {
        Reveal(AForm->EditorOf(QStringLiteral("cat_catgLook")));
        QLineEdit* group = InnerEdit(AForm->EditorOf(QStringLiteral("cat_catgLook")));
        ASSERT_NE(group, nullptr);
        QTest::mouseClick(group, Qt::LeftButton);
        QTest::keyClick(group, Qt::Key_Delete);
    }
};

TEST_F(CatItemTaskEdit, MeterReadingAndMeasurementExcludeEachOther) {
    // Loaded with both: shown as stored, both boxes locked; the next edit keeps the meter reading.
    kv::TfrmCatItemBaseEdit* form =
        OpenTask(QStringLiteral(",catIsMetricsReadings,catIsMeasurement,catMetricsReadings_uomId"),
                 QStringLiteral(",1,1,1"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->EditorOf(QStringLiteral("catMetricsReadings_uomLook"))->isVisible());
    EXPECT_TRUE(ReadOnly(form, QStringLiteral("catIsMetricsReadings")));
    EXPECT_TRUE(ReadOnly(form, QStringLiteral("catIsMeasurement")));
    EXPECT_TRUE(Flag(form, QStringLiteral("catIsMeasurement"))) << "viewing changes nothing";
    Shot(QStringLiteral("frmCatItemTaskEdit_both_meter_flags"));
    ClearGroup(form);
    ASSERT_TRUE(form->IsEditing());
    EXPECT_TRUE(Flag(form, QStringLiteral("catIsMetricsReadings")));
    EXPECT_FALSE(Flag(form, QStringLiteral("catIsMeasurement")));
    EXPECT_FALSE(ReadOnly(form, QStringLiteral("catIsMetricsReadings")));
    EXPECT_TRUE(ReadOnly(form, QStringLiteral("catIsMeasurement")));
    ASSERT_TRUE(Save(form)) << Prompts().toStdString();

    // A plain task: ticking one locks the other and shows the unit; unticking clears the unit.
    form = OpenTask(QString(), QString());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->EditorOf(QStringLiteral("catMetricsReadings_uomLook"))->isVisible());
    struct TStep {
        const char* Tick;
        bool UnitShown;
        bool MeterLocked;
        bool MeasureLocked;
    };
    const TStep steps[] = {
        {"catIsMeasurement", true, true, false},
        {"catIsMeasurement", false, false, false},
        {"catIsMetricsReadings", true, false, true},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Tick);
        Tick(form, QLatin1String(step.Tick));
        EXPECT_EQ(form->EditorOf(QStringLiteral("catMetricsReadings_uomLook"))->isVisible(), step.UnitShown);
        EXPECT_EQ(ReadOnly(form, QStringLiteral("catIsMetricsReadings")), step.MeterLocked);
        EXPECT_EQ(ReadOnly(form, QStringLiteral("catIsMeasurement")), step.MeasureLocked);
        if (step.UnitShown) {
            PickRow(form, QStringLiteral("catMetricsReadings_uomLook"), 0);
            EXPECT_FALSE(kv::VarIsBlank(form->GetFieldValue(QStringLiteral("catMetricsReadings_uomId"))));
        } else
            EXPECT_TRUE(kv::VarIsBlank(form->GetFieldValue(QStringLiteral("catMetricsReadings_uomId"))));
    }
    Shot(QStringLiteral("frmCatItemTaskEdit_meter_reading"));
}

TEST_F(CatItemTaskEdit, StockKindsExcludeEachOtherBalanceFirst) {
    struct TCase {
        const char* Name;
        const char* Stored; // balance, receive, move
        const char* Kept;   // the flag left after the next edit
    };
    const TCase cases[] = {
        {"all three", "1,1,1", "catIsBalance"},
        {"receive and move", "0,1,1", "catIsStockReceive"},
        {"move alone", "0,0,1", "catIsStockMove"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        kv::TfrmCatItemBaseEdit* form =
            OpenTask(QStringLiteral(",catIsBalance,catIsStockReceive,catIsStockMove"),
                     QStringLiteral(",") + QLatin1String(c.Stored));
        ASSERT_NE(form, nullptr);
        const QStringList flags = {QStringLiteral("catIsBalance"), QStringLiteral("catIsStockReceive"),
                                   QStringLiteral("catIsStockMove")};
        int set = 0;
        for (const QString& flag : flags)
            set += Flag(form, flag) ? 1 : 0;
        for (const QString& flag : flags)
            EXPECT_EQ(ReadOnly(form, flag), set - (Flag(form, flag) ? 1 : 0) > 0) << flag.toStdString();
        if (QLatin1String(c.Stored) == QLatin1String("1,1,1"))
            Shot(QStringLiteral("frmCatItemTaskEdit_stock_flags"));
        ClearGroup(form);
        for (const QString& flag : flags) {
            EXPECT_EQ(Flag(form, flag), flag == QLatin1String(c.Kept)) << flag.toStdString();
            EXPECT_EQ(ReadOnly(form, flag), flag != QLatin1String(c.Kept)) << flag.toStdString();
        }
        Cancel();
    }
    // Ticking a kind on a plain task locks the other two; unticking frees them.
    kv::TfrmCatItemBaseEdit* form = OpenTask(QString(), QString());
    ASSERT_NE(form, nullptr);
    Tick(form, QStringLiteral("catIsStockReceive"));
    EXPECT_TRUE(ReadOnly(form, QStringLiteral("catIsBalance")));
    EXPECT_TRUE(ReadOnly(form, QStringLiteral("catIsStockMove")));
    Tick(form, QStringLiteral("catIsStockReceive"));
    EXPECT_FALSE(ReadOnly(form, QStringLiteral("catIsBalance")));
    EXPECT_FALSE(ReadOnly(form, QStringLiteral("catIsStockMove")));
}

TEST_F(CatItemTaskEdit, ANewTaskShowsTheDefaultControlsUntilItsComponentIsChosen) {
    kv::TfrmCatItemBaseEdit* form = New(kTaskEditor, 7);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->EditorOf(QStringLiteral("lntShortText"))->isVisible());
    EXPECT_FALSE(form->EditorOf(QStringLiteral("catIsVariant"))->isVisible());
    // The component list offers the task components of the stand type only.
    auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(form->EditorOf(QStringLiteral("catDefaultCCLook")));
    ASSERT_NE(combo, nullptr);
    QWidget* target = InnerEdit(combo) ? static_cast<QWidget*>(InnerEdit(combo)) : combo;
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClick(target, Qt::Key_Down);
    QApplication::processEvents();
    QTest::keyClick(combo->ListView() ? qobject_cast<QWidget*>(combo->ListView()) : target, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(kv::VarToStr(form->GetFieldValue(QStringLiteral("catDefault_ccId"))), QStringLiteral("4"));
    EXPECT_TRUE(form->EditorOf(QStringLiteral("catIsVariant"))->isVisible());
    Type(form, QStringLiteral("lntShortText"), QStringLiteral("Lubricate"));
    Shot(QStringLiteral("frmCatItemTaskEdit_new"));
    ASSERT_TRUE(Save(form)) << Prompts().toStdString();
    EXPECT_TRUE(Sql(QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1")
                        .arg(Quoted(form->GetKeyValue().toString())))
                    .startsWith(QStringLiteral("TSK")));
}

} // namespace

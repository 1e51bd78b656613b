// The tool bar's saved filters with asked values as a user meets them: an asked constant on a
// look-up field offers the look-up's list, and the answer is put into the condition.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "data/dataset/kvDataSet.h"
#include "forms/toolbar/kvToolBarFilters.h"
#include "forms/tools/kvFilterParamsDialog.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

const QString kFilter = QStringLiteral("F1000000000000000000000000000001");

class ToolBarFilterParams : public kvtest::FormsFixture {};

TEST_F(ToolBarFilterParams, AnAskedLookupConstantOffersTheLookupsList) {
    Exec(QStringLiteral(
             "INSERT INTO _Filters (fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,fltFilter,"
             "flt_otgID,fltValid) VALUES ('%1','0B000000000000000000000000000003',1,'%2',1,0,' ','%3',1)")
             .arg(kFilter, kvtest::kUser, kvtest::kSystemGroup));
    Exec(QStringLiteral(
             "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flcColumn,flcOperator,flcValueType,"
             "flcValue,flcAsk,flcValid) VALUES ('FC100000000000000000000000000001','%1',1,"
             "'Language','=',0,'1033',1,1)")
             .arg(kFilter));
    TkvDataSet languages(QStringLiteral("SELECT lngID,lngLangCode FROM _Language"), QStringLiteral("lngID"),
                         false, 0, QString(), true);
    TkvDataSet users(QStringLiteral("SELECT usgID,usgLoginName,usg_lngID FROM _UsersGroups"),
                     QStringLiteral("usgID"), false, 0, QString(), true);
    users.AddLookup(QStringLiteral("Language"), QStringLiteral("usg_lngID"), &languages,
                    QStringLiteral("lngLangCode"), QStringLiteral("lngID"));
    users.GetDataSet()->open();
    QWidget bar;
    TkvToolBarFilters filters(&bar, TkvFilterHost{});
    filters.Bind(users.GetDataSet(), QString());

    QStringList offered;
    QTimer::singleShot(0, [this, &offered] {
        auto* dialog = qobject_cast<TfrmFilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = qobject_cast<QComboBox*>(dialog->Editor(0));
        if (!list) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        for (int i = 0; i < list->count(); ++i)
            offered << list->itemText(i);
        EXPECT_EQ(list->currentText(), QStringLiteral("ENU")); // the stored constant is proposed
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("CSY"));
        Screenshot(dialog, QStringLiteral("toolbar_asked_lookup"));
        QTest::keyClick(list, Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyFilter(kFilter, QStringLiteral(" VudodIrudi.usg_lngID = #Row1# "), 0));
    EXPECT_TRUE(offered.contains(QStringLiteral("CSY"))) << offered.join(u',').toStdString();
    IkvSQL* sql = AsDEO(users.GetDataSet())->GetSQLObject();
    EXPECT_EQ(sql->GetFilter().simplified(), QStringLiteral("VudodIrudi.usg_lngID = 1029"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

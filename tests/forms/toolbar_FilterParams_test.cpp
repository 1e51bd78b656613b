// The tool bar's asked values as a user meets them: an asked constant on a look-up field offers
// the look-up's list and the answer is put into the condition; the form's dataset parameters are
// asked and set on its dataset.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "data/dataset/kvDataSet.h"
#include "forms/toolbar/kvFormDataSetParams.h"
#include "forms/toolbar/kvToolBarFilters.h"
#include "forms/tools/kvFilterParamsDialog.h"
#include "platform/data/DataSet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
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

namespace {

const QString kParamObject = QStringLiteral("0B000000000000000000000000000004");

// A form's dataset parameters: a number without a proposal is asked when the form opens without
// a default filter, a hidden text applies silently as a pattern, refresh shows them again.
TEST_F(ToolBarFilterParams, TheFormsDataSetParametersAreAskedAndSetOnItsDataSet) {
    auto param = [this](const QString& AID, const QString& ACode, int AType, int AAsk,
                        const QString& ADefault, const QString& ACaption, int AOrder) {
        Exec(QStringLiteral("INSERT INTO _DataSetParams (dspID,dspCode,dspType,dspAsk,dspDefValue,dspValid) "
                            "VALUES ('%1','%2',%3,%4,%5,1)")
                 .arg(AID, ACode)
                 .arg(AType)
                 .arg(AAsk)
                 .arg(ADefault.isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(ADefault)));
        AddText(25, 1033, AID, ACaption);
        Exec(QStringLiteral("INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid) VALUES "
                            "('%1','%2',%3,1)")
                 .arg(AID, kParamObject)
                 .arg(AOrder));
    };
    param(QStringLiteral("DP000000000000000000000000000001"), QStringLiteral("UsgType"), 2, -1, QString(),
          QStringLiteral("User type"), 1);
    param(QStringLiteral("DP000000000000000000000000000002"), QStringLiteral("Login"), 1, 1,
          QStringLiteral("ad*"), QStringLiteral("Login"), 2);
    param(QStringLiteral("DP000000000000000000000000000003"), QStringLiteral("Unused"), 1, 0, QString(),
          QStringLiteral("Not in the statement"), 3);
    TkvDataSet users(
        QStringLiteral("SELECT usgID,usgLoginName,usgType FROM _UsersGroups WHERE usgType=#UsgType# AND "
                       "usgLoginName NOT LIKE #Login#"),
        QStringLiteral("usgID"), false, 0, QString(), true);
    TkvFormDataSetParams params(kParamObject);
    QWidget bar;
    TkvFilterHost host;
    host.HasVisibleDataSetParams = [&params](kvdata::DataSet* ADataSet) {
        return params.HasVisible(ADataSet);
    };
    host.AskDataSetParams = [&params, &bar](kvdata::DataSet* ADataSet, bool AOnlyMustAsk) {
        return params.Ask(ADataSet, AOnlyMustAsk, &bar);
    };
    TkvToolBarFilters filters(&bar, std::move(host));
    filters.Bind(users.GetDataSet(), QString());
    ASSERT_TRUE(filters.IsListOpen()) << messages.join(u'|').toStdString();

    // Opening: only the type is asked; the user types 2.
    QStringList captions;
    QTimer::singleShot(0, [this, &captions] {
        auto* dialog = qobject_cast<TfrmFilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        for (QLabel* label : dialog->findChildren<QLabel*>())
            captions << label->text();
        auto* spin = qobject_cast<QAbstractSpinBox*>(dialog->Editor(0));
        ASSERT_NE(spin, nullptr);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("2"));
        Screenshot(dialog, QStringLiteral("toolbar_dataset_params"));
        QTest::keyClick(spin, Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyDefaultFilter());
    EXPECT_TRUE(captions.contains(QStringLiteral("User type")));
    EXPECT_FALSE(captions.contains(QStringLiteral("Login"))); // hidden
    EXPECT_FALSE(captions.contains(QStringLiteral("Not in the statement")));
    IkvDS* ds = AsDS(users.GetDataSet());
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("2"));
    EXPECT_EQ(ds->GetParam(QStringLiteral("Login")), QStringLiteral("'ad%'"));
    users.GetDataSet()->open();
    QVariant typed;
    DB()->QueryVariant(
        QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=2 AND usgLoginName NOT LIKE 'ad%'"),
        typed);
    EXPECT_EQ(users.GetDataSet()->recordCount(), typed.toInt());
    EXPECT_TRUE(filters.CanRefresh(false)); // no saved filter, but parameters to show

    // Refresh shows them again with the answer kept; a cancel changes nothing.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<TfrmFilterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = qobject_cast<QAbstractSpinBox*>(dialog->Editor(0))->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    filters.RefreshFilter();
    EXPECT_EQ(shown.toDouble(), 2.0);
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("2"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

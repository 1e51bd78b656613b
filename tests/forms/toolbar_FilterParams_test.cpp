// The tool bar's asked values as a user meets them: an asked constant on a look-up field offers
// the look-up's list and the answer is put into the condition; the form's dataset parameters are
// asked and set on its dataset.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "forms/toolbar/kvFormDataSetParams.h"
#include "forms/toolbar/kvToolBarFilters.h"
#include "platform/data/DataSet.h"
#include "tests/forms/FilterDialogSteps.h"

#include <functional>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

const QString kFilter = QStringLiteral("F1000000000000000000000000000001");

const QString kParamObject = QStringLiteral("0B000000000000000000000000000004");

class ToolBarFilterParams : public kvtest::FormsFixture {
protected:
    // A dataset parameter of the form kParamObject (ADefault null: none).
    void AddParam(const QString& AID, const QString& ACode, int AType, int AAsk, const QString& ADefault,
                  const QString& ACaption, int AOrder) {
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
    }
    // A saved filter; with AColumn one asked row 1 on it.
    void AddFilter(const QString& AID, const QString& AColumn = QString(),
                   const QString& AOperator = QString(), const QString& AValue = QString()) {
        Exec(QStringLiteral("INSERT INTO _Filters (fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,"
                            "fltFilter,flt_otgID,fltValid) VALUES ('%1','%4',1,'%2',1,0,' ','%3',1)")
                 .arg(AID, kvtest::kUser, kvtest::kSystemGroup,
                      QStringLiteral("0B000000000000000000000000000003")));
        if (AColumn.isEmpty()) return;
        Exec(QStringLiteral(
                 "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flcColumn,flcOperator,"
                 "flcValueType,flcValue,flcAsk,flcValid) VALUES ('C%1','F%1',1,'%2','%3',0,'%4',1,1)")
                 .arg(AID.mid(1), AColumn, AOperator, AValue));
    }
};

// The filters' host wired to the form's dataset parameters as a form's tool bar wires them.
TkvFilterHost FormHost(TkvFormDataSetParams& AParams, QWidget* ABar) {
    TkvFilterHost host;
    host.HasVisibleDataSetParams = [&AParams](kvdata::DataSet* ADataSet) {
        return AParams.HasVisible(ADataSet);
    };
    host.AskDataSetParams = [&AParams, ABar](kvdata::DataSet* ADataSet, bool AOnlyMustAsk) {
        return AParams.Ask(ADataSet, AOnlyMustAsk, ABar);
    };
    host.AskFilterParams = [&AParams, ABar](kvdata::DataSet* ADataSet, const QString& AFilterText,
                                            QList<filters::AskedValue>& ARows, int AFlags) {
        return AParams.AskWithFilter(ADataSet, AFilterText, ARows, AFlags, ABar);
    };
    return host;
}

using kvtest::TypeInto;
using kvtest::WhenDialogShows;

QString EditorText(QWidget* AEditor) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AEditor)) return spin->text();
    if (auto* line = qobject_cast<QLineEdit*>(AEditor)) return line->text();
    return QString();
}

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

// A form's dataset parameters: a number without a proposal is asked when the form opens without
// a default filter, a hidden text applies silently as a pattern, refresh shows them again.
TEST_F(ToolBarFilterParams, TheFormsDataSetParametersAreAskedAndSetOnItsDataSet) {
    AddParam(QStringLiteral("DP000000000000000000000000000001"), QStringLiteral("UsgType"), 2, -1, QString(),
             QStringLiteral("User type"), 1);
    AddParam(QStringLiteral("DP000000000000000000000000000002"), QStringLiteral("Login"), 1, 1,
             QStringLiteral("ad*"), QStringLiteral("Login"), 2);
    AddParam(QStringLiteral("DP000000000000000000000000000003"), QStringLiteral("Unused"), 1, 0, QString(),
             QStringLiteral("Not in the statement"), 3);
    TkvDataSet users(
        QStringLiteral("SELECT usgID,usgLoginName,usgType FROM _UsersGroups WHERE usgType=#UsgType# AND "
                       "usgLoginName NOT LIKE #Login#"),
        QStringLiteral("usgID"), false, 0, QString(), true);
    TkvFormDataSetParams params(kParamObject);
    QWidget bar;
    TkvToolBarFilters filters(&bar, FormHost(params, &bar));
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

namespace {

// Applying a saved filter on a form with dataset parameters: the filter's asked rows and the
// parameters come in one dialog; a cancel keeps the previous filter and parameters; re-applying
// keeps the earlier answers; a refresh shows the parameters even when none must be asked.
TEST_F(ToolBarFilterParams, AFiltersRowsAndTheFormsParametersAreAskedInOneDialog) {
    AddParam(QStringLiteral("DP000000000000000000000000000011"), QStringLiteral("UsgType"), 2, -1,
             QStringLiteral("2"), QStringLiteral("User type"), 1);
    const QString like = QStringLiteral("F2000000000000000000000000000001");
    const QString other = QStringLiteral("F2000000000000000000000000000002");
    const QString plain = QStringLiteral("F2000000000000000000000000000003");
    AddFilter(like, QStringLiteral("usgLoginName"), QStringLiteral("LIKE"), QStringLiteral("a*"));
    AddFilter(other, QStringLiteral("usgLoginName"), QStringLiteral("<>"), QStringLiteral("zzz"));
    AddFilter(plain);
    const QString likeText = QStringLiteral("usgLoginName LIKE #Row1#");
    const QString otherText = QStringLiteral("usgLoginName <> #Row1#");
    const QString plainText = QStringLiteral("usgID IS NOT NULL");
    TkvDataSet users(
        QStringLiteral("SELECT usgID,usgLoginName,usgType FROM _UsersGroups WHERE usgType=#UsgType#"),
        QStringLiteral("usgID"), false, 0, QString(), true);
    TkvFormDataSetParams params(kParamObject);
    QWidget bar;
    TkvToolBarFilters filters(&bar, FormHost(params, &bar));
    filters.Bind(users.GetDataSet(), QString());
    IkvDS* ds = AsDS(users.GetDataSet());
    IkvSQL* sql = AsDEO(users.GetDataSet())->GetSQLObject();
    // The form opens without a default filter: nothing must be asked, the proposal is set.
    bool seen = false;
    WhenDialogShows(seen, [](TfrmFilterDialog* ADialog) { QTest::keyClick(ADialog, Qt::Key_Escape); });
    EXPECT_TRUE(filters.ApplyDefaultFilter());
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("2"));

    // One dialog (the dataset not read yet): the parameter (proposed 2, not one that must be asked) and the
    // filter's row.
    QStringList captions, proposed;
    WhenDialogShows(seen, [&](TfrmFilterDialog* ADialog) {
        for (QLabel* label : ADialog->findChildren<QLabel*>())
            captions << label->text();
        proposed << EditorText(ADialog->Editor(0)) << EditorText(ADialog->Editor(1));
        EXPECT_EQ(ADialog->Editor(2), nullptr);
        TypeInto(ADialog->Editor(0), QStringLiteral("1"));
        TypeInto(ADialog->Editor(1), QStringLiteral("ad*"));
        Screenshot(ADialog, QStringLiteral("toolbar_filter_and_params"));
        QTest::keyClick(ADialog->Editor(1), Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyFilter(like, likeText, 0));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(captions.contains(QStringLiteral("User type")));
    EXPECT_TRUE(captions.contains(QStringLiteral("LIKE")));
    EXPECT_EQ(proposed.value(0).toDouble(), 2.0);
    EXPECT_EQ(proposed.value(1), QStringLiteral("a*"));
    EXPECT_EQ(sql->GetFilterID(), like);
    EXPECT_EQ(sql->GetFilter().simplified(), QStringLiteral("usgLoginName LIKE 'ad%'"));
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("1"));
    users.GetDataSet()->open();
    QVariant expected;
    DB()->QueryVariant(
        QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=1 AND (usgLoginName LIKE 'ad%')"),
        expected);
    EXPECT_EQ(users.GetDataSet()->recordCount(), expected.toInt());

    // Another filter, cancelled: the filter and the parameter stay as they were.
    WhenDialogShows(seen, [](TfrmFilterDialog* ADialog) {
        TypeInto(ADialog->Editor(0), QStringLiteral("5"));
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(filters.ApplyFilter(other, otherText, 0));
    EXPECT_TRUE(seen);
    EXPECT_EQ(sql->GetFilterID(), like);
    EXPECT_EQ(sql->GetFilter().simplified(), QStringLiteral("usgLoginName LIKE 'ad%'"));
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("1"));

    // A filter without asked rows, applied keeping the earlier answers: nothing must be asked,
    // so no dialog, and the parameter keeps the answer 1.
    WhenDialogShows(seen, [](TfrmFilterDialog* ADialog) { QTest::keyClick(ADialog, Qt::Key_Escape); });
    EXPECT_TRUE(filters.ApplyFilter(plain, plainText, kFilterApplyAgain));
    QCoreApplication::processEvents();
    EXPECT_FALSE(seen);
    EXPECT_EQ(sql->GetFilterID(), plain);
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("1"));

    // Refresh: every parameter is shown, with the kept answer proposed.
    QString shown;
    WhenDialogShows(seen, [this, &shown](TfrmFilterDialog* ADialog) {
        shown = EditorText(ADialog->Editor(0));
        EXPECT_EQ(ADialog->Editor(1), nullptr);
        TypeInto(ADialog->Editor(0), QStringLiteral("3"));
        Screenshot(ADialog, QStringLiteral("toolbar_refresh_shows_all_params"));
        QTest::keyClick(ADialog->Editor(0), Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyFilter(plain, plainText, kFilterApplyAgain | kFilterShowAllParams));
    EXPECT_TRUE(seen);
    EXPECT_EQ(shown.toDouble(), 1.0);
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("3"));

    // A choice in the combo proposes the stored values again; applying the next filter keeping
    // the answers proposes the answer given for row 1 and for the parameter.
    WhenDialogShows(seen, [&proposed](TfrmFilterDialog* ADialog) {
        proposed = {EditorText(ADialog->Editor(0)), EditorText(ADialog->Editor(1))};
        TypeInto(ADialog->Editor(1), QStringLiteral("b*"));
        QTest::keyClick(ADialog->Editor(1), Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyFilter(like, likeText, 0));
    EXPECT_EQ(proposed.value(0).toDouble(), 2.0);
    EXPECT_EQ(proposed.value(1), QStringLiteral("a*"));
    WhenDialogShows(seen, [&proposed](TfrmFilterDialog* ADialog) {
        TypeInto(ADialog->Editor(0), QStringLiteral("4"));
        proposed = {EditorText(ADialog->Editor(1))};
        QTest::keyClick(ADialog->Editor(0), Qt::Key_Return);
    });
    EXPECT_TRUE(filters.ApplyFilter(other, otherText, kFilterApplyAgain));
    EXPECT_EQ(proposed.value(0), QStringLiteral("b*"));
    EXPECT_EQ(sql->GetFilter().simplified(), QStringLiteral("usgLoginName <> 'b*'"));
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("4"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

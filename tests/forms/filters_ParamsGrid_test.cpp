// The parameter grid as its owners use it: an object's parameters loaded for a statement and
// asked in the dialog by typing into the grid's editors, the answers set on a dataset as
// literals; values kept, restored, reset and described; a saved filter's asked rows.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvProperties.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "forms/filters/kvFilterParamsGrid.h"
#include "platform/data/DataSet.h"
#include "tests/forms/FilterDialogSteps.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

const QString kObject = QStringLiteral("0B000000000000000000000000000007");
const QString kFilter = QStringLiteral("F1000000000000000000000000000007");

class ParamsGrid : public kvtest::FormsFixture {
protected:
    // A dataset parameter of kObject (ADefault null: none).
    void AddParam(int ANumber, const QString& ACode, int AType, int AAsk, const QString& ADefault,
                  const QString& ACaption) {
        const QString id = QStringLiteral("DQ%1").arg(ANumber, 30, 10, QLatin1Char('0'));
        Exec(QStringLiteral("INSERT INTO _DataSetParams (dspID,dspCode,dspType,dspAsk,dspDefValue,dspValid) "
                            "VALUES ('%1','%2',%3,%4,%5,1)")
                 .arg(id, ACode)
                 .arg(AType)
                 .arg(AAsk)
                 .arg(ADefault.isNull() ? QStringLiteral("NULL")
                                        : QStringLiteral("'%1'").arg(QString(ADefault).replace(
                                              QStringLiteral("'"), QStringLiteral("''")))));
        AddText(25, 1033, id, ACaption);
        Exec(QStringLiteral("INSERT INTO _Dsp2Object (dspo_dspID,dspoObjectID,dspoOrder,dspoValid) VALUES "
                            "('%1','%2',%3,1)")
                 .arg(id, kObject)
                 .arg(ANumber));
    }
    void AddDeclaredParams() {
        AddParam(1, QStringLiteral("UsgType"), 2, -1, QString(), QStringLiteral("User type"));
        AddParam(2, QStringLiteral("Login"), 1, -1, QStringLiteral("ad*"), QStringLiteral("Login"));
        AddParam(3, QStringLiteral("Secret"), 1, 1, QStringLiteral("x'y"), QStringLiteral("Hidden"));
        AddParam(4, QStringLiteral("Unused"), 1, 0, QString(), QStringLiteral("Not in the statement"));
        AddParam(5, QStringLiteral("OnlyFilter"), 2, 0, QStringLiteral("3"), QStringLiteral("Filter only"));
    }
    static QString Statement() {
        return QStringLiteral(
            "SELECT usgID,usgLoginName,usgType FROM _UsersGroups WHERE usgType=#UsgType# AND "
            "usgLoginName LIKE #Login# AND usgLoginName<>#Secret#");
    }
};

using kvtest::TypeInto;
using kvtest::WhenDialogShows;

TEST_F(ParamsGrid, AnObjectsParametersAreAskedInTheGridAndSetOnTheDataSetAsLiterals) {
    AddDeclaredParams();
    TfrmFilterParams grid;
    grid.LoadDataSetParamsEx(kObject, Statement(), QStringLiteral("usgType<>#OnlyFilter#"));

    // Which rows the grid holds, which must be asked and which apply silently.
    struct Expect {
        const char* name;
        bool row;
    };
    for (const Expect& e : {Expect{"UsgType", true}, Expect{"Login", true}, Expect{"Secret", false},
                            Expect{"Unused", false}, Expect{"OnlyFilter", true}}) {
        SCOPED_TRACE(e.name);
        bool found = false;
        for (int i = 0; i < grid.RowCount(); ++i)
            found |= grid.RowName(i) == QLatin1String(e.name);
        EXPECT_EQ(found, e.row);
    }
    const int kinds = ParamKindBit(pkDataSetParam);
    EXPECT_EQ(grid.CountParams(kinds, TkvParamCountMode::Shown), 3);
    EXPECT_EQ(grid.CountParams(kinds, TkvParamCountMode::MustAsk), 2); // no proposal; asked every time
    EXPECT_EQ(grid.CountParams(kinds, TkvParamCountMode::Applied), 4); // with the silent one
    EXPECT_EQ(grid.CountParams(ParamKindBit(pkFilterRow), TkvParamCountMode::Applied), 0);

    // The user types the type into the first editor and confirms with Return.
    bool seen = false;
    WhenDialogShows(seen, [this](TfrmFilterDialog* ADialog) {
        QWidget* editor = ADialog->Editor(0);
        ASSERT_NE(qobject_cast<QAbstractSpinBox*>(editor), nullptr);
        TypeInto(editor, QStringLiteral("2"));
        Screenshot(ADialog, QStringLiteral("paramsgrid_dialog"));
        QTest::keyClick(editor, Qt::Key_Return);
    });
    ASSERT_TRUE(grid.ShowParamsDialog(true));
    EXPECT_TRUE(seen);
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("usgtype")).toDouble(), 2.0);
    EXPECT_FALSE(grid.isVisible()); // back where it was, hidden

    TkvDataSet users(Statement(), QStringLiteral("usgID"), false, 0, QString(), true);
    grid.ApplyParamsToDataSet(users.GetDataSet());
    IkvDS* ds = AsDS(users.GetDataSet());
    EXPECT_EQ(ds->GetParam(QStringLiteral("UsgType")), QStringLiteral("2"));
    EXPECT_EQ(ds->GetParam(QStringLiteral("Login")), QStringLiteral("'ad%'"));   // a text pattern
    EXPECT_EQ(ds->GetParam(QStringLiteral("Secret")), QStringLiteral("'x''y'")); // silent, quoted
    users.GetDataSet()->open();
    QVariant expected;
    DB()->QueryVariant(
        QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgType=2 AND usgLoginName LIKE "
                       "'ad%' AND usgLoginName<>'x''y'"),
        expected);
    EXPECT_EQ(users.GetDataSet()->recordCount(), expected.toInt());

    // A cancel, after typing, keeps the answers given before.
    WhenDialogShows(seen, [](TfrmFilterDialog* ADialog) {
        TypeInto(ADialog->Editor(0), QStringLiteral("7"));
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(grid.ShowParamsDialog(false));
    EXPECT_TRUE(seen);
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("UsgType")).toDouble(), 2.0);

    // Without a statement every declared parameter is a row, each only for a filter.
    grid.LoadDataSetParams(kObject);
    EXPECT_EQ(grid.CountParams(kinds, TkvParamCountMode::Shown), 4);
    grid.ResetParams(ParamKindBit(pkFilterRow)); // filter-only rows go with the filter's rows
    EXPECT_EQ(grid.CountParams(kinds, TkvParamCountMode::Applied), 1);
}

TEST_F(ParamsGrid, ValuesAreKeptRestoredResetAndDescribed) {
    TfrmFilterParams grid;
    QVariantList changes;
    TkvParamCreateInfo lang;
    lang.Name = QStringLiteral("RepLang");
    lang.Caption = QStringLiteral("Language");
    lang.Value = QStringLiteral("1033");
    lang.Editor = TkvParamEditor::Lookup;
    lang.Choices = {{QStringLiteral("1029"), QStringLiteral("Czech")},
                    {QStringLiteral("1033"), QStringLiteral("English")}};
    grid.AddDataSetParam(lang);
    TkvParamCreateInfo city;
    city.Name = QStringLiteral("City");
    city.Caption = QStringLiteral("City");
    city.Operator = QStringLiteral("like");
    city.Value = QStringLiteral("Br*");
    city.OnChange = [&changes](const QVariant& AValue) { changes << AValue; };
    grid.AddParam(pkDataSetParam, city);
    TkvParamCreateInfo kind;
    kind.Name = QStringLiteral("Kind");
    kind.Caption = QStringLiteral("Kind");
    kind.Editor = TkvParamEditor::List;
    kind.Choices = {{QStringLiteral("1"), QStringLiteral("Pump;rotating")},
                    {QStringLiteral("2"), QStringLiteral("Valve")}};
    kind.Value = QStringLiteral("1");
    grid.AddParam(pkDataSetParam, kind);
    grid.show();

    // The first row (the report language) is left out of the description; lists show their text.
    EXPECT_EQ(grid.GetFilterDescription(), QStringLiteral("City like Br*, Kind = Pump"));

    // The user types a city: the value and the change callback follow every key.
    TypeInto(grid.RowEditor(1), QStringLiteral("Os"));
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("city")).toString(), QStringLiteral("Os"));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.back().toString(), QStringLiteral("Os"));
    // He picks the second kind from the list.
    auto* combo = qobject_cast<QComboBox*>(grid.RowEditor(2));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("Kind")).toString(), QStringLiteral("2"));
    Screenshot(&grid, QStringLiteral("paramsgrid_embedded"));
    EXPECT_EQ(FormatParamValue(grid.GetDataSetParamValues().Items.at(0), DB()), QStringLiteral("'Os'"));

    // Kept by kind and restored by name; rows of other kinds are neither kept nor touched.
    TkvParams bag;
    grid.SaveParamValues(bag, ParamKindBit(pkDataSetParam));
    EXPECT_EQ(bag.Count(), 2);
    EXPECT_FALSE(bag.Exists(QStringLiteral("RepLang")));
    grid.ResetValuesToDefaults();
    EXPECT_EQ(grid.GetFilterDescription(), QStringLiteral("City like Br*, Kind = Pump"));
    grid.SetParamValue(QStringLiteral("REPLANG"), QStringLiteral("1029"));
    grid.RestoreParamValues(bag, ParamKindBit(pkDataSetParam));
    EXPECT_EQ(grid.GetFilterDescription(), QStringLiteral("City like Os, Kind = Valve"));
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("RepLang")).toString(), QStringLiteral("1029"));
    EXPECT_TRUE(grid.GetParamValue(QStringLiteral("Nobody")).isNull());
    TkvParams empty;
    grid.RestoreParamValues(empty, kAllParamKinds); // nothing kept: nothing changes
    EXPECT_EQ(grid.GetParamValue(QStringLiteral("City")).toString(), QStringLiteral("Os"));

    // The value a list row does not offer shows empty; one row alone describes nothing.
    grid.SetParamValue(QStringLiteral("Kind"), QStringLiteral("9"));
    EXPECT_EQ(grid.GetFilterDescription(), QStringLiteral("City like Os, Kind = "));
    grid.ClearParams(ParamKindBit(pkDataSetParam), false);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.GetFilterDescription(), QString());

    // Literals of values as they are applied.
    struct Case {
        TkvFilterValue value;
        QString literal;
    };
    const QList<Case> cases = {
        {{QStringLiteral("a"), kvdata::FieldType::String, true, QStringLiteral("a*b?")},
         QStringLiteral("'a%b_'")},
        {{QStringLiteral("b"), kvdata::FieldType::String, true, QVariant()}, QStringLiteral("''")},
        {{QStringLiteral("c"), kvdata::FieldType::Float, false, QVariant()}, QStringLiteral("0")},
        {{QStringLiteral("d"), std::nullopt, false, 5}, QStringLiteral("NULL")},
        {{QStringLiteral("e"), kvdata::FieldType::String, false, QStringLiteral("it's")},
         QStringLiteral("'it''s'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.Name.toStdString());
        EXPECT_EQ(FormatParamValue(c.value, nullptr), c.literal);
    }
}

TEST_F(ParamsGrid, ASavedFiltersAskedRowsBecomeFilterRows) {
    Exec(QStringLiteral(
             "INSERT INTO _Filters (fltID,fltObjectID,fltType,flt_usgID,fltPublic,fltDefault,fltFilter,"
             "flt_otgID,fltValid) VALUES ('%1','%2',1,'%3',1,0,' ','%4',1)")
             .arg(kFilter, kObject, kvtest::kUser, kvtest::kSystemGroup));
    Exec(QStringLiteral(
             "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flcColumn,flcOperator,flcValueType,"
             "flcValue,flcAsk,flcValid) VALUES ('C1','%1',2,'usgLoginName','LIKE',0,'ad*',1,1)")
             .arg(kFilter));
    TkvDataSet users(QStringLiteral("SELECT usgID,usgLoginName FROM _UsersGroups"), QStringLiteral("usgID"),
                     false, 0, QString(), true);
    TfrmFilterParams grid;
    grid.LoadFilterRows(kObject, kFilter, &users);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.RowName(0), QStringLiteral("#Row2#"));
    EXPECT_EQ(grid.CountParams(ParamKindBit(pkFilterRow), TkvParamCountMode::MustAsk), 1);
    EXPECT_FALSE(users.GetDataSet()->isActive()); // read for its columns only
    const TkvFilterValues values = grid.GetFilterValues();
    ASSERT_EQ(values.Items.size(), 1);
    EXPECT_EQ(FormatParamValue(values.Items.at(0), DB()), QStringLiteral("'ad%'"));

    // A row whose column the dataset lacks raises; an empty id only clears.
    Exec(QStringLiteral("UPDATE _FiltersColumn SET flcColumn='usgGone' WHERE flcID='C1'"));
    EXPECT_ANY_THROW(grid.LoadFilterRows(kObject, kFilter, &users));
    EXPECT_EQ(grid.RowCount(), 0);
    grid.LoadFilterRows(kObject, QString(), &users);
    EXPECT_EQ(grid.RowCount(), 0);
}

} // namespace

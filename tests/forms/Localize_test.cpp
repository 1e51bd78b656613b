// Localization of live forms from the metadata: captions, hints and formats in two languages,
// flags, control rights, validation clauses and faults in the metadata.
#include "forms/localize/kvFieldFormatParser.h"
#include "forms/localize/kvFormLocalizer.h"
#include "forms/localize/kvValidationClause.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv;
using namespace kvtest;

namespace {

class Localize : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        parts = AddForm(QStringLiteral("frmParts"));
        AddText(3, 1033, parts, QStringLiteral("Spare parts"));
        AddText(3, 1029, parts, QStringLiteral("Náhradní díly"));
        const QString name = AddControl(parts, QStringLiteral("PartName"), true, true, true);
        AddText(4, 1033, name, QStringLiteral("Part name"), QString(),
                QStringLiteral("The name on the drawing"));
        AddText(4, 1029, name, QStringLiteral("Název dílu"), QString(), QStringLiteral("Název z výkresu"));
        // The price takes its texts and format from the item repository.
        Exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode,fryType,fryFormat,fryValid) VALUES "
                            "('F1','Money','NUMBER','DisplayFormat=\"#,##0.00 Kč\";FooterFormat=0.0',1)"));
        Exec(QStringLiteral("INSERT INTO _ItemRepository (iryID,iryCode,iry_fryID,iry_otgID,iryValid) VALUES "
                            "('I1','Price','F1','%1',1)")
                 .arg(kSystemGroup));
        AddText(17, 1033, QStringLiteral("I1"), QStringLiteral("Unit price"), QStringLiteral("Price"));
        AddText(17, 1029, QStringLiteral("I1"), QStringLiteral("Jednotková cena"), QStringLiteral("Cena"));
        AddControl(parts, QStringLiteral("Price"), true, false, false, QStringLiteral("Value > 0"),
                   QStringLiteral("Price"));
        AddControl(parts, QStringLiteral("Stock"), false);
        Exec(
            QStringLiteral(
                "INSERT INTO _FormControls (frcID,frc_frvID,frcParentGrid,frcFieldName,frcDefault,frcVisible,"
                "frcEditable,frcIryCode,frcValid) VALUES "
                "('COL1','%1','grdParts','UnitPrice',1,1,1,'Price',1)")
                .arg(parts));
        AddControl(parts, QStringLiteral("NoSuchControl"));
        const QString right = AddFormRight(parts, true);
        AddControlRight(right, QStringLiteral("btnDelete"), 1);
    }
    TestPartsForm* Open() {
        forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
        EXPECT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
        return qobject_cast<TestPartsForm*>(forms->FindOpenForm(QStringLiteral("frmParts")));
    }
    template <class T> T* Child(QWidget* AForm, const char* AName) {
        return AForm->findChild<T*>(QLatin1String(AName));
    }
    QString parts;
};

TEST_F(Localize, CaptionsHintsAndFormatsFollowTheLanguage) {
    struct Language {
        int id;
        QString title, nameLabel, nameHint, priceLabel, shot;
    };
    const Language languages[] = {
        {1033, QStringLiteral("Spare parts"), QStringLiteral("Part name"),
         QStringLiteral("The name on the drawing"), QStringLiteral("Price"),
         QStringLiteral("localized_mdi_form_en")},
        {1029, QStringLiteral("Náhradní díly"), QStringLiteral("Název dílu"),
         QStringLiteral("Název z výkresu"), QStringLiteral("Cena"), QStringLiteral("localized_mdi_form_cs")},
    };
    for (const Language& l : languages) {
        app->LangID = l.id;
        Reload();
        TestPartsForm* form = Open();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), l.title);
        EXPECT_EQ(Child<QLabel>(form, "lblPartName")->text(), l.nameLabel);
        EXPECT_EQ(Child<QWidget>(form, "PartName")->toolTip(), l.nameHint);
        // Mandatory: the kit editor is styled with the pale yellow overlay.
        auto* name = Child<TkvMaskEdit>(form, "PartName");
        EXPECT_EQ(name->GetAccess(), TkvAccessFlags(afVisible | afStyled));
        EXPECT_EQ(name->Access().Style().EffectiveColor(QColor(Qt::white)), QColor(0xFF, 0xFF, 0xC0));
        EXPECT_EQ(Child<QLabel>(form, "lblPrice")->text(), l.priceLabel) << "the short caption wins";
        // The item's format goes to the grid column bound to it; editors get none.
        EXPECT_EQ(form->Column()->caption(), l.priceLabel);
        EXPECT_EQ(form->Column()->PropertiesClassName(), QStringLiteral("TkvNumberEditProperties"));
        EXPECT_EQ(form->Column()->Properties()->property("DisplayFormat").toString(),
                  QStringLiteral("#,##0.00 Kč"));
        EXPECT_EQ(form->Column()->Properties()->property("DecimalPlaces").toInt(), 2);
        EXPECT_EQ(form->Column()->summaryDisplayFormat, QStringLiteral("0.0")); // the footer's
        EXPECT_TRUE(Child<QLineEdit>(form, "Price")->isReadOnly());
        EXPECT_TRUE(Child<QLineEdit>(form, "Stock")->isHidden());
        EXPECT_TRUE(Child<QLabel>(form, "lblStock")->isHidden());
        EXPECT_FALSE(Child<QWidget>(form, "PartName")->isHidden());
        // Right level 1 on the button: visible, disabled.
        EXPECT_FALSE(Child<QPushButton>(form, "btnDelete")->isHidden());
        EXPECT_FALSE(Child<QPushButton>(form, "btnDelete")->isEnabled());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        Screenshot(mainWindow, l.shot);
        mdi->closeAllSubWindows();
        QApplication::processEvents();
    }
}

TEST_F(Localize, ControlRightLevelZeroHidesTheControlAndItsLabel) {
    Reload();
    TestPartsForm* form = Open();
    ASSERT_NE(form, nullptr);
    // Add a level-0 right on the name and localize again.
    QString partsRight;
    DB()->QueryString(
        QStringLiteral("SELECT rigID FROM _RightObjects WHERE rig_obtID=3 AND rigObjectID='%1'").arg(parts),
        partsRight);
    AddControlRight(partsRight, QStringLiteral("PartName"), 0);
    forms->LocalizeForm(form, QStringLiteral("frmParts"), 0, QString());
    EXPECT_TRUE(Child<QWidget>(form, "PartName")->isHidden());
    EXPECT_TRUE(Child<QLabel>(form, "lblPartName")->isHidden());
}

// Tree-list columns (as a tree viewer names them): the rows give captions in the current language,
// hide the key and parent columns, leave a column the form hid hidden, and give the duration column
// the time format of its repository item.
TEST_F(Localize, TreeColumnsTakeCaptionsVisibilityAndFormats) {
    const QString plant = AddForm(QStringLiteral("frmPlantTree"));
    Exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode,fryType,fryFormat,fryValid) VALUES "
                        "('F2','Duration','DATETIME','Format=2',1)"));
    Exec(QStringLiteral("INSERT INTO _ItemRepository (iryID,iryCode,iry_fryID,iry_otgID,iryValid) VALUES "
                        "('I2','Duration','F2','%1',1)")
             .arg(kSystemGroup));
    AddText(17, 1033, QStringLiteral("I2"), QStringLiteral("Duration"));
    struct Row {
        const char* field;
        bool visible;
        const char* caption;
        const char* item;
    };
    const Row rows[] = {{"cirId", false, "Identifier", nullptr},
                        {"ParentId", false, "Parent", nullptr},
                        {"cirName", true, "Name", nullptr},
                        {"Retired", true, "Retired", nullptr},
                        {"Duration", true, nullptr, "Duration"}};
    int n = 0;
    for (const Row& r : rows) {
        const QString id = QStringLiteral("TC%1").arg(++n);
        Exec(Format(QStringLiteral("INSERT INTO _FormControls (frcID,frc_frvID,frcParentGrid,frcFieldName,"
                                   "frcDefault,frcVisible,frcEditable,frcIryCode,frcValid) VALUES "
                                   "(%s,%s,'dbtPlant',%s,1,%d,1,%s,1)"),
                    {VarToQuotedSQL(id), VarToQuotedSQL(plant), VarToQuotedSQL(QString::fromLatin1(r.field)),
                     r.visible ? 1 : 0,
                     r.item ? VarToQuotedSQL(QString::fromLatin1(r.item)) : QStringLiteral("NULL")}));
        if (r.caption) AddText(4, 1033, id, QString::fromLatin1(r.caption));
    }
    Reload();
    QWidget form;
    auto* tree = new TkvTreeList(&form);
    tree->setObjectName(QStringLiteral("dbtPlant"));
    for (const Row& r : rows) {
        TkvTreeListColumn* column = tree->CreateColumn();
        column->setObjectName(QStringLiteral("dbtPlant") + QString::fromLatin1(r.field));
        column->SetCaption(QString::fromLatin1(r.field));
    }
    tree->GetColumn(3)->SetVisible(false); // the form hides it
    TkvFormMetaDataLocalizator::Localize(&form, QStringLiteral("frmPlantTree"), 1033, QString());
    EXPECT_FALSE(tree->GetColumn(0)->Visible());
    EXPECT_FALSE(tree->GetColumn(1)->Visible());
    EXPECT_TRUE(tree->GetColumn(2)->Visible());
    EXPECT_EQ(tree->GetColumn(2)->Caption(), QStringLiteral("Name"));
    EXPECT_FALSE(tree->GetColumn(3)->Visible());
    EXPECT_EQ(tree->GetColumn(4)->Caption(), QStringLiteral("Duration"));
    EXPECT_EQ(tree->GetColumn(4)->PropertiesClassName(), QStringLiteral("TkvTimeEditProperties"));
    // In record-type mode the row may show a column the form hid.
    TkvFormMetaDataLocalizator::Localize(&form, QStringLiteral("frmPlantTree"), 1033, QStringLiteral("1"));
    EXPECT_TRUE(tree->GetColumn(3)->Visible());
    EXPECT_FALSE(tree->GetColumn(0)->Visible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Localize, UserWithoutTheFormRightIsRefused) {
    Exec(QStringLiteral("DELETE FROM _UsrGrpRights"));
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    EXPECT_EQ(messages, QStringList{QStringLiteral("You haven't access right for this form. (frmParts)")});
}

TEST_F(Localize, FieldRulesGoToTheControlsDataset) {
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        QStringLiteral("SELECT frmName AS PartName, frmType AS Price FROM _Forms"), false, true));
    IkvDEO* deo = AsDEO(rows.get(), true);
    if (!deo) GTEST_SKIP() << "the database service's datasets carry no extension";
    deo->GetMandatoryValues()->AddObject(QStringLiteral("Stale"), new TkvMandatoryValue);
    tools->DataSets.insert(QStringLiteral("PartName"), rows.get());
    tools->DataSets.insert(QStringLiteral("Price"), rows.get());
    tools->DataSets.insert(QStringLiteral("Weight"), rows.get());
    const QString weight =
        AddControl(parts, QStringLiteral("Weight"), true, true, false, QStringLiteral("Value <= 100"));
    AddText(4, 1033, weight, QStringLiteral("Weight in kg"));
    Exec(QStringLiteral(
        "UPDATE _FormControls SET frcDefValue='Pump', frcMassUpdate=1 WHERE frcFieldName='PartName'"));
    Reload();
    TestPartsForm* form = Open();
    ASSERT_NE(form, nullptr);
    TkvStringList* mandatory = deo->GetMandatoryValues();
    ASSERT_EQ(mandatory->Count(), 1) << "the lists are cleared before the first rule";
    EXPECT_EQ(mandatory->Get(0), QStringLiteral("PartName"));
    EXPECT_EQ(static_cast<TkvMandatoryValue*>(mandatory->GetObject(0))->Caption, QStringLiteral("Part name"));
    ASSERT_EQ(deo->GetDefaultValues()->Count(), 1);
    EXPECT_EQ(static_cast<TkvDefValue*>(deo->GetDefaultValues()->GetObject(0))->Value,
              QVariant(QStringLiteral("Pump")));
    EXPECT_EQ(deo->GetMassUpdateFields(), QStringLiteral(",#PartName#"));
    ASSERT_EQ(deo->GetUserValidations()->Count(), 2);
    auto* valid = static_cast<TkvUserValid*>(deo->GetUserValidations()->GetObject(0));
    EXPECT_EQ(valid->ComponentName, QStringLiteral("Price"));
    EXPECT_EQ(valid->Clause, QStringLiteral("Value > 0"));

    // The kit editor validates through the clause, then its own handler.
    auto& validate = form->Weight->ActiveProperties()->OnValidate;
    ASSERT_TRUE(bool(validate));
    struct Case {
        QVariant value;
        bool error;
        int own;
    };
    const Case cases[] = {{50, false, 1}, {150, true, 1}, {QString(), false, 1}}; // empty: not validated
    for (const Case& c : cases) {
        QVariant display = c.value;
        QString text;
        bool error = false;
        validate(form->Weight, display, text, error);
        EXPECT_EQ(error, c.error) << c.value.toString().toStdString();
        EXPECT_EQ(form->OwnValidations, c.own) << c.value.toString().toStdString();
        if (c.error) {
            EXPECT_EQ(text, QStringLiteral("Wasn't satisfied the validation clause: Weight in kg <= 100."));
        }
    }
    tools->DataSets.clear();
}

TEST_F(Localize, ValidationClausesFromTheMetadataCheckTheEditor) {
    Reload();
    TestPartsForm* form = Open();
    auto* price = Child<QLineEdit>(form, "Price");
    QString error;
    price->setText(QStringLiteral("12.5"));
    EXPECT_TRUE(TkvFormMetaDataLocalizator::ValidateControl(price, error));
    price->setText(QStringLiteral("-3"));
    EXPECT_FALSE(TkvFormMetaDataLocalizator::ValidateControl(price, error));
    EXPECT_EQ(error, QStringLiteral("Wasn't satisfied the validation clause: Price > 0."));
    price->clear();
    EXPECT_TRUE(TkvFormMetaDataLocalizator::ValidateControl(price, error))
        << "an empty input is not validated";
}

TEST_F(Localize, UnparsableClauseIsReportedOnceAndDoesNotBlock) {
    AddControl(parts, QStringLiteral("Stock"), true, true, false, QStringLiteral("Value >> ; begin end"));
    Reload();
    TestPartsForm* form = Open();
    auto* stock = Child<QLineEdit>(form, "Stock");
    stock->setText(QStringLiteral("5"));
    QString error;
    EXPECT_TRUE(TkvFormMetaDataLocalizator::ValidateControl(stock, error));
    EXPECT_TRUE(TkvFormMetaDataLocalizator::ValidateControl(stock, error));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Stock"))) << messages[0].toStdString();
}

TEST(FieldFormat, SettingsOfEachType) {
    struct Case {
        QString type, settings, propertiesClass;
        int decimals;
        bool withTime, withSeconds, showDate;
    };
    const Case cases[] = {
        {QStringLiteral("NUMBER"), QStringLiteral("DisplayFormat=0.000"),
         QStringLiteral("TkvNumberEditProperties"), 3, false, false, false},
        {QStringLiteral("NUMBER"), QStringLiteral("DisplayFormat=\"#,##0.00 Kč\""),
         QStringLiteral("TkvNumberEditProperties"), 2, false, false, false},
        {QStringLiteral("number"), QStringLiteral("DisplayFormat=#,##0"),
         QStringLiteral("TkvNumberEditProperties"), 0, false, false, false},
        {QStringLiteral("DATETIME"), QStringLiteral("Format=1"), QStringLiteral("TkvDateEditProperties"), 0,
         true, false, false},
        {QStringLiteral("DATETIME"), QStringLiteral("Format=x"), QStringLiteral("TkvDateEditProperties"), 0,
         false, false, false},
        {QStringLiteral("DATETIME"), QStringLiteral("Format=3"), QStringLiteral("TkvTimeEditProperties"), 0,
         false, true, false},
        {QStringLiteral("DATETIME"), QStringLiteral("Format=4"), QStringLiteral("TkvTimeEditProperties"), 0,
         false, false, true},
        {QStringLiteral("DATETIME"), QStringLiteral("Format=7"), QString(), 0, false, false, false},
        {QStringLiteral("CHECK"), QStringLiteral("ValueChecked=A;ValueUnchecked=N"),
         QStringLiteral("TkvCheckBoxProperties"), 0, false, false, false},
        {QStringLiteral("IMAGE"), QStringLiteral("Format=TPNGImage"), QStringLiteral("TkvImageProperties"), 0,
         false, false, false},
        {QStringLiteral("MEMO"), QStringLiteral("Format=1"), QString(), 0, false, false, false},
    };
    for (const Case& c : cases) {
        const TkvFieldFormat f = ParseFieldFormat(c.type, c.settings);
        EXPECT_EQ(f.PropertiesClass, c.propertiesClass)
            << c.type.toStdString() << " " << c.settings.toStdString();
        EXPECT_EQ(f.DecimalPlaces, c.decimals) << c.settings.toStdString();
        EXPECT_EQ(f.WithTime, c.withTime);
        EXPECT_EQ(f.WithSeconds, c.withSeconds);
        EXPECT_EQ(f.ShowDate, c.showDate);
    }
    const TkvFieldFormat check =
        ParseFieldFormat(QStringLiteral("CHECK"), QStringLiteral("ValueChecked=A;ValueUnchecked=N"));
    EXPECT_EQ(check.ValueChecked, QStringLiteral("A"));
    EXPECT_EQ(check.ValueUnchecked, QStringLiteral("N"));
}

TEST(ValidationClause, TableOfCases) {
    struct Case {
        QString clause;
        QVariant value;
        TkvClauseResult result;
    };
    const Case cases[] = {
        {QStringLiteral("Value > 0"), 5, TkvClauseResult::Holds},
        {QStringLiteral("Value > 0"), -1, TkvClauseResult::Fails},
        {QStringLiteral("Value > 0"), QString(), TkvClauseResult::Holds},
        {QStringLiteral("(Value >= 10) and (Value <= 20)"), 15, TkvClauseResult::Holds},
        {QStringLiteral("(Value >= 10) and (Value <= 20)"), 25, TkvClauseResult::Fails},
        {QStringLiteral("Length(Value) = 6"), QStringLiteral("ABC123"), TkvClauseResult::Holds},
        {QStringLiteral("Copy(Value, 1, 2) = 'PN'"), QStringLiteral("XX-1"), TkvClauseResult::Fails},
        {QStringLiteral("not (Value = 'X')"), QStringLiteral("Y"), TkvClauseResult::Holds},
        {QStringLiteral("Value * 2 < 10"), 4, TkvClauseResult::Holds},
        {QStringLiteral("Value >"), 1, TkvClauseResult::Unparsable},
        {QStringLiteral("ShowMessage('x')"), 1, TkvClauseResult::Unparsable},
        {QStringLiteral("Value / 0 > 1"), 1, TkvClauseResult::Unparsable},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(CheckValidationClause(c.clause, c.value, QStringLiteral("Amount"),
                                        QStringLiteral("edAmount"), error),
                  c.result)
            << c.clause.toStdString() << " / " << c.value.toString().toStdString() << " : "
            << error.toStdString();
        if (c.result == TkvClauseResult::Fails) {
            EXPECT_TRUE(error.contains(QStringLiteral("Amount")));
        }
        if (c.result == TkvClauseResult::Unparsable) {
            EXPECT_TRUE(error.contains(QStringLiteral("edAmount")));
        }
    }
}

TEST_F(Localize, FirstFaultIsReportedWithFormAndControlAndTheRestIsApplied) {
    const QString broken = AddForm(QStringLiteral("frmBroken"));
    AddControl(broken, QStringLiteral("Broken"));
    const QString later = AddControl(broken, QStringLiteral("Later"));
    AddText(4, 1033, later, QStringLiteral("Applied after the fault"));
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmBroken"), &TestBrokenForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmBroken"), nullptr));
    QWidget* form = forms->FindOpenForm(QStringLiteral("frmBroken"));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("frmBroken")) &&
                messages[0].contains(QStringLiteral("Broken")))
        << messages[0].toStdString();
    EXPECT_EQ(Child<QLabel>(form, "lblLater")->text(), QStringLiteral("Applied after the fault"));
}

} // namespace

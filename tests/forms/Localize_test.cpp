// Localization of live forms from the metadata: captions, hints and formats in two languages,
// flags, control rights, validation clauses and faults in the metadata.
#include "forms/localize/kvFormLocalizer.h"
#include "forms/localize/kvValidationClause.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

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
                            "('F1','Money','N','#,##0.00 Kč',1)"));
        Exec(QStringLiteral("INSERT INTO _ItemRepository (iryID,iryCode,iry_fryID,iry_otgID,iryValid) VALUES "
                            "('I1','Price','F1','%1',1)")
                 .arg(kSystemGroup));
        AddText(17, 1033, QStringLiteral("I1"), QStringLiteral("Unit price"), QStringLiteral("Price"));
        AddText(17, 1029, QStringLiteral("I1"), QStringLiteral("Jednotková cena"), QStringLiteral("Cena"));
        AddControl(parts, QStringLiteral("Price"), true, false, false, QStringLiteral("Value > 0"),
                   QStringLiteral("Price"));
        AddControl(parts, QStringLiteral("Stock"), false);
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
        EXPECT_EQ(Child<QLineEdit>(form, "PartName")->toolTip(), l.nameHint);
        EXPECT_EQ(Child<QLabel>(form, "lblPrice")->text(), l.priceLabel) << "the short caption wins";
        EXPECT_EQ(Child<QLineEdit>(form, "Price")->property("DisplayFormat").toString(),
                  QStringLiteral("#,##0.00 Kč"));
        EXPECT_TRUE(Child<QLineEdit>(form, "Price")->isReadOnly());
        EXPECT_TRUE(Child<QLineEdit>(form, "Stock")->isHidden());
        EXPECT_TRUE(Child<QLabel>(form, "lblStock")->isHidden());
        EXPECT_FALSE(Child<QLineEdit>(form, "PartName")->isHidden());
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
    EXPECT_TRUE(Child<QLineEdit>(form, "PartName")->isHidden());
    EXPECT_TRUE(Child<QLabel>(form, "lblPartName")->isHidden());
}

TEST_F(Localize, UserWithoutTheFormRightIsRefused) {
    Exec(QStringLiteral("DELETE FROM _UsrGrpRights"));
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    EXPECT_EQ(messages, QStringList{QStringLiteral("You haven't access right for this form. (frmParts)")});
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

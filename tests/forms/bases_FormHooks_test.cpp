// The MDI form's hooks around a drill-down call: the called form notifies its caller and hands the
// record back under another field name than the caller asked for.
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include <QApplication>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// A work order that keeps the notifications its called forms send.
class NotifiedOrders : public TestOrdersForm {
    Q_OBJECT
public:
    // Registration passes this class's own meta-object, and invokable constructors are not
    // inherited through it, so the subclass has to declare one again.
    Q_INVOKABLE explicit NotifiedOrders(QWidget* AParent = nullptr) : TestOrdersForm(AParent) {}
    void Notify(const QString& AEvent, QObject* AParam) override {
        // Noted before the base class acts, so the event is on record whatever the base does with
        // it.
        Heard << AEvent;
        TestOrdersForm::Notify(AEvent, AParam);
    }
    QStringList Heard;
};

// A parts list whose record answers the caller's part field with the part's catalogue code.
class CodePicker : public TestPartsForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit CodePicker(QWidget* AParent = nullptr) : TestPartsForm(AParent) {
        // The record now holds both parID "P-42" and parCode "PC-7", so the text that reaches the
        // caller shows which field was read.
        Record.Values.insert(QStringLiteral("parCode"), QStringLiteral("PC-7"));
    }
    IkvAbstractData* CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) override {
        // The name is passed by reference, so the change reaches the calling code as well as the
        // base class. Names other than parID pass through unchanged.
        if (AFieldName == QStringLiteral("parID")) AFieldName = QStringLiteral("parCode");
        return TestPartsForm::CreateAbstractData(ADataSet, AFieldName);
    }
};

// Sets up a parts list and an order form, plus a call register row for frmParts with the ending
// "_parID", which the test's field "wor_parID" has.
class CallerHooks : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        AddForm(QStringLiteral("frmParts"));
        AddForm(QStringLiteral("frmOrders"));
        Exec(QStringLiteral(
            "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
            "('C1','frmParts','_parID',1)"));
        Reload();
        forms->RegisterMDIForm(QStringLiteral("frmParts"), &CodePicker::staticMetaObject, false, nullptr);
        forms->RegisterMDIForm(QStringLiteral("frmOrders"), &NotifiedOrders::staticMetaObject, false,
                               nullptr);
    }
};

TEST_F(CallerHooks, TheCalledFormNotifiesItsCallerAndReturnsUnderTheFieldItChose) {
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmOrders"), nullptr));
    auto* caller = qobject_cast<NotifiedOrders*>(forms->FindOpenForm(QStringLiteral("frmOrders")));
    ASSERT_NE(caller, nullptr);
    // The look-only pass must come first: it expects an empty part editor, and the returning pass
    // leaves "PC-7" in it.
    for (bool returning : {false, true}) {
        SCOPED_TRACE(returning ? "called to return a part" : "opened to look only");
        caller->Heard.clear();
        forms->CallForm(caller, caller->Part, QStringLiteral("wor_parID"), QStringLiteral("parID"),
                        returning);
        auto* called = qobject_cast<CodePicker*>(forms->FindOpenForm(QStringLiteral("frmParts")));
        ASSERT_NE(called, nullptr);
        called->NotifyCaller(QStringLiteral("can_PartPicked"), nullptr);
        EXPECT_EQ(caller->Heard, returning ? QStringList{QStringLiteral("can_PartPicked")} : QStringList());
        Screenshot(mainWindow, QStringLiteral("form_hooks_called_%1").arg(returning));
        // Called in both passes. Without a return request the caller's text stays as it was, yet
        // the parts form is expected to be gone either way.
        called->ReturnValueToCaller();
        QApplication::processEvents();
        // qWait also delivers deferred deletions, which processEvents leaves out, so a form that
        // goes through deleteLater is gone before the lookup below.
        QTest::qWait(1);
        EXPECT_EQ(caller->Part->text(), returning ? QStringLiteral("PC-7") : QString());
        EXPECT_EQ(forms->FindOpenForm(QStringLiteral("frmParts")), nullptr);
    }
}

} // namespace

#include "bases_FormHooks_test.moc"

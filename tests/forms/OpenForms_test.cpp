// Opening registered forms: MDI children, reuse, modal dialogs, kinds without their library,
// module prefixes, drill-down calls with a value returned, and closing.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvTypedText.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include "core/services/kvSIPC.h"
#include "platform/win/LocalChannel.h"

using namespace kv;
using namespace kvtest;

namespace {

// Registers two MDI forms and a modal dialog under names that also have metadata rows, then opens,
// reuses, calls and closes them through the registry. The tests judge the outcome by the return
// value of OpenForm, the list of MDI windows and the collected messages.
class OpenForms : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        parts = AddForm(QStringLiteral("frmParts"));
        AddText(3, 1033, parts, QStringLiteral("Spare parts"));
        orders = AddForm(QStringLiteral("frmOrders"));
        AddText(3, 1033, orders, QStringLiteral("Work orders"));
        const QString dialog = AddForm(QStringLiteral("dlgNote"));
        AddText(3, 1033, dialog, QStringLiteral("Add a note"));
        // The register matches the end of a field name: wor_parID ends with _parID and so leads to
        // frmParts, while wor_usgID has no entry.
        Exec(QStringLiteral(
            "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
            "('C1','frmParts','_parID',1)"));
        Reload();
        // The false allows several instances of the form. A form registered with true, such as
        // frmStock below, is reused on every later opening.
        forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
        forms->RegisterMDIForm(QStringLiteral("frmOrders"), &TestOrdersForm::staticMetaObject, false,
                               nullptr);
        forms->RegisterModalForm(QStringLiteral("dlgNote"), &TestDialog::staticMetaObject);
    }
    // Gives nullptr both when no form is open under the name and when the open one is of another
    // class, so callers check the result before using it.
    TestPartsForm* OpenParts(const QString& AName = QStringLiteral("frmParts")) {
        return qobject_cast<TestPartsForm*>(forms->FindOpenForm(AName));
    }
    QString parts, orders;
};

TEST_F(OpenForms, MdiFormOpensAsChildAndReusesOrOpensAnotherInstance) {
    TkvParams params;
    params.SetValue(QStringLiteral("Mode"), 1);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), &params));
    TestPartsForm* first = OpenParts();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Spare parts"));
    EXPECT_EQ(first->LastMode, QVariant(1));
    // The registry adds the form's name to the parameters itself; the caller passed only Mode.
    EXPECT_EQ(first->Params()->GetValue(QStringLiteral("_FormName_")), QVariant(QStringLiteral("frmParts")));
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    EXPECT_EQ(mdi->subWindowList()[0]->widget(), first);

    // A second opening of a new instance: another window, numbered.
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    // The second instance gets the number in its name and its title, but its settings section
    // stays frmParts, so all instances share their stored settings.
    QWidget* second = forms->FindOpenForm(QStringLiteral("frmParts_1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Spare parts (1)"));
    EXPECT_EQ(static_cast<TkvMDIForm*>(second)->GetSettingsSection(), QStringLiteral("frmParts"));

    // Asked for no new instance, the registry shows the open form again and tells it the new
    // parameters.
    QSignalSpy notified(first, &TkvAdvancedForm::notified);
    params.SetValue(QStringLiteral("Mode"), 2);
    // False means here that no new form was created, not that something failed: no window is added
    // and the open form receives the new parameters. The name is found in any letter case.
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("FRMPARTS"), &params, false));
    EXPECT_EQ(mdi->subWindowList().size(), 2);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0][0].toString(), kvnCallInitialization);
    EXPECT_EQ(first->LastMode, QVariant(2));
    Screenshot(mainWindow, QStringLiteral("mdi_two_instances"));

    // Closing through the frame frees the form and leaves the open-form list.
    mdi->subWindowList()[0]->close();
    QApplication::processEvents();
    // A deletion put off with deleteLater is not carried out by a direct processEvents call, but
    // qWait delivers it. Without this wait the closed form could still be found in the list.
    QTest::qWait(1);
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("frmParts")), nullptr);
    // The remaining form is the second instance, frmParts_1, which closing the first must not
    // affect.
    EXPECT_EQ(forms->OpenForms().size(), 1);
}

TEST_F(OpenForms, WindowPlacementIsKeptPerUser) {
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    QWidget* frame = static_cast<TkvMDIForm*>(forms->FindOpenForm(QStringLiteral("frmParts")))->FrameWindow();
    // The geometry belongs to the frame, not to the form inside it, and must be set before the
    // frame closes for the next opening to find it.
    frame->setGeometry(40, 30, 500, 260);
    frame->close();
    QApplication::processEvents();
    QTest::qWait(1);
    // The second instance shares the section of the first.
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    QApplication::processEvents();
    // The old frame is gone, so the pointer is fetched again. The new form bears the plain name
    // because the first one was freed before it opened.
    frame = static_cast<TkvMDIForm*>(forms->FindOpenForm(QStringLiteral("frmParts")))->FrameWindow();
    EXPECT_EQ(frame->geometry(), QRect(40, 30, 500, 260));
}

TEST_F(OpenForms, SingleInstanceFormIsAlwaysReusedAndDefaultsWin) {
    TkvParams defaults;
    defaults.SetValue(QStringLiteral("Mode"), 9);
    forms->RegisterMDIForm(QStringLiteral("frmStock"), &TestPartsForm::staticMetaObject, true, &defaults);
    TkvParams params;
    params.SetValue(QStringLiteral("Mode"), 1);
    // The caller tries to pass a false name for the form. The name set by the registry must win,
    // as FormName() shows below.
    params.SetValue(QStringLiteral("_FormName_"), QStringLiteral("forged"));
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmStock"), &params));
    TestPartsForm* stock = OpenParts(QStringLiteral("frmStock"));
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->LastMode, QVariant(9)) << "a registered default replaces the caller's value";
    EXPECT_EQ(stock->FormName(), QStringLiteral("frmStock"));
    // The same call without a third argument opened another window for frmParts. Here the
    // registration as a single instance turns it into a reuse, so the result is false and the
    // count stays 1.
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmStock"), nullptr));
    EXPECT_EQ(mdi->subWindowList().size(), 1);
}

TEST_F(OpenForms, RefusedOpeningsSayWhyAndOpenNothing) {
    forms->RegisterEditForm(QStringLiteral("frmInner"), &TestEditForm::staticMetaObject);
    AddForm(QStringLiteral("frmPlanViewer"), 3);
    // The form row was added after the load in SetUp. Resetting the registration makes the
    // registry read it again, with the new row.
    forms->ResetFormRegInfo(QStringLiteral("frmPlanViewer"));
    struct Case {
        QString name;
        QString message;
    };
    // Four different reasons for a refusal: an unknown name, an edit form that may not be opened
    // directly, an unknown module prefix, and a viewer kind for which InstallViewer was not called
    // in this fixture.
    const Case cases[] = {
        {QStringLiteral("frmNowhere"), QStringLiteral("Missing form info (frmNowhere).")},
        {QStringLiteral("frmInner"), QStringLiteral("You are not allowed to create form frmInner directly.")},
        {QStringLiteral("XYZ.frmParts"), QStringLiteral("Package 'XYZ' not found.")},
        {QStringLiteral("frmPlanViewer"),
         QStringLiteral(
             "The metadata viewer is not available in this version of the program (frmPlanViewer).")},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the comparison also proves that exactly one message was
        // given.
        messages.clear();
        EXPECT_FALSE(forms->OpenForm(c.name, nullptr)) << c.name.toStdString();
        EXPECT_EQ(messages, QStringList{c.message}) << c.name.toStdString();
    }
    // Registering this kind of form succeeds; only the opening is refused, with a message of its
    // own.
    forms->RegisterSingleGridForm(QStringLiteral("frmUnits"), nullptr, QString(), nullptr);
    messages.clear();
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmUnits"), nullptr));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The single-grid form is not available")));
    // Checked once at the end, this covers every refused opening of the test.
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
}

TEST_F(OpenForms, ModalDialogIsLocalizedShownAndFreed) {
    const QString dialog = forms->GetFormID(QStringLiteral("dlgNote"));
    const QString note = AddControl(dialog, QStringLiteral("Note"), true, true, true);
    AddText(4, 1033, note, QStringLiteral("Note text"));
    forms->ResetFormRegInfo(QStringLiteral("dlgNote"));
    // The counter is static and keeps its value between tests, so each test that reads it sets it
    // to 0 first.
    TestDialog::Constructed = 0;
    QString title;
    int mandatory = -1;
    // OpenForm does not return while the modal dialog is shown. The checks are therefore queued
    // beforehand and run inside the dialog's own event loop, where it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TestDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        // The text stored for the control Note appears on the label lblNote, and the same text
        // names the item in the message about the empty field.
        EXPECT_EQ(box->findChild<QLabel*>(QStringLiteral("lblNote"))->text(), QStringLiteral("Note text"));
        mandatory = box->MandatoryCount();
        Screenshot(box, QStringLiteral("modal_dialog"));
        // OK with the mandatory note empty is refused, then Esc cancels.
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_TRUE(box->isVisible());
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The result is true although the user cancelled: it tells that the dialog was shown, not how
    // it was closed.
    EXPECT_TRUE(forms->OpenForm(QStringLiteral("dlgNote"), nullptr));
    EXPECT_EQ(TestDialog::Constructed, 1);
    EXPECT_EQ(title, QStringLiteral("Add a note"));
    EXPECT_EQ(mandatory, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Item 'Note text' must be filled!")})
        << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OpenForms, DeniedDialogIsNeverCreated) {
    AddFormRight(forms->GetFormID(QStringLiteral("dlgNote")), false);
    forms->ResetFormRegInfo(QStringLiteral("dlgNote"));
    TestDialog::Constructed = 0;
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("dlgNote"), nullptr));
    // Zero constructions show that the right is checked before the dialog is built, so no code of
    // a denied form runs.
    EXPECT_EQ(TestDialog::Constructed, 0);
    EXPECT_EQ(messages, QStringList{QStringLiteral("You haven't access right for this form. (dlgNote)")});
}

TEST_F(OpenForms, DeniedMdiFormIsRefused) {
    AddFormRight(parts, false);
    // The right was added after the load, so without this reset the registration already read
    // could still allow the opening.
    forms->ResetFormRegInfo(QStringLiteral("frmParts"));
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(OpenForms, DrillDownCallReturnsTheChosenRecord) {
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmOrders"), nullptr));
    auto* caller = qobject_cast<TestOrdersForm*>(forms->FindOpenForm(QStringLiteral("frmOrders")));
    ASSERT_NE(caller, nullptr);
    EXPECT_TRUE(forms->HasFormToCallForField(QStringLiteral("wor_parID")));
    EXPECT_FALSE(forms->HasFormToCallForField(QStringLiteral("wor_usgID")));

    // The last argument asks for a value back. It ties the called form to its caller, which stays
    // disabled until the value is returned or the call ends.
    forms->CallForm(caller, caller->Part, QStringLiteral("wor_parID"), QStringLiteral("parID"), true);
    TestPartsForm* called = OpenParts();
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(called->Caller(), caller);
    EXPECT_EQ(called->ReturnField(), QStringLiteral("parID"));
    // The title of a called form starts with the caller's, which tells the user where the value
    // will go.
    EXPECT_EQ(called->windowTitle(), QStringLiteral("Work orders - Spare parts"));
    EXPECT_FALSE(caller->isEnabled()) << "the caller waits";
    EXPECT_EQ(caller->GetTopForm(), called);
    EXPECT_FALSE(forms->GetCreationInfo()->InCall) << "the shared record is cleared after the opening";

    // Asked to show the waiting caller, the registry shows the called form and says so.
    EXPECT_FALSE(forms->OpenForm(QStringLiteral("frmOrders"), nullptr, false));
    // The message names the called form's title, not that of the form asked for, since the called
    // form is the one that can be used now.
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("Requested window is already open:\r\nWork orders - Spare parts")});
    Screenshot(mainWindow, QStringLiteral("drill_down_called_form"));

    // Returning the value does three things checked below: it fills the caller's control, enables
    // the caller again with its calling control cleared, and closes the called form.
    called->ReturnValueToCaller();
    QApplication::processEvents();
    QTest::qWait(1);
    EXPECT_EQ(caller->Part->text(), QStringLiteral("P-42"));
    EXPECT_TRUE(caller->isEnabled());
    EXPECT_EQ(caller->GetCallingControl(), nullptr);
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("frmParts")), nullptr);
}

TEST_F(OpenForms, ReadOnlyCallOpensWithoutCaller) {
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmOrders"), nullptr));
    auto* caller = qobject_cast<TestOrdersForm*>(forms->FindOpenForm(QStringLiteral("frmOrders")));
    // With false as the last argument the form opens on its own: it has no caller to return to,
    // and the first form stays usable beside it.
    forms->CallForm(caller, caller->Part, QStringLiteral("wor_parID"), QStringLiteral("parID"), false);
    TestPartsForm* called = OpenParts();
    ASSERT_NE(called, nullptr);
    EXPECT_EQ(called->Caller(), nullptr);
    EXPECT_TRUE(caller->isEnabled());
}

TEST_F(OpenForms, ParamsGoToAnotherProgramThroughTheLocalChannel) {
    TkvParams params;
    params.SetValue(QStringLiteral("Part"), QStringLiteral("P-1"));
    params.SetValue(QStringLiteral("Count"), 2);
    // Both an empty program name and a program nobody listens for give false, so a caller can tell
    // that nothing was delivered.
    EXPECT_FALSE(forms->SendParamsToApplication(QString(), QStringLiteral("x"), &params));
    EXPECT_FALSE(
        forms->SendParamsToApplication(QStringLiteral("NoSuchProgramHere"), QStringLiteral("x"), &params));
    // A fresh identifier keeps the channel name apart from any running program or parallel test
    // run. Id128 writes it as 32 hex digits without braces or hyphens.
    const QString program = QStringLiteral("Kv") + QUuid::createUuid().toString(QUuid::Id128);
    QList<QByteArray> received;
    // The listener must exist before the sending, and its name must be the program name with this
    // suffix, because that is where the sender looks.
    kvwin::LocalChannelListener listener(program + QStringLiteral("_ApplicationNotifyWnd"),
                                         [&](const QByteArray& APayload) { received << APayload; });
    ASSERT_TRUE(forms->SendParamsToApplication(program, QStringLiteral("Open"), &params));
    // No events are processed in between, so the payload has arrived by the time the call returns.
    ASSERT_EQ(received.size(), 1);
    // The text starts with the command. Each parameter follows as character 29, its name,
    // character 31 and its typed value, here Part first and then Count.
    EXPECT_EQ(CopyDataToText(received[0]), QStringLiteral("Open") + QChar(29) + QStringLiteral("Part") +
                                               QChar(31) + VarToTypedText(QStringLiteral("P-1")) + QChar(29) +
                                               QStringLiteral("Count") + QChar(31) + VarToTypedText(2));
}

} // namespace

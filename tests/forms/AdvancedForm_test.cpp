// The common window base: the child-window icon, the title bar's help button and F1, which open
// the control help dialog for the control under the mouse.
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvProgramIcon.h"
#include "forms/dialogs/kvHelpForm.h"
#include "tests/forms/FormsFixture.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace kv;

namespace kvtest {

namespace {

// Shows a form with one line edit as an MDI child and checks its window icon, its help button and
// the two ways to the help dialog. The dialog is modal, so CatchHelp arms a timer before it runs
// the request; the timer notes the dialog's title in opened and rejects it, which lets the request
// return. An empty opened therefore means that no help came.
class AdvancedForm : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        Reload();
        form = new TkvMDIForm;
        form->setObjectName(QStringLiteral("frmHelpTest"));
        form->setWindowTitle(QStringLiteral("Help test"));
        auto* layout = new QVBoxLayout(form);
        edit = new QLineEdit(form);
        edit->setObjectName(QStringLiteral("edtPartName"));
        layout->addWidget(edit);
        layout->addStretch();
        form->resize(360, 180);
        ShowAsMdiChild(form);
        QApplication::processEvents();
    }

    // Runs AAsk; the modal window it opens is noted and closed.
    void CatchHelp(const std::function<void()>& AAsk) {
        opened.clear();
        // This must be armed before AAsk, which does not return while a modal dialog runs. Without
        // the reject the test would hang there.
        QTimer::singleShot(50, [this] {
            if (auto* help = qobject_cast<TfrmHelpForm*>(QApplication::activeModalWidget())) {
                opened = help->windowTitle();
                Screenshot(help, QStringLiteral("advancedform_help"));
                help->reject();
            }
        });
        AAsk();
        // The wait of 200 ms outlasts the 50 ms timer, so the timer has fired before the result is
        // read even when AAsk returns at once.
        QTest::qWait(200);
    }

    TkvMDIForm* form = nullptr;
    QLineEdit* edit = nullptr;
    QString opened;
};

TEST_F(AdvancedForm, ChildWindowsShowTheProgramIconAndAHelpButton) {
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowContextHelpButtonHint);
    // Icons have no comparison of their own, so their 16 pixel images are compared.
    EXPECT_EQ(sub->windowIcon().pixmap(16).toImage(), ProgramIcon(false).pixmap(16).toImage());
    EXPECT_NE(ProgramIcon(true).pixmap(16).toImage(), ProgramIcon(false).pixmap(16).toImage());
    EXPECT_EQ(QApplication::windowIcon().pixmap(16).toImage(), ProgramIcon(true).pixmap(16).toImage());
    Screenshot(form, QStringLiteral("advancedform_title_bar"));
}

TEST_F(AdvancedForm, F1AndTheHelpButtonOpenTheHelpOfTheControlUnderTheMouse) {
    // The help is chosen by the control under the mouse, so the pointer is put on the edit as well
    // as the focus.
    QCursor::setPos(edit->mapToGlobal(edit->rect().center()));
    edit->setFocus();
    CatchHelp([this] { QTest::keyClick(edit, Qt::Key_F1); });
    EXPECT_FALSE(opened.isEmpty()) << "F1 opened no help dialog";

    // The help button's "What's this?" request for the clicked control reaches its form.
    CatchHelp([this] {
        QHelpEvent query(QEvent::QueryWhatsThis, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &query);
        EXPECT_TRUE(query.isAccepted());
        QHelpEvent request(QEvent::WhatsThis, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(edit, &request);
        EXPECT_TRUE(request.isAccepted());
    });
    EXPECT_FALSE(opened.isEmpty()) << "the help button opened no help dialog";
}

} // namespace

} // namespace kvtest

// The main window's format tool bar formats the focused rich text editor of a window: its
// buttons act on the selection, show the format at the cursor, and are disabled without a rich
// editor to change.
#include "shell_AdminWindowTest.h"

#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvRichEdit.h"
#include "shell/kvBaseMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

class ShellRichEditFormat : public AdminWindowTest {
protected:
    QAction* Action(const char* AName) {
        kv::TkvActionInfoEx* info = main->FindActionInfo(QString::fromLatin1(AName));
        return info ? info->Action : nullptr;
    }
    void Click(const char* AName) {
        QAction* action = Action(AName);
        ASSERT_NE(action, nullptr) << AName;
        QWidget* button = main->FormatToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << AName;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void Idle() { QTest::qWait(120); }
};

TEST_F(ShellRichEditFormat, TheToolBarFormatsTheFocusedRichEditor) {
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Note"));
    auto* layout = new QVBoxLayout(page);
    auto* plain = new kv::TkvMaskEdit(page);
    auto* rich = new kv::TkvRichEdit(page);
    layout->addWidget(plain);
    layout->addWidget(rich);
    QMdiArea* mdi = main->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    QMdiSubWindow* sub = mdi->addSubWindow(page);
    sub->resize(420, 260);
    sub->show();
    mdi->setActiveSubWindow(sub);
    main->SetFormatToolBarRequested(true); // as a window with formatted text asks for it
    Idle();
    QToolBar* bar = main->FormatToolBar();
    ASSERT_TRUE(bar->isVisible());

    // Outside a rich editor the buttons are disabled.
    plain->setFocus();
    Idle();
    EXPECT_FALSE(Action("actRichEditBold")->isEnabled());

    QTextEdit* text = rich->TextEdit();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Replace the seal"));
    QTest::keyClick(text, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier); // "seal"
    Idle();
    ASSERT_TRUE(Action("actRichEditBold")->isEnabled());
    EXPECT_FALSE(Action("actRichEditBold")->isChecked());
    Click("actRichEditBold");
    Click("actRichEditItalic");
    Click("actRichEditUnderline");
    Click("actRichEditAlignRight");
    Idle();
    EXPECT_TRUE(Action("actRichEditBold")->isChecked());
    EXPECT_TRUE(Action("actRichEditAlignRight")->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), text); // the tool bar leaves the focus in the text
    QTextCursor cursor(text->document());
    cursor.setPosition(14);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(cursor.charFormat().fontItalic());
    EXPECT_TRUE(cursor.charFormat().fontUnderline());
    cursor.setPosition(3);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(text->document()->firstBlock().blockFormat().alignment() & Qt::AlignRight);
    Screenshot(main.get(), QStringLiteral("richedit_format_toolbar"));
    // Bold again takes it back off the selection.
    Click("actRichEditBold");
    cursor.setPosition(14);
    EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);

    // A read-only rich editor disables them.
    rich->SetAccess(kv::afVisible | kv::afReadOnly);
    Idle();
    EXPECT_FALSE(Action("actRichEditItalic")->isEnabled());
    sub->close();
}

} // namespace

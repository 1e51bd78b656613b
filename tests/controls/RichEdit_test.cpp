// The rich text editor: typed text formatted by the format commands, its value the document
// as rich text, and a read-only editor that refuses the commands.
#include "KitTestSupport.h"

#include "controls/editors/kvRichEdit.h"

#include <QTextEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Types into a rich text editor, applies format commands between the words, and checks the
// resulting value. RunCommand answers whether the command was carried out, and CommandChecked
// tells the state at the cursor. The value is then loaded into a second editor to show that text
// and formats survive.
TEST(RichEdit, TypedTextTakesTheFormatsAndTheValueKeepsThem) {
    Window w;
    auto* edit = w.Add(new TkvRichEdit(&w.widget));
    w.Show();
    QTextEdit* text = edit->TextEdit();
    text->setFocus();
    QTest::keyClicks(text, "Seal ");
    // Nothing is selected, so Bold affects only what is typed next and "Seal " stays plain.
    ASSERT_TRUE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::Bold));
    QTest::keyClicks(text, "worn");
    EXPECT_TRUE(edit->CommandChecked(TkvCustomRichEdit::TkvRichCommand::Bold));
    // A selection takes a format as a whole.
    QTest::keyClick(text, Qt::Key_Home);
    QTest::keyClick(text, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::Italic));
    ASSERT_TRUE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::AlignCenter));
    EXPECT_TRUE(edit->CommandChecked(TkvCustomRichEdit::TkvRichCommand::AlignCenter));
    // End drops the selection first. Otherwise Return would replace the selected line.
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClick(text, Qt::Key_Return); // Enter makes a new paragraph
    ASSERT_TRUE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::Bullets));
    QTest::keyClicks(text, "replace");
    Shot(&w.widget, "richedit_formatted");
    w.Leave();
    const QString value = edit->EditValue().toString();
    EXPECT_TRUE(value.contains("font-weight:700")) << value.toStdString();
    EXPECT_TRUE(value.contains("font-style:italic"));
    EXPECT_TRUE(value.contains("<li"));
    // The display text holds the first paragraph only, so "replace" is not in it.
    EXPECT_EQ(edit->ActiveProperties()->DisplayText(edit->EditValue(), false), "Seal worn");
    // The value comes back with its formats.
    TkvRichEdit copy;
    copy.SetEditValue(edit->EditValue());
    EXPECT_EQ(copy.TextEdit()->toPlainText(), "Seal worn\nreplace");
    QTextCursor cursor(copy.TextEdit()->document());
    // A cursor reports the format of the character before it. Position 7 therefore reads the "o"
    // of "worn", which is bold, while position 5 would still read the plain space.
    cursor.setPosition(7);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST(RichEdit, ReadOnlyRefusesTheCommandsAndPlainTextValuesStayPlain) {
    Window w;
    auto* edit = w.Add(new TkvRichEdit(&w.widget));
    // The text contains "<" and "&" but comes out unchanged, so it was not parsed as markup.
    edit->SetEditValue("a < b & c");
    w.Show();
    EXPECT_EQ(edit->TextEdit()->toPlainText(), "a < b & c");
    edit->SetAccess(afVisible | afReadOnly);
    EXPECT_FALSE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::Bold));
    edit->TextEdit()->setFocus();
    QTest::keyClicks(edit->TextEdit(), "zz");
    EXPECT_EQ(edit->TextEdit()->toPlainText(), "a < b & c");
    // Read-only is lifted first, so the refusal below can come only from PlainText.
    edit->SetAccess(afVisible);
    edit->RichProperties()->PlainText = true;
    emit edit->RichProperties()->PropertiesChanged();
    EXPECT_FALSE(edit->RunCommand(TkvCustomRichEdit::TkvRichCommand::Bold));
}

} // namespace

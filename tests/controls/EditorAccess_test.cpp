// Access flags and looks of the editors, driven with real keys.
#include "KitTestSupport.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvDBLabel.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPainter>

using namespace kv;
using namespace kvtest;

namespace {

// Drives editors with real keys and clicks under different access flags, read-only properties and
// style overlays, then checks what the user is left with: palette colours, visibility, text and
// value. The colour helpers read the active group of the palette the editor holds, so those checks
// do not depend on painted pixels. The check box look is tested one level lower, by painting into
// an image and by grabbing a grid cell and an editor. Each test builds its own controls or image,
// so the order of the tests does not matter.
QColor BaseOf(TkvCustomEdit* AEdit) {
    return AEdit->palette().color(QPalette::Active, QPalette::Base);
}
QColor TextOf(TkvCustomEdit* AEdit) {
    return AEdit->palette().color(QPalette::Active, QPalette::Text);
}

TEST(EditorAccess, NewEditorIsVisibleEditableAndPlain) {
    Window w;
    auto* edit = w.Add(new TkvMaskEdit);
    w.Show();
    EXPECT_EQ(edit->GetAccess(), afVisible);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->CanModify());
    EXPECT_EQ(BaseOf(edit), QPalette().color(QPalette::Active, QPalette::Base));
}

TEST(EditorAccess, ClearedVisibleBitHidesUntilBitAndVisibleAreSetAgain) {
    Window w;
    auto* edit = w.Add(new TkvMaskEdit);
    w.Show();
    edit->SetAccess(0);
    EXPECT_FALSE(edit->isVisible());
    edit->setVisible(true);
    EXPECT_FALSE(edit->isVisible());
    // The setVisible(true) refused above is not remembered: giving the bit back leaves the editor
    // hidden until setVisible(true) is called again.
    edit->SetAccess(afVisible);
    EXPECT_FALSE(edit->isVisible());
    edit->setVisible(true);
    EXPECT_TRUE(edit->isVisible());
}

TEST(EditorAccess, LinkReadOnlyGreysButTypingGoesOnReadOnlyRefusesAndCutCopies) {
    Window w;
    auto* linked = w.Add(new TkvMaskEdit);
    auto* locked = w.Add(new TkvMaskEdit);
    linked->SetEditValue("pump");
    locked->SetEditValue("valve");
    linked->SetAccess(afVisible | afLinkReadOnly);
    locked->SetAccess(afVisible | afReadOnly);
    w.Show();
    Shot(&w.widget, "editor_readonly_looks");

    // Both flags give the same grey look, so the colours cannot tell which editor still takes
    // keys; the typing below does.
    for (TkvCustomEdit* e : {static_cast<TkvCustomEdit*>(linked), static_cast<TkvCustomEdit*>(locked)}) {
        EXPECT_EQ(BaseOf(e), ColorFromBGR(0xF0F0F0));
        EXPECT_EQ(TextOf(e), ColorFromBGR(0x808080));
    }
    linked->LineEdit()->setFocus();
    // end(false) drops any selection and puts the cursor last, so the key is appended to "pump"
    // and does not replace it.
    linked->LineEdit()->end(false);
    QTest::keyClicks(linked->LineEdit(), "s");
    EXPECT_EQ(linked->LineEdit()->text(), "pumps");

    locked->LineEdit()->setFocus();
    locked->LineEdit()->end(false);
    QTest::keyClicks(locked->LineEdit(), "s");
    EXPECT_EQ(locked->LineEdit()->text(), "valve");
    locked->LineEdit()->selectAll();
    // Emptied first, so that "valve" on the clipboard can only come from this cut, which copies
    // the selection and removes nothing.
    QApplication::clipboard()->clear();
    QTest::keySequence(locked->LineEdit(), QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), "valve");
    EXPECT_EQ(locked->LineEdit()->text(), "valve");
    // Leaving is when an editor takes its text over as its value, so the value is checked after it
    // as well.
    w.Leave();
    EXPECT_EQ(locked->EditValue().toString(), "valve");
}

// Read-only set on the properties greys the editor and stops changes without touching the flags,
// so code that tests GetAccess() alone does not notice it.
TEST(EditorAccess, PropertiesReadOnlyGreysWithFlagsOne) {
    Window w;
    auto* edit = w.Add(new TkvMaskEdit);
    w.Show();
    edit->Properties()->SetReadOnly(true);
    EXPECT_EQ(edit->GetAccess(), afVisible);
    EXPECT_EQ(BaseOf(edit), ColorFromBGR(0xF0F0F0));
    EXPECT_FALSE(edit->CanModify());
}

TEST(EditorAccess, OverlayAppliesOnlyAssignedValuesWhileStyledAndComesBack) {
    Window w;
    auto* edit = w.Add(new TkvMaskEdit);
    edit->SetEditValue("styled");
    w.Show();
    // The plain colours are taken before a style is set, so the comparisons hold under whatever
    // palette the platform supplies.
    const QColor plainBase = BaseOf(edit);
    const QColor plainText = TextOf(edit);
    TkvStyle overlay;
    // Only the text colour is assigned; the base colour has to go on coming from the plain look.
    overlay.SetTextColor(Qt::red);
    edit->SetStyle(&overlay);
    EXPECT_EQ(TextOf(edit), plainText); // not styled yet
    edit->SetAccess(afVisible | afStyled);
    EXPECT_EQ(TextOf(edit), QColor(Qt::red));
    EXPECT_EQ(BaseOf(edit), plainBase);
    Shot(&w.widget, "editor_styled_text_colour");
    edit->SetAccess(afVisible);
    EXPECT_EQ(TextOf(edit), plainText);
    edit->SetAccess(afVisible | afStyled); // no new SetStyle needed
    EXPECT_EQ(TextOf(edit), QColor(Qt::red));
}

// For the background the overlay's colour is the weakest, the read-only grey covers it, and a
// colour set on the editor's own style covers both. The grey look says nothing about bold, so the
// overlay's bold font stays.
TEST(EditorAccess, MandatoryOverlayLosesToReadOnlyButKeepsBold) {
    Window w;
    auto* edit = w.Add(new TkvMaskEdit);
    w.Show();
    TkvStyle mandatory;
    mandatory.SetColor(ColorFromBGR(0xC0FFFF));
    mandatory.SetBold(true);
    edit->SetStyle(&mandatory);
    edit->SetAccess(afVisible | afStyled);
    EXPECT_EQ(BaseOf(edit), ColorFromBGR(0xC0FFFF));
    edit->SetAccess(afVisible | afStyled | afCodeReadOnly);
    EXPECT_EQ(BaseOf(edit), ColorFromBGR(0xF0F0F0));
    EXPECT_TRUE(edit->font().bold());
    edit->Access().Style().Own().SetColor(Qt::cyan); // a colour set on the editor's own style wins
    EXPECT_EQ(BaseOf(edit), QColor(Qt::cyan));
}

TEST(EditorAccess, CheckBoxAndLabelFlagsOnlyHide) {
    Window w;
    auto* check = w.Add(new TkvCheckBox);
    auto* label = w.Add(new TkvLabel);
    label->SetCaption("Caption");
    w.Show();
    const QPalette before = check->palette();
    TkvStyle style;
    style.SetColor(Qt::red);
    // The check box gets its style before the flag and the label gets the flag before its style,
    // so neither order may let the colour through. The check box also has to ignore the grey of
    // afLinkReadOnly.
    check->SetStyle(&style);
    check->SetAccess(afVisible | afStyled | afLinkReadOnly);
    EXPECT_EQ(check->palette(), before);
    label->SetAccess(afVisible | afStyled);
    label->SetStyle(&style);
    EXPECT_NE(label->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(GetPropertiesAccess(label->Properties()), afVisible); // label properties carry no flags
    // Flags written to a label's properties are dropped: GetAccess() answers afVisible afterwards,
    // not afReadOnly.
    label->Properties()->SetAccess(afReadOnly);
    EXPECT_EQ(label->Properties()->GetAccess(), afVisible);
    check->SetAccess(0);
    label->SetAccess(0);
    EXPECT_FALSE(check->isVisible());
    EXPECT_FALSE(label->isVisible());
}

TEST(EditorAccess, CheckBoxToggledByClickAndSpaceRefusedWhenReadOnly) {
    Window w;
    auto* check = w.Add(new TkvCheckBox);
    check->CheckProperties()->Caption = "Done";
    // A toggle writes one of these two values, not a bool, which is why the checks below compare
    // with the texts "True" and "False".
    check->CheckProperties()->ValueChecked = "True";
    check->CheckProperties()->ValueUnchecked = "False";
    w.Show();
    check->SetEditValue("False");
    // The inner widget takes the mouse and the keys, so the events are sent to it and not to the
    // editor around it.
    QWidget* box = check->findChild<QWidget*>();
    ASSERT_TRUE(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(check->EditValue().toString(), "True");
    Shot(&w.widget, "checkbox_checked");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(check->EditValue().toString(), "False");
    check->Properties()->SetReadOnly(true);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_EQ(check->EditValue().toString(), "False");
    // Read-only stops the user, not the code: SetEditValue still replaces "False", and the state
    // turns to grayed.
    check->SetEditValue(Null());
    Shot(&w.widget, "checkbox_readonly_null_grayed");
    EXPECT_EQ(check->State(), TkvCheckBoxProperties::cbsGrayed);
}

TEST(CheckBoxLook, ReadOnlyBoxStaysGreyWithAShadowFrameUnderTheMouse) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TkvCheckBoxLook look;
    look.ReadOnly = true;
    // With both marks set ReadOnly decides and the frame stays dark; once it is cleared below, Hot
    // alone gives the highlight frame.
    look.Hot = true;
    // The returned rectangle is the box as drawn: its centre gives the fill and its left edge at
    // half height gives the frame. The second painting uses the same area and alignment, so the
    // rectangle is used for it too.
    const QRect box = PaintCheckBox(painter, image.rect(), look, Qt::AlignHCenter | Qt::AlignVCenter);
    // An image takes one active painter at a time, so this one has to end before the second is
    // opened on the same image.
    painter.end();
    EXPECT_EQ(image.pixelColor(box.center()), ColorFromBGR(0xF0F0F0));
    EXPECT_EQ(image.pixelColor(box.left(), box.center().y()).rgb(), QPalette().color(QPalette::Dark).rgb());
    look.ReadOnly = false;
    image.fill(Qt::white);
    QPainter hot(&image);
    PaintCheckBox(hot, image.rect(), look, Qt::AlignHCenter | Qt::AlignVCenter);
    hot.end();
    EXPECT_EQ(image.pixelColor(box.left(), box.center().y()).rgb(),
              QPalette().color(QPalette::Highlight).rgb());
}

} // namespace

namespace {

// Grabs the "Done" cell alone, so differences in the ID column stay out of the comparison. Rows
// count from 0 while the IDs count from 1: row 1 is the record with ID 2.
QImage CellImage(TkvGridDBTableView* AView, int ARow) {
    const QRect cell = AView->cellRect(ARow, AView->GetColumnByFieldName("Done"));
    return AView->viewport()->grab(cell).toImage();
}

// A Null Boolean shows an empty box, exactly as False does, in a grid cell and in an editor;
// True keeps its tick.
TEST(CheckBoxLook, NullShowsAsAnEmptyBoxInTheGridAndTheEditor) {
    using kvdata::makeColumn;
    // Rows 0, 1 and 2 hold Null, True and False for the comparison; the fourth record is there to
    // take the focus.
    MemoryTable table({makeColumn("ID", "int", 0, "Tasks", true), makeColumn("Done", "bit")},
                      {{1, Null()}, {2, true}, {3, false}, {4, false}}, "Tasks");
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* grid = new TkvGrid(&form);
    layout->addWidget(grid);
    auto* view = static_cast<TkvGridDBTableView*>(grid->CreateView("DB Table"));
    view->setObjectName("grdTasksView");
    view->SetDataSource(&table.source);
    view->CreateAllItems();
    grid->GetLevels()->SetGridView(view);
    auto* editor = new TkvCheckBox(&form);
    layout->addWidget(editor);
    form.resize(260, 200);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Focus and selection marks stay off the compared rows.
    view->setFocusedRow(3);
    QApplication::processEvents();
    Shot(&form, "checkbox_null_in_grid");
    // QImage compares by content, so a single differing pixel would fail this.
    EXPECT_TRUE(CellImage(view, 0) == CellImage(view, 2));
    EXPECT_TRUE(CellImage(view, 1) != CellImage(view, 2));

    editor->SetEditValue(false);
    const QImage unticked = editor->grab().toImage();
    editor->SetEditValue(Null());
    // Null and False look the same but are not the same state: code that has to tell them apart
    // must ask for the state or the value.
    EXPECT_EQ(editor->State(), TkvCheckBoxProperties::cbsGrayed);
    EXPECT_TRUE(editor->grab().toImage() == unticked);
    editor->SetEditValue(true);
    EXPECT_TRUE(editor->grab().toImage() != unticked);
}

} // namespace

// Text, date, time, memo, blob, combo and image editors; bound editors and the registry.
#include "KitTestSupport.h"

#include "controls/base/kvPropertyPath.h"
#include "controls/editors/kvBlobEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvImageEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypes.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace kv;
using namespace kvtest;

namespace {

// Takes the editor kinds through focus, typed keys, leaving, Return and Escape, and compares the
// shown text with the stored value. Bound editors show a field of the current work order; typed
// text waits in the editor until it is left or confirmed, then goes into the field, and the record
// itself still needs a post. Refused input leaves the last good value in place and its message
// with an ErrorCatcher. The remaining tests cover what the editors are built on: mask translation,
// display texts, the registry of kinds and the property paths that reach stored settings.
TEST(BoundEditors, ShowEmptyTextWithoutDataAndFollowTheRecord) {
    auto table = WorkOrders();
    Window w;
    auto* unbound = w.Add(new TkvDBMaskEdit);
    unbound->setObjectName("edtTitle");
    unbound->SetDataBinding(nullptr, "Title");
    auto* title = w.Add(new TkvDBMaskEdit);
    title->SetDataBinding(&table->source, "Title");
    w.Show();
    EXPECT_EQ(unbound->LineEdit()->text(), "");
    EXPECT_EQ(title->LineEdit()->text(), "Pump check");
    table->dataSet.next();
    EXPECT_EQ(title->LineEdit()->text(), "Belt swap");
    table->dataSet.close();
    EXPECT_EQ(title->LineEdit()->text(), "");
    EXPECT_FALSE(title->CanModify());
}

TEST(BoundEditors, TextTheFieldCannotTakeIsRefusedWithTheFieldsMessage) {
    auto table = WorkOrders();
    ErrorCatcher errors;
    Window w;
    auto* kind = w.Add(new TkvDBMaskEdit);
    kind->SetDataBinding(&table->source, "Kind");
    w.Show();
    EXPECT_EQ(kind->LineEdit()->text(), "2");
    kind->LineEdit()->setFocus();
    // With everything selected the keys replace the "2"; otherwise the text tried would be "2two".
    kind->LineEdit()->selectAll();
    QTest::keyClicks(kind->LineEdit(), "two");
    w.Leave();
    // Has to stop the test on failure, since the first message is read below.
    ASSERT_EQ(errors.Messages.size(), 1);
    // The expected message comes from the field itself, by converting the same text directly. If
    // that conversion did not throw, this would stay empty and the comparison would fail.
    std::string expected;
    try {
        table->dataSet.fieldByName("Kind").convertForStorage(QString("two"));
    } catch (const std::exception& e) {
        expected = e.what();
    }
    EXPECT_EQ(errors.Messages[0].toStdString(), expected);
    EXPECT_EQ(kind->LineEdit()->text(), "2");
    EXPECT_EQ(table->dataSet.fieldByName("Kind").asInteger(), 2);

    // A text it takes is posted into the record being edited.
    kind->LineEdit()->setFocus();
    kind->LineEdit()->selectAll();
    QTest::keyClicks(kind->LineEdit(), "5");
    QTest::keyClick(kind->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(table->dataSet.fieldByName("Kind").asInteger(), 5);
    // The field reads 5 already before the post; the post has to keep it.
    table->dataSet.post();
    EXPECT_EQ(table->dataSet.fieldByName("Kind").asInteger(), 5);
}

TEST(BoundEditors, EscapeRestoresTheFieldsValue) {
    auto table = WorkOrders();
    Window w;
    auto* title = w.Add(new TkvDBMaskEdit);
    title->SetDataBinding(&table->source, "Title");
    w.Show();
    title->LineEdit()->setFocus();
    QTest::keyClicks(title->LineEdit(), "!!");
    // Escape brings back the field's text and also clears the modified mark, so "Pump check!!" is
    // not left waiting to be written.
    QTest::keyClick(title->LineEdit(), Qt::Key_Escape);
    EXPECT_EQ(title->LineEdit()->text(), "Pump check");
    EXPECT_FALSE(title->IsModified());
}

// A date-time in a text editor reads as the date editors show it; an editor the user may change
// turns to the value's own text on focus, which converts back, and a read-only one keeps its text.
TEST(BoundEditors, ADateTimeInATextEditorReadsAsADateAndEditsAsItsOwnText) {
    // The locale decides the shown form, here day.month.year. Declared first, it stays in force
    // for as long as the window and its editors live.
    const LocaleScope german("de_DE");
    auto table = WorkOrders();
    ErrorCatcher errors;
    Window w;
    auto* due = w.Add(new TkvDBMaskEdit);
    due->SetDataBinding(&table->source, "Due");
    // A second editor on the same field: it shows that a read-only editor keeps its text on focus,
    // and later that it follows what the first one writes.
    auto* shown = w.Add(new TkvDBMaskEdit);
    shown->Properties()->SetReadOnly(true);
    shown->SetDataBinding(&table->source, "Due");
    w.Show();
    EXPECT_EQ(due->LineEdit()->text(), "01.03.2026 00:00");
    EXPECT_EQ(shown->LineEdit()->text(), "01.03.2026 00:00");
    QTest::mouseClick(shown->LineEdit(), Qt::LeftButton);
    EXPECT_EQ(shown->LineEdit()->text(), "01.03.2026 00:00");
    // Focus and leave without typing: same text, nothing written.
    QTest::mouseClick(due->LineEdit(), Qt::LeftButton);
    EXPECT_EQ(due->LineEdit()->text(), "2026-03-01T00:00:00.000");
    w.Leave();
    EXPECT_EQ(due->LineEdit()->text(), "01.03.2026 00:00");
    // Writing the unchanged text back on leaving would have put the dataset into edit state.
    EXPECT_FALSE(table->dataSet.isEditingOrInserting());
    // A typed time stamp is stored and shown with its time.
    QTest::mouseClick(due->LineEdit(), Qt::LeftButton);
    due->LineEdit()->selectAll();
    QTest::keyClicks(due->LineEdit(), "2026-03-02T14:30:00.000");
    QTest::keyClick(due->LineEdit(), Qt::Key_Return);
    // Return has stored the value; leaving turns the text back into the shown form, so
    // 2026-03-02T14:30:00.000 reads 02.03.2026 14:30.
    w.Leave();
    EXPECT_TRUE(errors.Messages.isEmpty()) << errors.Messages.join(u'|').toStdString();
    EXPECT_EQ(table->dataSet.fieldByName("Due").asDateTime(), QDateTime(QDate(2026, 3, 2), QTime(14, 30)));
    EXPECT_EQ(due->LineEdit()->text(), "02.03.2026 14:30");
    EXPECT_EQ(shown->LineEdit()->text(), "02.03.2026 14:30");
    Shot(&w.widget, "text_editor_date_time");
}

// Stored masks and Qt's input masks use some of the same characters with different meanings, so a
// stored mask cannot be handed to a line edit as it is.
TEST(MaskEdit, StoredMasksTranslate) {
    EXPECT_EQ(TranslateEditMask(""), "");
    // The digits swap: a stored 9 becomes Qt's 0, a digit that may be missing, and a stored 0
    // becomes Qt's 9, a digit that must be there. The leading "!" and the middle part are dropped,
    // and the last part stays as the blank character.
    EXPECT_EQ(TranslateEditMask("!99/99/0000;1;_"), "00/00/9999;_");
    // The upper case mark stays, and L becomes Qt's A, a required letter.
    EXPECT_EQ(TranslateEditMask(">LL-000"), ">AA-999");
    // An escaped character stays a literal: the A is not taken for a letter position, and only the
    // 0 after it is translated.
    EXPECT_EQ(TranslateEditMask("\\A0"), "\\A9");
    // X is plain text in the stored mask but a position for a character in Qt's, so it gains an
    // escape.
    EXPECT_EQ(TranslateEditMask("X9"), "\\X0");
}

TEST(ButtonEdit, OneEllipsisButtonRaisesButtonClick) {
    Window w;
    auto* edit = w.Add(new TkvButtonEdit);
    QList<int> clicks;
    edit->Properties()->OnButtonClick = [&](QObject* ASender, int AIndex) {
        EXPECT_EQ(ASender, edit);
        clicks << AIndex;
    };
    w.Show();
    auto buttons = edit->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_EQ(clicks, QList<int>{0});
    Shot(&w.widget, "button_edit");

    // A handler may rebuild the buttons while its own button delivers the click.
    edit->Properties()->OnButtonClick = [&](QObject*, int) { edit->Properties()->Buttons().Add(); };
    QTest::mouseClick(edit->findChildren<QToolButton*>().first(), Qt::LeftButton);
    // The click came from a button that the rebuild may replace, so the buttons are counted after
    // pending events: the first one and the added one make 2.
    QApplication::processEvents();
    EXPECT_EQ(edit->findChildren<QToolButton*>().size(), 2);
}

TEST(DateEdit, DateOnlyWithAnEighteenPixelGlyphButtonAndLocaleParsing) {
    LocaleScope locale("cs_CZ");
    Window w;
    auto* date = w.Add(new TkvDateEdit);
    w.Show();
    auto* props = static_cast<TkvDateEditProperties*>(date->Properties());
    EXPECT_FALSE(props->SaveTime);
    EXPECT_FALSE(props->ShowTime);
    auto buttons = date->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 1);
    // The button leaves one pixel on each side of the 16 pixel glyph.
    EXPECT_EQ(buttons[0]->width(), 18);
    EXPECT_FALSE(buttons[0]->icon().isNull());
    EXPECT_EQ(props->GetGlyph().size(), QSize(16, 16));

    date->LineEdit()->setFocus();
    QTest::keyClicks(date->LineEdit(), "17.12.2026");
    w.Leave();
    EXPECT_EQ(date->EditValue().toDate(), QDate(2026, 12, 17));
    EXPECT_EQ(date->LineEdit()->text(), "17.12.2026"); // four-digit years
    Shot(&w.widget, "date_edit");

    // Created only now, so the count below belongs to the refused date alone. "31.02.2026" has the
    // right form but names no day of the calendar: one message appears, and 17 December stays the
    // value.
    ErrorCatcher errors;
    date->LineEdit()->setFocus();
    date->LineEdit()->selectAll();
    QTest::keyClicks(date->LineEdit(), "31.02.2026");
    w.Leave();
    EXPECT_EQ(errors.Messages.size(), 1);
    EXPECT_EQ(date->EditValue().toDate(), QDate(2026, 12, 17));

    date->LineEdit()->setFocus();
    date->LineEdit()->selectAll();
    // An emptied text is not an error: on leaving, it stores Null.
    QTest::keyClick(date->LineEdit(), Qt::Key_Delete);
    w.Leave();
    EXPECT_TRUE(VarIsNull(date->EditValue()));
}

TEST(DateEdit, CalendarPickSetsTheDate) {
    Window w;
    auto* date = w.Add(new TkvDateEdit);
    w.Show();
    date->SetEditValue(QDate(2026, 5, 4));
    QTest::mouseClick(date->findChild<QToolButton*>(), Qt::LeftButton);
    // The calendar is asked for only after the click that drops it down, and the lines below need
    // the pointer.
    ASSERT_TRUE(date->Calendar());
    EXPECT_EQ(date->Calendar()->selectedDate(), QDate(2026, 5, 4));
    Shot(date->Calendar()->window(), "date_edit_calendar");
    date->Calendar()->setSelectedDate(QDate(2026, 5, 9));
    // Qt's calendar sends activated on Enter or a double click; a changed selection alone is not
    // yet a pick, so the signal is emitted here in place of the user's action.
    emit date->Calendar()->activated(QDate(2026, 5, 9));
    EXPECT_EQ(date->EditValue().toDate(), QDate(2026, 5, 9));
}

// One line of the display table: the three settings, the value, whether the editor has the focus,
// and the text expected. The text is also the trace label, so the line that expects an empty text
// is traced by an empty label.
struct TimeCase {
    TkvTimeEditProperties::TkvTimeFormat format;
    bool h24;
    bool showDate;
    QVariant value;
    bool focused;
    const char* text;
};

// The focus matters for Null: empty without it, "00:00" with it. With the 12 hour clock 14:05:09
// reads "02:05 PM". A value with a date shows the date only when ShowDate is set, giving
// "17/12/2026 14:05" or just "14:05". A text is read as a time first, so "9:30" comes out as
// "09:30".
TEST(TimeEdit, DisplayTexts) {
    LocaleScope locale("en_GB");
    const QDateTime withDate(QDate(2026, 12, 17), QTime(14, 5, 9));
    const TimeCase cases[] = {
        {TkvTimeEditProperties::tfHourMin, true, false, QTime(14, 5, 9), false, "14:05"},
        {TkvTimeEditProperties::tfHourMin, false, false, QTime(14, 5, 9), false, "02:05 PM"},
        {TkvTimeEditProperties::tfHourMinSec, true, false, QTime(14, 5, 9), true, "14:05:09"},
        {TkvTimeEditProperties::tfHour, true, false, QTime(14, 5, 9), true, "14"},
        {TkvTimeEditProperties::tfHourMin, true, false, Null(), false, ""},
        {TkvTimeEditProperties::tfHourMin, true, false, Null(), true, "00:00"},
        {TkvTimeEditProperties::tfHourMin, true, true, withDate, false, "17/12/2026 14:05"},
        {TkvTimeEditProperties::tfHourMin, true, false, withDate, false, "14:05"},
        {TkvTimeEditProperties::tfHourMin, true, false, QString("9:30"), false, "09:30"},
    };
    // One object serves all the cases, so a setting that differs between them has to be assigned
    // in every round, or the previous case would leak into the next.
    TkvTimeEditProperties props;
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        props.TimeFormat = c.format;
        props.Use24HourFormat = c.h24;
        props.ShowDate = c.showDate;
        EXPECT_EQ(props.DisplayText(c.value, c.focused).toStdString(), c.text);
    }
}

TEST(TimeEdit, TypedTimeIsKeptAndNonsenseRefused) {
    ErrorCatcher errors;
    Window w;
    auto* time = w.Add(new TkvTimeEdit);
    w.Show();
    time->findChild<QLineEdit*>()->setFocus();
    // Whatever gaining the focus does to the text is over before the first key arrives. The typed
    // text then stands as "7:45" and is brought to "07:45" only on leaving.
    QApplication::processEvents();
    QTest::keyClicks(time->findChild<QLineEdit*>(), "7:45");
    EXPECT_EQ(time->findChild<QLineEdit*>()->text().toStdString(), "7:45");
    w.Leave();
    EXPECT_EQ(time->EditValue().toTime(), QTime(7, 45));
    EXPECT_EQ(time->findChild<QLineEdit*>()->text().toStdString(), "07:45");
    EXPECT_EQ(errors.Messages.join("/").toStdString(), "");
    time->findChild<QLineEdit*>()->setFocus();
    time->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(time->findChild<QLineEdit*>(), "later");
    w.Leave();
    // The whole list is compared, so a second message for the same refusal would fail as well.
    EXPECT_EQ(errors.Messages, QStringList{"Could not convert to time"});
    EXPECT_EQ(time->EditValue().toTime(), QTime(7, 45));
    Shot(&w.widget, "time_edit");
}

TEST(ComboBox, FifteenRowsPickAndFreeText) {
    Window w;
    auto* combo = w.Add(new TkvComboBox);
    auto* props = static_cast<TkvComboBoxProperties*>(combo->Properties());
    EXPECT_EQ(props->DropDownRows, 15);
    props->Items = QStringList{"low", "medium", "high"};
    // Assigning Items does not by itself tell the editor, so the signal is emitted by hand for it
    // to load the list.
    emit props->PropertiesChanged();
    w.Show();
    EXPECT_EQ(combo->ComboBox()->maxVisibleItems(), 15);
    combo->ComboBox()->lineEdit()->setFocus();
    // "urgent" is not among the items and is still kept: the list offers values but does not limit
    // them.
    QTest::keyClicks(combo->ComboBox()->lineEdit(), "urgent");
    w.Leave();
    EXPECT_EQ(combo->EditValue().toString(), "urgent");
    // Qt's combo box sends this signal when the user picks an entry; emitting it makes the pick
    // without opening the list.
    emit combo->ComboBox()->textActivated("high");
    EXPECT_EQ(combo->EditValue().toString(), "high");
    Shot(&w.widget, "combo_box");
}

TEST(BlobEdit, MemoPopupEditsTheTextAndEscapeCancels) {
    auto table = WorkOrders();
    Window w;
    auto* blob = w.Add(new TkvDBBlobEdit);
    blob->SetDataBinding(&table->source, "Note");
    w.Show();
    // The closed editor shows the first line only; the popup below holds the whole text.
    EXPECT_EQ(blob->findChild<QLineEdit*>()->text(), "Seal worn");
    blob->DropDown();
    ASSERT_TRUE(blob->PopupMemo());
    EXPECT_EQ(blob->PopupMemo()->toPlainText(), "Seal worn\nreplace soon");
    Shot(blob->PopupMemo()->window(), "blob_popup");
    QTest::keyClicks(blob->PopupMemo(), "XX");
    QTest::keyClick(blob->PopupMemo(), Qt::Key_Escape);
    // Escape closes the popup without storing, so the typed "XX" does not reach the field.
    EXPECT_EQ(table->dataSet.fieldByName("Note").asString(), "Seal worn\nreplace soon");
    blob->DropDown();
    // The cursor goes to the end, so that the "!" is typed after "soon".
    blob->PopupMemo()->moveCursor(QTextCursor::End);
    QTest::keyClicks(blob->PopupMemo(), "!");
    // Ctrl+Return stores the popup's text in the field straight away, without leaving the editor
    // first.
    QTest::keyClick(blob->PopupMemo(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(table->dataSet.fieldByName("Note").asString(), "Seal worn\nreplace soon!");
}

TEST(ImageEdit, PicturesAreAssignedClearedAndPainted) {
    Window w;
    // No data binding is set, so the picture is kept by the editor alone.
    auto* image = w.Add(new TkvDBImage);
    image->setMinimumHeight(60);
    int assigned = 0;
    // Counts the calls, to show that one accepted picture raises the event once.
    static_cast<TkvImageProperties*>(image->Properties())->OnAssignPicture = [&](QObject*) { ++assigned; };
    w.Show();
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    EXPECT_TRUE(image->AssignPicture(picture));
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(image->Picture().size(), QSize(40, 30));
    Shot(&w.widget, "image_edit");
    image->findChild<QWidget*>()->setFocus();
    QTest::keyClick(image->findChild<QWidget*>(), Qt::Key_Delete);
    EXPECT_TRUE(image->Picture().isNull());
    // AssignPicture reports whether it took the picture. With the read-only flag even this call
    // from code is refused, where SetEditValue on a read-only check box goes through.
    image->SetAccess(afVisible | afReadOnly);
    EXPECT_FALSE(image->AssignPicture(picture));
}

// One line of the default editor table: a field type, the field's currency mark and the properties
// class expected for the two. The mark is set on one Float line only, where it turns the number
// editor into the currency editor.
struct DefaultCase {
    kvdata::FieldType type;
    bool currency;
    const char* properties;
};

// Each kind is looked up by a listed name and again by its properties class name, and both have to
// give the same registered object, not just an equal one. The last name in the list is itself a
// properties class name.
TEST(Registry, KindsResolveByBothNamesAndFieldsGetTheirDefaultEditors) {
    TkvEditorRegistry& registry = TkvEditorRegistry::Instance();
    for (const char* name : {"kvMaskEdit",
                             "kvButtonEdit",
                             "kvNumberEdit",
                             "kvCurrencyEdit",
                             "kvDateEdit",
                             "kvTimeEdit",
                             "kvCheckBox",
                             "kvComboBox",
                             "kvLookupComboBox",
                             "kvExtLookupComboBox",
                             "kvMemo",
                             "kvBlobEdit",
                             "kvImage",
                             "kvLabel",
                             "kvSpinEdit",
                             "kvCalcEdit",
                             "kvPopupEdit",
                             "kvImageComboBox",
                             "kvColorComboBox",
                             "kvCheckComboBox",
                             "kvRichEdit",
                             "kvProgressBar",
                             "TkvRadioGroupProperties"}) {
        SCOPED_TRACE(name);
        const TkvEditorKind* kind = registry.Find(name);
        ASSERT_TRUE(kind);
        EXPECT_EQ(registry.Find(kind->PropertiesClassName), kind);
        // The caller owns what the registry creates, both these properties and the editor below,
        // so each goes into a unique_ptr.
        std::unique_ptr<TkvCustomEditProperties> props(registry.CreateProperties(kind->PropertiesClassName));
        ASSERT_TRUE(props);
        // The created object has to report the class it was asked for, which catches a kind
        // registered with another kind's factory.
        EXPECT_EQ(props->ClassName(), kind->PropertiesClassName);
        std::unique_ptr<TkvCustomEdit> editor(registry.CreateEditor(name));
        ASSERT_TRUE(editor);
    }
    // Names are found regardless of case, and an unknown name gives null.
    EXPECT_TRUE(registry.Find("tkvnumbereditproperties"));
    EXPECT_FALSE(registry.Find("kvPivotGrid"));

    // LargeInt and Bcd get the text editor and not the number editor that Integer and Float get.
    const DefaultCase cases[] = {
        {kvdata::FieldType::Integer, false, "TkvNumberEditProperties"},
        {kvdata::FieldType::SmallInt, false, "TkvNumberEditProperties"},
        {kvdata::FieldType::Float, false, "TkvNumberEditProperties"},
        {kvdata::FieldType::Float, true, "TkvCurrencyEditProperties"},
        {kvdata::FieldType::Currency, false, "TkvCurrencyEditProperties"},
        {kvdata::FieldType::Boolean, false, "TkvCheckBoxProperties"},
        {kvdata::FieldType::Date, false, "TkvDateEditProperties"},
        {kvdata::FieldType::DateTime, false, "TkvDateEditProperties"},
        {kvdata::FieldType::Time, false, "TkvTimeEditProperties"},
        {kvdata::FieldType::Memo, false, "TkvMemoProperties"},
        {kvdata::FieldType::Blob, false, "TkvBlobEditProperties"},
        {kvdata::FieldType::Graphic, false, "TkvImageProperties"},
        {kvdata::FieldType::String, false, "TkvMaskEditProperties"},
        {kvdata::FieldType::LargeInt, false, "TkvMaskEditProperties"},
        {kvdata::FieldType::Bcd, false, "TkvMaskEditProperties"},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(c.properties);
        kvdata::Field field(c.type);
        field.setCurrency(c.currency);
        EXPECT_EQ(TkvEditorRegistry::DefaultPropertiesFor(field), c.properties);
    }
    kvdata::Field lookup(kvdata::FieldType::String);
    // The field kind goes before the type: a String field gets the mask editor by default, but as
    // a lookup field it gets the lookup combo box.
    lookup.setFieldKind(kvdata::FieldKind::Lookup);
    EXPECT_EQ(TkvEditorRegistry::DefaultPropertiesFor(lookup), "TkvLookupComboBoxProperties");
}

} // namespace

namespace {

TEST(EditorPropertyPaths, StoredSettingsAreReachedThroughProperties) {
    auto kinds = Kinds();
    QWidget form;
    kinds->source.setObjectName("dsKinds");
    // The source becomes a child of the form so that the path below can find it there by its
    // object name.
    kinds->source.setParent(&form);
    auto* number = new TkvNumberEdit(&form);
    auto* lookup = new TkvLookupComboBox(&form);
    EXPECT_TRUE(WritePropertyPathText(number, "Properties.DecimalPlaces", "3"));
    EXPECT_EQ(number->NumberProperties()->DecimalPlaces(), 3);
    // Enumerations are written and read by the names of their values, not by number.
    EXPECT_TRUE(WritePropertyPathText(number, "Properties.Alignment", "taRightJustify"));
    EXPECT_EQ(ReadPropertyPathText(number, "Properties.Alignment"), "taRightJustify");
    // An object reference is stored as a name and resolved under the form passed last, ignoring
    // case; reading it back gives the object's own spelling, "dsKinds".
    EXPECT_TRUE(WritePropertyPathText(lookup, "Properties.ListSource", "DSKINDS", &form));
    EXPECT_EQ(lookup->LookupProperties()->ListSource(), &kinds->source);
    EXPECT_EQ(ReadPropertyPathText(lookup, "Properties.ListSource"), "dsKinds");
    EXPECT_EQ(ReadPropertyPathText(lookup, "Properties.DropDownRows"), "15");
    // A number in a path picks an entry of a collection, here the first button.
    EXPECT_EQ(ReadPropertyPathText(lookup, "Properties.Buttons.0.Kind"), "bkDown");
    // The source is a member of the table, not a heap object of its own. The form is destroyed
    // before the table and deletes its children, so the source has to leave it first.
    kinds->source.setParent(nullptr);
}

} // namespace

namespace {

TEST(Memo, EnterMakesNewLinesAndLeavingPosts) {
    auto table = WorkOrders();
    Window w;
    auto* memo = w.Add(new TkvDBMemo);
    memo->SetDataBinding(&table->source, "Note");
    memo->setMinimumHeight(70);
    w.Show();
    EXPECT_EQ(memo->Memo()->toPlainText(), "Seal worn\nreplace soon");
    memo->Memo()->setFocus();
    memo->Memo()->moveCursor(QTextCursor::End);
    // In a memo Return belongs to the text and starts a new line; it does not store the value as
    // it does in the single line editors.
    QTest::keyClick(memo->Memo(), Qt::Key_Return);
    QTest::keyClicks(memo->Memo(), "done");
    // Nothing has reached the field yet; the text is stored when the memo is left.
    EXPECT_FALSE(table->dataSet.fieldByName("Note").asString().endsWith("done"));
    Shot(&w.widget, "memo");
    w.Leave();
    EXPECT_EQ(table->dataSet.fieldByName("Note").asString(), "Seal worn\nreplace soon\ndone");
    memo->SetAccess(afVisible | afReadOnly);
    memo->Memo()->setFocus();
    // With the read-only flag the memo still takes the focus, but the key changes nothing.
    QTest::keyClicks(memo->Memo(), "x");
    EXPECT_EQ(memo->Memo()->toPlainText(), "Seal worn\nreplace soon\ndone");
}

} // namespace

// The message box: buttons and their results, keys, layout, the copy hot key and a
// screenshot for a person to look at.
#include "core/ui/kvMsgDialog.h"

#include "core/ui/kvButtons.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>

using namespace kv;

namespace {

// Calls AShow, which shows a box modally, and AAct on the box once it is up.
int RunBox(const std::function<int()>& AShow, const std::function<void(TMessageForm*)>& AAct) {
    // AShow blocks in the box's own event loop, so only something already scheduled can reach the
    // box. The timer fires inside that loop and looks for the active modal widget every 5 ms.
    QTimer poll;
    poll.setInterval(5);
    bool acted = false;
    int waits = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* form = qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        // Activation arrives a little after showing; act without it only if it never comes.
        if (!form->isActiveWindow() && ++waits < 40) return;
        // Stopped before AAct runs, so that events handled inside AAct cannot start it a second
        // time on the same box.
        poll.stop();
        acted = true;
        AAct(form);
    });
    poll.start();
    QTimer guard; // a box the test failed to close must not hang the run
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        // Looks for any QDialog, not just a message form, so another dialog in the way is closed
        // too. The -1 matches no button's result, so a comparison of the result fails as well.
        if (auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget())) form->done(-1);
    });
    // Counts from before the box opens. Both timers are local and end with this function, so a
    // late tick cannot hit the next test's box.
    guard.start(5000);
    const int result = AShow();
    // Fails when AShow came back without a box that could be acted on, which a plausible result
    // alone would hide.
    EXPECT_TRUE(acted);
    return result;
}

void SendKey(TMessageForm* AForm, int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier) {
    // Keys go where a user's would, to the focused widget; the form itself gets them only if
    // nothing has the focus.
    QWidget* target = AForm->focusWidget() ? AForm->focusWidget() : AForm;
    QKeyEvent press(QEvent::KeyPress, AKey, AMods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, AKey, AMods);
    // The press may already have ended the box. Inside RunBox the target still exists, because
    // AShow cannot return before AAct has.
    QApplication::sendEvent(target, &release);
}

// Null if the box has no such button. Button names are the fixed object names, not the captions:
// "NoToAll", for example.
TkvButton* Button(TMessageForm* AForm, const char* AName) {
    return AForm->findChild<TkvButton*>(QLatin1String(AName));
}

// Keeps the order of Buttons(), which the tests take as the order in the box.
QStringList ButtonNames(TMessageForm* AForm) {
    QStringList names;
    for (TkvButton* b : AForm->Buttons())
        names << b->objectName();
    return names;
}

// Result holds a plain number, so the test fails if a modal result constant ever changes its
// value.
struct ButtonCase {
    TMsgDlgBtn Kind;
    const char* Name;
    int Result;
};

} // namespace

TEST(kvMsgDialog, EveryButtonAnswersItsModalResult) {
    const ButtonCase cases[] = {
        {mbYes, "Yes", 6},         {mbNo, "No", 7},
        {mbOK, "OK", 1},           {mbCancel, "Cancel", 2},
        {mbAbort, "Abort", 3},     {mbRetry, "Retry", 4},
        {mbIgnore, "Ignore", 5},   {mbAll, "All", 8},
        {mbNoToAll, "NoToAll", 9}, {mbYesToAll, "YesToAll", 10},
    };
    for (const ButtonCase& c : cases) {
        const int result = RunBox(
            [&] {
                // Help comes along in each box and must not disturb the answer of the button under
                // test.
                return MsgDialog(QStringLiteral("Pick"), mtConfirmation, {c.Kind, mbHelp});
            },
            [&](TMessageForm* f) {
                // ASSERT leaves only this lambda. The box then stays open until the guard in
                // RunBox ends it with -1, and the comparison below fails too.
                ASSERT_NE(Button(f, c.Name), nullptr) << c.Name;
                Button(f, c.Name)->click();
            });
        EXPECT_EQ(result, c.Result) << c.Name;
    }
}

TEST(kvMsgDialog, ButtonsInKindOrderWithDefaultAndCancel) {
    // The order in the set does not matter: {mbNo, mbYes} shows Yes, No. OK is preferred to Yes as
    // the default; Cancel is preferred to No as the cancel button, and a lone OK takes both parts.
    // Abort, Retry, Ignore has a default but no cancel button, the last set has neither.
    struct Case {
        TMsgDlgButtons Buttons;
        QStringList Names;
        const char* Default;
        const char* Cancel;
    } cases[] = {
        {{mbNo, mbYes}, {"Yes", "No"}, "Yes", "No"},
        {{mbCancel, mbNo, mbYes}, {"Yes", "No", "Cancel"}, "Yes", "Cancel"},
        {{mbOK}, {"OK"}, "OK", "OK"},
        {{mbOK, mbCancel, mbYes}, {"Yes", "OK", "Cancel"}, "OK", "Cancel"},
        {{mbAbort, mbRetry, mbIgnore}, {"Abort", "Retry", "Ignore"}, "Retry", nullptr},
        {{mbYesToAll, mbNoToAll, mbAll, mbHelp}, {"All", "NoToAll", "YesToAll", "Help"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The form is created without being shown and belongs to the caller. The last argument
        // asks for the focus on Yes, even for sets that have no such button.
        std::unique_ptr<TMessageForm> form(CreateMsgDialog(QStringLiteral("x"), mtWarning, c.Buttons, mbYes));
        EXPECT_EQ(ButtonNames(form.get()), c.Names);
        // Gathers every default button instead of stopping at the first, so a second one would
        // fail the comparison.
        QStringList defaults;
        for (TkvButton* b : form->Buttons())
            if (b->isDefault()) defaults << b->objectName();
        EXPECT_EQ(defaults, c.Default ? QStringList{c.Default} : QStringList())
            << c.Names.join(',').toStdString();
        // A null Cancel makes an empty QLatin1String, equal to the empty string used for a box
        // without a cancel button.
        EXPECT_EQ(form->CancelButton() ? form->CancelButton()->objectName() : QString(),
                  QLatin1String(c.Cancel));
    }
}

TEST(kvMsgDialog, KeysOfAYesNoQuestion) {
    // Esc presses No, the cancel button.
    EXPECT_EQ(RunBox(
                  [] {
                      return MsgDialog(QStringLiteral("Save?"), mtConfirmation, {mbYes, mbNo});
                  },
                  [](TMessageForm* f) { SendKey(f, Qt::Key_Escape); }),
              mrNo);
    // The focus starts on Yes: Enter answers Yes.
    EXPECT_EQ(RunBox(
                  [] {
                      return MsgDialog(QStringLiteral("Save?"), mtConfirmation, {mbYes, mbNo});
                  },
                  [](TMessageForm* f) {
                      // Checked before the key is sent, since SendKey aims at the focused widget
                      // and the answer depends on it.
                      EXPECT_EQ(f->focusWidget(), Button(f, "Yes"));
                      SendKey(f, Qt::Key_Return);
                  }),
              mrYes);
    // A confirmation that focuses No answers No to Enter.
    EXPECT_EQ(RunBox(
                  [] {
                      // MsgDialogEx differs here by its last argument, which names the button to
                      // focus.
                      return MsgDialogEx(QStringLiteral("Delete?"), mtConfirmation, {mbYes, mbNo}, mbNo);
                  },
                  [](TMessageForm* f) {
                      EXPECT_EQ(f->focusWidget(), Button(f, "No"));
                      SendKey(f, Qt::Key_Return);
                  }),
              mrNo);
}

TEST(kvMsgDialog, OkAloneAnswersOkToEnterAndEsc) {
    // A lone OK is default and cancel button at once, so both keys lead to the same answer.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
        EXPECT_EQ(RunBox([] { return MsgDialog(QStringLiteral("Done."), mtInformation, {mbOK}); },
                         [key](TMessageForm* f) { SendKey(f, key); }),
                  mrOk);
    }
}

TEST(kvMsgDialog, EscWithoutCancelButtonKeepsTheBoxAndClosingGivesCancel) {
    EXPECT_EQ(RunBox(
                  [] {
                      return MsgDialog(QStringLiteral("Failed."), mtError, {mbAbort, mbRetry, mbIgnore});
                  },
                  [](TMessageForm* f) {
                      SendKey(f, Qt::Key_Escape);
                      // SendKey delivers at once, so the effect of Esc can be checked right here:
                      // with no cancel button it does nothing.
                      EXPECT_TRUE(f->isVisible());
                      // Closing the window gives mrCancel although the box offers no Cancel, so
                      // callers must be ready for an answer they did not list.
                      f->close();
                  }),
              mrCancel);
}

TEST(kvMsgDialog, HelpButtonShowsHelpAndKeepsTheBox) {
    // A value the test does not pass as a context; if it is still there at the end, the handler
    // was never called.
    int shownContext = -1;
    // The handler is set for the class, not for one box, and holds a reference to a local
    // variable. It has to be taken out before this test returns.
    TMessageForm::SetHelpHandler([&](int AContext, const QString&) { shownContext = AContext; });
    const int result = RunBox(
        [] {
            return MsgDialogHelp(QStringLiteral("?"), mtInformation, {mbOK, mbHelp}, 77, QString());
        },
        [&](TMessageForm* f) {
            Button(f, "Help")->click();
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(shownContext, 77);
            // Help did not end the box, so another button has to.
            Button(f, "OK")->click();
        });
    TMessageForm::SetHelpHandler(nullptr);
    EXPECT_EQ(result, mrOk);
}

TEST(kvMsgDialog, CaptionIconAndTextPosition) {
    // A custom box has no caption of its own and shows this name, as the last case expects.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("K-TEST"));
    const struct {
        TMsgDlgType Type;
        const char* Caption;
    } cases[] = {{mtWarning, "Warning"},
                 {mtError, "Error"},
                 {mtInformation, "Information"},
                 {mtConfirmation, "Confirm"},
                 {mtCustom, "K-TEST"}};
    for (const auto& c : cases) {
        std::unique_ptr<TMessageForm> form(CreateMsgDialog(QStringLiteral("Text"), c.Type, {mbOK}, mbYes));
        EXPECT_EQ(form->windowTitle(), QLatin1String(c.Caption));
        auto* image = form->findChild<QLabel*>(QStringLiteral("Image"));
        // The form is never shown here, so the positions must be final once CreateMsgDialog
        // returns.
        const int textLeft = form->Message->x();
        if (c.Type == mtCustom) {
            EXPECT_EQ(image, nullptr);
            EXPECT_LT(textLeft, 32) << "no icon: the text starts at the left margin";
        } else {
            // ASSERT, because the lines below use the pointer.
            ASSERT_NE(image, nullptr) << c.Caption;
            EXPECT_EQ(image->size(), QSize(32, 32));
            EXPECT_GE(textLeft, image->geometry().right()) << "the text stands right of the icon";
            EXPECT_FALSE(image->pixmap().isNull());
        }
        EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::white));
        // QFont gives back the family that was asked for, not the one the system found, so this
        // holds on machines without Calibri too.
        EXPECT_EQ(form->font().family(), QStringLiteral("Calibri"));
        EXPECT_EQ(form->font().pointSize(), 10);
    }
}

TEST(kvMsgDialog, LineBreaksOfTheMessage) {
    const struct {
        const char* Msg;
        const char* Label;
    } cases[] = {
        {"One line", "<BR>One line<BR>"},
        {"First\r\nSecond", "First<BR>Second"},
        {"First\r\n\r\nThird", "First<BR><BR>Third"},
        {"Unix\nbreak", "Unix<BR>break"},
    };
    // A message without a break gets an empty line on either side, one with a break gets none.
    // "\r\n" and a bare "\n" each count as one break.
    for (const auto& c : cases) {
        std::unique_ptr<TMessageForm> form(CreateMsgDialog(QLatin1String(c.Msg), mtCustom, {mbOK}, mbYes));
        EXPECT_EQ(form->MessageCaption(), QLatin1String(c.Label));
    }
    // Three rendered lines for one line of text: an empty one above and below.
    std::unique_ptr<TMessageForm> one(CreateMsgDialog(QStringLiteral("Alone"), mtCustom, {mbOK}, mbYes));
    std::unique_ptr<TMessageForm> two(CreateMsgDialog(QStringLiteral("A\r\nB"), mtCustom, {mbOK}, mbYes));
    const int line = one->Message->fontMetrics().height();
    // Two pixels of tolerance for the label's height.
    EXPECT_GE(one->Message->height(), 3 * line - 2);
    // Two lines without padding must stay lower than three, which shows that the empty lines are
    // added only to single-line texts.
    EXPECT_LT(two->Message->height(), 3 * line);
    // No word wrap: a long line makes the box wider instead.
    std::unique_ptr<TMessageForm> wide(
        CreateMsgDialog(QString(200, QLatin1Char('w')), mtCustom, {mbOK}, mbYes));
    // The box must be wider than the 200 letters drawn in one line.
    EXPECT_GT(wide->width(), wide->fontMetrics().horizontalAdvance(QString(200, QLatin1Char('w'))));
}

// Database errors and user data hold "<" and "&": the box shows them as written, and a
// "<br>" inside the message is text, not a line break.
TEST(kvMsgDialog, MessageIsTextNotMarkup) {
    // The outer "\n" in Shown are the empty lines around single-line texts. "&amp;" must appear as
    // these five characters, and two blanks must remain two although HTML would merge them.
    const struct {
        const char* Msg;
        const char* Shown; // the label's rendered lines
    } cases[] = {
        {"Value a<b is wrong", "\nValue a<b is wrong\n"},
        {"Tom & Jerry &amp; <i>x</i>\r\nnext", "Tom & Jerry &amp; <i>x</i>\nnext"},
        {"Own <br>break", "\nOwn <br>break\n"},
        {"two  blanks", "\ntwo  blanks\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Msg);
        std::unique_ptr<TMessageForm> form(CreateMsgDialog(QString::fromUtf8(c.Msg), mtError, {mbOK}, mbOK));
        // The label's text is parsed as HTML the way a rich text label does it, so the comparison
        // is with what a user reads and not with the escaped source.
        QTextDocument rendered;
        rendered.setHtml(form->Message->text());
        // A <BR> is a line separator inside the document; it is brought to "\n" so that the
        // expected texts can use ordinary breaks.
        EXPECT_EQ(rendered.toPlainText().replace(QChar::LineSeparator, u'\n'), QString::fromUtf8(c.Shown));
    }
    // The copy hot key gives the message as written.
    std::unique_ptr<TMessageForm> form(CreateMsgDialog(QStringLiteral("a<b & c"), mtError, {mbOK}, mbOK));
    // The copy holds the message unescaped, but the breaks added by the box still appear as <BR>.
    EXPECT_TRUE(form->ClipboardText().contains(QStringLiteral("<BR>a<b & c<BR>")));
}

TEST(kvMsgDialog, ButtonsShareOneWidthOfAtLeastFiftyDialogUnits) {
    std::unique_ptr<TMessageForm> form(
        CreateMsgDialog(QStringLiteral("x"), mtConfirmation, {mbOK, mbNoToAll, mbYesToAll, mbHelp}, mbYes));
    const QFontMetrics fm(form->font());
    // The average letter width, taken over the 52 upper and lower case letters and cut to whole
    // pixels.
    const int unitX =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const QList<TkvButton*> buttons = form->Buttons();
    // ASSERT, since first() and last() below need a list that is not empty.
    ASSERT_EQ(buttons.size(), 4);
    for (TkvButton* b : buttons) {
        EXPECT_EQ(b->width(), buttons.first()->width());
        // A horizontal dialog unit is a quarter of the average letter width, and the +2 rounds to
        // the nearest pixel. With unitX 7, 50 units are (350 + 2) / 4 = 88.
        EXPECT_GE(b->width(), (50 * unitX + 2) / 4);
        // As all buttons share one width, each must have room for this long caption and 8 pixels
        // more, even "OK".
        EXPECT_GE(b->width(), fm.horizontalAdvance(QStringLiteral("Yes to All")) + 8);
        EXPECT_LE(b->geometry().right(), form->width());
        EXPECT_LE(b->geometry().bottom(), form->height());
    }
    // The group is centred.
    const int left = buttons.first()->x();
    // right() is the last pixel inside the button, hence the extra 1: in a form 300 wide with the
    // last button ending at 279, 20 pixels remain.
    const int right = form->width() - 1 - buttons.last()->geometry().right();
    // An odd remainder cannot be split evenly, so one pixel of difference is allowed.
    EXPECT_LE(std::abs(left - right), 1);
}

TEST(kvMsgDialog, ColorReplacesTheWhiteBackground) {
    // The colour is the argument after the focused button. RunBox's result is of no interest here,
    // the check is made while the box is up.
    RunBox([] { return MsgDialogEx(QStringLiteral("x"), mtInformation, {mbOK}, mbOK, QColor(0xFFE0E0)); },
           [](TMessageForm* f) {
               EXPECT_EQ(f->palette().color(QPalette::Window), QColor(0xFFE0E0));
               f->done(mrOk);
           });
}

TEST(kvMsgDialog, CtrlCCopiesTheBoxAsText) {
    std::unique_ptr<TMessageForm> form(
        CreateMsgDialog(QStringLiteral("Line 1\r\nLine 2"), mtWarning, {mbYes, mbNo, mbCancel}, mbYes));
    QClipboard* clipboard = QApplication::clipboard();
    // A known content, so that a copy made by mistake would show.
    clipboard->setText(QStringLiteral("before"));

    // Ctrl must be the only modifier; with Shift added the key is ignored.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(form.get(), &shifted);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before")) << "Ctrl+Shift+C copies nothing";

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // Qt passes a key that the button does not use on to its parent, and in this way it reaches
    // the form.
    QApplication::sendEvent(Button(form.get(), "No"), &copy); // from a focused button too
    const QString divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
    // Caption, message and buttons stand between lines of 27 dashes, each line ending in "\r\n".
    // The break in the message is written as <BR>, and every button caption, the last included, is
    // followed by three blanks.
    EXPECT_EQ(clipboard->text(), divider + QStringLiteral("Warning\r\n") + divider +
                                     QStringLiteral("Line 1<BR>Line 2\r\n") + divider +
                                     QStringLiteral("Yes   No   Cancel   \r\n") + divider);
}

// Renders boxes to PNG files in the build folder for a person to look at.
TEST(kvMsgDialog, Screenshots) {
    const struct {
        const char* File;
        const char* Msg;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
    } boxes[] = {
        {"msgdialog_confirm.png",
         "Do you want to save the changes?",
         mtConfirmation,
         {mbYes, mbNo, mbCancel}},
        {"msgdialog_error.png",
         "File launching error.\r\nFile: /tmp/report.pdf\r\nParams: -p",
         mtError,
         {mbOK, mbHelp}},
        {"msgdialog_text_not_markup.png",
         "Value a<b is wrong & must be fixed.\r\nSQL:  SELECT * FROM T WHERE a<>1",
         mtError,
         {mbOK}},
        {"msgdialog_custom.png", "Příliš žluťoučký kůň úpěl ďábelské ódy.", mtCustom, {mbOK}},
    };
    // Shown, so that the focused and the default button look as a user sees them.
    for (const auto& b : boxes) {
        // Taken from the current directory, so the place of the images depends on where the test
        // is started; a second run writes to the same names.
        const QString path = QDir::current().absoluteFilePath(QLatin1String(b.File));
        RunBox([&] { return MsgDialog(QString::fromUtf8(b.Msg), b.Type, b.Buttons); },
               [&](TMessageForm* f) {
                   // Only the saving is checked. The look of the picture is not compared with
                   // anything.
                   EXPECT_TRUE(f->grab().save(path)) << path.toStdString();
                   f->done(mrOk);
               });
    }
}

TEST(kvMsgDialog, InstalledPrompterAsksThroughTheBox) {
    // Makes Prompt open the message box, so the same RunBox helper can answer it.
    TkvPrompterScope scope(MessageBoxPrompt);
    // Without a focused button the focus starts on Yes; Enter answers Yes.
    EXPECT_EQ(RunBox(
                  [] {
                      return Prompt(QStringLiteral("Save?"), mtConfirmation, {mbYes, mbNo, mbCancel});
                  },
                  [](TMessageForm* f) {
                      // The text arrives with the same added lines as in a box opened directly.
                      EXPECT_EQ(f->MessageCaption(), QStringLiteral("<BR>Save?<BR>"));
                      EXPECT_EQ(f->focusWidget(), Button(f, "Yes"));
                      SendKey(f, Qt::Key_Return);
                  }),
              mrYes);
    // The prompt's focused button and help context reach the box.
    int shownContext = -1;
    TMessageForm::SetHelpHandler([&](int AContext, const QString&) { shownContext = AContext; });
    // The full form of a prompt, which can carry a focused button and a help context in addition
    // to text, type and buttons.
    TkvPrompt prompt;
    prompt.Text = QStringLiteral("Do you want to delete this record?");
    prompt.Type = mtConfirmation;
    prompt.Buttons = {mbYes, mbNo, mbHelp};
    prompt.FocusButton = mbNo;
    prompt.HelpContext = 12;
    EXPECT_EQ(RunBox([&] { return Prompt(prompt); },
                     [&](TMessageForm* f) {
                         EXPECT_EQ(f->focusWidget(), Button(f, "No"));
                         const QString shot =
                             QDir::current().absoluteFilePath(QStringLiteral("msgdialog_prompt.png"));
                         // Taken before any key or click, while No has the focus.
                         EXPECT_TRUE(f->grab().save(shot)) << shot.toStdString();
                         // Help reports context 12 and leaves the box open, so Enter is still
                         // needed; it goes to No, which gives mrNo.
                         Button(f, "Help")->click();
                         EXPECT_EQ(shownContext, 12);
                         SendKey(f, Qt::Key_Return);
                     }),
              mrNo);
    // The handler refers to shownContext, which ends with this test.
    TMessageForm::SetHelpHandler(nullptr);
}

TEST(kvMsgDialog, WithoutAPrompterTheAnswerIsCancelAndNoBoxOpens) {
    TkvPrompterScope scope(nullptr);
    // Called without RunBox: no box is expected, and one that did open would have no timer to
    // close it. The answer is mrCancel although only Yes and No were offered, so callers must not
    // take "not No" for a Yes.
    EXPECT_EQ(Prompt(QStringLiteral("Save?"), mtConfirmation, {mbYes, mbNo}), mrCancel);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

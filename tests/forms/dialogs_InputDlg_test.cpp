// The selection dialogs as the user meets them: real key and mouse events on the shown dialog,
// a screenshot of each state.
#include "controls/editors/kvComboEdit.h"
#include "core/ui/kvButtons.h"
#include "forms/dialogs/kvInputDlg.h"
#include "tests/forms/FormsFixture.h"

#include <functional>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace kvtest {

// Drives modal dialogs from inside their own event loop. The functions under test return only when
// their dialog closes, so WhenShown must be called before them: it leaves a timer that finds the
// dialog and runs the step on it. The step has to close the dialog, by OK or reject, or the call
// never returns. The shown counter tells whether a window appeared at all.
class StoresInputDlg : public FormsFixture {
protected:
    // Runs AStep on the dialog once it is shown modally; counts the dialogs seen.
    void WhenShown(std::function<void(TfrmComboSel*)> AStep) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, AStep] {
            // Polled every 10 ms. The cast gives null while no modal window is up or when it is of
            // another class, and the timer then simply tries again.
            auto* dialog = qobject_cast<TfrmComboSel*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Stopped before anything that runs events: waiting for exposure and the step itself
            // both do, and another tick would run the step twice.
            timer->stop();
            timer->deleteLater();
            ++shown;
            (void)QTest::qWaitForWindowExposed(dialog);
            AStep(dialog);
        });
        timer->start();
        pending = timer;
    }
    // For calls that should open no window. A timer left waiting would otherwise act on the next
    // test dialog. If the dialog did appear, the timer has deleted itself, the guarded pointer is
    // null and nothing happens.
    void StopWaiting() {
        if (pending) pending->deleteLater();
    }
    static void Click(QPushButton* AButton) { QTest::mouseClick(AButton, Qt::LeftButton); }
    int shown = 0;
    QPointer<QTimer> pending;
};

// Pressing OK with no entry chosen gives false and leaves the index at -1.
TEST_F(StoresInputDlg, ComboIndexNeedsAnEntry) {
    const QStringList items{QStringLiteral("Mechanical"), QStringLiteral("Electrical"),
                            QStringLiteral("Hydraulic")};
    int index = -1;
    WhenShown([&](TfrmComboSel* d) { Click(d->OkButton()); });
    EXPECT_FALSE(InputComboIndex(QStringLiteral("Trade"), QStringLiteral("Choose the trade:"), items, index));
    EXPECT_EQ(-1, index);

    index = 0;
    WhenShown([&](TfrmComboSel* d) {
        auto* combo = static_cast<TkvCustomComboBox*>(d->Editor())->ComboBox();
        combo->setFocus();
        // Starting from index 0, the typed letter selects the entry that begins with it,
        // "Hydraulic", which is index 2.
        QTest::keyClicks(combo, QStringLiteral("H"));
        Screenshot(d, QStringLiteral("stores_combo_index"));
        Click(d->OkButton());
    });
    EXPECT_TRUE(InputComboIndex(QStringLiteral("Trade"), QStringLiteral("Choose the trade:"), items, index));
    EXPECT_EQ(2, index);
}

// An empty name is refused even with OK. The second round types a name that is not in the list,
// which the editable combo box accepts as it stands.
TEST_F(StoresInputDlg, ComboTextNeedsAText) {
    QString text;
    WhenShown([&](TfrmComboSel* d) { Click(d->OkButton()); });
    EXPECT_FALSE(
        InputComboText(QStringLiteral("Filter"), QStringLiteral("Name:"), {QStringLiteral("A")}, text));
    WhenShown([&](TfrmComboSel* d) {
        QLineEdit* edit = static_cast<TkvCustomComboBox*>(d->Editor())->ComboBox()->lineEdit();
        ASSERT_NE(nullptr, edit);
        QTest::keyClicks(edit, QStringLiteral("Pump 7"));
        Screenshot(d, QStringLiteral("stores_combo_text"));
        Click(d->OkButton());
    });
    EXPECT_TRUE(
        InputComboText(QStringLiteral("Filter"), QStringLiteral("Name:"), {QStringLiteral("A")}, text));
    EXPECT_EQ(QStringLiteral("Pump 7"), text);
}

TEST_F(StoresInputDlg, LookupTakesASingleRowWithoutAsking) {
    Exec(QStringLiteral("CREATE TABLE SelPlants (plID varchar(10), plName varchar(40))"));
    Exec(QStringLiteral("INSERT INTO SelPlants VALUES ('P1','North plant')"));
    QVariant key;
    // Should not run. If a window opens after all, it is closed and counted, so the test fails
    // instead of hanging.
    WhenShown([&](TfrmComboSel* d) { d->reject(); });
    EXPECT_TRUE(SelectLookupValue(QStringLiteral("Plant"), QStringLiteral("Plant:"),
                                  QStringLiteral("SELECT plID,plName FROM SelPlants"),
                                  QStringLiteral("plName"), QStringLiteral("plID"), key));
    EXPECT_EQ(QStringLiteral("P1"), key.toString());
    EXPECT_EQ(0, shown);
    StopWaiting();

    Exec(QStringLiteral("INSERT INTO SelPlants VALUES ('P2','South plant')"));
    // P2 is the second row in the statement's order, so finding it in the editor shows that the
    // given key was located and not just the first row taken.
    key = QStringLiteral("P2");
    WhenShown([&](TfrmComboSel* d) {
        EXPECT_EQ(QStringLiteral("P2"), d->Editor()->EditValue().toString()) << "the given key is located";
        Screenshot(d, QStringLiteral("stores_lookup"));
        Click(d->OkButton());
    });
    EXPECT_TRUE(SelectLookupValue(QStringLiteral("Plant"), QStringLiteral("Plant:"),
                                  QStringLiteral("SELECT plID,plName FROM SelPlants ORDER BY plID"),
                                  QStringLiteral("plName"), QStringLiteral("plID"), key,
                                  QStringLiteral("100;235")));
    EXPECT_EQ(QStringLiteral("P2"), key.toString());

    // A statement that fails answers false without a window.
    shown = 0;
    WhenShown([&](TfrmComboSel* d) { d->reject(); });
    EXPECT_FALSE(InputLookupValue(QStringLiteral("Plant"), QStringLiteral("Plant:"),
                                  QStringLiteral("SELECT plID FROM NoSuchTable"), QStringLiteral("plID"),
                                  QStringLiteral("plID"), key));
    EXPECT_EQ(0, shown);
    StopWaiting();
}

// Takes the height of a dialog with a one-line prompt as the measure, then opens one with three
// lines. Besides growing, the second must keep prompt, editor and button below one another without
// overlap.
TEST_F(StoresInputDlg, MultiLinePromptMakesTheWindowTaller) {
    int oneLine = 0;
    QString text;
    WhenShown([&](TfrmComboSel* d) {
        oneLine = d->height();
        // Both dialogs are rejected, since just the layout matters and the returned text is not
        // looked at.
        d->reject();
    });
    InputMaskText(QStringLiteral("Note"), QStringLiteral("One line:"), text);
    WhenShown([&](TfrmComboSel* d) {
        EXPECT_GT(d->height(), oneLine);
        EXPECT_GT(d->Editor()->y(), d->Prompt()->y() + d->Prompt()->height());
        EXPECT_GT(d->OkButton()->y(), d->Editor()->y() + d->Editor()->height());
        Screenshot(d, QStringLiteral("stores_mask_multiline"));
        d->reject();
    });
    InputMaskText(QStringLiteral("Note"), QStringLiteral("First line\nSecond line\nThird line:"), text);
}

TEST_F(StoresInputDlg, ConfirmationModePutsTheCaretBeforeTheLastCharacter) {
    QString text = QStringLiteral("PUMP*");
    WhenShown([&](TfrmComboSel* d) {
        QApplication::processEvents();
        QLineEdit* edit = d->Editor()->findChild<QLineEdit*>();
        EXPECT_EQ(QStringLiteral("&Yes"), d->OkButton()->text());
        // "PUMP*" has five characters, so position 4 lies just before the asterisk, and typing
        // "-01" there gives "PUMP-01*".
        EXPECT_EQ(4, edit->cursorPosition());
        // With a selection, the first key typed would replace the selected text instead of
        // inserting into it.
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClicks(edit, QStringLiteral("-01"));
        Screenshot(d, QStringLiteral("stores_mask_confirm"));
        Click(d->OkButton());
    });
    EXPECT_TRUE(InputMaskText(QStringLiteral("Search"), QStringLiteral("Search for:"), text, QString(), 4));
    EXPECT_EQ(QStringLiteral("PUMP-01*"), text);
}

TEST_F(StoresInputDlg, RequiredDateEnablesOkOnlyWithADate) {
    QVariant value;
    WhenShown([&](TfrmComboSel* d) {
        EXPECT_FALSE(d->OkButton()->isEnabled());
        Screenshot(d, QStringLiteral("stores_date_empty"));
        QLineEdit* edit = d->Editor()->findChild<QLineEdit*>();
        edit->setFocus();
        // Typed in the short format of the current locale, so the test does not assume one order
        // of day and month. With day 17 the two cannot be swapped unnoticed.
        QTest::keyClicks(edit, QLocale().toString(QDate(2026, 5, 17), QLocale::ShortFormat));
        EXPECT_TRUE(d->OkButton()->isEnabled());
        Screenshot(d, QStringLiteral("stores_date_entered"));
        Click(d->OkButton());
    });
    EXPECT_TRUE(InputDate(QStringLiteral("Date"), QStringLiteral("Due date:"), value, 2));
    EXPECT_EQ(QDate(2026, 5, 17), value.toDate());
}

TEST_F(StoresInputDlg, NumberAndEnterMovingOn) {
    QVariant value = 2.5;
    WhenShown([&](TfrmComboSel* d) {
        QLineEdit* edit = d->Editor()->findChild<QLineEdit*>();
        edit->setFocus();
        // The editor starts with 2.5; without the selection the typed digits would join the old
        // number instead of replacing it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("12"));
        // Enter moves on to OK; Enter on OK confirms.
        QTest::keyClick(edit, Qt::Key_Return);
        // The first Enter must only move the focus. Were it to confirm at once, the dialog would
        // be gone before the second Enter, which is sent to the button.
        EXPECT_EQ(d->OkButton(), QApplication::focusWidget());
        Screenshot(d, QStringLiteral("stores_number"));
        QTest::keyClick(d->OkButton(), Qt::Key_Return);
    });
    EXPECT_TRUE(InputNumber(QStringLiteral("Quantity"), QStringLiteral("Quantity:"), 2, value));
    EXPECT_DOUBLE_EQ(12.0, value.toDouble());
}

} // namespace kvtest

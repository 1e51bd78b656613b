// The record list, the row information panel, the note editor and the language-add dialog as a
// user meets them.
#include "tests/forms/FormsFixture.h"

#include "controls/editors/kvEdit.h"
#include "data/dataset/kvDataSet.h"
#include "forms/extenders/kvEntityRowInfoPanel.h"
#include "forms/records/kvEditNote.h"
#include "forms/records/kvMultilangAdd.h"
#include "forms/records/kvRecordList.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <memory>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kv;

namespace {

using SmallDialogs = kvtest::FormsFixture;

// Four small forms are driven with simulated mouse and keyboard input on the fixture's database,
// and their state is then read back through public members and child widgets. A modal form blocks
// the test inside exec() or EditNote, so its input is queued first with a zero-delay timer that
// fires once the form's own event loop runs. Forms opened with show() are waited for until exposed
// and then clicked directly. Rows that must have known values are inserted by the test that reads
// them.
TEST_F(SmallDialogs, RecordListPicksARow) {
    TfrmRecordList list(mainWindow);
    // The condition 1=0 gives a result without rows, which covers the empty list: a count of zero
    // and an empty key instead of a failure.
    list.LoadRecords(QStringLiteral("SELECT usgID,usgLoginName,usgName FROM _UsersGroups WHERE 1=0"));
    EXPECT_EQ(list.GetRecordCount(), 0);
    EXPECT_EQ(list.GetSelectedKey(), QString());

    list.LoadRecords(QStringLiteral("SELECT usgID,usgType,usgName FROM _UsersGroups ORDER BY usgName"));
    const int count = list.GetRecordCount();
    // The double click below goes to the second row, so with fewer than two rows the test stops
    // here before item(1, 1) is used.
    ASSERT_GE(count, 2);
    EXPECT_EQ(list.TableView->currentRow(), 0);
    // The expected key is asked from the database with the same ORDER BY, so the test does not
    // depend on which users exist. Both sides are trimmed, so padding blanks do not decide the
    // comparison.
    QString first;
    DB()->QueryString(QStringLiteral("SELECT TOP 1 usgID FROM _UsersGroups ORDER BY usgName"), first);
    EXPECT_EQ(list.GetSelectedKey().trimmed(), first.trimmed());
    // A double click on the second row closes the list with OK and returns that row's key.
    QTimer::singleShot(0, [&] {
        // visualItemRect gives viewport coordinates, so the row has to be scrolled into view
        // before its centre can be clicked.
        list.TableView->scrollToItem(list.TableView->item(1, 1));
        const QRect cell = list.TableView->visualItemRect(list.TableView->item(1, 1));
        QTest::mouseClick(list.TableView->viewport(), Qt::LeftButton, {}, cell.center());
        Screenshot(&list, QStringLiteral("tools_record_list"));
        QTest::mouseDClick(list.TableView->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // exec() returns when the queued double click closes the list. The cells can still be read
    // afterwards because the list lives on the stack.
    EXPECT_EQ(list.exec(), QDialog::Accepted);
    // Column 0 holds usgID, the first column of the SELECT. Comparing with row 0 as well shows
    // that the key is not left over from the row selected on loading.
    EXPECT_EQ(list.GetSelectedKey(), list.TableView->item(1, 0)->text());
    EXPECT_NE(list.GetSelectedKey(), list.TableView->item(0, 0)->text());
}

TEST_F(SmallDialogs, RowInfoPanelFollowsTheRecord) {
    Exec(QStringLiteral(
        "INSERT INTO EntityItem (eitID,eit_entID,eitWhoInserted,eitWhenInserted,eitWhoUpdated,"
        "eitWhenUpdated) VALUES ('E0000000000000000000000000000001',1,'anna','2024-01-02 03:04:05',"
        "'ben','2024-02-03 04:05:06')"));
    // The second record leaves out both update columns, so they are null and the panel has to show
    // blanks for them.
    Exec(QStringLiteral("INSERT INTO EntityItem (eitID,eit_entID,eitWhoInserted,eitWhenInserted) VALUES "
                        "('E0000000000000000000000000000002',1,'carl','2025-05-06 07:08:09')"));
    TkvDataSet master(QStringLiteral("SELECT * FROM EntityItem ORDER BY eitID"), QStringLiteral("eitID"),
                      false, 0, QStringLiteral("EntityItem"), true);
    QWidget host;
    host.resize(380, 110);
    // A locale whose format is far from ISO text; restored when the test ends.
    const QLocale saved;
    // The unique_ptr serves as a scope guard: its deleter restores the locale even when an ASSERT
    // leaves the test early. It never deletes the host, whose address is there because a null
    // pointer would skip the deleter.
    const std::unique_ptr<void, std::function<void(void*)>> restore(
        &host, [saved](void*) { QLocale::setDefault(saved); });
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The panel is attached while the dataset is still closed, so the values checked below have to
    // arrive through the later open().
    TkvEntityRowInfoPanel panel(&host, master.GetDataSet());
    // Rows are 24 pixels apart: four take 96 and 10 more make 106. Label 3 starts at 3 * 24 + 10 =
    // 82 and editor 2 at 2 * 24 + 6 = 54.
    EXPECT_EQ(panel.GetHeight(), 106);
    EXPECT_EQ(panel.Label(3)->geometry().top(), 3 * 24 + 10);
    EXPECT_EQ(panel.Editor(2)->geometry().topLeft(), QPoint(180, 2 * 24 + 6));
    master.GetDataSet()->open();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(panel.Editor(0)->EditValue().toString(), QStringLiteral("anna"));
    EXPECT_EQ(panel.Editor(2)->EditValue().toString(), QStringLiteral("ben"));
    // The dates read as the grids show them: the user's short date-time format, not ISO text.
    const auto shown = [&](int ARow) { return panel.Editor(ARow)->findChild<QLineEdit*>()->text(); };
    // The inner line edit is read because the display format shows in its text. QLocale() is the
    // German default set above, so the expected text follows the same locale.
    EXPECT_EQ(shown(1),
              QLocale().toString(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), QLocale::ShortFormat));
    EXPECT_EQ(shown(3),
              QLocale().toString(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6)), QLocale::ShortFormat));
    EXPECT_EQ(shown(0), QStringLiteral("anna"));
    Screenshot(&host, QStringLiteral("tools_row_info"));
    // Only the dataset is moved and the panel is not called. The null update fields must replace
    // "ben" and his date, not leave them standing.
    master.GetDataSet()->next();
    EXPECT_EQ(panel.Editor(0)->EditValue().toString(), QStringLiteral("carl"));
    EXPECT_TRUE(panel.Editor(2)->EditValue().toString().isEmpty());
    EXPECT_EQ(shown(1),
              QLocale().toString(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)), QLocale::ShortFormat));
    EXPECT_TRUE(shown(3).isEmpty());
    // The editors cannot be focused or edited.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(panel.Editor(i)->isEnabled());
    QTest::mouseClick(panel.Editor(0), Qt::LeftButton);
    EXPECT_FALSE(panel.Editor(0)->HasFocusInside());
}

TEST_F(SmallDialogs, NoteEditorKeepsTheTextOnCancel) {
    QString text = QStringLiteral("first line");
    QTimer::singleShot(0, [] {
        // EditNote creates its dialog itself, so the queued code finds it as the active modal
        // widget.
        auto* note = qobject_cast<TfrmEditNote*>(QApplication::activeModalWidget());
        ASSERT_NE(note, nullptr);
        note->memNote->setFocus();
        // Ctrl+End puts the caret behind the existing text, wherever the editor placed it on
        // opening.
        QTest::keyClick(note->memNote, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(note->memNote, Qt::Key_Return); // a new line, not OK
        QTest::keyClicks(note->memNote, QStringLiteral("second"));
        QTest::mouseClick(note->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    EXPECT_FALSE(EditNote(text, mainWindow));
    // The caller's string must be untouched by Cancel; the second round below starts from it.
    EXPECT_EQ(text, QStringLiteral("first line"));
    QTimer::singleShot(0, [this] {
        auto* note = qobject_cast<TfrmEditNote*>(QApplication::activeModalWidget());
        ASSERT_NE(note, nullptr);
        note->memNote->setFocus();
        QTest::keyClick(note->memNote, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(note->memNote, Qt::Key_Return);
        QTest::keyClicks(note->memNote, QStringLiteral("it's second"));
        Screenshot(note, QStringLiteral("tools_edit_note"));
        QTest::mouseClick(note->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    EXPECT_TRUE(EditNote(text, mainWindow));
    EXPECT_EQ(text, QStringLiteral("first line\nit's second"));
}

TEST_F(SmallDialogs, LanguageAddNeedsTheFirstTextAndCopiesToAll) {
    {
        TfrmMultilangAdd dialog(mainWindow);
        dialog.setWindowTitle(QStringLiteral("Selection name"));
        for (const char* code : {"CSY", "DEU", "ENU"})
            dialog.AddLanguage(QString::fromLatin1(code));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The last argument leaves the cell editor open, so the copy button has to take over the
        // pending text first. Row 2 is ENU, the last language, which shows that the copy does not
        // depend on the first row being filled.
        TypeIntoCell(dialog.grdLang, 2, 1, QStringLiteral("Pumps"), false); // still being edited
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnCopyAll")), Qt::LeftButton);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(dialog.Text(row), QStringLiteral("Pumps"));
        Screenshot(&dialog, QStringLiteral("tools_multilang_add"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    TfrmMultilangAdd dialog(mainWindow);
    for (const char* code : {"CSY", "DEU"})
        dialog.AddLanguage(QString::fromLatin1(code));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Row 1 is filled and row 0 stays empty, so OK must not accept the dialog.
    TypeIntoCell(dialog.grdLang, 1, 1, QStringLiteral("Pumpen"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected); // the first language's text is empty
}

} // namespace

// The language-text editors and the comment editor as a user meets them: texts typed, copied
// between languages and pasted from a table; comments written; a translation exported to a
// workbook, filled by a translator and imported.
#include "tests/forms/FormsFixture.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvDataSet.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "forms/langtexts/kvLangTextStore.h"
#include "forms/langtexts/kvTranslationSheet.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace kv;
using namespace kv::langtexts;

namespace {

// The two keys differ in their last digit, so kA sorts before kB. The grid test depends on that
// order.
const QString kA = QStringLiteral("0D000000000000000000000000000001");
const QString kB = QStringLiteral("0D000000000000000000000000000002");
// The same type appears as the text "16" in the registry call and as lnt_obtID=16 in the grid's
// query. The three have to change together.
constexpr int kType = 16;

// Replaces the two places where a dialog would wait for a person: prompts are recorded and
// answered by m_prompts, and the file dialog is answered from fileName.
class LangEditDialogs : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        m_prompts = std::make_unique<kvtest::PromptRecorder>();
        // The previous prompter is kept for TearDown. The lambda reads fileName when it is called,
        // so a test sets it just before pressing a button. An empty name returns false, as if no
        // file had been chosen.
        m_files = SetFileNamePrompter([this](QString& AName, bool, const QString&) {
            AName = fileName;
            return !fileName.isEmpty();
        });
    }
    void TearDown() override {
        // The installed lambda captures this fixture, so it must be taken out before the fixture
        // is destroyed. The base class comes last, in the reverse order of SetUp.
        SetFileNamePrompter(m_files);
        m_prompts.reset();
        FormsFixture::TearDown();
    }
    // Finds a language by its ID rather than by a fixed row. The ID column is passed in because
    // the dialogs lay out their grids differently. Each row needs an item in that column. The
    // result is -1 if the language is absent, which callers check before using the row.
    static int RowOf(QTableWidget* AGrid, int ALangID, int AIdColumn) {
        for (int row = 0; row < AGrid->rowCount(); ++row)
            if (AGrid->item(row, AIdColumn)->text().toInt() == ALangID) return row;
        return -1;
    }
    QStringList& Prompts() { return m_prompts->Prompts; }
    // Empty by default, so a test that sets no name lets no file dialog succeed.
    QString fileName;

    std::unique_ptr<kvtest::PromptRecorder> m_prompts;

private:
    TkvFileNamePrompter m_files;
};

TEST_F(LangEditDialogs, TextsOfOneObjectAreTypedCopiedAndPasted) {
    // The three texts are shortcut, name and note, in that order. Only English (1033) gets a name,
    // so whatever Czech (1029) holds later comes from the actions in the dialog.
    LangTextStore(DB()).Save(kType, kA, {{1033, {QString(), QStringLiteral("Pump"), QString()}}});
    TfrmLngEditLocal dialog(mainWindow);
    dialog.Load(kType, kA);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTableWidget* grid = dialog.grdLang;
    const int enu = RowOf(grid, 1033, TfrmLngEditLocal::colLangID);
    const int csy = RowOf(grid, 1029, TfrmLngEditLocal::colLangID);
    ASSERT_GE(enu, 0);
    ASSERT_GE(csy, 0);
    EXPECT_EQ(grid->currentColumn(), int(TfrmLngEditLocal::colNote));
    EXPECT_EQ(grid->item(enu, TfrmLngEditLocal::colName)->text(), QStringLiteral("Pump"));
    // The apostrophe is deliberate: the note has to pass through the SQL that saves it and come
    // back unchanged.
    TypeIntoCell(grid, enu, TfrmLngEditLocal::colNote, QStringLiteral("Main pump's note"));
    grid->setCurrentCell(enu, TfrmLngEditLocal::colName);
    // Copies the texts of the current row to the other languages. The current cell is in the name
    // column, yet the note arrives in the Czech row too, so the copy is not limited to that
    // column.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnCopyAll")), Qt::LeftButton);
    EXPECT_EQ(grid->item(csy, TfrmLngEditLocal::colNote)->text(), QStringLiteral("Main pump's note"));

    // The name column copied here is pasted into another object's dialog.
    const QRect header(grid->horizontalHeader()->sectionViewportPosition(TfrmLngEditLocal::colName), 0,
                       grid->columnWidth(TfrmLngEditLocal::colName), grid->horizontalHeader()->height());
    QTest::mousePress(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, header.center());
    QTest::mouseRelease(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, header.center());
    grid->selectColumn(TfrmLngEditLocal::colName);
    // Taken before the import below, while the name column still holds the copied texts. The
    // second dialog at the end of the test pastes this column.
    dialog.CopyColumns();

    // The import page: a pasted table (shortcut, name) fills the rows from the selection on.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnImport")), Qt::LeftButton);
    ASSERT_EQ(dialog.pages->currentIndex(), 1);
    // The paste starts at the current cell: the tab sends "Č" to the shortcut and "Čerpadlo" to
    // the name of the Czech row. The closing line break must not count as another row.
    dialog.grdImport->setCurrentCell(csy, TfrmLngEditLocal::colShortcut);
    dialog.PasteImport(QStringLiteral("Č\tČerpadlo\r\n"));
    Screenshot(&dialog, QStringLiteral("tools_lang_edit_import"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnImpOk")), Qt::LeftButton);
    EXPECT_EQ(dialog.pages->currentIndex(), 0);
    // Confirming the import page changes the main grid, where the pasted name replaces the one
    // copied from English. The note from the copy stays.
    EXPECT_EQ(grid->item(csy, TfrmLngEditLocal::colName)->text(), QStringLiteral("Čerpadlo"));
    Screenshot(&dialog, QStringLiteral("tools_lang_edit_local"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The log for the active form: the English note added, the Czech row new.
    ASSERT_NE(dialog.Log(), nullptr);
    ASSERT_EQ(dialog.Log()->Count(), 2);
    // The checks do not depend on the order of the two entries: the old name is picked by
    // language, "Pump" for English and empty for Czech, which had no texts before. Both had no
    // note, so OldLongText is empty in each.
    for (int i = 0; i < 2; ++i) {
        const TkvLangTextLogItem* item = dialog.Log()->Item(i);
        EXPECT_EQ(item->ObjectID, kA);
        EXPECT_EQ(item->NewLongText, QStringLiteral("Main pump's note"));
        EXPECT_TRUE(item->OldLongText.isEmpty());
        EXPECT_EQ(item->OldShortText, item->LangID == 1033 ? QStringLiteral("Pump") : QString());
    }
    // Read back through a new store, so the comparison is with what was written to the database
    // and not with the dialog's own state.
    const QHash<int, LangText> saved = LangTextStore(DB()).Load(kType, kA);
    EXPECT_EQ(saved.value(1033),
              (LangText{QString(), QStringLiteral("Pump"), QStringLiteral("Main pump's note")}));
    EXPECT_EQ(saved.value(1029), (LangText{QStringLiteral("Č"), QStringLiteral("Čerpadlo"),
                                           QStringLiteral("Main pump's note")}));

    // Nothing was saved for kB in this test, so a name found in this dialog can only come from the
    // paste.
    TfrmLngEditLocal other(mainWindow);
    other.Load(kType, kB);
    other.PasteColumns();
    EXPECT_EQ(other.grdLang
                  ->item(RowOf(other.grdLang, 1033, TfrmLngEditLocal::colLangID), TfrmLngEditLocal::colName)
                  ->text(),
              QStringLiteral("Pump"));
    EXPECT_TRUE(other.grdLang
                    ->item(RowOf(other.grdLang, 1033, TfrmLngEditLocal::colLangID), TfrmLngEditLocal::colNote)
                    ->text()
                    .isEmpty()); // only the copied column
    // Covers the whole test: neither saving, importing nor pasting may ask the user anything.
    EXPECT_TRUE(Prompts().isEmpty());
}

TEST_F(LangEditDialogs, CommentsAreWrittenValidAndReadBack) {
    TfrmEditComments dialog(mainWindow);
    // Type 4 enables filling the comments from the fields. Type 16, loaded further down, leaves
    // the button disabled.
    dialog.Load(4, kA);
    EXPECT_TRUE(dialog.btnFillFromFields->isEnabled()); // form controls
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const int enu = RowOf(dialog.grdLang, 1033, TfrmEditComments::colLangID);
    TypeIntoCell(dialog.grdLang, enu, TfrmEditComments::colSystem, QStringLiteral("it's measured"));
    TypeIntoCell(dialog.grdLang, enu, TfrmEditComments::colUser, QStringLiteral("by hand"));
    Screenshot(&dialog, QStringLiteral("tools_edit_comments"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    // Counts in the table rather than asking the dialog: one row must be marked valid and carry
    // the exact text. The doubled quote in the query stands for the single one typed.
    EXPECT_EQ(
        DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _Documentation WHERE dcmObjectID='%1' AND "
                                          "dcmValid=1 AND dcmSystemData='it''s measured'")
                               .arg(kA)),
        1);
    EXPECT_EQ(DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM _Documentation WHERE dcmObjectID='%1'").arg(kA)),
              1); // the untouched language gets no row
    // A second dialog has to get its texts from the database, so finding the comment there proves
    // it was saved.
    TfrmEditComments again(mainWindow);
    again.Load(16, kA);
    EXPECT_FALSE(again.btnFillFromFields->isEnabled());
    // Loading again in the same dialog replaces type and texts. The row number found in the first
    // dialog is reused, which holds because both list the languages in the same order.
    again.Load(4, kA);
    EXPECT_EQ(again.grdLang->item(enu, TfrmEditComments::colUser)->text(), QStringLiteral("by hand"));
}

TEST_F(LangEditDialogs, TranslationGoesOutAndComesBackThroughAWorkbook) {
    LangTextStore store(DB());
    store.Save(kType, kA, {{1033, {QString(), QStringLiteral("Pump"), QString()}}});
    store.Save(kType, kB, {{1033, {QString(), QStringLiteral("Valve"), QString()}}});
    TfrmLngEditGlobal dialog(mainWindow);
    dialog.Load(kType, {kA, kB}, 2);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.cboSource->currentData().toInt(), 1033);
    dialog.cboTarget->setFocus();
    // The language is looked up by the ID stored with the entry, so the test does not depend on
    // captions or on their order.
    dialog.cboTarget->setCurrentIndex(dialog.cboTarget->findData(1029));
    ASSERT_EQ(dialog.grdLang->rowCount(), 2);
    // Column 3 shows the source text and column 4 the target text. Both objects have English names
    // and no Czech ones, so the target starts empty.
    EXPECT_EQ(dialog.grdLang->item(0, 3)->text(), QStringLiteral("Pump"));
    EXPECT_TRUE(dialog.grdLang->item(0, 4)->text().isEmpty());

    // Set before the click, because the export asks the prompter for its file at that moment.
    fileName = dir.filePath(QStringLiteral("to-translate.xlsx"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnExport")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(fileName)) << Prompts().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("to-translate.TXT"))));
    // The translator fills the target column.
    QList<QStringList> cells;
    QString error;
    ASSERT_TRUE(ImportTranslationSheet(fileName, 1029, cells, &error)) << error.toStdString();
    // One heading row and one row for each of the two objects, so the texts to fill in are in rows
    // 1 and 2.
    ASSERT_EQ(cells.size(), 3);
    // Every row is brought to five cells before index 4 is written: a row whose target is still
    // empty comes back shorter, and writing to it directly would be out of range.
    for (QStringList& row : cells)
        while (row.size() < 5)
            row << QString(); // the workbook leaves empty trailing cells out
    cells[1][4] = QStringLiteral("Čerpadlo");
    cells[2][4] = QStringLiteral("Ventil 'V'");
    // The translation goes into a file of its own, and fileName is pointed at it so that the
    // import reads the filled workbook and not the exported one.
    const QString back = dir.filePath(QStringLiteral("translated.xlsx"));
    ASSERT_TRUE(ExportTranslationSheet(back, 1029, cells, &error));
    fileName = back;
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnImport")), Qt::LeftButton);
    // The import fills the grid and marks the dialog as changed. Sheet row 2 lands in grid row 1,
    // as the grid has no heading row among its data.
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_EQ(dialog.grdLang->item(1, 4)->text(), QStringLiteral("Ventil 'V'"));
    Screenshot(&dialog, QStringLiteral("tools_translation_panel"));

    // Changing the target asks first; Yes writes the changes into the language they were made for.
    m_prompts->Answer = mrYes;
    dialog.cboTarget->setCurrentIndex(dialog.cboTarget->findData(1033));
    ASSERT_EQ(Prompts().size(), 1);
    EXPECT_TRUE(Prompts()[0].startsWith(QStringLiteral("If you change the language")));
    // By now the combo box stands on 1033, yet the texts have to be stored under 1029.
    EXPECT_EQ(store.Load(kType, kB).value(1029).Name, QStringLiteral("Ventil 'V'"));
    EXPECT_EQ(store.Load(kType, kA).value(1029).Name, QStringLiteral("Čerpadlo"));
    // Had the changes gone to the newly chosen language, the English "Pump" would have been
    // overwritten.
    EXPECT_EQ(store.Load(kType, kA).value(1033).Name, QStringLiteral("Pump"));
    EXPECT_FALSE(dialog.IsChanged());
    ASSERT_NE(dialog.Log(), nullptr);
    // One entry for each object, in the order they were loaded, so entry 1 is the valve.
    EXPECT_EQ(dialog.Log()->Count(), 2);
    EXPECT_EQ(dialog.Log()->Item(1)->NewShortText, QStringLiteral("Ventil 'V'"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    // The languages chosen are remembered for the next opening.
    TfrmLngEditGlobal next(mainWindow);
    next.Load(kType, {kA}, 2);
    // The target remembered is 1033, the one set when the dialog was closed, not the 1029 that was
    // used for the translation.
    EXPECT_EQ(next.cboTarget->currentData().toInt(), 1033);
}

// The registry opens the editor of one object's texts.
TEST_F(LangEditDialogs, RegistryOpensTheTextEditor) {
    Reload();
    // EditLangTexts does not return until its modal dialog closes, so the user's part is queued
    // beforehand. The timer fires inside the dialog's own event loop, where activeModalWidget
    // finds it, and the click on OK ends the call.
    QTimer::singleShot(0, [this] {
        auto* dialog = qobject_cast<TfrmLngEditLocal*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        TypeIntoCell(dialog->grdLang, RowOf(dialog->grdLang, 1033, TfrmLngEditLocal::colLangID),
                     TfrmLngEditLocal::colName, QStringLiteral("Gear box"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    // True reports that the editor was confirmed. The store is read afterwards to show that the
    // text was really saved.
    EXPECT_TRUE(forms->EditLangTexts(QStringLiteral("16"), kB));
    EXPECT_EQ(LangTextStore(DB()).Load(kType, kB).value(1033).Name, QStringLiteral("Gear box"));
}

// From a grid: the editor opens for the focused record, and afterwards the grid is read again
// with the same record focused; a grid without data says so.
TEST_F(LangEditDialogs, TheFocusedRecordsTextsAreEditedFromItsGrid) {
    LangTextStore store(DB());
    store.Save(kType, kA, {{1033, {QString(), QStringLiteral("Pump"), QString()}}});
    store.Save(kType, kB, {{1033, {QString(), QStringLiteral("Valve"), QString()}}});
    Reload();
    // Sorted by object, so the pump is row 0 and the valve row 1. The checks on the focused row
    // below count on this.
    TkvDataSet objects(QStringLiteral("SELECT lntObjectID,lntShortText FROM _LangText WHERE lnt_obtID=16 AND "
                                      "lnt_lngID=1033 ORDER BY lntObjectID"),
                       QStringLiteral("lntObjectID"), false, 0, QString(), true);
    kvdata::DataSource source;
    source.setDataSet(objects.GetDataSet());
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* view = new TkvGridDBTableView(&host);
    layout->addWidget(view);
    view->SetDataSource(&source);
    // Opened before CreateAllItems, so that the fields exist when the view makes its columns from
    // them.
    objects.GetDataSet()->open();
    view->CreateAllItems();
    host.resize(420, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down); // the user moves to the valve
    kvdata::DataSet* data = objects.GetDataSet();
    // Makes sure the key press moved the data set as well as the grid. The ID is trimmed because
    // the column may return it padded with blanks.
    ASSERT_EQ(data->fieldByName(QStringLiteral("lntObjectID")).asString().trimmed(), kB);
    Screenshot(&host, QStringLiteral("tools_focused_lang_grid"));

    // Captured by reference in the queued lambda. That holds because the call below is
    // synchronous: the lambda has run before this variable leaves its scope.
    QString typedInto;
    QTimer::singleShot(0, [this, &typedInto] {
        auto* dialog = qobject_cast<TfrmLngEditLocal*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const int enu = RowOf(dialog->grdLang, 1033, TfrmLngEditLocal::colLangID);
        // Read before anything is typed: finding "Valve" shows that the editor was opened for the
        // focused record and not for the first one.
        typedInto = dialog->grdLang->item(enu, TfrmLngEditLocal::colName)->text();
        TypeIntoCell(dialog->grdLang, enu, TfrmLngEditLocal::colName, QStringLiteral("Gate valve"));
        Screenshot(dialog, QStringLiteral("tools_focused_lang_edit"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    EXPECT_TRUE(forms->EditFocusedLangTexts(view, QString::number(kType), QStringLiteral("lntObjectID")));
    EXPECT_EQ(typedInto, QStringLiteral("Valve"));
    // Read again: the grid shows the new text on the same record.
    EXPECT_EQ(data->fieldByName(QStringLiteral("lntObjectID")).asString().trimmed(), kB);
    // The new name can reach this data set only by reading the query again, which normally moves
    // to the first record. Still being on kB shows that the position was restored.
    EXPECT_EQ(data->fieldByName(QStringLiteral("lntShortText")).asString(), QStringLiteral("Gate valve"));
    EXPECT_EQ(view->focusedRow(), 1);
    Screenshot(&host, QStringLiteral("tools_focused_lang_grid_after"));

    // The translation panel gets every record of the grid and leaves the focus where it was.
    int objectsShown = -1;
    QTimer::singleShot(0, [&objectsShown] {
        auto* dialog = qobject_cast<TfrmLngEditGlobal*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        objectsShown = dialog->grdLang->rowCount();
        // Escape closes the panel without changes and so ends the modal call. Otherwise
        // ShowFocusedTranslationPanel would not return.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    forms->ShowFocusedTranslationPanel(view, QString::number(kType), QStringLiteral("lntObjectID"), 2);
    // Two rows, although one record is focused: unlike the text editor, the panel is given all the
    // records of the grid.
    EXPECT_EQ(objectsShown, 2);
    EXPECT_EQ(data->fieldByName(QStringLiteral("lntObjectID")).asString().trimmed(), kB);

    // This view never gets a data source, so the call has to fail before it opens a dialog. No
    // timer is queued here that could close one.
    TkvGridDBTableView empty;
    try {
        forms->EditFocusedLangTexts(&empty, QString::number(kType), QStringLiteral("lntObjectID"));
        // Reached only if nothing was thrown. Without it a call that returned normally would let
        // the test pass.
        ADD_FAILURE() << "no error for a grid without data";
    } catch (const kvp::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parameter AController.DataSource.DataSet not assigned."));
    }
}

} // namespace

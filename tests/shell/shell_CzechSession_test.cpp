// The program's own texts in the session's language, as a user meets them: logged in Czech, the
// grid kit (the pivot's totals, the column menu, the group-by box, the column chooser) and the
// message box asking to save read Czech; logged in again in English, they read English again.
#include "shell_DocumentPivot.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/ui/kvButtons.h"
#include "core/ui/kvMsgDialog.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/grid/ColumnChooser.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Drives one main window through Czech and then English and compares the texts its widgets show
// with a table of expected ones. The fixture logs in to a fresh demo plant in Czech; the test then
// walks the table, sets the language and checks the pivot, the menus of a list's grid and the save
// question in turn. The helpers work with mouse and key events on live widgets. The pivot's window
// and the list form are closed within their round, so the next language meets newly opened ones,
// while the main window stays the same throughout.
constexpr int kCzech = 1029;
constexpr int kEnglish = 1033;

// What a user reads in one language.
struct Session {
    // Handed to SetLanguage at the start of the round; the strings below are what the widgets must
    // show after that call.
    int language;
    const char* name; // of the screenshots
    QString grandTotal;
    // Each item must be among the visible ones, but the order and any further items are not
    // compared. The ampersand belongs to the text, since QAction::text() returns the mnemonic mark
    // too.
    QStringList menuItems; // of the column menu, in its order (sorting and grouping)
    // showGroupBox and columnSelector also serve to find the item to click, so a differing caption
    // ends the check with a null action instead of a text mismatch.
    QString showGroupBox, groupBoxHint, columnSelector, chooserTitle;
    QStringList chooserTabs;
    QString saveQuestion, confirmTitle;
    QStringList saveButtons;
};

// The values follow the field order of Session; two neighbouring strings put in the wrong order
// would still compile. Czech stands first because SetUp logs in with it, so the real switch of
// language happens in the second round.
const Session kSessions[] = {
    {kCzech,
     "CzechSession",
     QStringLiteral("Celkový součet"),
     {QStringLiteral("Seřadit &vzestupně"), QStringLiteral("Seřadit &sestupně"),
      QStringLiteral("Zrušit řazení"), QStringLiteral("S&eskupit podle tohoto sloupce")},
     QStringLiteral("Zobrazit panel seskupení"),
     QStringLiteral("Přetáhněte sem záhlaví sloupce, podle kterého chcete seskupit"),
     QStringLiteral("Vý&běr sloupců..."),
     QStringLiteral("Výběr sloupců"),
     {QStringLiteral("Pásy"), QStringLiteral("Sloupce")},
     QStringLiteral("Chcete uložit změny?"),
     QStringLiteral("Potvrzení"),
     {QStringLiteral("&Ano"), QStringLiteral("&Ne"), QStringLiteral("&Storno")}},
    {kEnglish,
     "EnglishSession",
     QStringLiteral("Grand Total"),
     {QStringLiteral("Sort &ascending"), QStringLiteral("Sort &descending"), QStringLiteral("Cancel sort"),
      QStringLiteral("&Group by this column")},
     QStringLiteral("Show group box"),
     QStringLiteral("Drag a column header here to group by that column"),
     QStringLiteral("Column &selector..."),
     QStringLiteral("Column selector"),
     {QStringLiteral("Bands"), QStringLiteral("Columns")},
     QStringLiteral("Do you want to save changes?"),
     QStringLiteral("Confirm"),
     {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")}},
};

class ShellCzechSession : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path(), kCzech);
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    // The hook's lambda holds the fixture's this pointer, so it has to be taken out before the
    // fixture is destroyed. GoogleTest calls TearDown even when an assertion in SetUp failed.
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    // The text must match exactly, ampersand included; the first match wins and null means there
    // is none.
    static QAction* Item(QMenu* AMenu, const QString& AText) {
        for (QAction* a : AMenu->actions())
            if (a->text() == AText) return a;
        return nullptr;
    }
    // Right-clicks a column's header as the mouse finds it; the menu that opened.
    static QMenu* HeaderMenu(kv::TkvCustomGridTableView* AView, kv::TkvGridColumn* AColumn) {
        QWidget* port = AView->viewport();
        // Scans the top 120 pixels of the viewport in steps of two, row by row, until the hit test
        // names this column's header. A header lying lower, or not shown, gives null.
        for (int y = 0; y < 120; y += 2)
            for (int x = 0; x < port->width(); x += 2) {
                const kvgrid::HitInfo hit = AView->hitTest(QPoint(x, y));
                if (hit.code != kvgrid::HitCode::ColumnHeader || hit.column != AColumn) continue;
                // The first hit lies near the header's top left corner, so the click goes a little
                // further inside.
                const QPoint at(x + 8, y + 4);
                QTest::mousePress(port, Qt::RightButton, {}, at);
                QTest::mouseRelease(port, Qt::RightButton, {}, at);
                QApplication::processEvents();
                return kv::CurrentGridMenu();
            }
        return nullptr;
    }
    static void Click(QMenu* AMenu, QAction* AAction) {
        QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(AAction).center());
        QApplication::processEvents();
    }

    // The demo pivot with the documents counted by type: the grand total's line.
    void CheckPivot(kv::TfrmDidizivurazMain& AMain, const Session& ASession) {
        kv::TkvViewer* viewer = OpenDocumentPivotByType(AMain);
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
        kv::TkvDBPivotGrid* pivot = viewer->PivotGrid();
        ASSERT_NE(pivot, nullptr);
        QAbstractItemModel* model = pivot->CellView()->model();
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->headerData(r, Qt::Vertical).toString();
        // Fatal, because last() may not be called on an empty list.
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.last(), ASession.grandTotal) << rows.join(QLatin1Char('|')).toStdString();
        Screenshot(&AMain, QString::fromLatin1(ASession.name) + QStringLiteral("_pivot"));
        viewer->parentWidget()->close();
        QApplication::processEvents();
    }

    // A code list's grid: the column menu, the group-by box it shows and the column chooser.
    void CheckGridMenus(kv::TfrmDidizivurazMain& AMain, kv::TfrmSingleGrid* AForm, const Session& ASession) {
        kv::TkvGridDBTableView* view = AForm->View();
        kv::TkvGridColumn* column = nullptr;
        // Stops at the first visible column: the loop condition fails as soon as one is found.
        for (int i = 0; i < view->columnCount() && !column; ++i)
            if (view->GetColumn(i)->isVisible()) column = view->GetColumn(i);
        ASSERT_NE(column, nullptr);
        QMenu* menu = HeaderMenu(view, column);
        ASSERT_NE(menu, nullptr);
        QStringList shown;
        // A menu item that exists but is hidden counts as missing here.
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator()) shown << a->text();
        for (const QString& item : ASession.menuItems)
            EXPECT_TRUE(shown.contains(item))
                << item.toStdString() << " in " << shown.join(u'|').toStdString();
        QAction* showBox = Item(menu, ASession.showGroupBox);
        ASSERT_NE(showBox, nullptr) << shown.join(u'|').toStdString();
        Click(menu, showBox);
        ASSERT_TRUE(view->showGroupByBox());
        EXPECT_EQ(kvgrid::RecordView::groupByBoxHint(), ASession.groupBoxHint);
        Screenshot(&AMain, QString::fromLatin1(ASession.name) + QStringLiteral("_groupbox"));

        // The header is searched for and clicked again, because the first menu was used up by the
        // click and the header may have moved now that the group-by box is shown.
        menu = HeaderMenu(view, column);
        ASSERT_NE(menu, nullptr);
        QAction* selector = Item(menu, ASession.columnSelector);
        ASSERT_NE(selector, nullptr);
        Click(menu, selector);
        auto* chooser = view->findChild<kvgrid::ColumnChooser*>();
        // The chooser may not exist right after the click. The lambda repeats the search and
        // stores the result in the captured pointer, for up to two seconds; being visible is
        // awaited separately below.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return chooser || (chooser = view->findChild<kvgrid::ColumnChooser*>()); }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->isVisible(); }, 2000));
        EXPECT_EQ(chooser->windowTitle(), ASession.chooserTitle);
        auto* pages = chooser->findChild<QTabWidget*>();
        ASSERT_NE(pages, nullptr);
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_EQ(tabs, ASession.chooserTabs);
        Screenshot(chooser, QString::fromLatin1(ASession.name) + QStringLiteral("_columnchooser"));
        chooser->close();
    }

    // The database service's question before a changed row is left, in the program's message box:
    // its text, title and buttons; Esc answers Cancel.
    void CheckSaveQuestion(kvdata::DataSet* ds, const Session& ASession) {
        ASSERT_NE(ds, nullptr);
        ds->edit();
        QString text, title;
        QStringList buttons;
        // Armed before the question is asked, because QuerySaveChanges returns only once the box
        // is answered. The timer fires inside the box's own event loop, reads its texts into the
        // captured locals and presses Esc, which lets the call below return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<kv::TMessageForm*>(QApplication::activeModalWidget());
            if (!box) return;
            text = box->Message->text();
            title = box->windowTitle();
            for (kv::TkvButton* b : box->Buttons())
                buttons << b->text();
            Screenshot(box, QString::fromLatin1(ASession.name) + QStringLiteral("_savequestion"));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(kv::DB()->QuerySaveChanges(ds, true), kv::mrCancel);
        EXPECT_TRUE(text.contains(ASession.saveQuestion)) << text.toStdString();
        EXPECT_EQ(title, ASession.confirmTitle);
        EXPECT_EQ(buttons, ASession.saveButtons);
        // Ends the edit state begun above, so that no pending edit is left when the form is
        // closed.
        ds->cancel();
    }

    QTemporaryDir dir;
    QString db;
    // Only used as the explanation printed when a window fails to open; the list is not itself
    // checked for being empty.
    QStringList messages;
};

// Logged in Czech, then switched to English in the same session: each reads its own language.
TEST_F(ShellCzechSession, TheGridKitAndTheSaveQuestionSpeakTheSessionLanguage) {
    ASSERT_EQ(kv::App()->GetLangID(), kCzech);
    auto main = ShowMainWindow();
    for (const Session& session : kSessions) {
        SCOPED_TRACE(session.name);
        kv::AppSys()->SetLanguage(session.language);
        // An ASSERT inside a helper returns from that helper alone; this wrapper ends the test as
        // well, before later steps use windows that never opened.
        ASSERT_NO_FATAL_FAILURE(CheckPivot(*main, session));
        main->ExecuteAction(QStringLiteral("actUOM"));
        QApplication::processEvents();
        auto* form = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QStringLiteral("frmUOM")));
        ASSERT_NE(form, nullptr) << messages.join(QLatin1Char('|')).toStdString();
        ResizeWindow(form->parentWidget(), 620, 330);
        ASSERT_NO_FATAL_FAILURE(CheckGridMenus(*main, form, session));
        ASSERT_NO_FATAL_FAILURE(CheckSaveQuestion(form->DataSet(), session));
        // Without this, FindOpenForm in the next round could find the form opened in the previous
        // language.
        form->parentWidget()->close();
        QApplication::processEvents();
    }
}

} // namespace

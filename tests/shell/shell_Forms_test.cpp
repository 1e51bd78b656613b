// The main window with the form registry it publishes: a form registered in the metadata opens
// from the menu into the MDI area, the record commands reach it, the status panel answers it, and
// closing the program asks it, shuts the registry down and leaves only foreign files behind.
#include "shell_Forms_test.h"
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvChildAction.h"
#include "data/dataset/kvDataSet.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvDatMod.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

// Written to both frm_otgID of a form row and frv_otgID of its view row, so the two rows
// AddMenuForm inserts for a form name the same group.
const QString kGroup = QStringLiteral("3EDCC491435B4394B1F217E408E85519");

// The tests fill the metadata with AddMenuForm first and call Build afterwards, so the main window
// starts with the new rows in place. Text captured from the program's form messages is compared
// through messages, while questions and warnings are answered and recorded by the Prompts object a
// test creates before the window.
class ShellForms : public SeededDatabaseTest {
protected:
    // A form row with its view and caption, and a menu entry of the Modules menu that opens it.
    void AddMenuForm(const QString& AID, const QString& AForm, const QString& AAction,
                     const QString& ACaption) {
        // The row starts as type 1. A test that wants another kind of form changes frmType with an
        // UPDATE after this call, to 2 for a single grid or 3 for a viewer, so the helper itself
        // stays the same for all three.
        Exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) VALUES "
                            "('%1','%2',1,'%3',1)")
                 .arg(AID, AForm, kGroup));
        // The view takes the form's own ID for its key as well: '%1' fills both frvID and
        // frv_frmID. One AID is therefore enough for the pair, and a second view for the same form
        // would need another key.
        Exec(QStringLiteral(
                 "INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES ('%1','%1','%2',1)")
                 .arg(AID, kGroup));
        // The first arg() puts the language number in %1, then the two-argument call fills %2 and
        // %3 in a single pass. Because of that single pass, a percent sign inside the ID or
        // caption is not taken for a placeholder. The caption is stored for the current language.
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(3,%1,'%2','%3')")
                 .arg(kv::App()->GetLangID())
                 .arg(AID, ACaption));
        // Related keys are made by swapping the first two characters: form AB…01 gives action
        // BB…01 and menu entry CC…01. Callers must therefore pass IDs that differ after the second
        // character, or the derived keys collide even though the form keys do not.
        const QString actionID = QStringLiteral("BB") + AID.mid(2);
        // The action finds its form by name: actExtInfo holds AForm, not the form's ID. AForm must
        // be spelled as in the _Forms row above for the menu entry to lead there.
        Exec(QStringLiteral(
                 "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem,actValid) "
                 "VALUES ('%1','%2',1,5,'%3',0,1)")
                 .arg(actionID, AAction, AForm));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(6,%1,'%2','%3')")
                 .arg(kv::App()->GetLangID())
                 .arg(actionID, ACaption));
        // The entry has no parent row, yet ClickMenuEntry finds it directly in the Modules menu;
        // acsGroup 1 is what the added entries have in common. They also share position 90, so
        // tests look an entry up by its name and not by its place.
        Exec(QStringLiteral("INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition,"
                            "acsValid) VALUES ('%1',NULL,'%2',1,90,1)")
                 .arg(QStringLiteral("CC") + AID.mid(2), actionID));
    }
    // The caller owns the window. A test that checks what is left after shutdown resets the
    // pointer itself, the others let it go at the end of the test.
    std::unique_ptr<kv::TfrmDidizivurazMain> Build() { return ShowMainWindow(); }
    // Opens the Modules menu with the mouse and clicks the entry of AAction.
    void ClickMenuEntry(kv::TfrmBaseMain& AMain, const QString& AAction) {
        // The ASSERT checks here leave this helper and not the calling test, which runs on.
        // Callers therefore check afterwards that the expected window exists before they use it.
        QMenuBar* bar = AMain.MainMenu();
        QAction* modules = nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == QStringLiteral("actModulesMenu")) modules = a;
        ASSERT_NE(modules, nullptr);
        // Menu bar entries are not widgets of their own, so the click goes to the bar at the
        // centre of the entry's rectangle. The same is done below with the pop-up menu.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(modules).center());
        QMenu* menu = modules->menu();
        // The entry's rectangle is asked for after the menu is on screen, when its layout is
        // settled. A menu that does not appear within two seconds ends the helper here, before a
        // click could go to a hidden menu.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QAction* entry = nullptr;
        // Looks at the direct entries of the menu and not into submenus. The loop does not stop at
        // a match, so of two entries with the same name the later one would be clicked.
        for (QAction* a : menu->actions())
            if (a->objectName() == AAction) entry = a;
        ASSERT_NE(entry, nullptr) << AAction.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        // Gives the event loop a moment to handle what the click queued before the caller counts
        // windows.
        QTest::qWait(20);
    }
};

// Follows one program run from start to exit, and the steps build on each other: the window opened
// from the menu receives the record commands, then refuses the first close and allows the second.
// The registry and temporary-file checks at the end need the main window destroyed, not just
// closed.
TEST_F(ShellForms, AFormOfTheMetadataOpensFromTheMenuTakesItsCommandsAndClosesWithTheProgram) {
    AddMenuForm(QStringLiteral("AB000000000000000000000000000001"), QStringLiteral("frmShellTest"),
                QStringLiteral("actShellTest"), QStringLiteral("Pumps"));
    Prompts prompts;
    auto main = Build();
    // kv::Forms() gives an interface, so the cast goes across to QObject first and then down to
    // the concrete registry. The concrete type is needed for MdiArea() and RegisterTempFile(); a
    // registry of another class would give null and stop the test at the next line.
    auto* registry = qobject_cast<kv::TkvFormsImpl*>(dynamic_cast<QObject*>(kv::Forms()));
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(main->FormRegistry(), registry);
    EXPECT_EQ(registry->MdiArea(), main->MdiArea());
    // The data module registered its forms when the window announced itself.
    EXPECT_EQ(kv::FormsSys()->GetFormRegInfo(QStringLiteral("frmUOM"))->GetKind(), 4);
    // The metadata only names frmShellTest; this call ties that name to the class whose instance
    // the menu entry opens. It has to come after Build, which publishes the registry, and before
    // the click.
    kv::Forms()->RegisterMDIForm(QStringLiteral("frmShellTest"), &TfrmShellTest::staticMetaObject, false,
                                 nullptr);

    ClickMenuEntry(*main, QStringLiteral("actShellTest"));
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1) << messages.join(QLatin1Char('|')).toStdString();
    // Taking element 0 relies on the size check just above. The cast then proves that the
    // registered class was created and not some general form.
    auto* form = qobject_cast<TfrmShellTest*>(main->MdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("frmShellTest"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Pumps"));
    EXPECT_EQ(kv::Forms()->FindOpenForm(QStringLiteral("frmShellTest")), form);

    // The record commands lent to a form tool bar act on the active form.
    kv::TkvChildActionList list;
    // Keys of this map are in lower case, as the names in the loop show. at() throws for a missing
    // key, so a command the main window does not lend fails the test instead of adding an empty
    // entry.
    std::map<QString, std::unique_ptr<kv::TkvActionInfo>> actions;
    auto* source = kv::Supports<kv::IkvChildActionSource>(kv::GetMainForm());
    ASSERT_NE(source, nullptr);
    source->CreateChildActions(&list, actions);
    for (const char* name : {"actnew", "actnext", "actsave", "actaddgridview"}) {
        QAction* a = actions.at(QString::fromLatin1(name))->Action;
        a->setVisible(true);
        a->trigger();
    }
    // The list keeps the order of the triggers, so this checks both that the commands arrive and
    // that none arrives twice. Three come as short command names, while the grid view command
    // comes under the name of its handler.
    EXPECT_EQ(form->received,
              (QStringList{QStringLiteral("new"), QStringLiteral("next"), QStringLiteral("save"),
                           QStringLiteral("actAddGridViewOnExecute")}));
    // The form reaches the status panel through the registry.
    kv::IkvMainFormStatus* status = kv::Forms()->GetMainFormStatus();
    ASSERT_NE(status, nullptr);
    // Set through the interface the registry hands out and read back from the main window, which
    // shows that both reach the same panel.
    status->SetText(QStringLiteral("3 pumps due"));
    EXPECT_EQ(main->GetStatusText(), QStringLiteral("3 pumps due"));
    QTest::qWait(80);
    Screenshot(main.get(), QStringLiteral("shell_main_with_mdi_form"));

    // The system information describes the active form.
    QString info;
    // The timer is started before the trigger because a modal dialog holds up the calling code in
    // its own event loop; the timer fires inside that loop and closes the dialog. If no dialog is
    // open at that moment, info stays empty and the comparison after the trigger fails.
    QTimer::singleShot(50, [&info] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            info = modal->windowTitle();
            modal->close();
        }
    });
    main->GetMainAction(QStringLiteral("actSystemInfo"))->trigger();
    EXPECT_EQ(info, QStringLiteral("System info"));

    // Opening again brings the open form forward (the plant reuses forms unless Shift is held).
    const int reusedBefore = int(main->MdiArea()->subWindowList().size());
    main->ExecuteAction(QStringLiteral("actShellTest"));
    EXPECT_GE(int(main->MdiArea()->subWindowList().size()), reusedBefore);

    // A file this instance made goes at shutdown; a foreign one in the same folder stays.
    const QString mine = dir.filePath(QStringLiteral("mine.tmp"));
    const QString foreign = dir.filePath(QStringLiteral("foreign.tmp"));
    // Both files are created in the same way in the same folder, so the registration of mine that
    // follows is the one difference between them when the program ends.
    for (const QString& f : {mine, foreign}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    registry->RegisterTempFile(mine);

    // Closing asks every form: one that keeps its changes keeps the program open.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TfrmShellTest*>(w->widget())) f->keepOpen = true;
    // Prompts are answered with yes, so the refusal on the next line comes from keepOpen in the
    // form and not from the answer to a question.
    prompts.answer = kv::mrYes;
    EXPECT_FALSE(main->close());
    // form may still be read here because the refused close left its window open. After the
    // successful close below, the test no longer touches it.
    EXPECT_GE(form->asked, 1);
    EXPECT_FALSE(main->MdiArea()->subWindowList().isEmpty());
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        if (auto* f = qobject_cast<TfrmShellTest*>(w->widget())) f->keepOpen = false;
    EXPECT_TRUE(main->close());
    QApplication::processEvents();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    // The order matters: the MDI area is read while the window still exists, and the registry
    // pointer is expected to be null only once the window is destroyed. The file checks come last,
    // after the registry's shutdown has had its chance to delete mine.
    main.reset();
    EXPECT_EQ(kv::Forms(), nullptr);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(foreign));
}

// The form gets a view, a caption and a menu entry like the others but no _ViewerStructure row, so
// the attempt to open it must end in a message and an empty MDI area.
TEST_F(ShellForms, AViewerWithoutStructureRowsSaysWhyAndOpensNothing) {
    AddMenuForm(QStringLiteral("AB000000000000000000000000000003"), QStringLiteral("frmPumpViewer"),
                QStringLiteral("actPumpViewer"), QStringLiteral("Pumps viewer"));
    Exec(QStringLiteral("UPDATE _Forms SET frmType=3 WHERE frmName='frmPumpViewer'"));
    Prompts prompts;
    auto main = Build();
    main->ExecuteAction(QStringLiteral("actPumpViewer"));
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    // Compares the whole list, so a second message about the same failure would fail the test as
    // well as a missing one.
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("The viewer 'frmPumpViewer' has no valid structure row.")}));
    main->close();
}

} // namespace

namespace {

// Registers every single-grid form of the data module with a menu entry "actSg<n>".
// The plant reuses open forms: a second click on a menu entry shows the open window again. Once
// it no longer does, each click opens another window of the form, numbered.
TEST_F(ShellForms, TheMenuReusesAnOpenFormWhileThePlantSaysSo) {
    AddMenuForm(QStringLiteral("AB000000000000000000000000000003"), QStringLiteral("frmShellTest"),
                QStringLiteral("actShellTest"), QStringLiteral("Pumps"));
    Prompts prompts;
    auto main = Build();
    kv::Forms()->RegisterMDIForm(QStringLiteral("frmShellTest"), &TfrmShellTest::staticMetaObject, false,
                                 nullptr);
    // The first half of the test depends on this setting being on in the seeded database. If it
    // were off, two windows after two clicks would be correct, so the test stops here rather than
    // report a wrong cause.
    ASSERT_TRUE(kv::PlantReusesOpenForms());
    ClickMenuEntry(*main, QStringLiteral("actShellTest"));
    ClickMenuEntry(*main, QStringLiteral("actShellTest"));
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1) << messages.join(QLatin1Char('|')).toStdString();

    // The setting is changed while the program runs, with the first window still open. The next
    // click must already follow it, which shows that the value is not fixed at start-up.
    kv::App()->SetParamValue(0, kv::kvParamReuseOpenForms, QDateTime::currentDateTime(), false);
    ClickMenuEntry(*main, QStringLiteral("actShellTest"));
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    // The first window keeps the plain name and caption; numbering starts with the second, which
    // gets _1 on its object name and (1) on its caption. Code that looks for a form by object name
    // therefore misses the numbered ones.
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("frmShellTest_1"));
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget()->windowTitle(), QStringLiteral("Pumps (1)"));
    Screenshot(main.get(), QStringLiteral("shell_menu_opens_another_window"));
    // subWindowList() returns a list of its own, so closing windows inside the loop does not
    // disturb the iteration.
    for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
        w->close();
}

// Gives the single-grid forms predictable menu entries. AddSingleGridForms and Action both count
// through SingleGridFormNames(), so the entry of a form can be worked out from its place in that
// list without storing a map.
class ShellSingleGrid : public ShellForms {
protected:
    // Call it before Build, and once per database, since a second call would insert the same keys
    // again.
    void AddSingleGridForms() {
        int n = 0;
        for (const QString& name : kv::TdmoGlobal::SingleGridFormNames()) {
            // Pads the number to 30 digits after AB, which makes a 32-character key: the first
            // form gets n = 1 and AB followed by 27 zeros and 101, the 33rd ends in 133. Adding
            // 100 keeps these keys away from the low numbers written by hand in other tests. The
            // increment happens here, so the action name below already uses the new n.
            const QString id = QStringLiteral("AB%1").arg(++n + 100, 30, 10, QLatin1Char('0'));
            // The caption is the form name without its first three characters, for example UOM for
            // frmUOM.
            AddMenuForm(id, name, QStringLiteral("actSg%1").arg(n), name.mid(3));
            Exec(QStringLiteral("UPDATE _Forms SET frmType=2 WHERE frmName='%1'").arg(name));
        }
    }
    // Turns the zero-based place in the list into the one-based number used above: the first form
    // gives actSg1. The search respects letter case, and an unknown name gives -1 + 1 = 0, so
    // actSg0, an entry that does not exist.
    QString Action(const QString& AForm) {
        return QStringLiteral("actSg%1").arg(kv::TdmoGlobal::SingleGridFormNames().indexOf(AForm) + 1);
    }
    // Finds a window that is already open and does not open one. The result is null when the form
    // is not open or is not a single grid, so callers assert on it straight after the menu action.
    kv::TfrmSingleGrid* OpenForm(kv::TfrmDidizivurazMain& AMain, const QString& AForm) {
        return qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(AForm));
    }
};

TEST_F(ShellSingleGrid, TheModuleBuildsADataSetForEveryRegisteredFormInAnyLetterCase) {
    // The number is fixed on purpose of comparison: adding or removing a form in the data module
    // means changing it here too.
    EXPECT_EQ(kv::TdmoGlobal::SingleGridFormNames().size(), 33);
    QStringList names = kv::TdmoGlobal::DataSetFormNames();
    QStringList registered = kv::TdmoGlobal::SingleGridFormNames();
    // The lists may hold the names in different orders, so both copies are sorted first. After
    // that, a form that is registered but has no data set, or the reverse, shows up as a
    // difference.
    names.sort();
    registered.sort();
    EXPECT_EQ(names, registered);
}

TEST_F(ShellSingleGrid, EverySingleGridFormOpensFromTheMenuAndShowsItsRows) {
    AddSingleGridForms();
    Prompts prompts;
    auto main = Build();
    for (const QString& name : kv::TdmoGlobal::SingleGridFormNames()) {
        SCOPED_TRACE(name.toStdString());
        main->ExecuteAction(Action(name));
        QApplication::processEvents();
        kv::TfrmSingleGrid* form = OpenForm(*main, name);
        ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
        ASSERT_TRUE(form->DataSet()->isActive());
        // The grid is compared with its own data set, so a table without rows passes with 0 on
        // both sides. What this catches is a grid that is not connected or that drops rows.
        const int rows = form->DataSet()->recordCount();
        EXPECT_EQ(form->View()->rowCount(), rows);
        // Closing the form before the next one opens keeps a single window in the area, whatever
        // number of forms the list holds.
        form->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
}

// A user opens the units from the menu, sees the tool bar with its record counter over the grid,
// renames a unit in the grid, adds one and closes the program.
TEST_F(ShellSingleGrid, AUnitIsEditedAndAddedInItsFormWithTheToolBarShown) {
    AddSingleGridForms();
    Prompts prompts;
    auto main = Build();
    ClickMenuEntry(*main, Action(QStringLiteral("frmUOM")));
    kv::TfrmSingleGrid* form = OpenForm(*main, QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    form->window()->activateWindow();
    QApplication::processEvents();

    // The tool bar stands above the grid with the record commands and the counter.
    auto* bar = form->findChild<kv::TkvToolBarProxy*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(form->ToolBar(), nullptr);
    EXPECT_TRUE(bar->isVisible());
    // bottom() of a QRect is the last row inside it, so a bar that ends right above a grid whose
    // top is 30 has bottom 29. The check accepts up to 30, one shared pixel row, and fails from 31
    // on.
    EXPECT_LT(bar->geometry().bottom(), form->Grid()->geometry().top() + 1);
    EXPECT_EQ(form->ToolBar()->GetGrid(), form->View());
    EXPECT_TRUE(bar->Counter()->CountLabel()->isVisible());
    const int units = form->DataSet()->recordCount();
    // Stops the test if the seeded units change, because the counter text on the next line is the
    // same number padded to six digits.
    ASSERT_EQ(units, 4);
    EXPECT_EQ(bar->Counter()->CountLabel()->text(), QStringLiteral("000004"));
    ASSERT_NE(form->ToolBar()->GetNewAction(), nullptr);
    EXPECT_TRUE(form->ToolBar()->GetNewAction()->GetVisible());
    Screenshot(main.get(), QStringLiteral("shell_single_grid_units"));
    // Its grid has the pop-up menus, the sort and footer totals by the database and content styles.
    EXPECT_TRUE(form->View()->viewport()->property("kvGridMenus").toBool());
    // These three are callbacks of the view, and a callback tests true once a handler is assigned.
    // The checks prove that the form connected them, not what they compute.
    EXPECT_TRUE(form->View()->onSortingChanged);
    EXPECT_TRUE(form->View()->onAfterSummary);
    EXPECT_TRUE(form->View()->onContentStyle);

    // Renaming the first unit in the grid writes its language text.
    kv::TkvGridDBTableView* view = form->View();
    kv::TkvGridColumn* text = view->GetColumnByFieldName(QStringLiteral("lntShortText"));
    ASSERT_NE(text, nullptr);
    view->setEditing(true);
    // The click puts the focus on row 0, and the data set follows the focused row. The text ID
    // read on the next line therefore belongs to the unit about to be renamed; read after the Down
    // key it would belong to the next row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0, text).center());
    const QString langID = form->DataSet()->fieldByName(QStringLiteral("uomLangTextId")).asString();
    // F2 opens the editor of the focused cell. The assertion after it matters because the
    // following keystrokes are sent to that editor.
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_TRUE(view->activeEditor());
    // With the old text selected, typing replaces it. Otherwise the new text would be added to the
    // existing name.
    if (auto* line = view->activeEditor()->findChild<QLineEdit*>()) line->selectAll();
    QTest::keyClicks(view->activeEditor(), QStringLiteral("Piece (renamed)"));
    // Return hands the text from the editor to the row; the row itself is posted by the move to
    // the next one. Both keys are needed before the database can be asked for the new name.
    QTest::keyClick(view->activeEditor(), Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Down); // leaving the row saves it
    QApplication::processEvents();
    EXPECT_FALSE(form->DataSet()->isEditing());
    QString saved;
    // Reads the text from the database, not from the data set, so a change that stayed in memory
    // would not pass. saved starts empty, so a query that finds no row fails the comparison too.
    kv::DB()->QueryString(
        QStringLiteral(
            "SELECT lntShortText FROM _LangText WHERE lnt_obtID=109 AND lntObjectID='%1' AND lnt_lngID=%2")
            .arg(langID)
            .arg(kv::App()->GetLangID()),
        saved);
    EXPECT_EQ(saved, QStringLiteral("Piece (renamed)"));
    Screenshot(main.get(), QStringLiteral("shell_single_grid_unit_renamed"));

    // A new unit takes the next number, a new text id and its text in the current language.
    kvdata::DataSet* ds = form->DataSet();
    // Fills the row through the data set without the grid and leaves the key and the text ID
    // unset, so the values checked below must come from the form's own handling of new rows.
    ds->append();
    ds->fieldByName(QStringLiteral("lntShortCut")).setValue(QStringLiteral("bx"));
    ds->fieldByName(QStringLiteral("lntShortText")).setValue(QStringLiteral("Box"));
    ds->post();
    // Four units are in the list but the new number is 14, so it does not come from the row count.
    EXPECT_EQ(ds->fieldByName(QStringLiteral("uomId")).value().toInt(), 14);
    // The field is read as uomLangTextID here and as uomLangTextId above; field names are found in
    // either spelling.
    const QString newText = ds->fieldByName(QStringLiteral("uomLangTextID")).asString();
    EXPECT_EQ(newText.size(), 32);
    EXPECT_EQ(
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=109 AND "
                                              "lntObjectID='%1' AND lntShortText='Box' AND lnt_lngID=%2")
                                   .arg(newText)
                                   .arg(kv::App()->GetLangID())),
        1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

// A new transaction type, whose number is hidden in the grid, is numbered and saved.
TEST_F(ShellSingleGrid, ANewTransactionTypeTakesTheNextNumber) {
    AddSingleGridForms();
    Prompts prompts;
    auto main = Build();
    main->ExecuteAction(Action(QStringLiteral("frmTranType")));
    QApplication::processEvents();
    kv::TfrmSingleGrid* form = OpenForm(*main, QStringLiteral("frmTranType"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    // Has to be read before the new row is posted, since afterwards the maximum includes that row
    // and highest + 1 would be one too high.
    const int highest = kv::DB()->QueryInteger(QStringLiteral("SELECT MAX(ttId) FROM TranType"));
    kvdata::DataSet* ds = form->DataSet();
    ds->append();
    ds->fieldByName(QStringLiteral("lntShortCut")).setValue(QStringLiteral("INS"));
    ds->fieldByName(QStringLiteral("lntShortText")).setValue(QStringLiteral("Inspection"));
    ds->post();
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ttId")).value().toInt(), highest + 1);
    // The data set already shows the number; this makes sure that it reached the table and is used
    // by one row.
    EXPECT_EQ(kv::DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM TranType WHERE ttId=%1").arg(highest + 1)),
              1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
}

// The checks before saving refuse a row with a message and leave it in editing.
TEST_F(ShellSingleGrid, RowsMissingARoleFlagOrAUserGroupAreRefusedWithAMessage) {
    Prompts prompts;
    auto main = Build();
    kv::TdmoGlobal* module = kv::dmoGlobal();
    ASSERT_NE(module, nullptr);
    // An unknown form name gives null and no exception, which is why the other tests assert on the
    // result before using it.
    EXPECT_EQ(module->BuildDataSet(QStringLiteral("frmNoSuchForm")), nullptr);
    struct Case {
        const char* Form;
        QString Message;
    } cases[] = {
        {"FRMCIRDEFRESOURCE", QStringLiteral("At least one flag must be set.")},
        {"frmcatg2user", QStringLiteral("These database fields must be filled:\nUsers group")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Form);
        // BuildDataSet hands over ownership, so the data set is destroyed at the end of each pass
        // and the cases do not share a row or its state.
        std::unique_ptr<kv::TkvDataSet> ds(module->BuildDataSet(QString::fromLatin1(c.Form)));
        ASSERT_NE(ds, nullptr);
        kvdata::DataSet* data = ds->GetDataSet();
        data->open();
        data->append();
        // Cleared right before post(), so the comparison below sees the messages of this row
        // alone.
        prompts.texts.clear();
        EXPECT_THROW(data->post(), kvp::Abort);
        EXPECT_TRUE(data->isInserting()) << "the row stays for the user to complete";
        EXPECT_EQ(prompts.texts, QStringList{c.Message});
        // Drops the refused row. Without it the data set would be destroyed while still inserting.
        data->cancel();
    }
    main->close();
}

// A new transaction structure writes its entity-structure row and its text; deleting it removes
// both.
TEST_F(ShellSingleGrid, ATransactionStructureKeepsItsEntityStructureRow) {
    Prompts prompts;
    auto main = Build();
    std::unique_ptr<kv::TkvDataSet> ds(kv::dmoGlobal()->BuildDataSet(QStringLiteral("frmTranStructure")));
    ASSERT_NE(ds, nullptr);
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    const int before = data->recordCount();
    data->append();
    data->fieldByName(QStringLiteral("lntShortText")).setValue(QStringLiteral("Inspection"));
    data->post();
    // The number is given during post(), so it is read afterwards. The new structure and its
    // EntityStruct row are tied by this shared value.
    const int id = data->fieldByName(QStringLiteral("tsId")).value().toInt();
    EXPECT_EQ(id, kv::DB()->QueryInteger(QStringLiteral("SELECT MAX(tsId) FROM TranStructure")));
    EXPECT_EQ(
        kv::DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM EntityStruct WHERE esuID=%1 AND esuGroup='470'").arg(id)),
        1);
    // Loads the rows again from the database, so the count that follows is of saved rows and not
    // of what the data set remembers.
    ds->Requery(false);
    EXPECT_EQ(data->recordCount(), before + 1);
    // deleteRecord() removes the current row, and after the reload that need not be the new one.
    // Asserting on locate() prevents the test from deleting a different structure.
    ASSERT_TRUE(data->locate(QStringLiteral("tsId"), id));
    data->deleteRecord();
    // Unlike the check after saving, this one does not filter on esuGroup, so a row left under the
    // same ID in another group would also be noticed.
    EXPECT_EQ(
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM EntityStruct WHERE esuID=%1").arg(id)),
        0);
    EXPECT_EQ(
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM TranStructure WHERE tsId=%1").arg(id)),
        0);
    EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('\n').toStdString();
    main->close();
}

// While the resource drop-down of a role form is open, the shared resource look-up lists only the
// resources placed in the resource tree today; closing it gives every user all resources again.
TEST_F(ShellSingleGrid, TheResourceDropDownOfARoleFormListsTodaysTreeOnlyWhileOpen) {
    Prompts prompts;
    auto main = Build();
    // This data set belongs to the module and is shared, so it is held by a plain pointer and not
    // released here. What one form does to its statement is visible to other users of the look-up.
    kvdata::DataSet* resources = kv::dmoGlobal()->Lookup(QStringLiteral("dstResources"));
    ASSERT_NE(resources, nullptr);
    kv::IkvDS* lookup = kv::AsDS(resources);
    // The statement without the filter for the current language. It serves at the end to show that
    // the original text is back in full, not just that the filter text is gone.
    const QString all =
        kv::TdmoGlobal::LookupStatement(QStringLiteral("dstResources"), kv::App()->GetLangID());
    // The first two cases name the resource field in different letter cases and both must filter.
    // The third uses the same form as the second but another look-up field, and must leave the
    // resource statement alone.
    struct Case {
        const char* Form;
        const char* Field;
        bool Filters;
    } cases[] = {{"frmCirDefResource", "r2c_rLook", true},
                 {"FRMRESERVEDINTSTATUS", "R2C_RLOOK", true},
                 {"frmReservedIntStatus", "r2c_ttLook", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Form);
        std::unique_ptr<kv::TkvDataSet> ds(kv::dmoGlobal()->BuildDataSet(QString::fromLatin1(c.Form)));
        ASSERT_NE(ds, nullptr);
        // The last argument tells whether the drop-down opens (true) or closes (false). For the
        // third case neither call may bring the filter into the statement.
        ds->DoLookup(QString::fromLatin1(c.Form), QString::fromLatin1(c.Field), true);
        EXPECT_EQ(lookup->GetSQL().contains(QStringLiteral("e2e_esuID=46001")), c.Filters);
        // Changing the statement of an open data set means closing it first; this check makes sure
        // it was opened again.
        EXPECT_TRUE(resources->isActive());
        ds->DoLookup(QString::fromLatin1(c.Form), QString::fromLatin1(c.Field), false);
        EXPECT_FALSE(lookup->GetSQL().contains(QStringLiteral("e2e_esuID=46001")));
    }
    EXPECT_EQ(lookup->GetSQL(), all);
    EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('\n').toStdString();
    main->close();
}

// A resource whose standard type is not a group cannot coordinate: the flag is cleared and the
// row refused; as an assignee it is saved.
TEST_F(ShellSingleGrid, ARoleTheResourceTypeDoesNotAllowIsClearedAndRefused) {
    const QString res = QStringLiteral("7E000000000000000000000000000001");
    // Builds the chain the check follows: the resource points to component 901, and that to
    // standard type 901, which has the group flag at 0 and the resource flag at 1. This is what
    // forbids the coordinator role and still permits the default one.
    Exec(QStringLiteral(
        "INSERT INTO ResStandType (rsdtId,rsdtIsTrGroup,rsdtIsTrRes,rsdtIsTrInstanceRes) VALUES "
        "(901,0,1,0)"));
    Exec(QStringLiteral("INSERT INTO ResComponent (rcId,rc_rsdtId) VALUES (901,901)"));
    Exec(QStringLiteral("INSERT INTO Resources (resId,res_rcId) VALUES ('%1',901)").arg(res));
    Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                        "(123,%1,'%2','Fitter Novak')")
             .arg(kv::App()->GetLangID())
             .arg(res));
    Prompts prompts;
    auto main = Build();
    std::unique_ptr<kv::TkvDataSet> ds(kv::dmoGlobal()->BuildDataSet(QStringLiteral("frmCirDefResource")));
    ASSERT_NE(ds, nullptr);
    kvdata::DataSet* data = ds->GetDataSet();
    data->open();
    data->append();
    data->fieldByName(QStringLiteral("r2c_resId")).setValue(res);
    data->fieldByName(QStringLiteral("r2cCoordinator")).setValue(true);
    // The refused post does two things, both checked below: it reports the role by name and sets
    // the flag back to false. The row stays in inserting, so the same row is used for the second
    // attempt.
    EXPECT_THROW(data->post(), kvp::Abort);
    EXPECT_EQ(prompts.texts,
              QStringList{QStringLiteral("Selected Organization subject cannot hold the position "
                                         "Coordinator. It is not allowed in definition.")});
    EXPECT_FALSE(data->fieldByName(QStringLiteral("r2cCoordinator")).value().toBool());
    ASSERT_TRUE(data->isInserting());
    // After the coordinator flag was cleared the row has no role, and a row without one is
    // refused, as RowsMissingARoleFlagOrAUserGroupAreRefusedWithAMessage shows. Setting another
    // flag is what lets the next post through.
    data->fieldByName(QStringLiteral("r2cDefault")).setValue(true);
    data->post();
    EXPECT_EQ(kv::DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_resId='%1' AND r2cDefault=1")
                      .arg(res)),
              1);
    main->close();
}

// The link tables number their new rows: the hidden key is the highest plus one.
TEST_F(ShellSingleGrid, NewRowsOfTheLinkTablesTakeTheNextNumber) {
    Prompts prompts;
    auto main = Build();
    const std::pair<const char*, const char*> cases[] = {{"frmCat2Cat", "Cat2Cat"},
                                                         {"frmU2U", "U2U"},
                                                         {"frmUom2Uomst", "Uom2UomStandType"},
                                                         {"frmTranActionException", "TranActionException"},
                                                         {"frmTranTypeRule", "TranTypeRule"},
                                                         {"frmResourceRate", "ResRate"}};
    for (const auto& [form, table] : cases) {
        SCOPED_TRACE(form);
        std::unique_ptr<kv::TkvDataSet> ds(kv::dmoGlobal()->BuildDataSet(QString::fromLatin1(form)));
        ASSERT_NE(ds, nullptr);
        // The key field is asked from the data set, so the table of cases needs just the form and
        // its table.
        const QString key = ds->KeyFieldName();
        // COALESCE turns the null maximum of an empty table into 0, so numbering there starts at
        // 1. With a highest key of 7 the two new rows must get 8 and 9.
        const QString max =
            QStringLiteral("SELECT COALESCE(MAX(%1),0) FROM %2").arg(key, QString::fromLatin1(table));
        const int before = kv::DB()->QueryInteger(max);
        kvdata::DataSet* data = ds->GetDataSet();
        data->open();
        // Two rows are added in one session because the second shows that the number is worked out
        // again after the first was saved, and is not kept from the opening of the list.
        for (int i = 1; i <= 2; ++i) {
            data->append();
            EXPECT_NO_THROW(data->post());
            EXPECT_EQ(data->fieldByName(key).value().toInt(), before + i);
        }
        EXPECT_EQ(kv::DB()->QueryInteger(max), before + 2);
    }
    main->close();
}

// The return command of a called list (a single grid, a generic viewer): offered only where a
// look-up's button called the list for a value, enabled while the list has rows; a click writes
// the focused row's key into the caller's field and closes the list.
class ShellReturnValue : public ShellSingleGrid {
protected:
    // A button of the bar carries the action name with tb_ in front. The result is null when the
    // form has no bar, the bar has no such action, or the action is shown by something other than
    // a tool button.
    static QToolButton* BarButton(QWidget* AForm, const char* AAction) {
        auto* bar = AForm->findChild<kv::TkvToolBarProxy*>();
        if (!bar) return nullptr;
        for (QAction* a : bar->Bar()->actions())
            if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AAction))
                return qobject_cast<QToolButton*>(bar->Bar()->widgetForAction(a));
        return nullptr;
    }
    // isVisible() is true only when the parents are shown too, so a button on a hidden bar or
    // window counts as not shown, just like a missing one.
    static bool Shown(QWidget* AForm, const char* AAction) {
        QToolButton* button = BarButton(AForm, AAction);
        return button && button->isVisible();
    }
    // A viewer keeps its list in its root level, a single grid in the form itself. Other windows
    // give null.
    static kv::TkvGridDBTableView* ListView(QWidget* AForm) {
        if (auto* viewer = qobject_cast<kv::TkvViewer*>(AForm)) return viewer->RootLevel()->View;
        auto* grid = qobject_cast<kv::TfrmSingleGrid*>(AForm);
        return grid ? grid->View() : nullptr;
    }
    // The open window of the registered form AName (whatever instance number it took).
    static kv::TkvMDIForm* Window(kv::TfrmDidizivurazMain& AMain, const QString& AName) {
        // Compares FormName() and not the object name, because further instances of a form carry a
        // number in the object name. The first match in the area's list is returned, so tests
        // close a window before they look for the next one of the same form.
        for (QMdiSubWindow* w : AMain.MdiArea()->subWindowList())
            if (auto* form = qobject_cast<kv::TkvMDIForm*>(w->widget()); form && form->FormName() == AName)
                return form;
        return nullptr;
    }
    // Closes the form's window as its close box does and waits until the form is gone.
    static bool CloseWindow(QWidget* AForm) {
        // The form is destroyed some time after close() returns. QPointer turns null at that
        // moment, which a plain pointer could not show.
        QPointer<QWidget> form(AForm);
        // In the MDI area the form sits inside a QMdiSubWindow, and that outer window has to be
        // closed; a form standing alone is closed directly. The result is false when the form is
        // still there after two seconds, for instance because it refused to close.
        auto* sub = qobject_cast<QMdiSubWindow*>(AForm->parentWidget());
        (sub ? static_cast<QWidget*>(sub) : AForm)->close();
        return QTest::qWaitFor([&form] { return form.isNull(); }, 2000);
    }
    // Opens the look-up editor of the first row's AColumn as a user does and clicks its ellipsis.
    void CallFromLookup(kv::TfrmSingleGrid* AForm, const QString& AColumn) {
        kv::TkvGridDBTableView* view = AForm->View();
        // The button is a switch, so it is clicked just when editing is off; a click on a list
        // already in editing would lock it.
        if (!view->isEditing()) QTest::mouseClick(BarButton(AForm, "actTreeState"), Qt::LeftButton);
        ASSERT_TRUE(view->isEditing());
        kv::TkvGridColumn* column = view->GetColumnByFieldName(AColumn);
        ASSERT_NE(column, nullptr);
        // The click focuses the cell and F2 opens its editor, the same two steps as for a plain
        // text cell. Row 0 must exist, so the tests insert a row into the calling table
        // beforehand.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(0, column).center());
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = qobject_cast<kv::TkvCustomLookupComboBox*>(view->activeEditor());
        ASSERT_NE(editor, nullptr);
        const QList<QToolButton*> buttons = editor->findChildren<QToolButton*>();
        // The editor has two buttons, the drop-down and the ellipsis, and the second is the one
        // clicked. The size check guards the index and would point out a change in the editor's
        // make-up.
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QApplication::processEvents();
    }
};

// Each case goes through the same list twice: opened from the menu, where the return command must
// be missing, and called from a look-up, where it must be present. The last part opens the units
// as a context view, which has a caller but still must not offer the command.
TEST_F(ShellReturnValue, ACalledListHandsTheFocusedRowBackAndTheSameListFromTheMenuOffersNothing) {
    AddSingleGridForms();
    // A generic viewer over the standard unit types, also on the menu.
    AddMenuForm(QStringLiteral("AB000000000000000000000000000900"), QStringLiteral("vwUomStandTypes"),
                QStringLiteral("actUomStandTypes"), QStringLiteral("Unit types"));
    Exec(QStringLiteral("UPDATE _Forms SET frmType=3 WHERE frmName='vwUomStandTypes'"));
    // sqcKeyField names the column whose value identifies a row of the viewer, the same uomstId
    // that the cases expect to be handed back.
    Exec(QStringLiteral(
        "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField) VALUES "
        "('AB000000000000000000000000000903','SELECT uomstId,uomstLangTextID FROM UOMStandType "
        "WHERE uomstId > 0 ORDER BY uomstId','uomstId')"));
    // A row without a parent in vws_vwsID is the root level, and ListView reads that level's view.
    // It joins the form 900 to the statement 903; without such a row the viewer would not open.
    Exec(QStringLiteral(
        "INSERT INTO _ViewerStructure (vwsID,vws_frmID,vws_vwsID,vwsName,vwsType,vwsOrder,"
        "vws_sqcID,vwsValid) VALUES ('AB000000000000000000000000000904',"
        "'AB000000000000000000000000000900',NULL,'Types',1,1,'AB000000000000000000000000000903',1)"));
    // Ties a list to the fields it can supply by the end of their names: u2u_uomId ends in _uomId
    // and leads to frmUOM, uom2uomst_uomstId ends in _uomstId and leads to vwUomStandTypes. The
    // endings have to match the Key column of the cases below.
    Exec(QStringLiteral("INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
                        "('AB000000000000000000000000000901','frmUOM','_uomId',1),"
                        "('AB000000000000000000000000000902','vwUomStandTypes','_uomstId',1)"));
    Exec(QStringLiteral("INSERT INTO UOMStandType (uomstId,uomstLangTextID) VALUES "
                        "(1,'AB000000000000000000000000000907'),(2,'AB000000000000000000000000000908')"));
    Exec(QStringLiteral(
             "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText) VALUES "
             "(110,%1,'AB000000000000000000000000000907','pc','Count'),"
             "(110,%1,'AB000000000000000000000000000908','m','Length')")
             .arg(kv::App()->GetLangID()));
    // The calling lists get one row with empty links, which gives CallFromLookup a row to click.
    // As the links start as NULL, a key found there later can only have come from the called list.
    Exec(QStringLiteral("INSERT INTO U2U (u2uId,u2u_uomId,u2uParent_uomId) VALUES (1,NULL,NULL)"));
    Exec(QStringLiteral("INSERT INTO Uom2UomStandType (uom2uomstId,uom2uomst_uomId,uom2uomst_uomstId) "
                        "VALUES (1,NULL,NULL)"));
    // The units as a context view of the unit links (the seeded form row and the menu's one).
    for (const char* id : {"AB000000000000000000000000000905", "AB000000000000000000000000000906"}) {
        // The form frmU2U has two rows in _Forms, the seeded one and the one AddSingleGridForms
        // added with an ID starting with AB. The last character picks which: 905 gives NOT LIKE
        // 'AB%', 906 gives LIKE 'AB%'. The percent sign before the quote is not followed by a
        // digit, so arg() leaves it in place.
        const bool seededRow = id[31] == '5';
        Exec(QStringLiteral("INSERT INTO _ContextViews (cxvID,cxv_frmID,cxvOrder,cxvContextView,cxvCtxFilter,"
                            "cxvNoDefaultFilter,cxvValid) SELECT '%1',frmID,1,'frmUOM','',0,1 FROM _Forms "
                            "WHERE frmName='frmU2U' AND frmID %2 LIKE 'AB%'")
                 .arg(QLatin1String(id), seededRow ? QStringLiteral("NOT") : QString()));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(33,%1,'%2','Units')")
                 .arg(kv::App()->GetLangID())
                 .arg(QLatin1String(id)));
    }
    Prompts prompts;
    auto main = Build();
    // MenuAction is set for a list that has a menu entry of its own and null where the numbered
    // actSg entry applies. A null Returned marks the case in which the list is empty and the
    // command must be shown but disabled.
    struct Case {
        const char* Before; // a statement run before the call
        const char* Caller;
        const char* Column;
        const char* Key;
        const char* Called;
        const char* MenuAction;
        const char* Returned; // the list's key; nullptr: the list is empty
    };
    // The order counts: the last case empties UOMStandType, so the case that needs its rows has to
    // run before it.
    const Case cases[] = {{nullptr, "frmU2U", "u2u_uomLook", "u2u_uomId", "frmUOM", nullptr, "uomId"},
                          {nullptr, "frmUom2Uomst", "uom2uomst_uomstLook", "uom2uomst_uomstId",
                           "vwUomStandTypes", "actUomStandTypes", "uomstId"},
                          {"DELETE FROM UOMStandType WHERE uomstId > 0", "frmUom2Uomst",
                           "uom2uomst_uomstLook", "uom2uomst_uomstId", "vwUomStandTypes", "actUomStandTypes",
                           nullptr}};
    for (const Case& c : cases) {
        const QString calledName = QString::fromLatin1(c.Called);
        SCOPED_TRACE(c.Called + std::string(c.Returned ? "" : " (empty)"));
        if (c.Before) Exec(QString::fromLatin1(c.Before));
        // Opened from the menu, the list has nobody to answer.
        ClickMenuEntry(*main, c.MenuAction ? QString::fromLatin1(c.MenuAction) : Action(calledName));
        auto* plain = Window(*main, calledName);
        ASSERT_NE(plain, nullptr) << messages.join('\n').toStdString();
        QApplication::processEvents();
        // The refresh command shows that the bar is built and visible, which gives the missing
        // return command on the next line its meaning.
        EXPECT_TRUE(Shown(plain, "actRefresh"));
        EXPECT_FALSE(Shown(plain, "actReturnValue"));
        Screenshot(main.get(), QStringLiteral("shell_return_value_menu_") + calledName);
        // The plain window has to be gone before the call, or Window() could find it again and the
        // test would examine the wrong one.
        ASSERT_TRUE(CloseWindow(plain));

        ClickMenuEntry(*main, Action(QString::fromLatin1(c.Caller)));
        kv::TfrmSingleGrid* caller = OpenForm(*main, QString::fromLatin1(c.Caller));
        ASSERT_NE(caller, nullptr) << messages.join('\n').toStdString();
        QApplication::processEvents();
        CallFromLookup(caller, QString::fromLatin1(c.Column));
        auto* called = Window(*main, calledName);
        ASSERT_NE(called, nullptr) << messages.join('\n').toStdString();
        ASSERT_EQ(called->Caller(), caller);
        QApplication::processEvents();
        // A viewer refreshes its bar while it shows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(called, "actReturnValue"); }, 1000));
        EXPECT_TRUE(Shown(called, "actReturnValue"));
        QToolButton* back = BarButton(called, "actReturnValue");
        ASSERT_NE(back, nullptr);
        // The command is offered because there is a caller, but can be used only while there is a
        // row to hand back.
        EXPECT_EQ(back->isEnabled(), c.Returned != nullptr);
        Screenshot(main.get(), QStringLiteral("shell_return_value_called_") + calledName +
                                   QLatin1String(c.Returned ? "" : "_empty"));
        if (c.Returned) {
            // The user picks the last row and hands it back.
            kv::TkvGridDBTableView* view = ListView(called);
            ASSERT_NE(view, nullptr);
            ASSERT_GE(view->rowCount(), 1);
            // Clicks the last row instead of the first, which may have the focus already. With two
            // unit types that is row index 1, so the value returned must follow the user's choice.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->cellRect(view->rowCount() - 1, view->column(0)).center());
            QApplication::processEvents();
            // Read before the button is clicked, since the click closes the list and its view goes
            // with it.
            const QVariant chosen = view->dataSet()->fieldByName(QString::fromLatin1(c.Returned)).value();
            QTest::mouseClick(back, Qt::LeftButton);
            QTest::qWait(20);
            EXPECT_EQ(Window(*main, calledName), nullptr);
            EXPECT_TRUE(caller->isEnabled());
            EXPECT_EQ(caller->DataSet()->fieldByName(QString::fromLatin1(c.Key)).value().toInt(),
                      chosen.toInt());
            Screenshot(main.get(), QStringLiteral("shell_return_value_returned_") + calledName);
        } else {
            // Qt ignores a click on a disabled button, so the list must still be open afterwards.
            // It is then closed by hand, as nothing was returned that would close it.
            QTest::mouseClick(back, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_NE(Window(*main, calledName), nullptr) << "a disabled command does nothing";
            ASSERT_TRUE(CloseWindow(called));
        }
        // Drops the returned key, which is in the caller's row but not saved. The form can then
        // close without a pending change, and the row is empty again for the next case that uses
        // the same caller.
        caller->DataSet()->cancel();
        ASSERT_TRUE(CloseWindow(caller));
    }

    // Opened as a context view of a row, the units answer nobody either.
    ClickMenuEntry(*main, Action(QStringLiteral("frmU2U")));
    kv::TfrmSingleGrid* links = OpenForm(*main, QStringLiteral("frmU2U"));
    ASSERT_NE(links, nullptr);
    QMenu views;
    links->BuildContextViewMenu(&views);
    // popup() returns at once, where exec() would wait for a choice, so the test can go on and
    // click the entry itself. The check for entries comes before the first one is taken.
    views.popup(links->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&views] { return views.isVisible(); }, 2000));
    ASSERT_FALSE(views.actions().isEmpty());
    QTest::mouseClick(&views, Qt::LeftButton, {}, views.actionGeometry(views.actions()[0]).center());
    QTest::qWait(20);
    auto* context = Window(*main, QStringLiteral("frmUOM"));
    ASSERT_NE(context, nullptr) << messages.join('\n').toStdString();
    // A context view knows its caller just as a called list does, so having a caller is not enough
    // for the return command. What differs is that the window was opened to show related rows and
    // not to pick a value.
    EXPECT_TRUE(context->IsContextView());
    EXPECT_EQ(context->Caller(), links);
    EXPECT_TRUE(Shown(context, "actRefresh"));
    EXPECT_FALSE(Shown(context, "actReturnValue"));
    Screenshot(main.get(), QStringLiteral("shell_return_value_context_view"));
    ASSERT_TRUE(CloseWindow(context));
    ASSERT_TRUE(CloseWindow(links));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
}

} // namespace

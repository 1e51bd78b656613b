// The resource editor on the resource tree's edit sheet as a user reaches it: a double-click on a
// crew or a person shows the editors of that component; typed values are saved with the form tool
// bar; the bar code, login and kiosk buttons are checked and stored; a delete takes the subtree
// or nothing.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/editors/kvCheckComboBox.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvImageEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvLocaleFormats.h"
#include "core/util/kvProperties.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvResourceEdit.h"
#include "domain/assets/kvResourceViewer.h"
#include "platform/data/DataSet.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace assetstest;

namespace {

// Drives the resource tree and its editor through real menu, mouse and key events, then reads the
// database to see what was stored. The usual path is Open, Edit or ClickNodeThenButton, then Type
// or Pick, Save, and finally Of or Value. ShowGridSheet brings the tree back before the next node
// is clicked. An ASSERT inside a helper leaves only that helper, so the calling test goes on
// unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
class ResourceEdit : public AssetsFixture {
protected:
    // The KeyValue entry under frmResource\dtrMaster is blanked after each test, so that a value
    // written there during one test is not found by the next. This comes before the base TearDown,
    // while the fixture is still up.
    void TearDown() override {
        kv::Tools()->WriteIniValue(QStringLiteral("frmResource\\dtrMaster"), QStringLiteral("KeyValue"),
                                   QString(), QString());
        AssetsFixture::TearDown();
    }
    // Opens the resource tree by its menu path and hands back its viewer, or nullptr when no such
    // window came up. Callers check the pointer first and print the collected messages, which tell
    // why it did not open.
    kv::TfrmResourceViewer* Open() {
        shelltest::ClickMenuPath(main->MainMenu(),
                                 {QStringLiteral("actModulesMenu"), QStringLiteral("actResourcesMenu"),
                                  QStringLiteral("actResourceTree")});
        QTest::qWait(20);
        kv::TfrmResourceViewer* viewer = nullptr;
        // The loop does not stop at the first match: windows come in creation order, so with
        // several resource trees open the newest one is returned.
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* tree = qobject_cast<kv::TfrmResourceViewer*>(window->widget())) viewer = tree;
        // A fixed size keeps the row positions and the screenshots the same from run to run. Edit
        // and ClickNodeThenButton click rows without scrolling, so the rows they need must fit
        // into this height.
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 820, 640);
        return viewer;
    }
    // Closes the viewer's window, so that the next Open builds it and its editor afresh.
    static void Close(kv::TfrmResourceViewer* AViewer) {
        // The viewer is the widget inside an MDI sub-window, so its parent is the window to close.
        // The short wait lets the events of the close run before the next Open. The caller's
        // viewer and editor pointers must not be used after this.
        AViewer->parentWidget()->close();
        QTest::qWait(20);
    }
    // Looks a node up by the tree's rescode field, which is not always Resources.resCode: after
    // the crew is saved with code CREW'1 and short name C'1, it is found here as C'1. Every node
    // is expanded first, so that a person below a crew has a row on screen to click. A nullptr
    // means that the tree does not list it, and some tests expect just that.
    static kv::TkvTreeListNode* Find(kv::TfrmResourceViewer* AViewer, const QString& ACode) {
        AViewer->TreeList()->expandAll();
        return treenodes::NodeWithField(AViewer, QStringLiteral("rescode"), ACode);
    }
    // Double-clicks the node: the edit sheet shows its editor.
    kv::TfrmResourceEdit* Edit(kv::TfrmResourceViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        EXPECT_NE(node, nullptr) << ACode.toStdString();
        if (!node) return nullptr;
        // The click point is the middle of the node's cell in the tree column, in viewport
        // coordinates; that is why the event goes to the viewport and not to the tree widget
        // itself.
        const QPoint at = tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center();
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        auto* editor = AViewer->findChild<kv::TfrmResourceEdit*>();
        // findChild also finds an editor that sits on a sheet not being shown, so visibility is
        // what proves that the double-click really switched to the edit sheet. Otherwise the
        // caller gets nullptr.
        return editor && editor->isVisible() ? editor : nullptr;
    }
    // Tool bar actions carry the name of their command with "tb_" in front, so "actSave" is looked
    // for as "tb_actSave" on every bar of the viewer. The result is nullptr when no bar has the
    // action, or when the bar shows it as something other than a tool button.
    static QToolButton* Button(kv::TfrmResourceViewer* AViewer, const QString& AAction) {
        for (auto* bar : AViewer->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + AAction)
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    // Clicks the node, then the bar's button of AAction once the bar has followed the focus.
    void ClickNodeThenButton(kv::TfrmResourceViewer* AViewer, const QString& ACode, const QString& AAction) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center());
        QToolButton* button = Button(AViewer, AAction);
        // A mouse click on a disabled button does nothing, so the helper waits up to two seconds
        // for the bar to enable it. If the button stays disabled, the failure is reported here and
        // not later as a puzzling result.
        ASSERT_TRUE(button && QTest::qWaitFor([button] { return button->isEnabled(); }, 2000));
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
    // Replaces the text of the editor's inner line edit by key strokes, as a user would, so that
    // the editor sees the change as typing. The old text is selected and erased first, which also
    // makes an empty AText clear the field. The focus stays in the line; a caller that needs the
    // field left, as for dates, sends Tab itself.
    static void Type(kv::TfrmResourceEdit* AEditor, const char* AName, const QString& AText) {
        QWidget* editor = AEditor->EditorOf(QString::fromLatin1(AName));
        ASSERT_NE(editor, nullptr) << AName;
        QLineEdit* line = editor->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr) << AName;
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, AText);
    }
    // Presses the form tool bar's save button. It does not tell whether the record was accepted: a
    // declined question or a refused value leaves the editor in its editing state, so callers
    // check IsEditing, IsInserting or the database afterwards.
    static void Save(kv::TfrmResourceViewer* AViewer) {
        QToolButton* save = Button(AViewer, QStringLiteral("actSave"));
        ASSERT_NE(save, nullptr);
        // The bar follows the editor's state on its next update.
        ASSERT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); }, 2000));
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::qWait(20);
    }
    // Names the editors that the current component leaves on the form, in the order of the list
    // below and not in the order on screen; expected lists must follow the same order. All
    // fourteen names together are the full set, which is why a person is checked by the count 14
    // alone.
    static QStringList Shown(kv::TfrmResourceEdit* AEditor) {
        QStringList names;
        for (const char* name :
             {"r_rcLOOK", "lntShortCut", "lntShortText", "e2eFrom", "e2eTo", "r_cocLook", "e2eRowNo",
              "r_subLOOK", "resSubBinding", "resImage", "resCode", "resBarCode", "r_usgLook", "rKiosekBtns"})
            if (QWidget* w = AEditor->EditorOf(QString::fromLatin1(name)); w && !w->isHidden())
                names << QString::fromLatin1(name);
        return names;
    }
    // The text a user sees in an editor.
    static QString Shows(kv::TfrmResourceEdit* AEditor, const char* AName) {
        QWidget* editor = AEditor->EditorOf(QString::fromLatin1(AName));
        QLineEdit* line = editor ? editor->findChild<QLineEdit*>() : nullptr;
        // The marker text keeps a field without an editor apart from an editor that is empty; a
        // check for an empty string would otherwise pass for a wrong name too.
        return line ? line->text() : QStringLiteral("<no editor>");
    }
    // Drops the look-up combo's list down with the arrow key and clicks the row of AValue; the keys
    // the list offered go to AOffered.
    static void Pick(kv::TfrmResourceEdit* AEditor, const char* AName, const char* AKey,
                     const QVariant& AValue, QStringList* AOffered = nullptr) {
        // The combo works on two parallel views of the list: the look-up data set, searched by
        // key, and the table view, clicked by row. Row r of the one is taken as row r of the
        // other.
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(AEditor->EditorOf(QString::fromLatin1(AName)));
        ASSERT_NE(combo, nullptr) << AName;
        QLineEdit* edit = combo->findChild<QLineEdit*>();
        // The keys go to the inner line edit where there is one, since that is the widget holding
        // the focus; a combo without a line edit takes them itself.
        QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        QTableView* view = combo->ListView();
        ASSERT_TRUE(view && combo->IsDroppedDown()) << AName;
        kvdata::DataSet* list = combo->KitLookupDataSet();
        int row = -1;
        // The loop runs to the end even after a match, because AOffered must receive every key on
        // offer. Keys are compared as text, so the integer 2 given by a test matches the key
        // whatever type the data set returns for it.
        for (int r = 0; r < list->recordCount(); ++r) {
            const QVariant key = list->valueAt(r, list->fieldByName(QString::fromLatin1(AKey)));
            if (AOffered) *AOffered << key.toString();
            if (key.toString() == AValue.toString()) row = r;
        }
        ASSERT_GE(row, 0) << AName << " offers " << AValue.toString().toStdString();
        // A hidden column has no rectangle to click, and a key column may well be hidden. The
        // first visible column is therefore used; with columns 0 and 1 hidden the click goes to
        // column 2.
        int column = 0;
        while (column < view->model()->columnCount() && view->isColumnHidden(column))
            ++column;
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTest::qWait(10);
        EXPECT_FALSE(combo->IsDroppedDown()) << AName;
    }
    // Reads one column of the resource with code ACode. NULL comes back as an empty string, so a
    // field cleared to NULL and one holding '' look the same to the caller. The code is put
    // between quotes as it stands, so it must not contain a quote itself.
    QString Of(const char* ACode, const char* AColumn) {
        return Value(QStringLiteral("SELECT COALESCE(%1,'') FROM Resources WHERE resCode='%2'")
                         .arg(QLatin1String(AColumn), QLatin1String(ACode)));
    }
};

// The component decides which editors appear: the crew gets eight of the fourteen, the person all
// of them. Merely looking at both records must raise neither a message nor a question, which the
// last two checks make sure of.
TEST_F(ResourceEdit, ACrewAndAPersonShowTheEditorsOfTheirComponent) {
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW1"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Shown(editor), QStringList({"r_rcLOOK", "lntShortCut", "lntShortText", "e2eFrom", "e2eTo",
                                          "r_cocLook", "e2eRowNo", "resCode"}));
    EXPECT_EQ(Shows(editor, "r_rcLOOK"), QStringLiteral("CREW")) << "the component by its short name";
    Shot(main.get(), QStringLiteral("frmResourceEdit_crew"));
    QTest::keyClick(viewer->TreeList(), Qt::Key_Escape);
    // The tree has to be back in front before the second node can be double-clicked, because the
    // edit sheet covers it after the first.
    viewer->ShowGridSheet();
    editor = Edit(viewer, QStringLiteral("CREW1-P2"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Shown(editor).size(), 14) << Shown(editor).join(u',').toStdString();
    // The path label names the place above the person, so for CREW1-P2 it shows the crew's name
    // and not the person's own.
    EXPECT_EQ(editor->PathLabel()->text(), QStringLiteral("Crew 1"));
    EXPECT_EQ(Shows(editor, "r_rcLOOK"), QStringLiteral("PERS"));
    Shot(main.get(), QStringLiteral("frmResourceEdit_person"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// Ticks and unticks kiosk buttons by keyboard, saves, and opens the person again after each step.
// That covers both directions: from ticks to the stored text of names joined by ";", and from that
// text back to the ticks.
TEST_F(ResourceEdit, KioskButtonsAreStoredByNameAndTickedAgain) {
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P1"));
    ASSERT_NE(editor, nullptr);
    kv::TkvCheckComboBox* kiosk = editor->KioskButtons();
    ASSERT_EQ(kiosk->CheckComboProperties()->Items.size(), 3) << "the three names of setting 7725";
    struct Step {
        QList<int> Toggle; // rows toggled with the list dropped down (F4, arrows, Space)
        const char* Stored;
    };
    // Each step toggles what the step before it left, so their order matters. Rows 0 and 2 are
    // ticked first and give "Orders;Downtimes"; toggling row 0 takes Orders away and leaves
    // "Downtimes"; toggling row 2 leaves nothing, read back as an empty string.
    const Step steps[] = {{{0, 2}, "Orders;Downtimes"}, {{0}, "Downtimes"}, {{2}, ""}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Stored);
        QLineEdit* line = kiosk->LineEdit();
        line->setFocus();
        QTest::keyClick(line, Qt::Key_F4);
        ASSERT_TRUE(kiosk->IsDroppedDown());
        QListWidget* list = kiosk->List();
        for (int row : step.Toggle) {
            // Every toggle starts from row 0 again and walks down with the arrow key, so the row
            // number is also the number of key presses: row 2 needs two.
            list->setCurrentRow(0);
            for (int i = 0; i < row; ++i)
                QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Space);
        }
        QTest::keyClick(list, Qt::Key_Return);
        if (QString::fromLatin1(step.Stored) == QStringLiteral("Orders;Downtimes"))
            Shot(main.get(), QStringLiteral("frmResourceEdit_kiosk_buttons"));
        Save(viewer);
        EXPECT_EQ(Of("CREW2-P1", "resKiosekBtns"), QString::fromLatin1(step.Stored));
        // Opened again: exactly the stored names are ticked.
        viewer->ShowGridSheet();
        // The editor and its combo are fetched anew after reopening, so the ticks below come from
        // the stored record and not from the widget state left by the key strokes.
        editor = Edit(viewer, QStringLiteral("CREW2-P1"));
        ASSERT_NE(editor, nullptr);
        kiosk = editor->KioskButtons();
        QStringList ticked;
        for (int i = 0; i < 3; ++i)
            if (kiosk->CheckComboProperties()->IsChecked(kiosk->EditValue(), i))
                ticked << kiosk->CheckComboProperties()->Items[i].Shown();
        EXPECT_EQ(ticked.join(u';'), QString::fromLatin1(step.Stored));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Two rules meet here: a bar code may be shared after a question, a login may not be shared at
// all. The values contain quotes, so the look-up for duplicates and the update are both exercised
// with text that needs escaping.
TEST_F(ResourceEdit, ABarCodeTwiceAsksAndALoginBelongsToOneResource) {
    // The doubled quote is SQL notation: CREW1-P1 gets the bar code B'7, the same text that the
    // cases below type for CREW2-P2.
    kv::DB()->ExecSQL(QStringLiteral("UPDATE Resources SET resBarCode='B''7' WHERE resCode='CREW1-P1'"),
                      false, true);
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    struct Case {
        const char* What;
        const char* BarCode;
        int Answer;
        const char* Stored;
        int Questions;
    };
    // The cases build on each other. Z'1 is free and saved without a question; B'7 is then
    // declined, so Z'1 from the first case must still be stored; at last B'7 is accepted and both
    // persons carry it.
    const Case cases[] = {
        {"a new bar code", "Z'1", kv::mrYes, "Z'1", 0},
        {"another's bar code, declined", "B'7", kv::mrNo, "Z'1", 1},
        {"another's bar code, accepted", "B'7", kv::mrYes, "B'7", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Questions gather over the whole test, so the list is emptied for each case to make the
        // expected number count that case alone.
        prompts->texts.clear();
        prompts->answer = c.Answer;
        kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P2"));
        ASSERT_NE(editor, nullptr);
        Type(editor, "resBarCode", QString::fromLatin1(c.BarCode));
        Save(viewer);
        EXPECT_EQ(Of("CREW2-P2", "resBarCode"), QString::fromLatin1(c.Stored));
        EXPECT_EQ(prompts->texts.size(), c.Questions) << prompts->texts.join(u'|').toStdString();
        if (c.Questions) {
            EXPECT_EQ(prompts->texts.value(0), QStringLiteral("Given Bar code already exists. Save anyway?"));
        }
        // After No the record is still being edited. It must be cancelled before the tree is shown
        // again, or the next case would start on an unsaved record with the declined bar code in
        // it.
        if (c.Answer == kv::mrNo) {
            EXPECT_TRUE(editor->IsEditing()) << "declined: the record stays unsaved";
            QToolButton* cancel = Button(viewer, QStringLiteral("actCancel"));
            ASSERT_TRUE(cancel && QTest::qWaitFor([cancel] { return cancel->isEnabled(); }, 2000));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        viewer->ShowGridSheet();
    }
    // A login already bound to another resource is refused.
    const QString admin =
        Value(QStringLiteral("SELECT usgID FROM _UsersGroups WHERE usgType=1 ORDER BY usgName"));
    kv::DB()->ExecSQL(
        QStringLiteral("UPDATE Resources SET res_usgID='%1' WHERE resCode='CREW1-P3'").arg(admin), false,
        true);
    prompts->texts.clear();
    // Yes is needed even though the login is what matters here: CREW2-P2 now shares B'7 with
    // CREW1-P1, so saving asks about the bar code again, and only the accepted question lets the
    // save get as far as the login. For the same reason the last text is checked and not the
    // number of texts.
    prompts->answer = kv::mrYes;
    // The person's own login is read before the pick, so that the check at the end compares with
    // what the database really held, be it a login or nothing.
    const QString own = Of("CREW2-P2", "res_usgID");
    kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P2"));
    ASSERT_NE(editor, nullptr);
    Pick(editor, "r_usgLook", "usgId", admin);
    EXPECT_EQ(Shows(editor, "r_usgLook"),
              Value(QStringLiteral("SELECT usgName FROM _UsersGroups WHERE usgID='%1'").arg(admin)));
    Shot(main.get(), QStringLiteral("frmResourceEdit_login_picked"));
    Save(viewer);
    // The bar code it took over above is asked about first.
    EXPECT_EQ(prompts->texts.value(prompts->texts.size() - 1), QStringLiteral("Login already associated."));
    EXPECT_EQ(Of("CREW2-P2", "res_usgID"), own) << "the person keeps the login it had";
    EXPECT_TRUE(editor->IsEditing());
}

// Runs the delete on two crews that differ in one respect: people of the first are named by
// documents, people of the second are freed from every such use beforehand. The first delete must
// leave all rows in place, the second must clear the crew, its people and everything that hangs on
// them.
TEST_F(ResourceEdit, ADeleteTakesTheWholeSubtreeOrNothing) {
    // CREW2-P1 stands in a second resource structure too, with nobody below it there.
    kv::DB()->ExecSQL(QStringLiteral("INSERT INTO EntityStruct (esuID,esuGroup) VALUES (46002,460)"), false,
                      true);
    const QString p1 = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2-P1'"));
    // This second position of CREW2-P1 has no parent and nobody below it, so it must not block the
    // delete; it has to vanish together with the person. Its fixed key lets the check after the
    // delete look for exactly this row.
    kv::DB()->ExecSQL(
        QStringLiteral("INSERT INTO EI2EI (e2eID,e2e_eitID,e2e_esuID,e2eFrom,e2eTo) VALUES "
                       "('A2000000000000000000000000000001','%1',46002,'2003-01-01','2100-01-01')")
            .arg(p1),
        false, true);
    const QString crew1 = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW1'"));
    const QString used =
        Value(QStringLiteral("SELECT COUNT(*) FROM Transactions T INNER JOIN Resources R ON "
                             "R.resId IN (T.trA_resId,T.trB_resId,T.trC_resId) WHERE R.resCode LIKE "
                             "'CREW1%'"));
    // A guard on the demo data: if no document used the first crew's people, the refusal expected
    // below would have no ground and the test would prove nothing.
    ASSERT_NE(used, QStringLiteral("0")) << "the demo's documents use the first crew's people";
    // Any document row naming someone of the second crew in one of the three columns loses all
    // three references. Together with the role rows deleted next, this removes the uses that would
    // have the second delete refused like the first.
    kv::DB()->ExecSQL(
        QStringLiteral("UPDATE Transactions SET trA_resId=NULL,trB_resId=NULL,trC_resId=NULL WHERE "
                       "trA_resId IN (SELECT resId FROM Resources WHERE resCode LIKE 'CREW2%') OR "
                       "trB_resId IN (SELECT resId FROM Resources WHERE resCode LIKE 'CREW2%') OR "
                       "trC_resId IN (SELECT resId FROM Resources WHERE resCode LIKE 'CREW2%')"),
        false, true);
    kv::DB()->ExecSQL(
        QStringLiteral("DELETE FROM Res2CatItemRole WHERE r2c_resId IN (SELECT resId FROM Resources "
                       "WHERE resCode LIKE 'CREW2%')"),
        false, true);
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    prompts->answer = kv::mrYes;
    // A failure inside ClickNodeThenButton does not end the test from here; the checks after each
    // removal then show that nothing was asked or deleted.
    auto remove = [&](const char* ACode) {
        ClickNodeThenButton(viewer, QString::fromLatin1(ACode), QStringLiteral("actDelete"));
    };
    // A person of the first crew is used by documents: nothing of the crew goes.
    remove("CREW1");
    EXPECT_TRUE(
        prompts->texts.contains(QStringLiteral("Record is used in Transactions and cannot be deleted.")))
        << prompts->texts.join(u'|').toStdString();
    // Four rows are the crew itself and its three people. If the delete had worked its way through
    // the people before meeting the one in use, fewer would be left.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Resources WHERE resCode LIKE 'CREW1%'")),
              QStringLiteral("4"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID='%1'").arg(crew1)),
              QStringLiteral("1"));

    // The second crew: every person, their positions elsewhere, names and entities, then the crew.
    prompts->texts.clear();
    remove("CREW2");
    // Each entry is the tail of a COUNT statement, table and condition together, and must give 0.
    // The last one looks for entity items of entity 460 that no longer have a resource, which
    // would be leftovers of a half-done delete.
    for (const char* table :
         {"Resources WHERE resCode LIKE 'CREW2%'", "EI2EI WHERE e2eID='A2000000000000000000000000000001'",
          "_LangText WHERE lnt_obtID=123 AND lntShortcut LIKE 'CREW2%'",
          "EntityItem WHERE eitID NOT IN (SELECT resId FROM Resources) AND eit_entID=460"})
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), QStringLiteral("0"))
            << table;
    // The tree must have dropped the crew too, without the viewer being opened again.
    EXPECT_EQ(Find(viewer, QStringLiteral("CREW2")), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The counterpart of the harmless second position in the test before: here someone stands below
// the person in the other structure, and deleting the person would leave CREW2-P3 there under a
// parent that is gone. The delete must be refused with a message of its own.
TEST_F(ResourceEdit, APersonBelowWhomOthersStandElsewhereIsNotDeleted) {
    // CREW2-P2 heads a crew of the second structure, where CREW2-P3 stands below it.
    kv::DB()->ExecSQL(QStringLiteral("INSERT INTO EntityStruct (esuID,esuGroup) VALUES (46002,460)"), false,
                      true);
    const QString p2 = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2-P2'"));
    const QString p3 = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2-P3'"));
    kv::DB()->ExecSQL(
        QStringLiteral("INSERT INTO EI2EI (e2eID,e2e_eitID,e2e_esuID,e2eFrom,e2eTo) VALUES "
                       "('A2000000000000000000000000000002','%1',46002,'2003-01-01','2100-01-01')")
            .arg(p2),
        false, true);
    // CREW2-P3's row names its parent twice, by the position (e2eParent_e2eID) and by the item
    // standing there (e2eParent_eitID). Both have to point at CREW2-P2 for it to stand below that
    // person.
    kv::DB()->ExecSQL(
        QStringLiteral("INSERT INTO EI2EI (e2eID,e2e_eitID,e2eParent_e2eID,e2eParent_eitID,e2e_esuID,"
                       "e2eFrom,e2eTo) VALUES ('A2000000000000000000000000000003','%1','"
                       "A2000000000000000000000000000002','%2',46002,'2003-01-01','2100-01-01')")
            .arg(p3, p2),
        false, true);
    // All references from documents and roles are removed, so that the only thing left to stop the
    // delete is the other structure, and the message checked below cannot be hidden by an earlier
    // refusal.
    kv::DB()->ExecSQL(QStringLiteral("UPDATE Transactions SET trA_resId=NULL,trB_resId=NULL,trC_resId=NULL"),
                      false, true);
    kv::DB()->ExecSQL(QStringLiteral("DELETE FROM Res2CatItemRole"), false, true);
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr);
    prompts->answer = kv::mrYes;
    ASSERT_NO_FATAL_FAILURE(
        ClickNodeThenButton(viewer, QStringLiteral("CREW2-P2"), QStringLiteral("actDelete")));
    EXPECT_TRUE(prompts->texts.contains(
        QStringLiteral("Record is used in another resource structure and cannot be deleted.")))
        << prompts->texts.join(u'|').toStdString();
    // Two positions must remain, the one in the main structure and the one added above. A count of
    // 1 would mean that the delete had begun before it was refused.
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_eitID='%1'").arg(p2)),
              QStringLiteral("2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Resources WHERE resId='%1'").arg(p2)),
              QStringLiteral("1"));
}

// Pastes three kinds of clipboard content into the photo with Ctrl+V and reads the stored bytes
// after each. Only the first is a picture; the other two must each bring one message and leave the
// photo of the first case as it was.
TEST_F(ResourceEdit, APastedPhotoIsKeptAsJpegAndWhatIsNoPictureIsRefused) {
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    enum Held { Picture, Text, Bytes };
    struct Case {
        const char* What;
        Held Clipboard;
        bool Stored; // a JPEG is stored afterwards
        int Messages;
    };
    // The picture has to come first, because the two refusals compare with the photo it stored.
    // That is also why they expect a JPEG in the database although their own content is turned
    // down.
    const Case cases[] = {
        {"a picture of another format", Picture, true, 0},
        {"text that is no picture: the photo stays", Text, true, 1},
        {"a copied file whose bytes are no picture: the photo stays", Bytes, true, 1},
    };
    QByteArray kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P3"));
        ASSERT_NE(editor, nullptr);
        if (c.Clipboard == Picture) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(QColor(30, 120, 200));
            QApplication::clipboard()->setImage(image);
        } else if (c.Clipboard == Text) {
            QApplication::clipboard()->setText(QStringLiteral("not a picture"));
        } else {
            auto* file = new QMimeData;
            // The data claims to be image/png and even begins like a PNG file, but the rest is
            // plain text. Going by the declared type would accept it; only decoding the bytes
            // shows that it is no picture.
            file->setData(QStringLiteral("image/png"), QByteArray("\x89PNG but not really a picture"));
            // The clipboard takes ownership of the mime data, so it is not deleted here.
            QApplication::clipboard()->setMimeData(file);
        }
        kv::TkvDBImage* photo = editor->Photo();
        photo->setFocus();
        // Setting the focus on the photo may pass it on to an inner widget. The key goes to
        // whichever widget has the focus, and to the photo itself if there is none.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : photo;
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QTest::qWait(20);
        // A refused paste changes nothing, so the save button would stay disabled and Save would
        // fail waiting for it. Saving is therefore done only when the paste really put the record
        // into editing.
        if (editor->IsEditing() || editor->IsInserting()) Save(viewer);
        EXPECT_EQ(prompts->texts.size(), c.Messages) << prompts->texts.join(u'|').toStdString();
        std::unique_ptr<kvdata::DataSet> row(kv::DB()->CreateDataSet(
            QStringLiteral("SELECT resImage FROM Resources WHERE resCode='CREW2-P3'"), false, true));
        row->open();
        const QByteArray stored = row->field(0)->value().toByteArray();
        // Every JPEG stream starts with the bytes FF D8, so this tells that the image was
        // converted and not stored in the format it had on the clipboard. On failure the first
        // eight bytes are printed in hex.
        EXPECT_EQ(stored.startsWith("\xFF\xD8"), c.Stored) << stored.left(8).toHex().toStdString();
        if (c.Clipboard == Picture)
            kept = stored;
        else
            EXPECT_EQ(stored, kept) << "the old photo is kept";
        if (c.Clipboard == Picture) Shot(main.get(), QStringLiteral("frmResourceEdit_photo"));
        viewer->ShowGridSheet();
    }
}

// Creates a person by picking the component and a partner and typing only the code. The short name
// and the name are left untouched on purpose: what _LangText holds after the save can only come
// from the partner.
TEST_F(ResourceEdit, ANewPersonUnderACrewTakesThePartnersNamesInEveryLanguage) {
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(
        ClickNodeThenButton(viewer, QStringLiteral("CREW2"), QStringLiteral("actNewChild")));
    // A new record opens the editor without a double-click, so it is taken from the viewer
    // directly, and IsInserting proves that the command really began a new resource.
    auto* editor = viewer->findChild<kv::TfrmResourceEdit*>();
    ASSERT_TRUE(editor && editor->IsInserting());
    EXPECT_EQ(Shown(editor), QStringList({"r_rcLOOK"})) << "no component yet: the component only";
    // Under a crew the rules offer people only.
    QStringList offered;
    // The list is checked by way of the pick: offered collects every key in it, and it must be the
    // component 2 alone. Once that is chosen, the other editors appear, and the next line counts
    // them.
    Pick(editor, "r_rcLOOK", "rcId", 2, &offered);
    EXPECT_EQ(offered, QStringList({"2"}));
    EXPECT_EQ(Shown(editor).size(), 14) << Shown(editor).join(u',').toStdString();
    const QString partner = Value(QStringLiteral("SELECT subId FROM Subjects ORDER BY subShortName"));
    const QString shortName =
        Value(QStringLiteral("SELECT subShortName FROM Subjects WHERE subId='%1'").arg(partner));
    const QString name = Value(QStringLiteral("SELECT subName FROM Subjects WHERE subId='%1'").arg(partner));
    Pick(editor, "r_subLOOK", "subId", partner);
    Type(editor, "resCode", QStringLiteral("CREW2-P4"));
    Shot(main.get(), QStringLiteral("frmResourceEdit_new_person"));
    Save(viewer);
    EXPECT_FALSE(editor->IsInserting()) << prompts->texts.join(u'|').toStdString();
    const QString resource = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2-P4'"));
    ASSERT_FALSE(resource.isEmpty());
    // Each row is folded into one text of language, short name and name. One row for 1029 and one
    // for 1033 are expected, both with the partner's names, although the user works in a single
    // language.
    EXPECT_EQ(Column(QStringLiteral("SELECT CAST(lnt_lngID AS varchar(10)) + ':' + lntShortcut + ':' + "
                                    "lntShortText FROM _LangText WHERE "
                                    "lnt_obtID=123 AND lntObjectID='%1' ORDER BY lnt_lngID")
                         .arg(resource)),
              QStringList({QStringLiteral("1029:%1:%2").arg(shortName, name),
                           QStringLiteral("1033:%1:%2").arg(shortName, name)}));
    // The person must hang below the crew whose node was clicked when the new child was asked for,
    // and the entity item checked next must belong to entity 460.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT E.e2eParent_eitID FROM EI2EI E WHERE E.e2e_eitID='%1'").arg(resource)),
        Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW2'")));
    EXPECT_EQ(Value(QStringLiteral("SELECT eit_entID FROM EntityItem WHERE eitID='%1'").arg(resource)),
              QStringLiteral("460"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Where a new resource stands and for how long: at the top under the root entity from the
// configured default day (setting 7726) until 2100; under a crew valid from a later day, from that
// day until the crew's end.
TEST_F(ResourceEdit, ANewResourceTakesItsPlaceAndValidityFromWhereItIsMade) {
    // The crew gets a validity narrower than the default one at both ends, so a child that took
    // the general default would show the wrong dates. The range also has to include the viewer's
    // date, or a tree filtered by date would not list the crew to be clicked.
    kv::DB()->ExecSQL(QStringLiteral("UPDATE EI2EI SET e2eFrom='2010-05-01 00:00:00.000',e2eTo='2030-12-31 "
                                     "00:00:00.000' WHERE e2e_eitID=(SELECT resId FROM Resources WHERE "
                                     "resCode='CREW2')"),
                      false, true);
    struct Case {
        const char* What;
        const char* Focused; // the node clicked first
        const char* Command;
        int Component;
        const char* Code;
        const char* Parent; // the parent's code; empty: the top
        const char* From;
        const char* Till;
    };
    // actNew with CREW1 focused makes a crew beside it at the top and not a child of it, so its
    // parent is empty. actNewChild on CREW2 makes a person below that crew, with the crew's dates
    // in place of 2003-01-01 and 2100-01-01.
    const Case cases[] = {
        {"a crew at the top", "CREW1", "actNew", 1, "CREW9", "", "2003-01-01", "2100-01-01"},
        {"a person under a crew valid from later", "CREW2", "actNewChild", 2, "CREW2-P9", "CREW2",
         "2010-05-01", "2030-12-31"},
    };
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_NO_FATAL_FAILURE(
            ClickNodeThenButton(viewer, QString::fromLatin1(c.Focused), QString::fromLatin1(c.Command)));
        auto* editor = viewer->findChild<kv::TfrmResourceEdit*>();
        ASSERT_TRUE(editor && editor->IsInserting());
        Pick(editor, "r_rcLOOK", "rcId", c.Component);
        Type(editor, "resCode", QString::fromLatin1(c.Code));
        // No partner is picked here to supply the names, so the short name is typed as well, using
        // the code itself.
        Type(editor, "lntShortCut", QString::fromLatin1(c.Code));
        Shot(main.get(), QStringLiteral("frmResourceEdit_new_%1").arg(QLatin1String(c.Code)));
        Save(viewer);
        EXPECT_FALSE(editor->IsInserting()) << prompts->texts.join(u'|').toStdString();
        // Place and validity are read as one text: parent position, parent item, from, till. Style
        // 120 cut to ten characters gives dates as 2010-05-01. A row without a parent position
        // shows "none" there, since joining a NULL would make the whole text NULL.
        const QString placed = Value(
            QStringLiteral("SELECT COALESCE(E.e2eParent_e2eID,'none') + '/' + E.e2eParent_eitID + '/' + "
                           "CONVERT(varchar(10),E.e2eFrom,120) + '/' + CONVERT(varchar(10),E.e2eTo,120) FROM "
                           "EI2EI E INNER JOIN Resources R ON R.resId=E.e2e_eitID WHERE R.resCode='%1' AND "
                           "E.e2e_esuID=46001")
                .arg(QLatin1String(c.Code)));
        // An empty Parent means the top, where there is no parent position but still a parent
        // item, the root. For a crew as parent, its own position key and resource id are read, in
        // the same order as in the text above.
        const QString parent =
            *c.Parent
                ? Value(QStringLiteral("SELECT E.e2eID + '/' + R.resId FROM EI2EI E INNER JOIN Resources R "
                                       "ON R.resId=E.e2e_eitID WHERE R.resCode='%1'")
                            .arg(QLatin1String(c.Parent)))
                : QStringLiteral("none/E68277CAD2BC47DEBF75ED65E2C7C73A");
        EXPECT_EQ(placed, parent + u'/' + QLatin1String(c.From) + u'/' + QLatin1String(c.Till));
        viewer->ShowGridSheet();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The partner's codes are shown in editors that follow the picked partner. Two partners are picked
// one after the other: the first shows that empty fields are filled, the second that values
// already shown are replaced.
TEST_F(ResourceEdit, APickedPartnerShowsItsCodesAtOnce) {
    const QStringList partners =
        Column(QStringLiteral("SELECT subId FROM Subjects ORDER BY subShortName")).mid(0, 2);
    ASSERT_EQ(partners.size(), 2);
    struct Case {
        const char* OrgCode;
        const char* VatCode;
    };
    const Case cases[] = {{"O'1", "CZ'11"}, {"O2", "CZ22"}};
    for (int i = 0; i < 2; ++i)
        kv::DB()->ExecSQL(
            QStringLiteral("UPDATE Subjects SET subOrgCode=%1,subVatRegisterCode=%2 WHERE subId='%3'")
                .arg(kv::DB()->VarToSQL(QString::fromLatin1(cases[i].OrgCode)),
                     kv::DB()->VarToSQL(QString::fromLatin1(cases[i].VatCode)), partners[i]),
            false, true);
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P1"));
    ASSERT_NE(editor, nullptr);
    // The lambda refers to the editor variable and not to the widget it points at now, so after
    // the person is opened again it reads the new editor.
    const auto codes = [&] {
        return QStringList({Shows(editor, "SubOrgCodeLook"), Shows(editor, "subShortNameLook"),
                            Shows(editor, "SubVatRegisterCodeLook")});
    };
    EXPECT_EQ(codes(), QStringList({QString(), QString(), QString()})) << "no partner yet";
    QStringList expected;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].OrgCode);
        Pick(editor, "r_subLOOK", "subId", partners[i]);
        expected = {
            QString::fromLatin1(cases[i].OrgCode),
            Value(QStringLiteral("SELECT subShortName FROM Subjects WHERE subId='%1'").arg(partners[i])),
            QString::fromLatin1(cases[i].VatCode)};
        EXPECT_EQ(codes(), expected) << "the codes follow the picked partner before any save";
        if (i == 0) Shot(main.get(), QStringLiteral("frmResourceEdit_partner_picked"));
    }
    // Only the second pick is ever saved. The stored partner must therefore be partners[1], and
    // the codes seen after reopening are those kept in expected from the last round.
    Save(viewer);
    EXPECT_EQ(Of("CREW2-P1", "res_subId"), partners[1]);
    viewer->ShowGridSheet();
    // Bound to the partner, the person now goes by the partner's short name.
    editor = Edit(viewer, expected[1]);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(codes(), expected) << "opened again";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Setting 7725 as an administrator may type it: empty names (doubled, leading or trailing ";",
// blanks only) give no button, and what is stored holds the real names only.
TEST_F(ResourceEdit, KioskSettingsWithEmptyNamesSkipThem) {
    struct Case {
        const char* Setting;
        QStringList Offered;
    };
    // "Orders;;Downtimes;" has one empty name in the middle and one at the end and gives two
    // buttons. ";Orders; ;Reports " also has a name of blanks only, and the blank after Reports is
    // trimmed off. ";;" leaves no button at all.
    const Case cases[] = {
        {"Orders;;Downtimes;", {"Orders", "Downtimes"}},
        {";Orders; ;Reports ", {"Orders", "Reports"}},
        {";;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Setting);
        // The ticks stored by the case before are cleared. Space toggles a row, so a name still
        // ticked would be unticked by the key strokes below instead of being chosen.
        kv::DB()->ExecSQL(QStringLiteral("UPDATE Resources SET resKiosekBtns=NULL WHERE resCode='CREW2-P1'"),
                          false, true);
        kv::DB()->ExecSQL(QStringLiteral("UPDATE _Params SET paramValText=%1 WHERE paramGroup=0 AND "
                                         "paramCode=7725")
                              .arg(kv::DB()->VarToSQL(QString::fromLatin1(c.Setting))),
                          false, true);
        kv::TfrmResourceViewer* viewer = Open();
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P1"));
        ASSERT_NE(editor, nullptr);
        kv::TkvCheckComboBox* kiosk = editor->KioskButtons();
        QStringList offered;
        for (const auto& item : kiosk->CheckComboProperties()->Items)
            offered << item.Shown();
        EXPECT_EQ(offered, c.Offered);
        // With nothing on offer there is no row to tick, so the case ";;" ends with the check of
        // the empty list.
        if (!c.Offered.isEmpty()) {
            // Every offered name ticked (F4, then Space on each row) and saved.
            QLineEdit* line = kiosk->LineEdit();
            line->setFocus();
            QTest::keyClick(line, Qt::Key_F4);
            ASSERT_TRUE(kiosk->IsDroppedDown());
            QListWidget* list = kiosk->List();
            list->setCurrentRow(0);
            for (int row = 0; row < c.Offered.size(); ++row) {
                // The walk starts on row 0, so the arrow key is pressed only before the second and
                // later rows; each Space then ticks the row just reached.
                if (row > 0) QTest::keyClick(list, Qt::Key_Down);
                QTest::keyClick(list, Qt::Key_Space);
            }
            if (offered.last() == QStringLiteral("Downtimes"))
                Shot(list->window(), QStringLiteral("frmResourceEdit_kiosk_buttons_empty_names_skipped"));
            QTest::keyClick(list, Qt::Key_Return);
            Save(viewer);
            EXPECT_EQ(Of("CREW2-P1", "resKiosekBtns"), c.Offered.join(u';'));
        }
        Close(viewer);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// Quotes typed into the code, the short name and the name are stored as typed and shown again:
// they never end a literal of a statement.
TEST_F(ResourceEdit, QuotesTypedIntoNamesAreStoredAndShownUnchanged) {
    struct Case {
        const char* Field;
        const char* Typed;
        const char* Stored; // the statement reading it back, on :id (the resource)
    };
    const Case cases[] = {
        {"resCode", "CREW'1", "SELECT resCode FROM Resources WHERE resId=:id"},
        {"lntShortCut", "C'1",
         "SELECT lntShortcut FROM _LangText WHERE lnt_obtID=123 AND lntObjectID=:id "
         "AND lnt_lngID=:lng"},
        {"lntShortText", "O'Neill's crew'); DELETE FROM Resources;--",
         "SELECT lntShortText FROM _LangText WHERE lnt_obtID=123 AND lntObjectID=:id AND lnt_lngID=:lng"},
    };
    // The id is read while the code is still CREW1. The test changes that code, so afterwards only
    // the id leads to the record.
    const QString crew = Value(QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW1'"));
    const QString resources = Value(QStringLiteral("SELECT COUNT(*) FROM Resources"));
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW1"));
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
        Type(editor, c.Field, QString::fromLatin1(c.Typed));
    Shot(main.get(), QStringLiteral("frmResourceEdit_crew_quotes_typed"));
    Save(viewer);
    EXPECT_FALSE(editor->IsEditing()) << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Resources")), resources);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        // The placeholders are filled in as text: :id with the crew's id in quotes, :lng with the
        // number of the program's current language, the one the names were typed in. The statement
        // for resCode has no :lng, and there the second replacement changes nothing.
        const QString sql = QString::fromLatin1(c.Stored)
                                .replace(QStringLiteral(":id"), QStringLiteral("'%1'").arg(crew))
                                .replace(QStringLiteral(":lng"), QString::number(kv::App()->GetLangID()));
        EXPECT_EQ(Value(sql), QString::fromLatin1(c.Typed));
    }
    // Opened again: the tree names the crew by its new short name, the editors show what was typed.
    viewer->ShowGridSheet();
    editor = Edit(viewer, QStringLiteral("C'1"));
    ASSERT_NE(editor, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(Shows(editor, c.Field), QString::fromLatin1(c.Typed)) << c.Field;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A person's validity typed so that it no longer covers the viewer's date: once saved, the tree
// no longer shows the person; without a validity date every position stays.
TEST_F(ResourceEdit, AValidityMovedOffTheViewersDateDropsTheNode) {
    struct Case {
        const char* Person;
        const char* Field;
        int Days; // from today
        bool UseDate;
        bool Shown;
    };
    // An end set to yesterday and a start set to tomorrow both leave today outside the validity,
    // so the node goes. The third case repeats the end of yesterday with the validity date
    // switched off, and the node stays.
    const Case cases[] = {
        {"CREW2-P1", "e2eTo", -1, true, false},
        {"CREW2-P2", "e2eFrom", 1, true, false},
        {"CREW2-P3", "e2eTo", -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Person);
        kv::TfrmResourceViewer* viewer = Open();
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        // A click toggles the check box, so it is clicked only if its state differs from the
        // wanted one; the ASSERT after it makes sure that the click took effect.
        if (viewer->UseValidityDate()->isChecked() != c.UseDate)
            QTest::mouseClick(viewer->UseValidityDate(), Qt::LeftButton);
        ASSERT_EQ(viewer->UseValidityDate()->isChecked(), c.UseDate);
        kv::TfrmResourceEdit* editor = Edit(viewer, QString::fromLatin1(c.Person));
        ASSERT_NE(editor, nullptr);
        const QDate date = QDate::currentDate().addDays(c.Days);
        // The date is typed in the program's own short format, since the editor reads it by that
        // format. Tab then leaves the field, so that the typed text is taken over as a date before
        // the save button is pressed.
        Type(editor, c.Field, date.toString(kv::LocaleFormats()->ShortDateFormat));
        QTest::keyClick(editor->EditorOf(QString::fromLatin1(c.Field))->findChild<QLineEdit*>(), Qt::Key_Tab);
        Save(viewer);
        EXPECT_FALSE(editor->IsEditing()) << prompts->texts.join(u'|').toStdString();
        // The check in the database is limited to structure 46001 and uses the ISO form on both
        // sides, so it does not depend on the display format used for typing.
        EXPECT_EQ(Value(QStringLiteral("SELECT CONVERT(varchar(10),%1,120) FROM EI2EI E INNER JOIN Resources "
                                       "R ON R.resId=E.e2e_eitID WHERE R.resCode='%2' AND E.e2e_esuID=46001")
                            .arg(QLatin1String(c.Field), QLatin1String(c.Person))),
                  date.toString(Qt::ISODate));
        viewer->ShowGridSheet();
        Shot(main.get(),
             QStringLiteral("TfrmResourceViewer_%1_%2_saved")
                 .arg(QLatin1String(c.Field), c.UseDate ? QStringLiteral("with_validity_date")
                                                        : QStringLiteral("without_validity_date")));
        EXPECT_EQ(Find(viewer, QString::fromLatin1(c.Person)) != nullptr, c.Shown);
        // Only the person may drop out. Finding the crew as well shows that the tree was really
        // loaded, so that the absence of a person is not just that of an empty tree.
        EXPECT_NE(Find(viewer, QStringLiteral("CREW2")), nullptr) << "the crew stays";
        Close(viewer);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

namespace {

// The look-ups with a form registered for their field, as an administrator registers them.
class ResourceEditListButtons : public ResourceEdit {
protected:
    void BeforeMainWindow() override {
        // Each row ties a form to the end of a field name: "_cocId" covers res_cocId, "_subId"
        // covers res_subId and "_rcId" covers res_rcId. They are written before the main window
        // exists, so every viewer opened in these tests finds them.
        ASSERT_TRUE(kv::DB()->ExecSQL(
            QStringLiteral(
                "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
                "('2E51000000000000000000000000000A','frmCostCenters','_cocId',1),"
                "('2E51000000000000000000000000000B','vwSubjectsTree','_subId',1),"
                "('2E51000000000000000000000000000C','frmResComp','_rcId',1)"),
            false, true));
    }
    // The newest window of the main window's area.
    QWidget* NewestWindow() {
        // Creation order is asked for by name, because the last window in it is the newest
        // whichever window is active or on top.
        const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        return windows.isEmpty() ? nullptr : windows.last()->widget();
    }
    // Clicks the row (a grid) or node (a tree) of the called form whose AKey is AValue.
    static void ClickRow(QWidget* ACalled, const QString& AKey, const QString& AValue) {
        if (auto* viewer = qobject_cast<kv::TkvViewer*>(ACalled); viewer && viewer->IsTreeView()) {
            kv::TkvTreeList* tree = viewer->TreeList();
            tree->expandAll();
            kv::TkvTreeListNode* node = treenodes::NodeWithField(viewer, AKey, AValue);
            ASSERT_NE(node, nullptr) << AValue.toStdString() << " is listed";
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, treenodes::ScrolledRowCentre(tree, node));
            return;
        }
        auto* list = ACalled->findChild<kv::TkvGridDBTableView*>();
        ASSERT_NE(list, nullptr) << ACalled->objectName().toStdString();
        kvdata::DataSet* rows = list->dataSet();
        // All records are fetched first, so that the wanted key is found even when it stands
        // beyond the rows loaded for display.
        rows->fetchAll();
        int row = -1;
        for (int r = 0; r < list->rowCount() && row < 0; ++r) {
            // Record numbers start at 1 and view rows at 0, so view row 3 is record 4. The search
            // moves the data set's current record; the click at the end puts the focus on the
            // wanted row.
            rows->setRecNo(r + 1);
            if (rows->fieldByName(AKey).asString().trimmed() == AValue) row = r;
        }
        ASSERT_GE(row, 0) << AValue.toStdString() << " is listed";
        // The click needs a cell with a place on screen, so the first visible column is used, and
        // the row is scrolled into view before its rectangle is asked for.
        kvgrid::GridColumn* shown = nullptr;
        for (int i = 0; i < list->columnCount() && !shown; ++i)
            if (list->column(i)->isVisible()) shown = list->column(i);
        ASSERT_NE(shown, nullptr);
        list->makeRowVisible(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(row, shown).center());
    }
};

// The second button ("...") of a look-up opens the form registered for its field; the row the user
// returns from there becomes the field's value and the look-up shows it.
TEST_F(ResourceEditListButtons, TheListButtonOfALookupOpensItsFormAndTheReturnedRowLands) {
    struct Case {
        const char* Look;    // the look-up editor
        const char* Field;   // its key field
        const char* ListKey; // the key of the called form's rows
        const char* Wanted;  // the row to return
        const char* Shown;   // what the look-up shows then
    };
    // Wanted is a query, so the row comes from the data at hand: the cost centre with the highest
    // id, and the last partner by short name that has no partners below it. Shown differs too: a
    // cost centre appears by its short name in language 1033, a partner by its full name.
    const Case cases[] = {
        {"r_cocLook", "res_cocId", "cocId", "SELECT TOP 1 cocId FROM CostCentre ORDER BY cocId DESC",
         "SELECT lntShortcut FROM _LangText WHERE lnt_obtID=118 AND lnt_lngID=1033 AND lntObjectID='%1'"},
        {"r_subLOOK", "res_subId", "subId",
         "SELECT TOP 1 subId FROM Subjects S WHERE NOT EXISTS(SELECT * FROM Subjects C WHERE "
         "C.subParent_subId=S.subId) ORDER BY subShortName DESC",
         "SELECT subName FROM Subjects WHERE subId='%1'"},
    };
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Look);
        const QString wanted = Value(QLatin1String(c.Wanted));
        ASSERT_FALSE(wanted.isEmpty());
        kv::TfrmResourceEdit* editor = Edit(viewer, QStringLiteral("CREW2-P1"));
        ASSERT_NE(editor, nullptr);
        QWidget* combo = editor->EditorOf(QLatin1String(c.Look));
        ASSERT_TRUE(combo && combo->isVisible());
        const QList<QToolButton*> buttons = combo->findChildren<QToolButton*>();
        // The buttons come in the order they were created: index 0 drops the list down, index 1
        // opens the registered form. The count is checked first, as without a registration for the
        // field there would be no second one to click.
        ASSERT_EQ(buttons.size(), 2) << "the drop-down and the list button";
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QTest::qWait(30);
        QWidget* called = NewestWindow();
        // The newest window must not be the resource viewer itself; if it is, the button opened
        // nothing, and the collected messages are printed to tell why.
        ASSERT_TRUE(called && called != viewer) << messages.join(u'|').toStdString();
        shelltest::ResizeWindow(called->parentWidget(), 700, 420);
        ASSERT_NO_FATAL_FAILURE(ClickRow(called, QLatin1String(c.ListKey), wanted));
        QApplication::processEvents();
        Shot(main.get(),
             QStringLiteral("%1_called_from_%2").arg(called->objectName(), QLatin1String(c.Look)));
        QToolButton* back = nullptr;
        for (auto* bar : called->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_actReturnValue"))
                    back = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        // The return button is enabled only after the called form has followed the click on the
        // row, so the test waits until it can be seen and pressed.
        ASSERT_TRUE(back && QTest::qWaitFor([back] { return back->isVisible() && back->isEnabled(); }, 2000));
        QTest::mouseClick(back, Qt::LeftButton);
        QTest::qWait(30);
        // The value is checked three times on its way: in the editor's field right after the
        // return, in the text the look-up shows, and after the save in the table. Blanks around
        // the key are trimmed before comparing.
        EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QLatin1String(c.Field))).trimmed(), wanted)
            << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
        EXPECT_EQ(Shows(editor, c.Look), Value(QString::fromLatin1(c.Shown).arg(wanted)));
        Shot(main.get(),
             QStringLiteral("frmResourceEdit_list_button_returned_%1").arg(QLatin1String(c.Look)));
        Save(viewer);
        EXPECT_EQ(Of("CREW2-P1", c.Field), wanted);
        viewer->ShowGridSheet();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The component's list button calls the component list: on a new resource the component
// returned there is taken; once the resource's use locks its component (a person documents name)
// the list is only looked at and nothing returned from it lands.
TEST_F(ResourceEditListButtons, ALockedLookupTakesNothingThroughItsListButton) {
    struct Case {
        const char* What;
        const char* Node;
        const char* Command; // empty: a double-click opens the node
        bool Locked;
        const char* Picked; // the component returned
        const char* After;  // the component afterwards
    };
    // The new person is offered component 2 and takes it. CREW1-P1 is a person already and has
    // component 1 returned to it, so a value that slipped through would show as 1 instead of 2.
    const Case cases[] = {
        {"a new person", "CREW2", "actNewChild", false, "2", "2"},
        {"a person documents name", "CREW1-P1", "", true, "1", "2"},
    };
    kv::TfrmResourceViewer* viewer = Open();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kv::TfrmResourceEdit* editor = nullptr;
        if (*c.Command) {
            ASSERT_NO_FATAL_FAILURE(
                ClickNodeThenButton(viewer, QString::fromLatin1(c.Node), QString::fromLatin1(c.Command)));
            editor = viewer->findChild<kv::TfrmResourceEdit*>();
        } else {
            editor = Edit(viewer, QString::fromLatin1(c.Node));
        }
        ASSERT_NE(editor, nullptr);
        auto* combo = qobject_cast<kv::TkvCustomEdit*>(editor->EditorOf(QStringLiteral("r_rcLOOK")));
        ASSERT_TRUE(combo && combo->isVisible());
        // The look-up must be read-only for the locked person, yet its list button is still there
        // and is clicked in both cases: looking at the list stays possible.
        EXPECT_EQ(combo->KitIsReadOnly(), c.Locked);
        const QList<QToolButton*> buttons = combo->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QTest::qWait(30);
        QWidget* called = NewestWindow();
        ASSERT_TRUE(called && called != viewer) << "the component list opens";
        shelltest::ResizeWindow(called->parentWidget(), 700, 420);
        ASSERT_NO_FATAL_FAILURE(ClickRow(called, QStringLiteral("rcId"), QLatin1String(c.Picked)));
        QApplication::processEvents();
        Shot(main.get(), QStringLiteral("frmResComp_called_%1")
                             .arg(c.Locked ? QStringLiteral("locked") : QStringLiteral("free")));
        QToolButton* back = nullptr;
        for (auto* bar : called->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_actReturnValue") && a->isVisible())
                    back = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        // For the locked look-up two outcomes are accepted: the called form offers no usable
        // return button, or it offers one and pressing it has no effect. In the first case the
        // form is closed by hand, so that the viewer is in front again.
        if (back && back->isEnabled()) {
            QTest::mouseClick(back, Qt::LeftButton);
            QTest::qWait(30);
        } else {
            EXPECT_TRUE(c.Locked) << "a new resource takes the component returned";
            called->parentWidget()->close();
            QTest::qWait(20);
        }
        EXPECT_EQ(kv::VarToStr(editor->GetFieldValue(QStringLiteral("res_rcId"))), QLatin1String(c.After));
        if (c.Locked) {
            EXPECT_FALSE(editor->IsEditing()) << "nothing changed";
        } else {
            // The new person is never saved. Cancelling the insert leaves no half-made record
            // behind, and the second case can start from the tree.
            QToolButton* cancel = Button(viewer, QStringLiteral("actCancel"));
            ASSERT_TRUE(cancel && QTest::qWaitFor([cancel] { return cancel->isEnabled(); }, 2000));
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTest::qWait(20);
        }
        viewer->ShowGridSheet();
    }
}

} // namespace

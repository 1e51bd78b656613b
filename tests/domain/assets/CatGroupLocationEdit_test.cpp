// The group and location editors on the edit sheets of their trees, as a user works them: a node
// clicked, a record button of the form's tool bar pressed, names typed, saved; a node deleted with
// everything below it unless something still stands on the subtree.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatGroupLocationEdit.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace assetstest;

namespace {

// What differs between the two trees, so that the same helpers and tests can work either. Code
// tells the kinds apart by the address of kGroups and kLocations, so pass those two objects
// themselves, not a copy.
struct TreeKind {
    const char* Form;
    const char* Editor;
    const char* CodeColumn;
    const char* KeyOfCode; // the key of the node shown as %1
};

// A group's code is the shortcut among its language texts, not a column of its own table. The
// query names no language, so one group may match once per language; those rows share one
// lntObjectID and Value takes the first.
const TreeKind kGroups{"vwCatGroups", "frmCatGroupEdit", "catgCode",
                       "SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='%1'"};
// A location's code is a column of its own row, so no language text is involved.
const TreeKind kLocations{"vwCatLocations", "frmCatLocationsEdit", "catlUserCode",
                          "SELECT catlId FROM CatLocation WHERE catlUserCode='%1'"};

class CatGroupLocationEdit : public AssetsFixture {
protected:
    // Opens the tree of the given kind and returns its viewer fully expanded, or null. The first
    // window whose object name begins with the form's name is taken, so a viewer of the same kind
    // left open could be returned instead of the new one; the tests close theirs after each case.
    kv::TfrmBaseDnDViewer* Open(const TreeKind& AKind) {
        kv::TkvParams params;
        // The group list of spare parts, as the catalogue's stand type opens it.
        if (&AKind == &kGroups) params.SetValue(QStringLiteral("CistID"), 1);
        kv::Forms()->OpenForm(QString::fromLatin1(AKind.Form), &params);
        QTest::qWait(20);
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* viewer = qobject_cast<kv::TfrmBaseDnDViewer*>(window->widget()))
                if (viewer->objectName().startsWith(QLatin1String(AKind.Form))) {
                    shelltest::ResizeWindow(window, 760, 420);
                    viewer->TreeList()->expandAll();
                    return viewer;
                }
        return nullptr;
    }
    // Expands on each search, because nodes may have been added or reloaded since Open and a
    // collapsed branch gives its nodes no place on the screen to click.
    kv::TkvTreeListNode* Find(kv::TfrmBaseDnDViewer* AViewer, const TreeKind& AKind, const QString& ACode) {
        AViewer->TreeList()->expandAll();
        return treenodes::NodeWithField(AViewer, QString::fromLatin1(AKind.CodeColumn), ACode);
    }
    void ClickNode(kv::TfrmBaseDnDViewer* AViewer, const TreeKind& AKind, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, AKind, ACode);
        // A fatal assertion returns only from this helper, and needs it to be void; the calling
        // test runs on.
        ASSERT_NE(node, nullptr) << ACode.toStdString();
        // The index is taken in the column that draws the tree, so the click lands on the node's
        // own cell.
        const QRect rect = tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Tool bar actions are named after the form's actions with a prefix: actSave is looked up as
    // tb_actSave. Null when no tool bar of the viewer holds it.
    static QToolButton* Button(kv::TfrmBaseDnDViewer* AViewer, const char* AAction) {
        for (auto* bar : AViewer->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AAction))
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    void Click(kv::TfrmBaseDnDViewer* AViewer, const char* AAction) {
        QToolButton* button = Button(AViewer, AAction);
        ASSERT_NE(button, nullptr) << AAction;
        // Gives the form up to two seconds to show and enable the button. A click on a disabled
        // button would do nothing, and the test would fail later with a less telling message.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
            << AAction;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
    // A hidden editor counts as none, so a non-null result also proves that the edit sheet is
    // showing it.
    static kv::TkvCatTreeNodeEdit* Editor(kv::TfrmBaseDnDViewer* AViewer, const TreeKind& AKind) {
        auto* editor = AViewer->findChild<kv::TkvCatTreeNodeEdit*>(QString::fromLatin1(AKind.Editor));
        return editor && editor->isVisible() ? editor : nullptr;
    }
    // The field's editor is a composite widget; the keys have to go to the line edit inside it.
    static QLineEdit* Line(kv::TkvCatTreeNodeEdit* AEditor, const char* AField) {
        QWidget* editor = AEditor->EditorOf(QString::fromLatin1(AField));
        return editor ? editor->findChild<QLineEdit*>() : nullptr;
    }
    static void Type(kv::TkvCatTreeNodeEdit* AEditor, const char* AField, const QString& AText) {
        QLineEdit* line = Line(AEditor, AField);
        ASSERT_NE(line, nullptr) << AField;
        line->setFocus();
        // The old text is selected and deleted first, so that editing S1-2 replaces its name with
        // "Shelf renamed" instead of adding to it.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClicks(line, AText);
    }
    // Gives an empty string when no node has the code.
    QString KeyOf(const TreeKind& AKind, const QString& ACode) {
        return Value(QString::fromLatin1(AKind.KeyOfCode).arg(ACode));
    }
    void Exec(const QString& ASql) { EXPECT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
};

// A new node goes under the focused one or beside it; a new location draws its number from the
// locations' register, an edited one keeps its own.
TEST_F(CatGroupLocationEdit, ANewNodeGoesWhereTheUserAskedAndANewLocationIsNumbered) {
    struct Case {
        const char* What;
        const TreeKind* Kind;
        const char* Focused;
        const char* Action;
        const char* ShortName; // groups: the code the tree shows
        const char* Name;
        const char* Parent; // the code of the expected parent; empty: a top node
        const char* Code;   // locations: the number the node gets or keeps
        const char* Shot;
    };
    // The cases share one database and their order counts: the new shelf draws L0001 from the
    // register, so the new store after it gets L0002. A sibling takes the parent of the focused
    // node: beside G1.2 it goes under G1, beside G2 it has no parent.
    const Case cases[] = {
        {"a child group", &kGroups, "G1", "actNewChild", "GN1", "Pumps", "G1", "",
         "frmCatGroupEdit_new_child"},
        {"a sibling of a sub-group", &kGroups, "G1.2", "actNew", "GN2", "Valves", "G1", "", nullptr},
        {"a sibling of a top group", &kGroups, "G2", "actNew", "GN3", "Seals", "", "", "frmCatGroupEdit_new"},
        {"a new shelf", &kLocations, "S1", "actNewChild", "SH", "Shelf H", "S1", "L0001",
         "frmCatLocationsEdit_new_child"},
        {"a new store", &kLocations, "S2-1", "actNew", "ST", "Store T", "S2", "L0002", nullptr},
        {"an edited shelf", &kLocations, "S1-2", "actEdit", "S12", "Shelf renamed", "S1", "S1-2",
         "frmCatLocationsEdit_edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kv::TfrmBaseDnDViewer* viewer = Open(*c.Kind);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        ClickNode(viewer, *c.Kind, QString::fromLatin1(c.Focused));
        Click(viewer, c.Action);
        kv::TkvCatTreeNodeEdit* editor = Editor(viewer, *c.Kind);
        ASSERT_NE(editor, nullptr) << "the edit sheet shows the editor";
        if (c.Kind == &kLocations) {
            EXPECT_FALSE(editor->EditorOf(QStringLiteral("catlUserCode"))->isEnabled())
                << "the number is never typed";
        }
        // For a group this is the code the tree will show. For a location it is only a text, as
        // its tree shows the number.
        Type(editor, "lntShortCut", QString::fromLatin1(c.ShortName));
        Type(editor, "lntShortText", QString::fromUtf8(c.Name));
        if (c.Shot) Shot(viewer, QString::fromLatin1(c.Shot));
        // A new record has its key before it is saved. It is read here so that the row can be
        // found afterwards without relying on what the editor holds after the save.
        const QVariant key = editor->GetKeyValue();
        Click(viewer, "actSave");
        // A refused save would leave the editor inserting or editing; the prompts then tell why.
        EXPECT_FALSE(editor->IsInserting() || editor->IsEditing()) << prompts->texts.join(u'|').toStdString();
        const QString table = c.Kind == &kGroups ? QStringLiteral("CatGroup") : QStringLiteral("CatLocation");
        const QString keyColumn = c.Kind == &kGroups ? QStringLiteral("catgId") : QStringLiteral("catlId");
        const QString parentColumn =
            c.Kind == &kGroups ? QStringLiteral("catgParent_catgId") : QStringLiteral("catlParent_catlId");
        const QString where = QStringLiteral(" FROM %1 WHERE %2='%3'").arg(table, keyColumn, key.toString());
        const QString parent = QString::fromLatin1(c.Parent);
        // COALESCE keeps two outcomes apart: a top node reads 'none', while a row that was never
        // written reads as an empty string and fails the check.
        EXPECT_EQ(Value(QStringLiteral("SELECT COALESCE(%1,'none')").arg(parentColumn) + where),
                  parent.isEmpty() ? QStringLiteral("none") : KeyOf(*c.Kind, parent));
        // Texts of both trees share one table, so the object type is needed along with the key.
        const QString type = c.Kind == &kGroups ? QStringLiteral("108") : QStringLiteral("115");
        EXPECT_EQ(Value(QStringLiteral(
                            "SELECT lntShortText FROM _LangText WHERE lnt_obtID=%1 AND lntObjectID='%2' AND "
                            "lnt_lngID=1033")
                            .arg(type, key.toString())),
                  QString::fromUtf8(c.Name));
        if (c.Kind == &kGroups) {
            EXPECT_EQ(Value(QStringLiteral("SELECT catg_cistId") + where), QStringLiteral("1"))
                << "the stand type the viewer was opened with";
        } else {
            EXPECT_EQ(Value(QStringLiteral("SELECT catlUserCode") + where), QLatin1String(c.Code));
            // Only a new location must point to the register; for the edited one just the
            // unchanged number is checked.
            if (QString::fromLatin1(c.Action) != QStringLiteral("actEdit")) {
                EXPECT_EQ(Value(QStringLiteral("SELECT catl_nrgID") + where),
                          QStringLiteral("37B714A8CE0549F7A2C70FF7405B52F0"));
            }
        }
        const QString shown = c.Kind == &kGroups ? QString::fromLatin1(c.ShortName) : QLatin1String(c.Code);
        EXPECT_NE(Find(viewer, *c.Kind, shown), nullptr) << "the tree shows the saved node";
        if (c.Shot) Shot(viewer, QString::fromLatin1(c.Shot) + QStringLiteral("_saved"));
        // Closed so that the next Open cannot pick up this viewer.
        viewer->CloseForm();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    // The prompts are not cleared between the cases, so this looks at the texts of the whole run.
    EXPECT_TRUE(prompts->texts.filter(QStringLiteral("used")).isEmpty())
        << prompts->texts.join(u'|').toStdString();
}

// A node goes with its whole subtree, deepest first, unless anything stands on a node of it: an
// item of the group or of the location, an item listing the group as an alternative one, a
// document that took its parts from the location. Then nothing at all is deleted.
TEST_F(CatGroupLocationEdit, ASubtreeIsDeletedOnlyWhenNothingUsesIt) {
    // Only what each case sets up stands on the trees.
    Exec(QStringLiteral("UPDATE CatalogueItem SET cat_catgId=NULL, cat_catlId=NULL"));
    // Locations named by documents block a deletion as well, so the plant's own links are cut
    // along with those of the items.
    Exec(QStringLiteral("UPDATE Transactions SET tr_catlId=NULL"));
    Exec(QStringLiteral("DELETE FROM Catg2Cat"));
    // One item and one document are enough: the setups below hang them on whichever node a case
    // needs.
    const QString item = Value(QStringLiteral("SELECT MIN(catId) FROM CatalogueItem"));
    const QString document = Value(QStringLiteral("SELECT MIN(trId) FROM Transactions"));
    ASSERT_FALSE(item.isEmpty());
    ASSERT_FALSE(document.isEmpty());
    // A third level under G3.1, with a visibility row that goes with its group.
    Exec(QStringLiteral("INSERT INTO CatGroup (catgId,catgParent_catgId,catg_cistId) VALUES "
                        "('AAAA0000000000000000000000000001','%1',1)")
             .arg(KeyOf(kGroups, QStringLiteral("G3.1"))));
    // Without a text the group would have no code to be found by. It gets one in the login
    // language only, so it has a single text row and fits only a case that deletes it: a refused
    // case expects two rows for each key.
    Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText) "
                        "VALUES (108,%1,'AAAA0000000000000000000000000001','G3.1.1','Group 3.1.1')")
             .arg(kv::App()->GetLangID()));
    Exec(QStringLiteral("INSERT INTO Catg2Usg (c2uID,c2u_catgId,c2uVisible) VALUES "
                        "('AAAA0000000000000000000000000002','AAAA0000000000000000000000000001',1)"));
    struct Case {
        const char* What;
        const TreeKind* Kind;
        const char* Deleted;
        const char* Setup; // {item} an item, {document} a document, {used} the key of UsedCode
        const char* UsedCode;
        const char* Message; // empty: deleted
        QStringList Gone;    // codes that must go (or stay, when refused)
        const char* Shot;
    };
    // The setups add up, as all cases work on one database. S2 is refused while the document
    // points to S2-2 and goes once the next case clears that link. The use sits below the deleted
    // node each time, so a check of the clicked node alone would not pass. Gone need not name the
    // whole subtree; S1, for one, leaves out S1-2.
    const Case cases[] = {
        {"a group whose second child holds an item",
         &kGroups,
         "G1",
         "UPDATE CatalogueItem SET cat_catgId='{used}' WHERE catId='{item}'",
         "G1.2",
         "Record is used in Catalogue and cannot be deleted.",
         {"G1", "G1.1", "G1.2", "G1.3"},
         "frmCatGroupEdit_delete_refused"},
        {"a group listed as an item's alternative group",
         &kGroups,
         "G2",
         "INSERT INTO Catg2Cat (c2cID,c2c_catId,c2c_catgId) VALUES "
         "('AAAA0000000000000000000000000003','{item}','{used}')",
         "G2.3",
         "Record is used in Catalogue and cannot be deleted.",
         {"G2", "G2.3"},
         nullptr},
        {"a three-level subtree nothing uses",
         &kGroups,
         "G3",
         "",
         "",
         "",
         {"G3", "G3.1", "G3.1.1", "G3.3"},
         "frmCatGroupEdit_deleted"},
        {"a store whose shelf holds an item",
         &kLocations,
         "S1",
         "UPDATE CatalogueItem SET cat_catlId='{used}' WHERE catId='{item}'",
         "S1-4",
         "Record is used in Catalogue and cannot be deleted.",
         {"S1", "S1-4"},
         nullptr},
        {"a store whose shelf a document took parts from",
         &kLocations,
         "S2",
         "UPDATE Transactions SET tr_catlId='{used}' WHERE trId='{document}'",
         "S2-2",
         "Record is used in Documents and cannot be deleted.",
         {"S2", "S2-1", "S2-2"},
         "frmCatLocationsEdit_delete_refused"},
        {"the same store once the document lets go",
         &kLocations,
         "S2",
         "UPDATE Transactions SET tr_catlId=NULL",
         "",
         "",
         {"S2", "S2-1", "S2-2", "S2-4"},
         "frmCatLocationsEdit_deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Placeholders go by name because a setup uses only some of them. When {used} is absent,
        // the key looked up for an empty UsedCode goes nowhere.
        if (*c.Setup)
            Exec(QString::fromLatin1(c.Setup)
                     .replace(QStringLiteral("{item}"), item)
                     .replace(QStringLiteral("{document}"), document)
                     .replace(QStringLiteral("{used}"), KeyOf(*c.Kind, QString::fromLatin1(c.UsedCode))));
        // Keys are resolved before the deletion, since a deleted group's code goes with its texts
        // and could no longer be looked up.
        QStringList keys;
        for (const QString& code : c.Gone)
            keys << KeyOf(*c.Kind, code);
        // An unknown code would give an empty key, and counting its rows would yield 0 and pass as
        // a successful deletion.
        ASSERT_FALSE(keys.contains(QString()));
        kv::TfrmBaseDnDViewer* viewer = Open(*c.Kind);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        ClickNode(viewer, *c.Kind, QString::fromLatin1(c.Deleted));
        // Cleared so that the texts checked below come from this deletion alone, not from an
        // earlier case.
        prompts->texts.clear();
        prompts->answer = kv::mrYes;
        Click(viewer, "actDelete");
        const bool refused = *c.Message != 0;
        if (refused) {
            // Here one prompt must equal the whole message, while the other branch rejects the
            // word "used" anywhere in any prompt.
            EXPECT_TRUE(prompts->texts.contains(QString::fromLatin1(c.Message)))
                << prompts->texts.join(u'|').toStdString();
        } else {
            EXPECT_FALSE(prompts->texts.join(u'|').contains(QStringLiteral("used")))
                << prompts->texts.join(u'|').toStdString();
        }
        const QString table = c.Kind == &kGroups ? QStringLiteral("CatGroup") : QStringLiteral("CatLocation");
        const QString keyColumn = c.Kind == &kGroups ? QStringLiteral("catgId") : QStringLiteral("catlId");
        // In a refused case each listed row must still be there, also those nothing uses. With G1
        // refused because of G1.2, the unused G1.1 must stay too, which shows that no part of the
        // subtree went before the use was found.
        for (const QString& key : keys) {
            EXPECT_EQ(
                Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='%3'").arg(table, keyColumn, key)),
                refused ? QStringLiteral("1") : QStringLiteral("0"))
                << key.toStdString();
            // A kept row keeps its name in English and Czech.
            EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1'").arg(key)),
                      refused ? QStringLiteral("2") : QStringLiteral("0"))
                << key.toStdString();
        }
        // The tree has to agree with the database: the clicked node is still shown after a refusal
        // and gone after a deletion.
        EXPECT_EQ(Find(viewer, *c.Kind, QString::fromLatin1(c.Deleted)) != nullptr, refused);
        if (c.Shot) Shot(viewer, QString::fromLatin1(c.Shot));
        viewer->CloseForm();
        QTest::qWait(20);
    }
    // The visibility row hung on G3.1.1, the deepest group, so its absence shows that dependent
    // rows go at the lowest level too.
    EXPECT_EQ(Value(QStringLiteral(
                  "SELECT COUNT(*) FROM Catg2Usg WHERE c2u_catgId='AAAA0000000000000000000000000001'")),
              QStringLiteral("0"));
    // Refusals are expected among the prompts; a text from the forms' message hook in any case is
    // a failure.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

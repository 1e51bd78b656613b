// The actions window and the menu-structure window as an administrator uses them: action names,
// the shortcut typed into its box, system actions, the right made and removed with an action;
// entries added, deleted with their subtree, and moved by the Part's drops, all or nothing.
#include "admin/kvActionsForm.h"
#include "admin/kvMenuStructureForm.h"
#include "controls/TreeDragSupport.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "tests/admin/RightsFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kv;
using namespace kvtest;

namespace {

class Actions : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        LogIn(QStringLiteral("admin"), kAdminPassword);
    }
    std::unique_ptr<TfrmActions> OpenActions() {
        auto form = std::make_unique<TfrmActions>();
        form->Initialize(nullptr);
        form->show();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    void Type(QLineEdit* ABox, const QString& AText) {
        ABox->setFocus();
        ABox->selectAll();
        QTest::keyClick(ABox, Qt::Key_Delete);
        QTest::keyClicks(ABox, AText);
    }
    QString ActionOf(const QString& AName) {
        QString id;
        DB()->QueryString(
            QStringLiteral("SELECT actID FROM _Actions WHERE actName='%1' AND actValid<>0").arg(AName), id);
        return id.trimmed();
    }
    int RightsOf(const QString& AActionID) {
        return Count(
            QStringLiteral("SELECT COUNT(*) FROM _RightObjects WHERE rig_obtID=6 AND rigObjectID='%1' AND "
                           "rigValid<>0 AND rigParent_rigID='75AEDEE606594216BBB042B0F1C4583D'")
                .arg(AActionID));
    }
};

using MenuStructure = Actions;

} // namespace

TEST_F(Actions, NamesAreIdentifiersUniqueInAnyLetterCaseAndANewActionIsGuarded) {
    auto form = OpenActions();
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("actions_menu"));
    struct Case {
        QString Name;
        QString Message;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Invalid Action name!")},
        {QStringLiteral("1stAction"), QStringLiteral("Invalid Action name!")},
        {QStringLiteral("act Orders"), QStringLiteral("Invalid Action name!")},
        {QStringLiteral("act'Orders"), QStringLiteral("Invalid Action name!")},
        {QStringLiteral("ACTRIGHTSMAN"), QStringLiteral("Duplicated Action name!")},
        {QStringLiteral("_actOrders2"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        QTest::mouseClick(form->btnNew, Qt::LeftButton);
        Type(form->edName, c.Name);
        Type(form->edCaption, QStringLiteral("Orders 'open' -- [x]"));
        form->cbType->setCurrentIndex(form->cbType->findData(5));
        Type(form->edExtInfo, QStringLiteral("frmOrders"));
        boxes.texts.clear();
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        EXPECT_EQ(boxes.texts, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
    }
    const QString id = ActionOf(QStringLiteral("_actOrders2"));
    ASSERT_EQ(id.size(), 32);
    EXPECT_EQ(form->Current().ID, id);
    EXPECT_EQ(RightsOf(id), 1) << "the right is made with the action";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _UsrGrpRights R INNER JOIN _RightObjects O ON "
                                   "O.rigID=R.ugr_rigID WHERE O.rigObjectID='%1' AND R.ugr_usgID='%2'")
                        .arg(id, kAllRightsGroup)),
              1);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=6 AND lntObjectID='%1' AND "
                             "lntShortText='Orders ''open'' -- [x]'")
                  .arg(id)),
        1);
    // Only the one action of all the attempts was written.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _Actions WHERE actExtInfo='frmOrders'")), 1);
    // A user outside the administrators does not reach the new action until a group grants it.
    EXPECT_EQ(Level(kNovak, form->Current().ID), 0);

    // Changing the type empties the argument.
    form->cbType->setCurrentIndex(form->cbType->findData(2));
    EXPECT_TRUE(form->edExtInfo->text().isEmpty());
}

TEST_F(Actions, TheShortcutBoxTakesTheKeysPressedInIt) {
    EXPECT_EQ(TkvActionsStore::HotKeyChoices().size(), 108);
    EXPECT_EQ(TkvActionsStore::HotKeyChoices().first(), QStringLiteral("Ctrl+A"));
    EXPECT_EQ(TkvActionsStore::HotKeyChoices().last(), QStringLiteral("Alt+Shift+Backspace"));
    auto form = OpenActions();
    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text; // empty: the box keeps what it had
    };
    const Case cases[] = {
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("Ctrl+Shift+K")},
        {Qt::Key_Delete, Qt::NoModifier, QString()},
        {Qt::Key_Left, Qt::NoModifier, QString()},
        {Qt::Key_F5, Qt::NoModifier, QStringLiteral("F5")},
        {Qt::Key_Delete, Qt::ShiftModifier, QStringLiteral("Shift+Del")},
    };
    form->cbHotKey->setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        const QString before = form->cbHotKey->currentText();
        QTest::keyClick(form->cbHotKey, c.Key, c.Modifiers);
        EXPECT_EQ(form->cbHotKey->currentText(), c.Text.isEmpty() ? before : c.Text);
    }
    // Saved, the text is the one the main window turns back into the same keys.
    Type(form->edName, QStringLiteral("actHotKeyTest"));
    QTest::keyClick(form->cbHotKey, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    QString stored;
    DB()->QueryString(QStringLiteral("SELECT actHotKey FROM _Actions WHERE actName='actHotKeyTest'"), stored);
    EXPECT_EQ(QKeySequence::fromString(stored), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("actions_hotkey"));
}

TEST_F(Actions, EachSelectorListsItsGroupsAndASpecialActionIsASystemActionForGood) {
    auto form = OpenActions();
    struct Case {
        int Selector;
        const char* Shot;
        bool Favorities, Group;
        int Types;
    };
    const Case cases[] = {{0, "actions_menu", true, false, 5},
                          {1, "actions_popup", false, false, 4},
                          {2, "actions_toolbar", false, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Shot);
        form->cbSelector->setCurrentIndex(c.Selector);
        EXPECT_EQ(form->tlActions->GetColumn(form->ColumnOf(QStringLiteral("Favorities")))->Visible(),
                  c.Favorities);
        EXPECT_EQ(form->tlActions->GetColumn(form->ColumnOf(QStringLiteral("Group")))->Visible(), c.Group);
        EXPECT_EQ(form->cbType->count(), c.Types);
        const QList<int> groups = TfrmActions::SelectorGroups(c.Selector);
        for (int i = 0; i < form->tlActions->TopCount(); ++i)
            EXPECT_TRUE(groups.contains(TkvActionsStore::Load(groups).value(i).Group));
        screenshot(*form, QStringLiteral("admin"), QString::fromLatin1(c.Shot));
    }
    // A new special action of the tool bar selector.
    QTest::mouseClick(form->btnNew, Qt::LeftButton);
    Type(form->edName, QStringLiteral("actSpecialTest"));
    Type(form->edCaption, QStringLiteral("Special"));
    form->cbGroup->setCurrentIndex(form->cbGroup->findData(3));
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    const QString id = ActionOf(QStringLiteral("actSpecialTest"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(
        DB()->QueryBoolean(QStringLiteral("SELECT actSystem FROM _Actions WHERE actID='%1'").arg(id)));
    boxes.texts.clear();
    boxes.answers = {mrYes};
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("This is a system value. It cannot be deleted.")});
    EXPECT_EQ(ActionOf(QStringLiteral("actSpecialTest")), id);
    // An action without a text in the user's language is not listed.
    Exec(QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=6 AND lntObjectID='%1'").arg(id));
    form->RefreshAll();
    for (const TkvActionRow& row : TkvActionsStore::Load({2, 3}))
        EXPECT_NE(row.ID, id);
}

TEST_F(Actions, DeletingAnActionTakesItsEntriesAndItsRightButLeavesTheEntriesBelowIt) {
    auto form = OpenActions();
    QTest::mouseClick(form->btnNew, Qt::LeftButton);
    Type(form->edName, QStringLiteral("actSubmenuTest"));
    Type(form->edCaption, QStringLiteral("Submenu"));
    form->cbType->setCurrentIndex(form->cbType->findData(1));
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    const QString id = ActionOf(QStringLiteral("actSubmenuTest"));
    ASSERT_EQ(RightsOf(id), 1);
    const QString entry = TkvMenuStructureStore::Add(1, QString(), 90, id);
    const QString below = TkvMenuStructureStore::Add(1, entry, 1, kUnitsAction);
    boxes.answers = {mrYes};
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_TRUE(ActionOf(QStringLiteral("actSubmenuTest")).isEmpty());
    EXPECT_EQ(RightsOf(id), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(entry)), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(below)), 1);
}

TEST_F(MenuStructure, EntriesAreAddedAtTheEndOfTheirLevelAndDeletedWithTheirSubtree) {
    auto form = std::make_unique<TfrmActionStruct>();
    form->Initialize(nullptr);
    form->show();
    form->cbSelector->setCurrentIndex(form->cbSelector->findData(6)); // the popup menu: empty
    EXPECT_EQ(form->grdActionStruct->TopCount(), 0);
    EXPECT_TRUE(form->btnNew->isEnabled());
    // A submenu action of the popup group, then entries through the picker.
    TkvActionRow submenu;
    submenu.Name = QStringLiteral("actPopupSub");
    submenu.Caption = QStringLiteral("More");
    submenu.Group = 4;
    submenu.Type = 1;
    TkvActionsStore::Save(submenu);
    const auto pick = [&](QPushButton* AFrom, bool ASeparator) {
        WhenModal<TfrmActionAdd>([&](TfrmActionAdd& APicker) {
            EXPECT_TRUE(APicker.btnAdd->isEnabled());
            screenshot(APicker, QStringLiteral("admin"), QStringLiteral("menustructure_picker"));
            QTest::mouseClick(ASeparator ? APicker.btnSeparator : APicker.btnAdd, Qt::LeftButton);
        });
        QTest::mouseClick(AFrom, Qt::LeftButton);
    };
    pick(form->btnNew, false); // the submenu, at 1
    ASSERT_EQ(form->grdActionStruct->TopCount(), 1);
    EXPECT_TRUE(form->btnNewChild->isEnabled());
    pick(form->btnNewChild, true); // a separator below it
    ClickNode(form->grdActionStruct, form->grdActionStruct->TopNode(0));
    pick(form->btnNewChild, false); // and the submenu once more
    TkvTreeListNode* top = form->grdActionStruct->TopNode(0);
    ASSERT_EQ(top->Count(), 2);
    EXPECT_EQ(top->Items(0)->Values(TfrmActionStruct::ColAction).toString(), QStringLiteral("----------"));
    EXPECT_EQ(top->Items(0)->Values(TfrmActionStruct::ColName).toString(), QStringLiteral("----------"));
    EXPECT_EQ(top->Items(1)->Values(TfrmActionStruct::ColPosition).toInt(), 2);
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsGroup=6 AND acs_actID IS NULL")),
        1);
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("menustructure_popup"));
    // Deleting the top entry deletes its whole subtree.
    top->SetFocused(true);
    boxes.answers = {mrYes};
    QTest::mouseClick(form->btnDelete, Qt::LeftButton);
    EXPECT_EQ(form->grdActionStruct->TopCount(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsGroup=6")), 0);
}

TEST_F(MenuStructure, DropsRenumberTheLevelsAsAWholeOrNotAtAll) {
    // Top level: five entries 1..5; the second is a submenu with two entries below it.
    TkvActionRow submenu;
    submenu.Name = QStringLiteral("actMainSub");
    submenu.Caption = QStringLiteral("Sub");
    submenu.Type = 1;
    TkvActionsStore::Save(submenu);
    const int group = 7;
    const auto build = [&] {
        Exec(QStringLiteral("DELETE FROM _ActionStruct WHERE acsGroup=7"));
        QStringList top;
        for (int i = 1; i <= 5; ++i)
            top << TkvMenuStructureStore::Add(group, QString(), i, i == 2 ? submenu.ID : kUnitsAction);
        const QString b1 = TkvMenuStructureStore::Add(group, top[1], 1, kUnitsAction);
        const QString b2 = TkvMenuStructureStore::Add(group, top[1], 2, QString());
        return top + QStringList{b1, b2};
    };
    // The positions of the top level (by the entries as built) and of the submenu's level.
    const auto layout = [&](const QStringList& AIds) {
        QStringList top, sub;
        for (const TkvMenuEntry& e : TkvMenuStructureStore::Children(group, QString()))
            top << QString::number(AIds.indexOf(e.ID) + 1) + QLatin1Char('@') + QString::number(e.Position);
        for (const TkvMenuEntry& e : TkvMenuStructureStore::Children(group, AIds[1]))
            sub << QString::number(AIds.indexOf(e.ID) + 1) + QLatin1Char('@') + QString::number(e.Position);
        return top.join(QLatin1Char(' ')) + QStringLiteral(" | ") + sub.join(QLatin1Char(' '));
    };
    struct Case {
        const char* Name;
        int Dragged, Attach; // 1-based in the built list: 1..5 top, 6 and 7 below the submenu (2)
        bool Moved;
        const char* Layout;
    };
    const Case cases[] = {
        {"4 onto 2 moves up", 4, 2, true, "1@1 4@2 2@3 3@4 5@5 | 6@1 7@2"},
        {"2 onto 5 moves down", 2, 5, true, "1@1 3@2 4@3 5@4 2@5 | 6@1 7@2"},
        {"another level", 3, 6, true, "1@1 2@2 4@3 5@4 | 6@1 3@2 7@3"},
        {"out of the submenu", 6, 4, true, "1@1 2@2 3@3 4@4 6@5 5@6 | 7@1"},
        {"onto itself", 2, 2, false, "1@1 2@2 3@3 4@4 5@5 | 6@1 7@2"},
        {"onto its own child", 2, 7, false, "1@1 2@2 3@3 4@4 5@5 | 6@1 7@2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList ids = build();
        EXPECT_EQ(TkvMenuStructureStore::Move(group, ids[c.Dragged - 1], ids[c.Attach - 1]), c.Moved);
        EXPECT_EQ(layout(ids), QString::fromLatin1(c.Layout));
    }
    // A position write that fails undoes the whole drop.
    const QStringList ids = build();
    Exec(QStringLiteral("CREATE TABLE RefusedPosition (rpValue int NOT NULL)"));
    Exec(QStringLiteral(
        "CREATE TRIGGER TU_FailPosition ON _ActionStruct FOR UPDATE AS INSERT INTO RefusedPosition "
        "(rpValue) SELECT NULL FROM inserted WHERE acsPosition=4 AND acsGroup=7"));
    boxes.texts.clear();
    EXPECT_FALSE(TkvMenuStructureStore::Move(group, ids[4], ids[1]));
    EXPECT_EQ(layout(ids), QStringLiteral("1@1 2@2 3@3 4@4 5@5 | 6@1 7@2"));
    EXPECT_EQ(boxes.texts.size(), 1);
    Exec(QStringLiteral("DROP TRIGGER TU_FailPosition"));

    // The window: a drag of the fifth entry onto the second, and of the submenu onto its child.
    const QStringList shown = build();
    auto form = std::make_unique<TfrmActionStruct>();
    form->Initialize(nullptr);
    form->cbSelector->setCurrentIndex(form->cbSelector->findData(group));
    form->show();
    TkvTreeList* tree = form->grdActionStruct;
    ASSERT_EQ(tree->TopCount(), 5);
    const auto over = [&](TkvTreeListNode* ANode) {
        return tree->visualRect(tree->nodes()->indexOf(ANode)).center();
    };
    std::unique_ptr<QMimeData> fifth(tree->createDragData({tree->TopNode(4)}));
    EXPECT_TRUE(DeliverDrag(*tree, fifth.get(), over(tree->TopNode(1)), true));
    ASSERT_EQ(tree->TopCount(), 5);
    EXPECT_EQ(TfrmActionStruct::KeyOf(tree->TopNode(1)), shown[4]);
    EXPECT_EQ(tree->TopNode(1)->Values(TfrmActionStruct::ColPosition).toInt(), 2);
    TkvTreeListNode* submenuNode = form->FindNode(shown[1]);
    std::unique_ptr<QMimeData> sub(tree->createDragData({submenuNode}));
    EXPECT_FALSE(DeliverDrag(*tree, sub.get(), over(submenuNode->Items(0)), false)) << "onto its own child";
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("menustructure_main_toolbar"));
}

TEST_F(MenuStructure, ALevelOfMoreThanNineHundredNinetyNineEntriesKeepsItsOrder) {
    const int group = 5;
    QStringList rows;
    for (int i = 1; i <= 1005; ++i)
        rows << QStringLiteral("('B%1',NULL,NULL,5,%2,1)").arg(i, 31, 10, QLatin1Char('0')).arg(1006 - i);
    for (qsizetype i = 0; i < rows.size(); i += 500)
        Exec(QStringLiteral(
                 "INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition,acsValid) "
                 "VALUES ") +
             rows.mid(i, 500).join(QLatin1Char(',')));
    auto form = std::make_unique<TfrmActionStruct>();
    form->Initialize(nullptr);
    form->cbSelector->setCurrentIndex(form->cbSelector->findData(group));
    ASSERT_EQ(form->grdActionStruct->TopCount(), 1005);
    for (int i = 0; i < 1005; ++i)
        ASSERT_EQ(form->grdActionStruct->TopNode(i)->Values(TfrmActionStruct::ColPosition).toInt(), i + 1);
}

TEST_F(Actions, AnIconIsReadFromAnImageFileShownInItsColumnAndSavedAsPng) {
    auto form = OpenActions();
    QTemporaryDir dir;
    // Image files as a user might pick them: a 16 pixel PNG, a larger BMP, a file of no image.
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(dir.filePath(QStringLiteral("small.png"))));
    QImage large(64, 32, QImage::Format_RGB32);
    large.fill(Qt::blue);
    ASSERT_TRUE(large.save(dir.filePath(QStringLiteral("large.bmp"))));
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    struct Case {
        const char* File;
        QSize Stored; // empty: refused with a message, the icon stays as it was
        QColor Colour;
    };
    const Case cases[] = {{"small.png", QSize(16, 16), Qt::red},
                          {"large.bmp", QSize(16, 8), Qt::blue},
                          {"notes.png", QSize(), Qt::blue}};
    QTest::mouseClick(form->btnNew, Qt::LeftButton);
    Type(form->edName, QStringLiteral("actIconTest"));
    Type(form->edCaption, QStringLiteral("Icon test"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        form->ChooseIconFile = [&] { return dir.filePath(QString::fromLatin1(c.File)); };
        boxes.texts.clear();
        QTest::mouseClick(form->btnIcon, Qt::LeftButton);
        EXPECT_EQ(boxes.texts.size(), c.Stored.isEmpty() ? 1 : 0);
        QTest::mouseClick(form->btnSave, Qt::LeftButton);
        QVariant stored;
        DB()->QueryVariant(QStringLiteral("SELECT actIcon16 FROM _Actions WHERE actName='actIconTest'"),
                           stored);
        const QByteArray bytes = stored.toByteArray();
        ASSERT_TRUE(bytes.startsWith("\x89PNG"));
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
        EXPECT_EQ(image.size(), c.Stored.isEmpty() ? QSize(16, 8) : c.Stored);
        EXPECT_EQ(image.pixelColor(0, 0).rgb(), c.Colour.rgb());
    }
    // The list shows the stored picture in its icon column.
    const int column = form->ColumnOf(QStringLiteral("Icon16"));
    ASSERT_GE(column, 0);
    EXPECT_EQ(form->tlActions->GetColumn(column)->PropertiesClassName(),
              QStringLiteral("TkvImageProperties"));
    TkvTreeListNode* node = form->tlActions->FocusedNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->Values(column).toByteArray().startsWith("\x89PNG"));
    screenshot(*form, QStringLiteral("admin"), QStringLiteral("actions_icon"));
    // Clearing it stores none.
    QTest::mouseClick(form->btnClearIcon, Qt::LeftButton);
    QTest::mouseClick(form->btnSave, Qt::LeftButton);
    EXPECT_EQ(Count(QStringLiteral(
                  "SELECT COUNT(*) FROM _Actions WHERE actName='actIconTest' AND actIcon16 IS NULL")),
              1);
}

TEST_F(Actions, TheToolBarOpensTheTextsOfTheFocusedActionAndTheTranslationPanelOfTheListed) {
    auto form = OpenActions();
    ASSERT_TRUE(form->actEditLangText->isEnabled());
    ASSERT_TRUE(form->actTranslatePanel->isEnabled());
    const QString focused = form->Current().ID;
    ASSERT_FALSE(focused.isEmpty());
    QString captionShown;
    WhenModal<TfrmLngEditLocal>([&](TfrmLngEditLocal& ADialog) {
        for (int r = 0; r < ADialog.grdLang->rowCount(); ++r)
            if (auto* item = ADialog.grdLang->item(r, TfrmLngEditLocal::colName))
                captionShown += item->text();
        screenshot(ADialog, QStringLiteral("admin"), QStringLiteral("actions_langtexts"));
    });
    form->actEditLangText->trigger();
    EXPECT_FALSE(form->Current().Caption.isEmpty());
    EXPECT_TRUE(captionShown.contains(form->Current().Caption));

    int rows = -1;
    WhenModal<TfrmLngEditGlobal>([&](TfrmLngEditGlobal& ADialog) {
        rows = ADialog.grdLang->rowCount();
        screenshot(ADialog, QStringLiteral("admin"), QStringLiteral("actions_translation"));
    });
    form->actTranslatePanel->trigger();
    EXPECT_EQ(rows, form->tlActions->TopCount());
    EXPECT_EQ(form->Current().ID, focused); // the list keeps its place
}

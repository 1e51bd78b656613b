// The component item editor on the tiny plant: copies, items made from a source row, the questions
// and refusals before saving, a changed default component, the delete check and the import lock.
#include "CatItemEditFixture.h"

#include "core/interfaces/kvNotifications.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvCatSourceViewer.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/data/Field.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace catitemtest;

namespace {

// The editor's object name; ShownEditor compares it with the form on the list's edit sheet, so a
// different editor opened for the item fails the test there.
const QString kComponentEditor = QStringLiteral("frmCatItemComponentEdit");

// The helpers write with plain SQL, past the editor, so whatever an item needs has to be in place
// before Open reads it into the form.
class CatItemComponentEdit : public CatItemEditFixture {
protected:
    // Reads what is stored, not what the editor shows, so a check can tell a saved value from one
    // still pending in the form. The column name goes into the statement unquoted and has to be a
    // literal column name; only the item key is quoted.
    QString Value(const QString& AItem, const char* AColumn) {
        return Sql(QStringLiteral("SELECT %1 FROM CatalogueItem WHERE catId=%2")
                       .arg(QLatin1String(AColumn), Quoted(AItem)));
    }
    // A partner as the default producer of AItem.
    void SetProducer(const QString& AItem, const QString& APartner) {
        // The last 1 sets s2cDefault, which makes this link the default one. Each call adds a new
        // row under a new key and removes no earlier link, so call it once per item.
        Exec(QStringLiteral("INSERT INTO Sub2Cat(s2cId,s2c_subId,s2c_catId,s2c_s2ctId,s2cDefault) "
                            "VALUES(%1,%2,%3,1,1)")
                 .arg(Quoted(kv::GuidWithoutDashes()), Quoted(APartner), Quoted(AItem)));
    }
    // Returns the new key for SetProducer. The name is inserted without looking for an existing
    // one, so two calls with the same name make two partners.
    QString NewPartner(const QString& AName) {
        const QString id = kv::GuidWithoutDashes();
        Exec(QStringLiteral("INSERT INTO Subjects(subId,subName) VALUES(%1,%2)")
                 .arg(Quoted(id), Quoted(AName)));
        return id;
    }
    // Switches the setting in the stored parameters and in the running program. A failing ASSERT
    // here only leaves this helper; the calling test runs on with the failure recorded.
    void UniqueProducerMarkLabel(bool AOn) {
        // The old row is deleted first, so repeated calls leave exactly one row for the code. The
        // validity from 2000 to 2100 is meant to span the day the test runs.
        Exec(QStringLiteral(
                 "DELETE FROM _Params WHERE paramGroup=0 AND paramCode=7727;"
                 "INSERT INTO _Params(paramGroup,paramCode,paramValidityFrom,paramValidityTo,paramValType,"
                 "paramValNum) VALUES(0,7727,'2000-01-01','2100-01-01',4,%1)")
                 .arg(AOn ? 1 : 0));
        // The row was changed behind the program's back; the notification announces it, and the
        // next line proves that the value the domain code reads has followed.
        kv::App()->NotifyModules(QString(), kv::kvnPlantConfigSaved, nullptr);
        ASSERT_EQ(kv::DomainGlobals()->UniqueProducerMarkLabel(), AOn);
    }
};

TEST_F(CatItemComponentEdit, ACopyKeepsTheDataAndTakesANewKeyCodeValidityAndNoProducer) {
    // An item no node uses is picked, so the values changed below do not touch an item standing in
    // the structure.
    const QString source = UnusedItem();
    // These columns get known values, so the comparisons of the copy with its source further down
    // do not merely compare blanks.
    Exec(QStringLiteral("UPDATE CatalogueItem SET catCode2='KC-7',catName3='Bearing',catMarkLabel='6204' "
                        "WHERE catId=%1")
             .arg(Quoted(source)));
    // The source needs a producer; otherwise the empty producer on the copy would prove nothing.
    SetProducer(source, NewPartner(QStringLiteral("Bearings Ltd")));
    // The 1 is the stand type whose list is opened. With true the row gets a single click and the
    // copy command, so the form holds a new unsaved item and not the source.
    kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, source, 1, true);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsInserting());
    Shot(QStringLiteral("frmCatItemComponentEdit_copy"));
    // The group and the storage location show their paths.
    EXPECT_TRUE(InnerEdit(form->EditorOf(QStringLiteral("cat_catgLook")))
                    ->text()
                    .startsWith(QStringLiteral("Group ")));
    EXPECT_TRUE(InnerEdit(form->EditorOf(QStringLiteral("cat_catlLook")))
                    ->text()
                    .startsWith(QStringLiteral("Store ")));
    // Kept as they were.
    for (const char* field : {"catCode", "catCode2", "catName3", "catMarkLabel", "catDefault_ccId",
                              "catPrice", "cat_catgId", "cat_catlId", "cat_nrgId"})
        EXPECT_EQ(kv::VarToStr(form->GetFieldValue(QLatin1String(field))), Value(source, field)) << field;
    // The name is not a column of CatalogueItem but a row per language in _LangText, so it is
    // compared in the language the program runs in.
    EXPECT_EQ(
        kv::VarToStr(form->GetFieldValue(QStringLiteral("lntShortText"))),
        Sql(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=101 AND lntObjectID=%1 AND "
                           "lnt_lngID=%2")
                .arg(Quoted(source))
                .arg(kv::App()->GetLangID())));
    // Renewed.
    const QString copy = form->GetKeyValue().toString();
    // The key exists before saving, so the stored copy can be looked up by it afterwards.
    EXPECT_NE(copy, source);
    EXPECT_TRUE(kv::VarToStr(form->GetFieldValue(QStringLiteral("catUserCode"))).isEmpty());
    EXPECT_TRUE(kv::VarToStr(form->GetFieldValue(QStringLiteral("DefaultProducer"))).isEmpty());
    // Both sides go by the database server's date, so a different clock on the test machine does
    // not matter.
    EXPECT_EQ(form->GetFieldValue(QStringLiteral("catValidityDateFrom")).toDate(),
              kv::DB()->GetServerDate().date());
    EXPECT_EQ(form->GetFieldValue(QStringLiteral("catValidityDateTo")).toDate(), QDate(2100, 1, 1));
    // The copied codes equal the source's: both questions, and Yes saves.
    EXPECT_TRUE(Save(form)) << Prompts().toStdString();
    // The SAP question belongs to catCode and the other to catCode2. Both columns were copied
    // unchanged, so each finds the source's own value as the duplicate.
    EXPECT_TRUE(Prompts().contains(QStringLiteral("Given SAP Code already exists. Save anyway?")));
    EXPECT_TRUE(Prompts().contains(QStringLiteral("Given Code already exists. Save anyway?")));
    EXPECT_EQ(Value(copy, "catName3"), QStringLiteral("Bearing"));
    // The user code was blank in the editor and is filled in the stored row, so it is assigned
    // while saving and not when the copy is started.
    EXPECT_TRUE(Value(copy, "catUserCode").startsWith(QStringLiteral("CAT")));
    EXPECT_NE(Value(copy, "catUserCode"), Value(source, "catUserCode"));
    // A catalogue item also needs its EntityItem row; 440 is the same eit_entID that NewItem
    // writes for its items.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EntityItem WHERE eitID=%1 AND eit_entID=440")
                        .arg(Quoted(copy))),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=101 AND lntObjectID=%1")
                        .arg(Quoted(copy))),
              1);
    // The empty producer field alone could hide a copied link, so the link table itself is
    // checked.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Sub2Cat WHERE s2c_catId=%1").arg(Quoted(copy))), 0);
}

// The group editor's button opens the group list its stand type names (the item's component's); a
// name that matches no registered form leaves the choice to the registry, which opens its own list.
TEST_F(CatItemComponentEdit, TheGroupButtonOpensTheGroupListOfTheItemsStandType) {
    struct Case {
        const char* Name;
        const char* ListForm; // the stand type's group list form name
    };
    // Both cases expect the same group viewer: the first reaches it by the given name, the second
    // although no form answers to the name.
    const Case cases[] = {{"named", "vwCatGroups"}, {"unknown_name", "vwNoSuchForm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Stand type 1 is the one whose list Open uses when no other is given.
        Exec(QStringLiteral("UPDATE CatItemStandType SET cistCatgListFormName='%1' WHERE cistId=1")
                 .arg(QLatin1String(c.ListForm)));
        // An active look-up still holds the rows read before the UPDATE and would offer the
        // previous case's form name, so it is read again. An inactive one has no such rows to
        // refresh.
        if (kvdata::DataSet* components = kv::DomainGlobals()->ComponentsLookup(); components->isActive())
            kv::AsDS(components)->Requery(true, false);
        kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, UnusedItem());
        ASSERT_NE(form, nullptr);
        QWidget* group = form->EditorOf(QStringLiteral("cat_catgLook"));
        ASSERT_NE(group, nullptr);
        // The button is clicked at its place on the screen, so the editor has to be scrolled into
        // view first.
        Reveal(group);
        QToolButton* button = group->findChild<QToolButton*>();
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
        QMdiSubWindow* opened = nullptr;
        for (QMdiSubWindow* window : m_main->MdiArea()->subWindowList())
            if (qobject_cast<kv::TfrmCatGroupViewer*>(window->widget())) opened = window;
        ASSERT_NE(opened, nullptr) << Prompts().toStdString();
        shelltest::Screenshot(
            m_main.get(), QStringLiteral("frmCatItemComponentEdit_group_list_%1").arg(QLatin1String(c.Name)));
        // The list is closed before the next case; left open, it would be found by the next search
        // even if that case's button opened nothing.
        opened->close();
        QTest::qWait(20);
    }
}

TEST_F(CatItemComponentEdit, AnItemFromASourceRowTakesOnlyTheSourcesNamedColumnsAndItsOwnKey) {
    const QString sourceRow =
        Sql(QStringLiteral("SELECT catsrcId FROM CatalogueSource WHERE catCode='SRC900002'"));
    ASSERT_FALSE(sourceRow.isEmpty());
    // The list's command opens the source list; its row is handed back with the return button.
    ASSERT_NE(OpenList(1), nullptr);
    Click(QStringLiteral("actCreateCatFromSource"));
    // Windows are walked in creation order without stopping at the first match, so the one opened
    // last wins.
    kv::TfrmCatSourceViewer* sources = nullptr;
    for (QMdiSubWindow* window : m_main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* list = qobject_cast<kv::TfrmCatSourceViewer*>(window->widget())) sources = list;
    ASSERT_NE(sources, nullptr) << Prompts().toStdString();
    shelltest::ResizeWindow(sources->parentWidget(), 760, 300);
    kv::TkvGridDBTableView* view = sources->RootLevel()->View;
    kvgrid::GridColumn* code = view->GetColumnByFieldName(QStringLiteral("catCode"));
    ASSERT_NE(code, nullptr);
    // The search stops at the row count when no cell matches, and the assertion after it turns
    // that into a failure before a missing row is clicked.
    int row = 0;
    while (row < view->rowCount() && view->cellText(row, code) != QStringLiteral("SRC900002"))
        ++row;
    ASSERT_LT(row, view->rowCount());
    // The return command hands back the row selected in the grid, so the wanted row has to be
    // clicked first.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cellRect(row, code).center());
    QTest::qWait(20);
    shelltest::ClickCommand(sources, QStringLiteral("actReturnValue"));
    QTest::qWait(20);
    kv::TfrmCatItemBaseEdit* form = ShownEditor(kComponentEditor);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->IsInserting());
    Shot(QStringLiteral("frmCatItemComponentEdit_source"));
    // These columns carry the same name in CatalogueSource and in the editor, so one name serves
    // both the field and the query.
    for (const char* field :
         {"catCode", "catName3", "catDefault_ccId", "catDefault_uomId", "cat_catgId", "catNote"})
        EXPECT_EQ(kv::VarToStr(form->GetFieldValue(QLatin1String(field))),
                  Sql(QStringLiteral("SELECT %1 FROM CatalogueSource WHERE catsrcId=%2")
                          .arg(QLatin1String(field), Quoted(sourceRow))))
            << field;
    // The price is compared as a number, so the way it is written as text plays no part.
    EXPECT_DOUBLE_EQ(form->GetFieldValue(QStringLiteral("catPrice")).toDouble(), 30.0);
    EXPECT_NE(form->GetKeyValue().toString(), sourceRow);
    // A column outside the ones taken over stays blank.
    EXPECT_TRUE(kv::VarIsBlank(form->GetFieldValue(QStringLiteral("catCode2"))));
    Type(form, QStringLiteral("lntShortText"), QStringLiteral("Offered part 3"));
    EXPECT_TRUE(Save(form)) << Prompts().toStdString();
    // The key and the code are tested together, so the count is 1 only if the code was stored
    // under the new item's own key.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catCode='SRC900002' AND catId=%1")
                  .arg(Quoted(form->GetKeyValue().toString()))),
        1);
}

TEST_F(CatItemComponentEdit, DuplicateCodesAreAskedAboutAndBlankCodesAreNot) {
    const QString taken = Value(ItemByCode(QStringLiteral("CAT0000002")), "catCode");
    // Asked tells whether the duplicate question has to appear, Saved whether the edit ends; a
    // blank or new code gives false and true, a taken code answered No gives true and false.
    struct TCase {
        const char* Name;
        const char* Field;
        QString Text;
        int Answer;
        bool Asked;
        bool Saved;
    };
    // In the last case the text would make a condition true for every row if it were pasted
    // unescaped into the duplicate search, and the question would appear. No question and a stored
    // code show it was treated as plain text.
    const TCase cases[] = {
        {"a taken code, No keeps the edit", "catCode", taken, kv::mrNo, true, false},
        {"a taken code, Yes saves", "catCode", taken, kv::mrYes, true, true},
        {"a code of blanks asks nothing", "catCode2", QStringLiteral("   "), kv::mrNo, false, true},
        {"a new code asks nothing", "catCode", QStringLiteral("SAP-NEW-1"), kv::mrNo, false, true},
        {"quotes in a code are only a code", "catCode", QStringLiteral("A' OR '1'='1"), kv::mrNo, false,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own item, so a code saved by one case is not the starting value of
        // the next.
        const QString item = NewItem(1, 3, QStringLiteral("Dup"));
        kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, item);
        ASSERT_NE(form, nullptr);
        // Cleared only after Open, so prompts raised while closing the old list or opening the
        // item are not counted for the save.
        m_prompts->texts.clear();
        m_prompts->answer = c.Answer;
        Type(form, QLatin1String(c.Field), c.Text);
        EXPECT_EQ(Save(form), c.Saved) << Prompts().toStdString();
        EXPECT_EQ(Prompts().contains(QStringLiteral("already exists. Save anyway?")), c.Asked)
            << Prompts().toStdString();
        EXPECT_EQ(form->IsEditing(), !c.Saved);
        // Typed text is compared trimmed. For the code of blanks both sides are false, so that
        // case is decided by the checks on the question and on the save.
        EXPECT_EQ(Value(item, c.Field) == c.Text.trimmed() && !c.Text.trimmed().isEmpty(),
                  c.Saved && !c.Text.trimmed().isEmpty());
        if (c.Asked && !c.Saved) Shot(QStringLiteral("frmCatItemComponentEdit_duplicate"));
        // A refused item is still being edited; Cancel ends that before the next case opens the
        // list afresh.
        if (!c.Saved) Cancel();
    }
}

TEST_F(CatItemComponentEdit, ProducerAndMarkLabelAreUniqueOnlyWithTheSetting) {
    const QString producer = NewPartner(QStringLiteral("Motors Inc"));
    // The two extra arguments are appended to the column and value lists of the INSERT, which is
    // why each starts with a comma.
    const QString withProducer =
        NewItem(1, 3, QStringLiteral("A"), QStringLiteral(",catMarkLabel"), QStringLiteral(",'MK1'"));
    SetProducer(withProducer, producer);
    NewItem(1, 3, QStringLiteral("B"), QStringLiteral(",catMarkLabel"), QStringLiteral(",'MK2'"));
    struct TCase {
        const char* Name;
        bool Setting;
        bool HasProducer;
        const char* Mark;
        QString Refusal; // empty: saved
    };
    // What must be unique is the pair of producer and mark. Stored at the start are (Motors Inc,
    // MK1) and (none, MK2), so MK1 without a producer is a new pair and saves. Saved items stay
    // for the later cases, so the order counts: after that case (none, MK1) is taken too.
    const TCase cases[] = {
        {"setting off: any pair", false, false, "MK2", QString()},
        {"no producer, like another without one", true, false, "MK2",
         QStringLiteral(
             "Combination of Default Producer '' and Type Mark value 'MK2' already exists. Unable to "
             "save changes.")},
        {"same producer and mark", true, true, "MK1",
         QStringLiteral(
             "Combination of Default Producer 'Motors Inc' and Type Mark value 'MK1' already exists. "
             "Unable to save changes.")},
        {"no producer, mark of an item with one", true, false, "MK1", QString()},
        {"a quote in the mark", true, false, "MK'2", QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UniqueProducerMarkLabel(c.Setting);
        const QString item = NewItem(1, 3, QStringLiteral("C"));
        if (c.HasProducer) SetProducer(item, producer);
        kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, item);
        ASSERT_NE(form, nullptr);
        m_prompts->texts.clear();
        Type(form, QStringLiteral("catMarkLabel"), QLatin1String(c.Mark));
        EXPECT_EQ(Save(form), c.Refusal.isEmpty()) << Prompts().toStdString();
        if (!c.Refusal.isEmpty()) {
            // The list is searched for a prompt equal to the whole refusal, so the producer's name
            // and the mark in it are checked as well.
            EXPECT_TRUE(m_prompts->texts.contains(c.Refusal)) << Prompts().toStdString();
            Shot(QStringLiteral("frmCatItemComponentEdit_mark_label"));
            Cancel();
        } else {
            // With the setting, an item still without a producer is reminded of it.
            EXPECT_EQ(Prompts().contains(QStringLiteral("Define Default Producer")),
                      c.Setting && !c.HasProducer)
                << Prompts().toStdString();
        }
    }
    // Unchanged mark labels are not checked again.
    UniqueProducerMarkLabel(true);
    // The twin is written by SQL and already shares its pair, no producer and MK2, with item B.
    // Saving it with only a new name must still pass, or such items could not be edited while the
    // setting is on.
    const QString twin =
        NewItem(1, 3, QStringLiteral("D"), QStringLiteral(",catMarkLabel"), QStringLiteral(",'MK2'"));
    kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, twin);
    ASSERT_NE(form, nullptr);
    Type(form, QStringLiteral("lntShortText"), QStringLiteral("Renamed"));
    EXPECT_TRUE(Save(form)) << Prompts().toStdString();
}

// The item's nodes take its new default component in the same write as the item: a refusal after
// the change (a duplicate code answered No) or a failing update of the nodes leaves both as they were.
TEST_F(CatItemComponentEdit, AChangedDefaultComponentMovesTheNodesAndAFailureThereSavesNothing) {
    // The item starts with component 3 and the CAT number register, so a user code beginning with
    // CMA later shows that the register changed along with the component.
    const QString item = NewItem(1, 3, QStringLiteral("Moved"), QStringLiteral(",cat_nrgId"),
                                 QStringLiteral(",(SELECT nrgID FROM _NumReg WHERE nrgPrefix='CAT')"));
    const QString node = Sql(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='L001-M002-C01'"));
    // Hangs an existing node on the item; this is the row that has to follow the item's component
    // from 3 to 2.
    Exec(
        QStringLiteral("UPDATE CatItemRole SET cir_catId=%1 WHERE cirId=%2").arg(Quoted(item), Quoted(node)));
    // Machines may hang under machines in the primary structure: the item may become a machine.
    Exec(QStringLiteral(
        "INSERT INTO CatComponentRule(ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) VALUES(45001,2,2)"));
    // NewItem uses the key as user code as well, so any code assigned by a save differs from this
    // one.
    const QString code = Value(item, "catUserCode");
    const QString takenCode = Value(ItemByCode(QStringLiteral("CAT0000002")), "catCode");
    struct TCase {
        const char* Name;
        bool NodesLocked;
        bool TakenCodeAnsweredNo;
        const char* Refusal; // a prompt that says why; nullptr: saved
    };
    // All cases share one item, so the successful one comes last: once saved, the item has
    // component 2 and a refusal could no longer be told by the stored 3.
    const TCase cases[] = {
        {"the nodes cannot follow", true, false, "nodes locked"},
        {"a taken code answered No", false, true, "Given SAP Code already exists. Save anyway?"},
        {"the nodes follow", false, false, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The trigger outlives the case that made it, so it is dropped at the start of each pass;
        // IF EXISTS covers the passes where there is none.
        shelltest::ExecSqlite(m_db, QStringLiteral("DROP TRIGGER IF EXISTS NoMove"));
        // The trigger aborts an update of cir_ccId on any node. Its message text is what the case
        // expects to find among the prompts.
        if (c.NodesLocked)
            shelltest::ExecSqlite(
                m_db, QStringLiteral("CREATE TRIGGER NoMove BEFORE UPDATE OF cir_ccId ON "
                                     "CatItemRole BEGIN SELECT RAISE(ABORT,'nodes locked'); END"));
        kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, item);
        ASSERT_NE(form, nullptr);
        // The list offers what the rules allow where the item's node stands.
        auto* combo =
            qobject_cast<kv::TkvDBLookupComboBox*>(form->EditorOf(QStringLiteral("catDefaultCCLook")));
        ASSERT_TRUE(combo && combo->isVisible());
        QWidget* target = InnerEdit(combo) ? static_cast<QWidget*>(InnerEdit(combo)) : combo;
        DropDown(form, QStringLiteral("catDefaultCCLook"));
        kvdata::DataSet* components = kv::DomainGlobals()->ComponentsLookup();
        // The rows may be read in portions, so they are all fetched before they are counted.
        components->fetchAll();
        EXPECT_EQ(components->recordCount(), 2);
        Shot(QStringLiteral("frmCatItemComponentEdit_components"));
        // Escape closes the list without choosing. PickInList then drops it down anew, as it would
        // for a user starting from a closed list.
        QTest::keyClick(combo->ListView() ? qobject_cast<QWidget*>(combo->ListView()) : target,
                        Qt::Key_Escape);
        QApplication::processEvents();
        PickInList(form, QStringLiteral("catDefaultCCLook"), QStringLiteral("MACH"));
        ASSERT_EQ(form->GetFieldValue(QStringLiteral("catDefault_ccId")).toInt(), 2);
        if (c.TakenCodeAnsweredNo) Type(form, QStringLiteral("catCode"), takenCode);
        m_prompts->texts.clear();
        // Nothing is written while a question waits for its answer.
        QStringList nodeAtPrompt;
        // Takes over the prompts until the end of this pass and still fills the fixture's list, so
        // Prompts() keeps working. It answers No wherever Yes is offered and OK otherwise.
        const kv::TkvPrompterScope answers([&](const kv::TkvPrompt& APrompt) {
            m_prompts->texts << APrompt.Text;
            // Reads the node from the database at the moment the prompt shows, which a check after
            // the save could not do.
            nodeAtPrompt << Sql(
                QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cirId=%1").arg(Quoted(node)));
            return APrompt.Buttons.Contains(kv::mbYes) ? int(kv::mrNo) : int(kv::mrOk);
        });
        const bool saved = Save(form);
        // The expected list is as long as the number of prompts, each entry 3, the old component.
        // With two prompts it is (3, 3); with none both lists are empty and equal.
        EXPECT_EQ(nodeAtPrompt, QStringList(nodeAtPrompt.size(), QStringLiteral("3")));
        EXPECT_EQ(saved, c.Refusal == nullptr) << Prompts().toStdString();
        // The item and its node are checked side by side: both 3 after a refusal, both 2 after a
        // save. A mix would mean they were written separately.
        EXPECT_EQ(Value(item, "catDefault_ccId"), c.Refusal ? QStringLiteral("3") : QStringLiteral("2"));
        EXPECT_EQ(Sql(QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cirId=%1").arg(Quoted(node))),
                  c.Refusal ? QStringLiteral("3") : QStringLiteral("2"));
        // Another component, another register: a new user code only once saved.
        EXPECT_EQ(Value(item, "catUserCode").startsWith(QStringLiteral("CMA")), c.Refusal == nullptr)
            << Value(item, "catUserCode").toStdString();
        if (c.Refusal) {
            EXPECT_TRUE(Prompts().contains(QLatin1String(c.Refusal))) << Prompts().toStdString();
            EXPECT_EQ(Value(item, "catUserCode"), code);
            EXPECT_NE(Value(item, "catCode"), takenCode);
            // The user's choice stays in the editor.
            EXPECT_EQ(form->GetFieldValue(QStringLiteral("catDefault_ccId")).toInt(), 2);
            // Drops the pending choice, so the next case opens the item with its stored component
            // 3.
            Cancel();
        }
    }
}

TEST_F(CatItemComponentEdit, TheDeleteCheckNamesTheFirstUseAndAnUnusedItemGoesWithItsRows) {
    struct TCase {
        const char* Name;
        QStringList Uses; // statements with %1 for the item
        const char* Refusal;
    };
    const QString node = QStringLiteral("(SELECT cirId FROM CatItemRole WHERE cirCode='L002-M001-C01')");
    // Where a case has two uses, the expected refusal names the one checked earlier: relations,
    // then structure, then documents. The second case takes the node over from the first case's
    // item, which does no harm as every case makes its own item.
    const TCase cases[] = {
        {"task relation before structure",
         {QStringLiteral("INSERT INTO Cat2Cat(cat2catId,cat2catSuperior_catId,cat2catInferior_catId) "
                         "VALUES(77,%1,NULL)"),
          QStringLiteral("UPDATE CatItemRole SET cir_catId=%1 WHERE cirId=") + node},
         "Related tasks"},
        {"structure before documents",
         {QStringLiteral("UPDATE CatItemRole SET cir_catId=%1 WHERE cirId=") + node,
          QStringLiteral(
              "UPDATE Transactions SET trUndef_catId=%1 WHERE trId=(SELECT MIN(trId) FROM Transactions)")},
         "Machinery structure"},
        {"documents",
         {QStringLiteral(
             "UPDATE Transactions SET trUndef_catId=%1 WHERE trId=(SELECT MAX(trId) FROM Transactions)")},
         "Transactions"},
        {"unused", {}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString item = NewItem(1, 3, QStringLiteral("Del"));
        // Adds a group link, so the delete has one more dependent table to clear besides the
        // entity row and the texts.
        Exec(QStringLiteral(
                 "INSERT INTO Catg2Cat(c2cID,c2c_catId,c2c_catgId) SELECT %1,%2,MIN(catgId) FROM CatGroup")
                 .arg(Quoted(kv::GuidWithoutDashes()), Quoted(item)));
        for (const QString& use : c.Uses)
            Exec(use.arg(Quoted(item)));
        // The row clicked in the list, Delete on its bar, the question answered Yes.
        ASSERT_NE(OpenList(1), nullptr);
        // ClickRow looks for a user code; the key serves here because NewItem stores it as both.
        // With false the row is only selected, not opened in the editor.
        ASSERT_TRUE(ClickRow(item, false));
        m_prompts->texts.clear();
        m_prompts->answer = kv::mrYes;
        Click(QStringLiteral("actDelete"));
        // Adds up the item's rows in four tables. Counts cannot be negative, so a sum of 0 means
        // that each table is empty for this item; a fresh item has 1 + 1 + 1 and one text per
        // language.
        const QString rows =
            QStringLiteral("SELECT (SELECT COUNT(*) FROM CatalogueItem WHERE catId=%1)+(SELECT COUNT(*) "
                           "FROM EntityItem WHERE eitID=%1)+(SELECT COUNT(*) FROM _LangText WHERE "
                           "lntObjectID=%1)+(SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId=%1)")
                .arg(Quoted(item));
        if (c.Refusal) {
            // The refusal has to be the last prompt. value() gives an empty string when there was
            // no prompt at all, so the check fails with a message and not with a bad index.
            EXPECT_EQ(
                m_prompts->texts.value(m_prompts->texts.size() - 1),
                QStringLiteral("Record is used in %1 and cannot be deleted.").arg(QLatin1String(c.Refusal)))
                << Prompts().toStdString();
            // One refusal only, even with two uses: the check stops at the first it finds.
            EXPECT_EQ(m_prompts->texts.filter(QStringLiteral("Record is used in")).size(), 1)
                << Prompts().toStdString();
            EXPECT_GT(Count(rows), 2) << "the item and its rows stay";
            if (QLatin1String(c.Name) == QLatin1String("documents"))
                Shot(QStringLiteral("frmCatItemComponentEdit_delete_refused"));
        } else {
            // Prompts() joins all texts with a bar, so equality also proves that nothing but the
            // question was shown.
            EXPECT_EQ(Prompts(), QStringLiteral("Do you want to delete this record?"));
            EXPECT_EQ(Count(rows), 0);
        }
    }
}

TEST_F(CatItemComponentEdit, AnImportedItemKeepsItsImportedValuesReadOnlyAndShowsItsBalance) {
    for (const bool imported : {true, false}) {
        SCOPED_TRACE(imported ? "imported" : "own");
        // Both items store a balance of 5 and differ only in catImport; for the imported one the
        // values become ",1,5".
        const QString item = NewItem(1, 3, QStringLiteral("Imp"), QStringLiteral(",catImport,catBalance"),
                                     QStringLiteral(",%1,5").arg(imported ? 1 : 0));
        kv::TfrmCatItemBaseEdit* form = Open(kComponentEditor, item);
        ASSERT_NE(form, nullptr);
        for (const char* field :
             {"catName3", "catCode2", "catCode", "catDefaultUOMLook", "catPrice", "catMinBalance"})
            EXPECT_EQ(ReadOnly(form, QLatin1String(field)), imported) << field;
        // Visibility follows the import flag and not the value, since the item that is not
        // imported has a balance too.
        EXPECT_EQ(form->EditorOf(QStringLiteral("catBalance"))->isVisible(), imported);
        // The lock covers only some fields; the mark label can be edited on an imported item as
        // well.
        EXPECT_FALSE(ReadOnly(form, QStringLiteral("catMarkLabel")));
        Shot(QStringLiteral("frmCatItemComponentEdit_%1")
                 .arg(imported ? QStringLiteral("imported") : QStringLiteral("own")));
        // Ticking "Import" locks nothing until the item is saved.
        if (!imported) {
            // Follows the change from own to imported in one open form: the flag is set at once,
            // the code stays editable, and the same field is read-only right after the save
            // without reopening the item.
            Tick(form, QStringLiteral("catImport"));
            EXPECT_TRUE(Flag(form, QStringLiteral("catImport")));
            EXPECT_FALSE(ReadOnly(form, QStringLiteral("catCode")));
            EXPECT_TRUE(Save(form)) << Prompts().toStdString();
            EXPECT_TRUE(ReadOnly(form, QStringLiteral("catCode")));
        }
    }
}

} // namespace

// The structure and rule editors and the component type grids as the administrator uses them:
// rows clicked, a binding's type picked from its drop-down list, the form tool bar's buttons.
#include "tests/domain/assets/StructureFormsFixture.h"

#include <QScrollBar>
#include <QSplitter>

using namespace structuretest;

namespace {

using StructureAndComponentGrids = StructureFormsFixture;

// A binding whose type changes takes the structure's rules naming the old type with it (the
// machinery form only those with a superior), a binding deleted takes all rules naming its type,
// and no other structure loses anything. A type already bound is refused.
TEST_F(StructureAndComponentGrids, BindingChangesAndDeletesTakeTheirRulesWithThem) {
    // Machinery: 45002 binds 1..3 with rules 1>2, 2>3, 2>4 and a top rule -> 3.
    Exec(QStringLiteral("DELETE FROM CatComponent2CatStructure WHERE cc2cs_csId=45002 AND cc2cs_ccId=4"));
    // With type 4 unbound above, the third machinery case has a type left to pick. Raw SQL leaves
    // rule 2>4 in place, so that rule is still expected after the binding is gone. The NULL
    // superior makes the top rule that a type change must spare.
    Exec(QStringLiteral(
        "INSERT INTO CatComponentRule (ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) VALUES (45002,NULL,3)"));
    // Resources: 46001 binds crews (1) and people (2) with rules -:1 and 1>2; a third type, tools,
    // is bound nowhere yet, and 1>1 and 2>2 join the rules.
    Exec(QStringLiteral("INSERT INTO ResComponent (rcId,rc_rsdtId,rcLangTextId) VALUES "
                        "(3,2,'AAAA0000000000000000000000000C03')"));
    // The drop-down is picked from by shown name, so type 3 needs a text in the application's
    // current language before TOOL can be chosen.
    Exec(QStringLiteral(
             "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText) VALUES "
             "(122,%1,'AAAA0000000000000000000000000C03','TOOL','Tool')")
             .arg(kv::App()->GetLangID()));
    // The self rules name one type on both sides: 1>1 must go with type 1, while 2>2 must outlive
    // that change and go only with type 2.
    Exec(QStringLiteral("INSERT INTO ResComponentRule (rcr_rsId,rcrSuperior_rcId,rcrInferior_rcId) VALUES "
                        "(46001,1,1),(46001,2,2)"));
    // One step on a structure's binding. An empty To selects delete instead of a type change, an
    // empty Message means that no refusal is expected, and a null Shot skips the screenshot.
    struct Case {
        const char* What;
        const Kind* K;
        int Structure;
        const char* From; // the binding's type
        const char* To;   // shown name picked; empty: the binding is deleted
        int Answer;
        const char* Message;
        const char* BindingsAfter;
        const char* RulesAfter;
        const char* Shot;
    };
    // Taken before the first step and compared after each one, so a rule delete that misses its
    // structure condition shows up at once.
    const QString machineryOther = Rules(kMachinery, 45001);
    // The rows run in order on the same database, so each starts from what the one before left;
    // reordering them breaks the expected lists. Changing machinery type 3 to TASK, key 4, removes
    // 2>3 but keeps -:3, which has no superior, and 2>4, which does not name 3. Deleting type 2
    // then removes 1>2 and 2>4, leaving -:3. For resources, changing 1 to TOOL, key 3, removes
    // -:1, 1>1 and 1>2 and leaves 2>2, which goes when type 2 is deleted.
    const Case cases[] = {
        {"machinery: a type already bound", &kMachinery, 45002, "3", "MACH", kv::mrYes,
         "Attempt to save duplicate component.", "1,2,3", "-:3,1>2,2>3,2>4", "frmStructureMD_duplicate"},
        {"machinery: a type changed", &kMachinery, 45002, "3", "TASK", kv::mrYes, "", "1,2,4", "-:3,1>2,2>4",
         "frmStructureMD_changed"},
        {"machinery: a delete answered No", &kMachinery, 45002, "2", "", kv::mrNo, "", "1,2,4", "-:3,1>2,2>4",
         nullptr},
        {"machinery: a binding deleted", &kMachinery, 45002, "2", "", kv::mrYes, "", "1,4", "-:3", nullptr},
        {"resources: a type already bound", &kResources, 46001, "1", "PERS", kv::mrYes,
         "Attempt to save duplicate component.", "1,2", "-:1,1>1,1>2,2>2", "frmResStructureMD_duplicate"},
        {"resources: a type changed", &kResources, 46001, "1", "TOOL", kv::mrYes, "", "2,3", "2>2",
         "frmResStructureMD_changed"},
        {"resources: a binding deleted", &kResources, 46001, "2", "", kv::mrYes, "", "3", "",
         "frmResStructureMD_deleted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString()
                                 << prompts->texts.join(u'|').toStdString();
        // The structure is picked first, because the binding looked for next is one of that
        // structure's bindings.
        ASSERT_TRUE(ClickRow(form->View(Part::Structures), QLatin1String(c.K->StructureKey),
                             QString::number(c.Structure)));
        ASSERT_TRUE(
            ClickRow(form->View(Part::Bindings), QLatin1String(c.K->BindingType), QLatin1String(c.From)));
        EXPECT_EQ(form->ActivePart(), Part::Bindings) << "the bar serves the grid entered";
        // Texts of earlier steps are dropped, so the message check below can only be met by this
        // step. The answer is set before the click because the question comes up while the click
        // is being handled.
        prompts->texts.clear();
        prompts->answer = c.Answer;
        if (*c.To) {
            PickInCell(form->View(Part::Bindings), QLatin1String(c.K->BindingLook), QString::fromUtf8(c.To));
            Click(form, "actSave");
        } else {
            Click(form, "actDelete");
        }
        if (*c.Message) {
            EXPECT_TRUE(prompts->texts.contains(QLatin1String(c.Message)))
                << prompts->texts.join(u'|').toStdString();
            EXPECT_TRUE(form->Data(Part::Bindings)->isEditing()) << "the row stays unsaved";
        }
        // The row must still be the one clicked, since a delete that moved the cursor before
        // asking would leave the user on a neighbour.
        if (!*c.To && c.Answer != kv::mrYes) {
            EXPECT_EQ(form->Data(Part::Bindings)->fieldByName(QLatin1String(c.K->BindingType)).asString(),
                      QLatin1String(c.From))
                << "the user stays on the binding kept";
        }
        // Shot before the cancel, so that a refused duplicate is still visible in its unsaved row.
        if (c.Shot) Shot(form, QLatin1String(c.Shot));
        // A refused save leaves the row in edit. It is cancelled so that the database comparison
        // and the closing of the form start without a pending change.
        if (*c.Message) Click(form, "actCancel");
        EXPECT_EQ(Bindings(*c.K, c.Structure), QLatin1String(c.BindingsAfter));
        QString rules = Rules(*c.K, c.Structure);
        // A rule without a superior comes back as "->3" and the table writes it as "-:3". Rules
        // with a superior, such as "1>2", do not contain "->" and pass through unchanged.
        EXPECT_EQ(rules.replace(QStringLiteral("->"), QStringLiteral("-:")), QLatin1String(c.RulesAfter));
        EXPECT_EQ(Rules(kMachinery, 45001), machineryOther) << "another structure keeps its rules";
        form->CloseForm();
        // Runs the event loop for a moment, so that events still pending from the close are
        // handled before the next step opens the same form again.
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A binding delete whose rule delete fails keeps the binding and every rule, in both forms: the
// transaction is open before the binding row goes, the failure is shown and the user stays on the
// binding.
TEST_F(StructureAndComponentGrids, ABindingDeleteThatFailsKeepsTheBindingAndItsRules) {
    // The NOT NULL column is what makes the triggers below fail: each of them inserts NULL into
    // it.
    Exec(QStringLiteral("CREATE TABLE RefusedRule (rrValue int NOT NULL)"));
    // The error raised in the trigger fails the DELETE that fired it. The SELECT yields a row per
    // deleted rule, so a delete that matches no rule would still succeed; the binding used must
    // therefore be named in at least one rule.
    Exec(QStringLiteral(
        "CREATE TRIGGER TD_FailCatRule ON CatComponentRule FOR DELETE AS INSERT INTO RefusedRule "
        "(rrValue) SELECT NULL FROM deleted"));
    Exec(QStringLiteral(
        "CREATE TRIGGER TD_FailResRule ON ResComponentRule FOR DELETE AS INSERT INTO RefusedRule "
        "(rrValue) SELECT NULL FROM deleted"));
    struct Case {
        const Kind* K;
        int Structure;
        const char* Type;
    };
    // Type 2 suits both forms: rule 1>2 names it in each structure, so the trigger has a row to
    // fail on, and it is not the first binding in the grid.
    const Case cases[] = {{&kMachinery, 45002, "2"}, {&kResources, 46001, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.K->Form);
        // Both lists are read before the form touches anything, as the state that the failed
        // delete has to leave behind.
        const QString bindings = Bindings(*c.K, c.Structure), rules = Rules(*c.K, c.Structure);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ClickRow(form->View(Part::Structures), QLatin1String(c.K->StructureKey),
                             QString::number(c.Structure)));
        ASSERT_TRUE(
            ClickRow(form->View(Part::Bindings), QLatin1String(c.K->BindingType), QLatin1String(c.Type)));
        // The row index is kept for the check after the failure. Were it 0, a refresh that jumps
        // back to the first row would pass unnoticed.
        const int row = form->View(Part::Bindings)->focusedRow();
        ASSERT_GT(row, 0) << "a row other than the first";
        prompts->texts.clear();
        prompts->answer = kv::mrYes;
        Click(form, "actDelete");
        EXPECT_EQ(Bindings(*c.K, c.Structure), bindings);
        EXPECT_EQ(Rules(*c.K, c.Structure), rules);
        // Two texts: the question answered with Yes, then the failure. A single one would mean
        // that the failure was swallowed or that the delete never got going.
        EXPECT_EQ(prompts->texts.size(), 2) << prompts->texts.join(u'|').toStdString();
        // The list is comma separated, so its parts count the bindings: "1,2" gives 2. This checks
        // that the grid's own data has the row back, not just the database.
        EXPECT_EQ(form->Data(Part::Bindings)->recordCount(), bindings.split(u',').size());
        // The user stays on the binding the delete failed on.
        EXPECT_EQ(form->View(Part::Bindings)->focusedRow(), row);
        // The row index alone could point at another binding after a reload in a different order,
        // so the type is compared as well.
        EXPECT_EQ(form->Data(Part::Bindings)->fieldByName(QLatin1String(c.K->BindingType)).asString(),
                  QLatin1String(c.Type));
        Shot(form, QLatin1String(c.K->Form) + QStringLiteral("_delete_failed"));
        form->CloseForm();
        QTest::qWait(20);
    }
}

// New rows: a resource structure, binding or rule starts with 0 in its type keys, a machinery one
// leaves them empty.
TEST_F(StructureAndComponentGrids, NewRowsStartWithTheirTypeKeys) {
    // Fields holds one field name or several separated by commas, and Expected holds their values
    // joined in the same way.
    struct Case {
        const Kind* K;
        Part P;
        const char* Fields;
        const char* Expected;
    };
    // For the two rule fields an expected "," stands for two empty values joined, while a single
    // empty value gives "".
    const Case cases[] = {
        {&kMachinery, Part::Structures, "cs_cstId", ""},
        {&kMachinery, Part::Bindings, "cc2cs_ccId", ""},
        {&kMachinery, Part::Rules, "ccrSuperior_ccId,ccrInferior_ccId", ","},
        {&kResources, Part::Structures, "rs_rstId", "0"},
        {&kResources, Part::Bindings, "rc2rs_rcId", "0"},
        {&kResources, Part::Rules, "rcrSuperior_rcId,rcrInferior_rcId", "0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.K->Form) + " " + c.Fields);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr);
        // The click makes this grid the active part. New acts on the active part, so without the
        // click the row could be added to another grid.
        QTest::mouseClick(form->View(c.P)->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
        EXPECT_EQ(form->ActivePart(), c.P);
        Click(form, "actNew");
        QStringList values;
        for (const QString& field : QString::fromLatin1(c.Fields).split(u','))
            values << form->Data(c.P)->fieldByName(field).asString();
        EXPECT_EQ(values.join(u','), QLatin1String(c.Expected));
        // The new row is given up unsaved, so no case changes the data that the next one opens.
        Click(form, "actCancel");
        form->CloseForm();
        QTest::qWait(20);
    }
}

// A new machinery structure gets the next key, its family and its text; the panel sizes stay for the
// user.
TEST_F(StructureAndComponentGrids, ANewStructureIsNumberedAndThePanelSizesStay) {
    auto* form = Open<kv::TfrmStructureMD>("frmStructureMD");
    ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
    // Entering the structures grid first directs New at the structures rather than at the bindings
    // or the rules.
    QTest::mouseClick(form->View(Part::Structures)->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    Click(form, "actNew");
    TypeInCell(form->View(Part::Structures), QStringLiteral("lntShortText"), QStringLiteral("Spare areas"));
    Click(form, "actSave");
    // The key follows the highest one present: 45002 becomes 45003.
    EXPECT_EQ(Value(QStringLiteral("SELECT MAX(csId) FROM CatStructure")), QStringLiteral("45003"))
        << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT esuGroup FROM EntityStruct WHERE esuID=45003")),
              QStringLiteral("450"));
    // The join runs through the text key stored in the structure, so it proves that the text was
    // saved and also that the new structure points to it.
    EXPECT_EQ(Value(QStringLiteral("SELECT lntShortText FROM CatStructure INNER JOIN _LangText ON "
                                   "csLangTextId=lntObjectID AND lnt_obtID=102 WHERE csId=45003")),
              QStringLiteral("Spare areas"));
    Shot(form, QStringLiteral("frmStructureMD"));
    // Deleted, it takes its family row, its texts, its bindings and its rules with it: the next new
    // structure, numbered 45003 again, starts empty.
    Exec(QStringLiteral("INSERT INTO CatComponent2CatStructure (cc2cs_csId,cc2cs_ccId) VALUES (45003,1)"));
    // Written straight to the tables, like the binding above, so that the delete has dependent
    // rows to remove in both.
    Exec(QStringLiteral("INSERT INTO CatComponentRule (ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) VALUES "
                        "(45003,1,1)"));
    ASSERT_TRUE(ClickRow(form->View(Part::Structures), QStringLiteral("csId"), QStringLiteral("45003")));
    prompts->answer = kv::mrYes;
    Click(form, "actDelete");
    // The five counts are added into one number. None can be negative, so a sum of 0 proves that
    // each is 0. The text is sought by its wording, because the structure row that held its key is
    // gone.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT (SELECT COUNT(*) FROM CatStructure WHERE csId=45003)+(SELECT COUNT(*) "
                             "FROM EntityStruct WHERE esuID=45003)+(SELECT COUNT(*) FROM _LangText WHERE "
                             "lnt_obtID=102 AND lntShortText='Spare areas')+(SELECT COUNT(*) FROM "
                             "CatComponent2CatStructure WHERE cc2cs_csId=45003)+(SELECT COUNT(*) FROM "
                             "CatComponentRule WHERE ccr_csId=45003)")),
        QStringLiteral("0"))
        << prompts->texts.join(u'|').toStdString();
    // Only 45001 and 45002 are left in the grid.
    EXPECT_EQ(form->Data(Part::Structures)->recordCount(), 2);
    auto* splitter = form->findChild<QSplitter*>(QStringLiteral("splMstDet"));
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({150, 300});
    // The splitter fits the requested sizes to the space it has, so the resulting height is read
    // back instead of expecting 150.
    const int height = form->findChild<QWidget*>(QStringLiteral("pnlMaster"))->height();
    form->CloseForm();
    QTest::qWait(20);
    form = Open<kv::TfrmStructureMD>("frmStructureMD");
    ASSERT_NE(form, nullptr);
    // Gives the reopened form time to be laid out before its panel is measured.
    QTest::qWait(20);
    EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("pnlMaster"))->height(), height);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The component types: only positive keys listed, a new type starts with every flag off, a deleted
// type takes its document bindings with it; the resource types likewise without documents.
TEST_F(StructureAndComponentGrids, ComponentTypeGridsListAddAndDelete) {
    // Type 0 gets a text and an item row as the listed types have, so that a missing join partner
    // cannot be what hides it; its key must be the reason.
    Exec(QStringLiteral(
        "INSERT INTO CatComponent (ccId,ccLangTextId) VALUES (0,'AAAA0000000000000000000000000C00')"));
    Exec(QStringLiteral(
             "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText) VALUES "
             "(100,%1,'AAAA0000000000000000000000000C00','ZERO','Not listed')")
             .arg(kv::App()->GetLangID()));
    Exec(QStringLiteral(
        "INSERT INTO EntityItem (eitID,eit_entID) VALUES ('AAAA0000000000000000000000000C00',430)"));
    auto* form = Open<kv::TfrmComponent>("frmComponent");
    ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
    kvdata::DataSet* rows = form->DataSet();
    QStringList keys;
    for (rows->first(); !rows->eof(); rows->next())
        keys << rows->fieldByName(QStringLiteral("ccId")).asString();
    EXPECT_EQ(keys.join(u','), QStringLiteral("1,2,3,4"));
    Shot(form, QStringLiteral("frmComponent"));
    Click(form, "actNew");
    for (const char* flag : {"ccIsCatalogueItem", "ccIsPhantom", "ccIsUserRoot", "ccIsVariant",
                             "ccIsCatQuantity", "ccIsStock"}) {
        // Null is ruled out separately, so a flag that was merely left unset does not pass as off.
        kvdata::Field& f = rows->fieldByName(QLatin1String(flag));
        EXPECT_TRUE(!f.isNull() && !f.asBoolean()) << flag;
    }
    TypeInCell(form->View(), QStringLiteral("lntShortCut"), QStringLiteral("SENS"));
    TypeInCell(form->View(), QStringLiteral("lntShortText"), QStringLiteral("Sensor"));
    Click(form, "actSave");
    // The new type takes key 5 after 1 to 4. The inner join returns 430 only if the item row was
    // created under the type's text key; otherwise the value would not match.
    EXPECT_EQ(
        Value(QStringLiteral("SELECT eit_entID FROM CatComponent INNER JOIN EntityItem ON ccLangTextId=eitID "
                             "WHERE ccId=5")),
        QStringLiteral("430"))
        << prompts->texts.join(u'|').toStdString();
    // A document bound to the new type goes with it.
    const QString text = Value(QStringLiteral("SELECT ccLangTextId FROM CatComponent WHERE ccId=5"));
    // The type is the parent side, referred to by its text key. That key was read beforehand,
    // since it cannot be looked up once the type is deleted. MIN picks one existing document, so
    // exactly one binding is inserted.
    Exec(QStringLiteral("INSERT INTO EI2EI (e2eID,e2e_eitID,e2eParent_eitID,e2e_esuID) SELECT "
                        "'AAAA0000000000000000000000000D01',MIN(dmsdID),'%1',1901 FROM DMSDocument")
             .arg(text));
    ASSERT_TRUE(ClickRow(form->View(), QStringLiteral("ccId"), QStringLiteral("5")));
    prompts->answer = kv::mrYes;
    Click(form, "actDelete");
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatComponent WHERE ccId=5")), QStringLiteral("0"))
        << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eParent_eitID='%1'").arg(text)),
              QStringLiteral("0"));

    // The resource types start with the fixture's two, so the one added here is expected to get
    // key 3.
    auto* resources = Open<kv::TfrmResComp>("frmResComp");
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->DataSet()->recordCount(), 2);
    Click(resources, "actNew");
    EXPECT_EQ(resources->DataSet()->fieldByName(QStringLiteral("rc_rsdtId")).asString(), QStringLiteral("0"));
    TypeInCell(resources->View(), QStringLiteral("lntShortCut"), QStringLiteral("TOOL"));
    TypeInCell(resources->View(), QStringLiteral("lntShortText"), QStringLiteral("Tool"));
    Click(resources, "actSave");
    EXPECT_EQ(
        Value(QStringLiteral("SELECT rcId FROM ResComponent INNER JOIN _LangText ON rcLangTextId=lntObjectID "
                             "AND lnt_obtID=122 WHERE lntShortText='Tool'")),
        QStringLiteral("3"))
        << prompts->texts.join(u'|').toStdString();
    Shot(resources, QStringLiteral("frmResComp"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Each window opens from its entry in the Catalogue or the Administration menu, as the administrator
// picks it, with its caption.
TEST_F(StructureAndComponentGrids, EachFormOpensFromItsMenuEntry) {
    // Path lists the action names from the menu bar down to the entry, and Form is the name under
    // which the opened window is looked up.
    struct Case {
        QStringList Path;
        const char* Form;
        const char* Caption; // nullptr: not checked here
    };
    const QString catalogue = QStringLiteral("actCatalogueMenu"), modules = QStringLiteral("actModulesMenu"),
                  administration = QStringLiteral("actAdministrationMenu");
    const Case cases[] = {
        {{modules, catalogue, QStringLiteral("actCatSources")}, "vwCatSource", nullptr},
        {{modules, catalogue, QStringLiteral("actComponents")}, "frmComponent", "Komponenty"},
        {{modules, catalogue, QStringLiteral("actStructures")},
         "frmStructureMD",
         "Struktury, jejich komponenty a pravidla"},
        {{administration, QStringLiteral("actAppUtils")}, "frmAppUtils", "AppUtils"},
        {{administration, QStringLiteral("actResStructures")},
         "frmResStructureMD",
         "Struktury, jejich komponenty a pravidla"},
        {{administration, QStringLiteral("actResComponents")}, "frmResComp", "Resource komponenty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Form);
        shelltest::ClickMenuPath(main->MainMenu(), c.Path);
        // The cast gives null both when no form of that name is open and when it is of another
        // class, so the assertion covers both.
        auto* form = qobject_cast<kv::TkvMDIForm*>(kv::Forms()->FindOpenForm(QLatin1String(c.Form)));
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString();
        if (c.Caption) {
            EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.Caption));
        }
        Shot(main.get(), QLatin1String(c.Form) + QStringLiteral("_from_menu"));
        // Closed before the next entry is picked, so each pass looks at a window that its own
        // click opened.
        form->CloseForm();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

namespace {

// A resource type added in its grid while the structure editor is open shows whole in the next
// drop-down of a binding's type, below the types listed before, and a click on it picks it.
TEST_F(StructureAndComponentGrids, ATypeAddedMeanwhileShowsInTheDropDownAndIsPicked) {
    // Two more types bound nowhere: the list is longer than the smallest pop-up.
    Exec(QStringLiteral("INSERT INTO ResComponent (rcId,rc_rsdtId,rcLangTextId) VALUES "
                        "(3,2,'AAAA0000000000000000000000000C03'),(4,2,'AAAA0000000000000000000000000C04')"));
    // Both rows use the same %1, and a single arg call fills in every occurrence of it.
    Exec(QStringLiteral(
             "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText) VALUES "
             "(122,%1,'AAAA0000000000000000000000000C03','VEHI','Vehicle'),"
             "(122,%1,'AAAA0000000000000000000000000C04','SITE','Site')")
             .arg(kv::App()->GetLangID()));
    auto* form = Open<kv::TfrmStructureMD>("frmResStructureMD");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(ClickRow(form->View(Part::Structures), QStringLiteral("rsId"), QStringLiteral("46001")));
    kv::TkvGridDBTableView* bindings = form->View(Part::Bindings);
    ASSERT_TRUE(ClickRow(bindings, QStringLiteral("rc2rs_rcId"), QStringLiteral("1")));
    // The drop-down sits in the look-up column, which shows the type's name, while the key it sets
    // is read from rc2rs_rcId.
    kv::TkvGridColumn* type = bindings->GetColumnByFieldName(QStringLiteral("rc2rs_rcLook"));
    ASSERT_NE(type, nullptr);
    // Opens the drop-down of the focused binding's type with a click on its button.
    auto dropDown = [&]() -> QTableView* {
        // The cell is found anew at each call, because the focused row and the layout may have
        // changed since the last one.
        QTest::mouseClick(bindings->viewport(), Qt::LeftButton, {},
                          bindings->cellRect(bindings->focusedRow(), type).center());
        QTest::keyClick(bindings, Qt::Key_F2);
        // Without an open look-up editor the lambda returns null, and the callers assert on that
        // instead of running into a null pointer.
        auto* combo = qobject_cast<kv::TkvCustomLookupComboBox*>(bindings->activeEditor());
        if (!combo) return nullptr;
        QTest::mouseClick(combo->findChild<QToolButton*>(), Qt::LeftButton);
        QApplication::processEvents();
        return combo->ListView();
    };
    // Opening the list once before the type is added is the point of the test: a list kept from
    // this first reading would still have four rows later.
    QTableView* list = dropDown(); // the list is read with four types
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 4);
    QTest::keyClick(list, Qt::Key_Escape);
    // The first Escape is for the pop-up and this one for the cell editor. If no editor is left,
    // the key goes to the grid. The binding stays unchanged, so the second drop-down starts from
    // type 1 again.
    QTest::keyClick(bindings->activeEditor() ? bindings->activeEditor() : bindings, Qt::Key_Escape);
    QApplication::processEvents();

    auto* types = Open<kv::TfrmResComp>("frmResComp");
    ASSERT_NE(types, nullptr);
    Click(types, "actNew");
    TypeInCell(types->View(), QStringLiteral("lntShortCut"), QStringLiteral("TOOL"));
    TypeInCell(types->View(), QStringLiteral("lntShortText"), QStringLiteral("Tool"));
    Click(types, "actSave");
    const QString added = Value(QStringLiteral(
        "SELECT rcId FROM ResComponent INNER JOIN _LangText ON rcLangTextId=lntObjectID AND lnt_obtID=122 "
        "WHERE lntShortCut='TOOL'"));
    // The fixture's types 1 and 2 and the inserted 3 and 4 make 5 the next key.
    ASSERT_EQ(added, QStringLiteral("5")) << prompts->texts.join(u'|').toStdString();

    // Opening the type grid put another window in front. The structure editor is brought back
    // through its subwindow, which is the form's parent widget.
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(form->parentWidget()));
    QApplication::processEvents();
    list = dropDown();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 5);
    // Stays invalid if no visible cell reads TOOL. Hidden columns are skipped because a hidden
    // cell has no area that could be measured or clicked.
    QModelIndex tool;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < list->model()->columnCount(); ++c)
            if (!list->isColumnHidden(c) &&
                list->model()->index(r, c).data().toString() == QLatin1String("TOOL"))
                tool = list->model()->index(r, c);
    ASSERT_TRUE(tool.isValid());
    Shot(list->window(), QStringLiteral("frmResStructureMD_type_added_dropdown"));
    EXPECT_FALSE(list->verticalScrollBar()->isVisible()) << "every type shows";
    // Both rectangles are in viewport coordinates, so a row cut off at the lower edge fails here
    // even though it could still be clicked.
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(tool))) << "the new type shows whole";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(tool).center());
    QApplication::processEvents();
    // The pick must set the key in the row being edited, before anything is saved.
    EXPECT_EQ(form->Data(Part::Bindings)->fieldByName(QStringLiteral("rc2rs_rcId")).asString(), added);
    Click(form, "actSave");
    // Type 5 took the place of type 1 in the binding, so "1,2" becomes "2,5".
    EXPECT_EQ(Bindings(kResources, 46001), QStringLiteral("2,5")) << prompts->texts.join(u'|').toStdString();
    Shot(form, QStringLiteral("frmResStructureMD_type_added_picked"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

// What the structure editors and the component type grids refuse or keep as the administrator works
// in them: a structure with nodes and a type still in use stay, the user stays on the row a delete
// failed on, and the language-text command follows the grid the tool bar serves.
#include "tests/domain/assets/StructureFormsFixture.h"

#include "forms/langtexts/kvLangEditDialogs.h"

#include <QMenu>
#include <QTableWidget>
#include <QTimer>

using namespace structuretest;

namespace {

class StructureAndComponentChecks : public StructureFormsFixture {
protected:
    // Adds a type with key AKey, shortcut and name to the component (or resource) types.
    void AddType(bool AResource, int AKey, const QString& AShortcut) {
        const QString text = QStringLiteral("AAAA00000000000000000000000%1%2")
                                 .arg(AResource ? QStringLiteral("D") : QStringLiteral("C"))
                                 .arg(AKey, 4, 10, QLatin1Char('0'));
        if (AResource) {
            Exec(QStringLiteral("INSERT INTO ResComponent (rcId,rc_rsdtId,rcLangTextId) VALUES (%1,2,'%2')")
                     .arg(AKey)
                     .arg(text));
        } else {
            Exec(QStringLiteral("INSERT INTO CatComponent (ccId,ccLangTextId) VALUES (%1,'%2')")
                     .arg(AKey)
                     .arg(text));
            Exec(QStringLiteral("INSERT INTO EntityItem (eitID,eit_entID) VALUES ('%1',430)").arg(text));
        }
        Exec(QStringLiteral(
                 "INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,lntShortText) VALUES "
                 "(%1,%2,'%3','%4','%4')")
                 .arg(AResource ? 122 : 100)
                 .arg(kv::App()->GetLangID())
                 .arg(text, AShortcut));
    }
};

// A structure in which nodes stand, now or in the past, is not deleted: the user is told so before
// any question, and the structure keeps its family row, its texts, its types and its rules.
TEST_F(StructureAndComponentChecks, AStructureWithNodesIsRefusedAndKeepsEverything) {
    // Every position of the alternative structure has ended: its history still stands in it.
    Exec(QStringLiteral("UPDATE EI2EI SET e2eTo='2001-01-01' WHERE e2e_esuID=45002"));
    struct Case {
        const char* What;
        const Kind* K;
        int Structure;
        const char* Message;
        const char* Table;
        const char* Shot;
    };
    const Case cases[] = {
        {"machinery tree", &kMachinery, 45001, "Record is used in Machinery nodes and cannot be deleted.",
         "CatStructure", "frmStructureMD_delete_refused"},
        {"nodes that have left", &kMachinery, 45002,
         "Record is used in Machinery nodes and cannot be deleted.", "CatStructure", nullptr},
        {"resource tree", &kResources, 46001, "Record is used in Resource nodes and cannot be deleted.",
         "ResStructure", "frmResStructureMD_delete_refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString key = QString::number(c.Structure);
        const QString kept =
            QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2=%3)+(SELECT COUNT(*) FROM "
                           "EntityStruct WHERE esuID=%3)")
                .arg(QLatin1String(c.Table), QLatin1String(c.K->StructureKey), key);
        const QString bindings = Bindings(*c.K, c.Structure), rules = Rules(*c.K, c.Structure);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ClickRow(form->View(Part::Structures), QLatin1String(c.K->StructureKey), key));
        const int row = form->View(Part::Structures)->focusedRow();
        prompts->texts.clear();
        prompts->answer = kv::mrYes;
        Click(form, "actDelete");
        EXPECT_EQ(prompts->texts, QStringList{QLatin1String(c.Message)}) << "refused before any question";
        EXPECT_EQ(Value(kept), QStringLiteral("2"));
        EXPECT_EQ(Bindings(*c.K, c.Structure), bindings);
        EXPECT_EQ(Rules(*c.K, c.Structure), rules);
        EXPECT_EQ(form->View(Part::Structures)->focusedRow(), row);
        EXPECT_EQ(form->Data(Part::Structures)->fieldByName(QLatin1String(c.K->StructureKey)).asString(),
                  key);
        EXPECT_EQ(form->Data(Part::Bindings)->recordCount(), bindings.split(u',').size());
        if (c.Shot) Shot(form, QLatin1String(c.Shot));
        form->CloseForm();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A component or resource type that nodes, items, subjects, structures or rules still use is not
// deleted: the first use found is named before any question and the row stays focused. A type no
// longer used is deleted after the question.
TEST_F(StructureAndComponentChecks, ATypeStillInUseIsRefused) {
    AddType(false, 5, QStringLiteral("SENS"));
    AddType(true, 3, QStringLiteral("TOOL"));
    struct Case {
        const char* What;
        bool Resource;
        int Type;
        const char* Use;     // makes the use; empty: none
        const char* Unuse;   // takes it back
        const char* Message; // empty: the type is deleted
    };
    const Case cases[] = {
        {"machinery nodes", false, 3, "", "", "Record is used in Machinery nodes and cannot be deleted."},
        {"an item's default component", false, 5,
         "UPDATE CatalogueItem SET catDefault_ccId=5 WHERE catId=(SELECT MIN(catId) FROM CatalogueItem)",
         "UPDATE CatalogueItem SET catDefault_ccId=3 WHERE catDefault_ccId=5",
         "Record is used in Catalogue items and cannot be deleted."},
        {"a structure's type", false, 5,
         "INSERT INTO CatComponent2CatStructure (cc2cs_csId,cc2cs_ccId) VALUES (45002,5)",
         "DELETE FROM CatComponent2CatStructure WHERE cc2cs_ccId=5",
         "Record is used in Structures and cannot be deleted."},
        {"a rule's superior", false, 5,
         "INSERT INTO CatComponentRule (ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) VALUES (45003,5,1)",
         "DELETE FROM CatComponentRule WHERE ccr_csId=45003",
         "Record is used in Structure rules and cannot be deleted."},
        {"a top rule", false, 5,
         "INSERT INTO CatComponentRule (ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) VALUES (45003,NULL,5)",
         "DELETE FROM CatComponentRule WHERE ccr_csId=45003",
         "Record is used in Structure rules and cannot be deleted."},
        {"a type no longer used", false, 5, "", "", ""},
        {"resources", true, 1, "", "", "Record is used in Resources and cannot be deleted."},
        {"a subject's type", true, 3,
         "UPDATE Subjects SET sub_rcId=3 WHERE subId=(SELECT MIN(subId) FROM Subjects)",
         "UPDATE Subjects SET sub_rcId=NULL WHERE sub_rcId=3",
         "Record is used in Subjects and cannot be deleted."},
        {"a resource structure's type", true, 3,
         "INSERT INTO ResComponent2ResStructure (rc2rs_rsId,rc2rs_rcId) VALUES (46001,3)",
         "DELETE FROM ResComponent2ResStructure WHERE rc2rs_rcId=3",
         "Record is used in Structures and cannot be deleted."},
        {"a resource rule", true, 3,
         "INSERT INTO ResComponentRule (rcr_rsId,rcrSuperior_rcId,rcrInferior_rcId) VALUES (46009,3,3)",
         "DELETE FROM ResComponentRule WHERE rcr_rsId=46009",
         "Record is used in Structure rules and cannot be deleted."},
        {"a resource type no longer used", true, 3, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (*c.Use) Exec(QLatin1String(c.Use));
        const char* formName = c.Resource ? "frmResComp" : "frmComponent";
        const QString keyField = c.Resource ? QStringLiteral("rcId") : QStringLiteral("ccId");
        const QString table = c.Resource ? QStringLiteral("ResComponent") : QStringLiteral("CatComponent");
        auto* form = Open<kv::TfrmComponent>(formName);
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString();
        ASSERT_TRUE(ClickRow(form->View(), keyField, QString::number(c.Type)));
        const int row = form->View()->focusedRow();
        prompts->texts.clear();
        prompts->answer = kv::mrYes;
        Click(form, "actDelete");
        const QString left =
            Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(table, keyField).arg(c.Type));
        if (*c.Message) {
            EXPECT_EQ(prompts->texts, QStringList{QLatin1String(c.Message)}) << "refused before any question";
            EXPECT_EQ(left, QStringLiteral("1"));
            EXPECT_EQ(form->View()->focusedRow(), row);
            EXPECT_EQ(form->DataSet()->fieldByName(keyField).asInteger(), c.Type);
        } else {
            EXPECT_EQ(prompts->texts.size(), 1) << "the delete question only";
            EXPECT_EQ(left, QStringLiteral("0")) << prompts->texts.join(u'|').toStdString();
        }
        if (c.Type == 3 && !c.Resource) Shot(form, QStringLiteral("frmComponent_delete_refused"));
        if (c.Type == 1 && c.Resource) Shot(form, QStringLiteral("frmResComp_delete_refused"));
        if (*c.Unuse) Exec(QLatin1String(c.Unuse));
        form->CloseForm();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The language-text command of the machinery structure editor (in the tool bar's further functions):
// offered while the tool bar serves
// the structure grid and a structure is focused, and it opens that structure's texts; not while the
// types or the rules are served, a new structure is entered or no structure is listed. The resource
// editor does not offer it.
TEST_F(StructureAndComponentChecks, TheLanguageTextCommandFollowsTheServedGrid) {
    struct Case {
        const char* What;
        const Kind* K;
        Part P;
        const char* Before; // a tool bar command clicked first; empty: none
        bool Visible, Enabled;
        const char* Shot;
    };
    const Case cases[] = {
        {"structures", &kMachinery, Part::Structures, "", true, true, "frmStructureMD_langtext_structures"},
        {"types", &kMachinery, Part::Bindings, "", true, false, "frmStructureMD_langtext_types"},
        {"rules", &kMachinery, Part::Rules, "", true, false, nullptr},
        {"a new structure", &kMachinery, Part::Structures, "actNew", true, false, nullptr},
        {"resource structures", &kResources, Part::Structures, "", false, false,
         "frmResStructureMD_langtext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ClickRow(form->View(Part::Structures), QLatin1String(c.K->StructureKey),
                             c.K == &kMachinery ? QStringLiteral("45002") : QStringLiteral("46001")));
        if (c.P != Part::Structures)
            QTest::mouseClick(form->View(c.P)->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
        QApplication::processEvents();
        ASSERT_EQ(form->ActivePart(), c.P);
        if (*c.Before) Click(form, c.Before);
        const QString texts = QStringLiteral("actEditLangText");
        QTest::qWait(30); // the bar follows the served grid while the program is idle
        EXPECT_EQ(shelltest::CommandShown(form, texts), c.Visible);
        EXPECT_EQ(shelltest::CommandEnabled(form, texts), c.Enabled);
        if (c.Shot) Shot(form, QLatin1String(c.Shot));
        if (c.Enabled) {
            // The texts of the focused structure open.
            QString shown;
            auto* timer = new QTimer(form);
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, timer, [timer, &shown] {
                auto* dialog = qobject_cast<kv::TfrmLngEditLocal*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible()) return;
                timer->stop();
                for (int r = 0; r < dialog->grdLang->rowCount(); ++r)
                    if (auto* item = dialog->grdLang->item(r, kv::TfrmLngEditLocal::colName))
                        shown += item->text() + u'|';
                shelltest::Screenshot(dialog, QStringLiteral("frmStructureMD_langtext_dialog"));
                dialog->reject();
            });
            timer->start();
            ASSERT_NO_FATAL_FAILURE(shelltest::ClickCommand(form, texts));
            EXPECT_TRUE(shown.contains(QStringLiteral("Maintenance areas"))) << shown.toStdString();
        }
        if (*c.Before) Click(form, "actCancel");
        form->CloseForm();
        QTest::qWait(20);
    }
    // With no structure listed there is nothing to open texts for.
    Exec(QStringLiteral("DELETE FROM CatStructure"));
    auto* form = Open<kv::TfrmStructureMD>("frmStructureMD");
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->View(Part::Structures)->viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(form->Data(Part::Structures)->recordCount(), 0);
    QTest::qWait(30);
    EXPECT_TRUE(shelltest::CommandShown(form, QStringLiteral("actEditLangText")));
    EXPECT_FALSE(shelltest::CommandEnabled(form, QStringLiteral("actEditLangText")));
    Shot(form, QStringLiteral("frmStructureMD_langtext_empty"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A look-up list dropped down in a grid left in grid mode (as a stored layout may leave it) switches
// grid mode off once the cell's edit ends; the pick is kept and saved, in types and rules of both
// structure editors and in the component types' grid.
TEST_F(StructureAndComponentChecks, ALookupListSwitchesGridModeOff) {
    Exec(QStringLiteral("DELETE FROM CatComponent2CatStructure WHERE cc2cs_csId=45002 AND cc2cs_ccId=4"));
    struct Case {
        const char* What;
        const Kind* K;
        int Structure;
        Part P;
        const char* Row;   // the key field and value of the row picked in
        const char* Field; // the look-up column
        const char* Pick;
        const char* Saved; // statement reading what was kept
        const char* Expected;
    };
    const Case cases[] = {
        {"machinery type", &kMachinery, 45002, Part::Bindings, "cc2cs_ccId=3", "cc2cs_ccLook", "TASK",
         "SELECT COUNT(*) FROM CatComponent2CatStructure WHERE cc2cs_csId=45002 AND cc2cs_ccId IN (3,4)",
         "1"},
        {"machinery rule", &kMachinery, 45001, Part::Rules, "ccrInferior_ccId=4", "ccrInferior_ccLook",
         "COMP",
         "SELECT COUNT(*) FROM CatComponentRule WHERE ccr_csId=45001 AND ccrSuperior_ccId=2 AND "
         "ccrInferior_ccId=3",
         "2"},
        {"resource rule", &kResources, 46001, Part::Rules, "rcrInferior_rcId=2", "rcrInferior_rcLook", "CREW",
         "SELECT COUNT(*) FROM ResComponentRule WHERE rcr_rsId=46001 AND rcrSuperior_rcId=1 AND "
         "rcrInferior_rcId=1",
         "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto* form = Open<kv::TfrmStructureMD>(c.K->Form);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(ClickRow(form->View(Part::Structures), QLatin1String(c.K->StructureKey),
                             QString::number(c.Structure)));
        const QStringList row = QString::fromLatin1(c.Row).split(u'=');
        kv::TkvGridDBTableView* view = form->View(c.P);
        view->setGridMode(true); // as the layout stored for the form has it
        ASSERT_TRUE(ClickRow(view, row[0], row[1]));
        ASSERT_TRUE(view->isGridMode());
        PickInCell(view, QLatin1String(c.Field), QString::fromLatin1(c.Pick));
        Shot(form,
             QLatin1String(c.K->Form) + QStringLiteral("_gridmode_picked_") + QString::number(int(c.P)));
        Click(form, "actSave");
        EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isGridMode(); }, 1000));
        EXPECT_EQ(Value(QLatin1String(c.Saved)), QLatin1String(c.Expected))
            << prompts->texts.join(u'|').toStdString();
        Shot(form, QLatin1String(c.K->Form) + QStringLiteral("_gridmode_off_") + QString::number(int(c.P)));
        form->CloseForm();
        QTest::qWait(20);
    }
    // The component types' grid, its unit list, likewise.
    const QString unit = Value(QStringLiteral("SELECT lntShortCut FROM UOM INNER JOIN _LangText ON "
                                              "uomLangTextId=lntObjectID AND lnt_obtID=109 AND lnt_lngID=%1 "
                                              "WHERE uomId=7")
                                   .arg(kv::App()->GetLangID()));
    auto* types = Open<kv::TfrmComponent>("frmComponent");
    ASSERT_NE(types, nullptr);
    types->View()->setGridMode(true); // as the layout stored for the form has it
    ASSERT_TRUE(ClickRow(types->View(), QStringLiteral("ccId"), QStringLiteral("2")));
    PickInCell(types->View(), QStringLiteral("ccUOMLook"), unit);
    Click(types, "actSave");
    EXPECT_TRUE(QTest::qWaitFor([types] { return !types->View()->isGridMode(); }, 1000));
    EXPECT_EQ(Value(QStringLiteral("SELECT cc_uomId FROM CatComponent WHERE ccId=2")), QStringLiteral("7"))
        << prompts->texts.join(u'|').toStdString();
    Shot(types, QStringLiteral("frmComponent_gridmode_off"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

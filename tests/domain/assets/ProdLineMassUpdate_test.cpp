// The machinery tree's mass update as a user runs it: nodes selected with the mouse (Ctrl adds),
// a right click on a cell of the column to change, "Mass update" in the pop-up, the new value
// typed into the dialog. Each column kind's rows, the refusals with their texts, and a failing
// statement that leaves every row as it was.
#include "tests/domain/assets/AssetsFixture.h"
#include "tests/domain/assets/ValueDialogSteps.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/ui/kvButtons.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/dialogs/kvInputDlg.h"
#include "tests/domain/assets/TreeNodes.h"

#include <functional>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <tuple>

using namespace assetstest;

namespace {

// Steps and readers for the tests below. Select, PopupOn and MassUpdate drive the tree with mouse
// events; PositionColumn and NodeColumn read what reached the database, Shown what the tree
// displays. Nodes are looked up by code in each step, because an update reads the tree again and
// no node pointer is kept across one.
class ProdLineMassUpdate : public AssetsFixture {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests may use viewer
    // unchecked. The fixed window size gives the mouse steps the same room in each test, and the
    // wait lets the resize take effect.
    void SetUp() override {
        AssetsFixture::SetUp();
        viewer = OpenMachineTree();
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        shelltest::ResizeWindow(viewer->parentWidget(), 1100, 480);
        QTest::qWait(20);
    }

    QString NodeOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
    }
    // One column of the primary position of each node, in the order of the codes.
    QStringList PositionColumn(const QString& AColumn, const QStringList& ACodes) {
        // AColumn is put into the SELECT as it stands, so an expression such as
        // CONVERT(varchar(10),e2eTo,120) works as well.
        QStringList values;
        for (const QString& code : ACodes)
            values << Value(QStringLiteral("SELECT %1 FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%2'")
                                .arg(AColumn, NodeOf(code)));
        return values;
    }
    QStringList NodeColumn(const QString& AColumn, const QStringList& ACodes) {
        QStringList values;
        for (const QString& code : ACodes)
            values << Value(
                QStringLiteral("SELECT %1 FROM CatItemRole WHERE cirId='%2'").arg(AColumn, NodeOf(code)));
        return values;
    }

    // Callers must expect null, as for a child whose parent has not been opened yet.
    kv::TkvTreeListNode* Find(const QString& ACode) { return treenodes::NodeByCode(viewer, ACode); }
    // The cell of a node in a column, in viewport coordinates.
    QRect Cell(const QString& ACode, const QString& AField) {
        kv::TkvTreeList* tree = viewer->TreeList();
        kv::TkvTreeListNode* node = Find(ACode);
        // EXPECT is used because ASSERT can return only from void functions; a missing node or
        // column gives an empty rectangle after the failure is recorded.
        EXPECT_NE(node, nullptr) << ACode.toStdString();
        const int column = viewer->RootLevel()->ColumnMap.value(AField.toLower(), -1);
        EXPECT_GE(column, 0) << AField.toStdString();
        if (!node || column < 0) return QRect();
        // Scrolling comes first: a cell outside the visible part of the tree cannot be clicked.
        tree->scrollTo(tree->nodes()->indexOf(node, column));
        return tree->visualRect(tree->nodes()->indexOf(node, column));
    }
    // What the tree shows for the nodes in a column (numbers without trailing zeros).
    QStringList Shown(const QStringList& ACodes, const QString& AField) {
        const int column = viewer->RootLevel()->ColumnMap.value(AField.toLower(), -1);
        QStringList shown;
        for (const QString& code : ACodes) {
            // A code with two hyphens lies below a top node: L001-M001-C02 has the parent
            // L001-M001, which is opened first. L001-M001 itself has one hyphen and stands at the
            // top.
            if (!Find(code) && code.count(u'-') > 1) Expand(code.left(code.lastIndexOf(u'-')));
            kv::TkvTreeListNode* node = Find(code);
            const QVariant value = node && column >= 0 ? node->Values(column) : QVariant();
            // A Double of 45.0 reads "45". A missing node or column gives an empty text, so the
            // caller's comparison fails rather than this step.
            shown << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble())
                                                          : value.toString().trimmed());
        }
        return shown;
    }
    // Opens a node by a click on its expand mark.
    void Expand(const QString& ACode) {
        kv::TkvTreeList* tree = viewer->TreeList();
        kv::TkvTreeListNode* node = Find(ACode);
        ASSERT_NE(node, nullptr) << ACode.toStdString();
        // A second click on the mark would close the node again.
        if (node->Expanded()) return;
        // The mark lies in the indentation left of the cell, so the click lands half an
        // indentation before the cell's left edge.
        const QRect code = tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(code.left() - tree->indentation() / 2, code.center().y()));
        QTest::qWait(20);
        ASSERT_TRUE(node->Expanded()) << ACode.toStdString();
    }
    // Clicks the first node, Ctrl+clicks the others.
    void Select(const QStringList& ACodes) {
        // Parents are opened in a loop of their own, so no click on an expand mark falls between
        // the clicks that build the selection.
        kv::TkvTreeList* tree = viewer->TreeList();
        // An update reads the tree again: the parents of nodes below the top open again.
        for (const QString& code : ACodes)
            if (!Find(code) && code.count(u'-') > 1) Expand(code.left(code.lastIndexOf(u'-')));
        // The first click carries no modifier and so replaces the selection left by an earlier
        // step.
        for (int i = 0; i < ACodes.size(); ++i)
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier,
                              Cell(ACodes[i], QStringLiteral("cirCode")).center());
        QTest::qWait(20);
    }
    // The pop-up of a right click on a node's cell of AField.
    QMenu* PopupOn(const QString& ACode, const QString& AField) {
        // Polls for up to two seconds and returns null if no menu has come up; callers assert on
        // it.
        kv::TkvTreeList* tree = viewer->TreeList();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, Cell(ACode, AField).center());
        QMenu* menu = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                return menu != nullptr;
            },
            2000);
        return menu;
    }
    // Found by object name, which does not depend on the displayed text. Null means the menu lacks
    // the command, which the first test expects for cirName.
    static QAction* MassUpdateItem(QMenu* AMenu) {
        for (QAction* action : AMenu->actions())
            if (action->objectName() == QStringLiteral("actMassUpdate")) return action;
        return nullptr;
    }
    // Right-clicks the column on the first selected node and chooses "Mass update"; the dialog
    // step enters the value.
    void MassUpdate(const QStringList& ACodes, const QString& AField,
                    std::function<void(kv::TfrmComboSel*)> AStep) {
        Select(ACodes);
        QMenu* menu = PopupOn(ACodes.first(), AField);
        ASSERT_NE(menu, nullptr);
        QAction* item = MassUpdateItem(menu);
        ASSERT_NE(item, nullptr) << AField.toStdString();
        ASSERT_TRUE(item->isVisible() && item->isEnabled()) << AField.toStdString();
        dialogs = 0;
        // The step is set up before the click, because it has to act while the dialog opened by
        // that click is up. dialogs starts at zero so a caller can check that exactly one was
        // answered.
        pending = assetstest::WhenValueDialogShown(std::move(AStep), &dialogs);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTest::qWait(30);
        // pending is null if the timer is already gone; one still waiting is removed so that it
        // cannot act on the dialog of a later update.
        if (pending) pending->deleteLater();
    }
    // Returns the step instead of running it, so the texts are captured by value and stay valid
    // until the dialog appears. For a look-up AText must hold at least one character, as the first
    // is taken by itself.
    static std::function<void(kv::TfrmComboSel*)> Type(const QString& AText,
                                                       const QString& AShot = QString()) {
        return [AText, AShot](kv::TfrmComboSel* d) {
            QLineEdit* edit = d->Editor()->findChild<QLineEdit*>();
            if (d->Kind() != kv::TfrmComboSel::ckLookup) {
                edit->setFocus();
                // The typed text has to replace the value the dialog starts with, not add to it.
                edit->selectAll();
                QTest::keyClicks(edit, AText);
            } else {
                // A look-up: the first key opens the list, the others search on in it.
                auto* lookup = static_cast<kv::TkvCustomLookupComboBox*>(d->Editor());
                lookup->LineEdit()->setFocus();
                // MACH sends M to the edit and ACH to the list; Return then takes the row the
                // search arrived at.
                QTest::keyClick(lookup->LineEdit(), AText.at(0).toLatin1());
                QTest::keyClicks(lookup->ListView(), AText.mid(1));
                if (!AShot.isEmpty())
                    shelltest::Screenshot(lookup->ListView()->window(), AShot + QStringLiteral("_list"));
                QTest::keyClick(lookup->ListView(), Qt::Key_Return);
            }
            if (!AShot.isEmpty()) shelltest::Screenshot(d, AShot);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        };
    }
    // What is typed follows the locale's short form; Iso matches the first ten characters CONVERT
    // gives in style 120, such as 2030-01-31.
    static QString DateText(const QDate& ADate) { return QLocale().toString(ADate, QLocale::ShortFormat); }
    static QString Iso(const QDate& ADate) { return ADate.toString(Qt::ISODate); }

    kv::TfrmProdLineViewer* viewer = nullptr;
    QPointer<QTimer> pending;
    int dialogs = 0;
};

// A cell has three outcomes: no command, a disabled one or an enabled one. cirNormQty shows that
// the node counts as well as the column: disabled on the machine L001-M001, enabled on the task
// L001-M001-C02.
TEST_F(ProdLineMassUpdate, TheColumnUnderTheMouseDecidesWhetherTheCommandIsOffered) {
    Expand(QStringLiteral("L001-M001"));
    struct Case {
        const char* Node;
        const char* Field;
        bool Shown, Enabled;
    };
    const Case cases[] = {
        {"L001-M001", "cirName", false, false},
        {"L001-M001", "ValidityTill", true, true},
        {"L001-M001", "Komponenta", true, true},
        {"L001-M001", "cirNormQty", true, false},
        {"L001-M001-C02", "cirNormQty", true, true},
        {"L001-M001-C02", "DefaultResource", true, true},
        {"L001-M001-C01", "DefaultResource", true, false},
        {"L001-M001-C02", "cirfFrequency", true, true},
        {"L001-M001", "cirfFrequency", true, false},
        {"L001-M001", "cirRowNo", true, true},
        {"L001-M001-C02", "Coordinator", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Node) + " " + c.Field);
        Select({QString::fromLatin1(c.Node)});
        QMenu* menu = PopupOn(QString::fromLatin1(c.Node), QString::fromLatin1(c.Field));
        ASSERT_NE(menu, nullptr);
        QAction* item = MassUpdateItem(menu);
        EXPECT_EQ(item != nullptr, c.Shown);
        if (item) {
            EXPECT_EQ(item->isEnabled(), c.Enabled);
        }
        if (c.Shown && c.Enabled && QString::fromLatin1(c.Field) == QStringLiteral("ValidityTill"))
            Shot(menu, QStringLiteral("ProdLineViewer_mass_update_menu"));
        // Closed before the next case, whose PopupOn could otherwise find this menu as the active
        // popup.
        menu->close();
        QTest::qWait(10);
    }
}

// Runs one update per column kind on the same database, in table order, so a case may rest on the
// one before. The resource case makes CREW2-P2 the default, and the next case clears that default
// by pressing OK without a choice.
TEST_F(ProdLineMassUpdate, EachColumnKindWritesItsRows) {
    Expand(QStringLiteral("L001-M001"));
    Expand(QStringLiteral("L001-M002"));
    const QStringList machines = {QStringLiteral("L001-M001"), QStringLiteral("L001-M002")};
    const QStringList tasks = {QStringLiteral("L001-M001-C02"), QStringLiteral("L001-M002-C02")};
    const QStringList components = {QStringLiteral("L001-M001-C01"), QStringLiteral("L001-M002-C01")};
    const QDate till = QDate::currentDate().addDays(30);
    const QString task = NodeOf(tasks[0]);
    // The task's default resource also works with it: one row, two flags.
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE Res2CatItemRole SET r2cCoaction=1 WHERE r2cDefault<>0 AND "
                                         "r2c_cirId='%1'")
                              .arg(task));
    // Read before the updates: this resource loses the default flag, and its row must survive with
    // r2cCoaction still set.
    const QString coworker =
        Value(QStringLiteral("SELECT R.resCode FROM Res2CatItemRole X INNER JOIN Resources R ON "
                             "R.resId=X.r2c_resId WHERE X.r2c_cirId='%1' AND X.r2cDefault<>0")
                  .arg(task));
    ASSERT_FALSE(coworker.isEmpty());
    // The baseline for the check that clearing deletes nothing. That check asks for at least this
    // many, since naming a new default may add rows.
    const int assignments = Value(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole")).toInt();
    const QString otherItem =
        Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode='CAT0000020'"));
    struct Case {
        const char* What;
        QStringList Nodes;
        const char* Field;
        std::function<void(kv::TfrmComboSel*)> Step;
        std::function<void()> Check;
    };
    const Case cases[] = {
        {"the end of machines, their alternative positions follow", machines, "ValidityTill",
         Type(DateText(till), QStringLiteral("ProdLineViewer_mass_update_date")),
         [&] {
             EXPECT_EQ(PositionColumn(QStringLiteral("CONVERT(varchar(10),e2eTo,120)"), machines),
                       QStringList({Iso(till), Iso(till)}));
             EXPECT_EQ(Value(QStringLiteral(
                                 "SELECT CONVERT(varchar(10),e2eTo,120) FROM EI2EI WHERE e2e_esuID=45002 AND "
                                 "e2e_eitID='%1'")
                                 .arg(NodeOf(machines[0]))),
                       Iso(till));
             // The second machine is checked for the user's name, so the stamp must reach more
             // than the first selected row.
             EXPECT_EQ(PositionColumn(QStringLiteral("e2eWhoUpdated"), {machines[1]}).value(0),
                       kv::App()->GetUserName());
         }},
        {"the norm quantity of tasks", tasks, "cirNormQty", Type(QStringLiteral("2.5")),
         [&] {
             EXPECT_EQ(NodeColumn(QStringLiteral("cirNormQty"), tasks), QStringList({"2.5", "2.5"}));
         }},
        {"the default resource of tasks: the flag moves, the other rows stay", tasks, "DefaultResource",
         Type(QStringLiteral("Crew 2\\Technician 2.2"),
              QStringLiteral("ProdLineViewer_mass_update_resource")),
         [&] {
             EXPECT_EQ(
                 Column(QStringLiteral("SELECT R.resCode FROM Res2CatItemRole X INNER JOIN Resources R ON "
                                       "R.resId=X.r2c_resId WHERE X.r2c_cirId='%1' AND X.r2cDefault<>0")
                            .arg(task)),
                 QStringList({"CREW2-P2"}));
             EXPECT_EQ(
                 Value(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole X INNER JOIN Resources R ON "
                                      "R.resId=X.r2c_resId WHERE X.r2c_cirId='%1' AND R.resCode='%2' AND "
                                      "X.r2cCoaction<>0 AND X.r2cDefault=0")
                           .arg(task, coworker)),
                 QStringLiteral("1"))
                 << "the row that was the default keeps its other flag";
         }},
        {"the empty row clears only that flag", tasks, "DefaultResource",
         [](kv::TfrmComboSel* d) { QTest::mouseClick(d->OkButton(), Qt::LeftButton); },
         [&] {
             EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2cDefault<>0 AND "
                                            "r2c_cirId IN ('%1','%2')")
                                 .arg(task, NodeOf(tasks[1]))),
                       QStringLiteral("0"));
             EXPECT_GE(Value(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole")).toInt(), assignments)
                 << "no assignment row is deleted";
         }},
        {"the current frequency of tasks, shown in its column", tasks, "cirfFrequency",
         Type(QStringLiteral("45")),
         [&] {
             // One matching row per task is expected, hence 2. Shown then checks that the tree
             // displays the new value too.
             EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirfFrequency=45 AND "
                                            "cirf_cirId IN ('%1','%2')")
                                 .arg(task, NodeOf(tasks[1]))),
                       QStringLiteral("2"));
             EXPECT_EQ(Shown(tasks, QStringLiteral("cirfFrequency")), QStringList({"45", "45"}));
         }},
        {"the row number of machines, shown in its column", machines, "cirRowNo", Type(QStringLiteral("9")),
         [&] {
             // The tree's field is cirRowNo, but the value is stored as e2eRowNo on the position.
             EXPECT_EQ(PositionColumn(QStringLiteral("e2eRowNo"), machines), QStringList({"9", "9"}));
             EXPECT_EQ(Shown(machines, QStringLiteral("cirRowNo")), QStringList({"9", "9"}));
         }},
        {"the catalogue item of components", components, "catUserCode", Type(QStringLiteral("CAT0000020")),
         [&] {
             // The code is what is typed; the node stores the catalogue item's id.
             EXPECT_EQ(NodeColumn(QStringLiteral("cir_catId"), components),
                       QStringList({otherItem, otherItem}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        MassUpdate(c.Nodes, QString::fromLatin1(c.Field), c.Step);
        // One answered dialog shows that the step ran, so the check is not reading rows nobody
        // touched.
        EXPECT_EQ(dialogs, 1);
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        c.Check();
    }
    Shot(main.get(), QStringLiteral("ProdLineViewer_mass_updated"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Each value must be refused with one message and leave the positions as they were. The cases
// share one snapshot, so a row written by an earlier one would also show in the later ones.
TEST_F(ProdLineMassUpdate, RefusedValuesWriteNothingAndSayWhy) {
    Expand(QStringLiteral("L001-M001"));
    const QStringList machines = {QStringLiteral("L001-M001"), QStringLiteral("L001-M002")};
    // The newest document on L001-M001 or on a node below it, as the LIKE takes in the children's
    // codes; the message about the end must name it.
    const QString lastDocument = Value(QStringLiteral(
        "SELECT TOP 1 trADocNo FROM Transactions WHERE tr_cirId IN (SELECT cirId FROM CatItemRole WHERE "
        "cirCode LIKE 'L001-M001%') ORDER BY trADate DESC"));
    struct Case {
        const char* What;
        QStringList Nodes;
        const char* Field;
        QString Typed;
        QString Text;     // the start of the message
        // Empty where the start of the message says enough, since contains is true for an empty
        // text.
        QString Contains; // and what it names
    };
    // A start of 1 June 2100 lies after the machines' end; one of 1 January 2002 lies before the
    // parent's start, and its message names 2003. An end of 1 January 2023 comes before the newest
    // document.
    const Case cases[] = {
        {"a start after the end", machines, "ValidityFrom", DateText(QDate(2100, 6, 1)),
         QStringLiteral("Validity From cannot be higher than Validity Till."), QString()},
        {"a start before the parent's", machines, "ValidityFrom", DateText(QDate(2002, 1, 1)),
         QStringLiteral("Validity From cannot be lower than "), QStringLiteral("2003")},
        {"an end that leaves documents outside",
         {QStringLiteral("L001-M001")},
         "ValidityTill",
         DateText(QDate(2023, 1, 1)),
         QStringLiteral("Validity Till cannot be lower than "),
         lastDocument},
        {"a component change of catalogue-bound nodes",
         {QStringLiteral("L001-M001-C01")},
         "Komponenta",
         QString(),
         QStringLiteral("Change of component is not allowed on records with Catalogue binding."),
         QString()},
    };
    // Start, end and id of each position in one string per row, ordered by id so that the lists
    // compare row by row; style 121 keeps the milliseconds.
    const QStringList before =
        Column(QStringLiteral("SELECT CONVERT(varchar(30),e2eFrom,121)+CONVERT(varchar(30),e2eTo,121)+e2eID "
                              "FROM EI2EI ORDER BY e2eID"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        MassUpdate(c.Nodes, QString::fromLatin1(c.Field), Type(c.Typed));
        ASSERT_EQ(prompts->texts.size(), 1);
        EXPECT_TRUE(prompts->texts[0].startsWith(c.Text)) << prompts->texts[0].toStdString();
        EXPECT_TRUE(prompts->texts[0].contains(c.Contains)) << prompts->texts[0].toStdString();
        EXPECT_EQ(Column(QStringLiteral(
                      "SELECT CONVERT(varchar(30),e2eFrom,121)+CONVERT(varchar(30),e2eTo,121)+e2eID FROM "
                      "EI2EI ORDER BY e2eID")),
                  before);
    }
}

// Two updates first run into a trigger that aborts the write, and the nodes must read as before.
// Then the trigger is dropped and the same component change succeeds, with new codes from the
// machine register.
TEST_F(ProdLineMassUpdate, AComponentChangeRenumbersFromTheNewRegisterAndAFailureKeepsEveryRow) {
    // The registers of nodes (the catalogue's items are numbered by component type too).
    const QString kNodeRegisters = QStringLiteral("(SELECT nrdID FROM _NumRegDefinition INNER JOIN _Tables "
                                                  "ON tblID=nrd_tblID WHERE tblName='CatItemRole')");
    const QStringList machines = {QStringLiteral("L001-M001"), QStringLiteral("L001-M002")};
    // The machines stand in the lines' register; the machine type numbers in its own.
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE CatItemRole SET cir_nrgId=(SELECT nrgID FROM _NumReg WHERE "
                                         "nrgDecompValInt=1 AND nrg_nrdID IN %1) WHERE cirCode IN "
                                         "('L001-M001','L001-M002')")
                              .arg(kNodeRegisters));
    // The register the machines should end up in: nrgDecompValInt 2, against 1 for the one they
    // were just put in.
    const QString machineRegister =
        Value(QStringLiteral("SELECT nrgID FROM _NumReg WHERE nrgDecompValInt=2 AND nrg_nrdID IN %1")
                  .arg(kNodeRegisters));
    const QString prefix =
        Value(QStringLiteral("SELECT nrgPrefix FROM _NumReg WHERE nrgID='%1'").arg(machineRegister));
    // Any code starts with an empty prefix, so the last check would prove nothing without this.
    ASSERT_FALSE(prefix.isEmpty());
    // The ids are kept because renumbering replaces the codes by which NodeOf finds the nodes.
    const QStringList nodes = {NodeOf(machines[0]), NodeOf(machines[1])};

    // A write that fails after others of the same update: none of them stays.
    shelltest::ExecSqlite(
        db, QStringLiteral("CREATE TRIGGER RefuseTouch BEFORE UPDATE OF eitWhoUpdated ON EntityItem "
                           "BEGIN SELECT RAISE(ABORT,'refused by test'); END"));
    // ISNULL puts '-' for a missing id; a null part would otherwise make the whole text null.
    // Catalogue item, code and register are watched together, so one string per node covers both
    // updates below.
    const QStringList before =
        NodeColumn(QStringLiteral("ISNULL(cir_catId,'-')+cirCode+ISNULL(cir_nrgId,'-')"),
                   {QStringLiteral("L001-M001-C01"), machines[0], machines[1]});
    for (const auto& [field, typed, codes] :
         {std::tuple{"catUserCode", "CAT0000020", QStringList{QStringLiteral("L001-M001-C01")}},
          std::tuple{"Komponenta", "MACH", machines}}) {
        SCOPED_TRACE(field);
        prompts->texts.clear();
        MassUpdate(codes, QString::fromLatin1(field), Type(QString::fromLatin1(typed)));
        // The error may arrive as a prompt or as a message; one of the two is enough.
        EXPECT_FALSE(prompts->texts.isEmpty() && messages.isEmpty()) << "the database error is shown";
        // The nodes are looked up by their old codes, so a code that had changed would show here
        // too.
        EXPECT_EQ(NodeColumn(QStringLiteral("ISNULL(cir_catId,'-')+cirCode+ISNULL(cir_nrgId,'-')"),
                             {QStringLiteral("L001-M001-C01"), machines[0], machines[1]}),
                  before);
    }
    shelltest::ExecSqlite(db, QStringLiteral("DROP TRIGGER RefuseTouch"));
    messages.clear();

    prompts->texts.clear();
    MassUpdate(machines, QStringLiteral("Komponenta"), Type(QStringLiteral("MACH")));
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    // DISTINCT gives a single row only if both machines stand in the same register, and that must
    // be machineRegister.
    EXPECT_EQ(Column(QStringLiteral("SELECT DISTINCT cir_nrgId FROM CatItemRole WHERE cirId IN ('%1','%2')")
                         .arg(nodes[0], nodes[1])),
              QStringList({machineRegister}));
    const QStringList codes =
        Column(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId IN ('%1','%2') ORDER BY cirCode")
                   .arg(nodes[0], nodes[1]));
    ASSERT_EQ(codes.size(), 2);
    // Two nodes renumbered in one update must not get the same number.
    EXPECT_NE(codes[0], codes[1]);
    for (const QString& code : codes)
        EXPECT_TRUE(code.startsWith(prefix)) << code.toStdString();
}

} // namespace

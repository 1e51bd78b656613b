// What a user reads in the grids of a fresh demo database: the demo viewers and a code list show
// column captions in the login language (never field names), hide their keys, show a duration as
// hours and minutes, show a Null flag as an empty box, and open at their first row and first shown
// column.
#include "shell_TestSupport.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridDetails.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

using namespace shelltest;

namespace {

constexpr int kEnglish = 1033;
constexpr int kCzech = 1029;

// A viewer check in one language: the captions of the documents grid, its detail tabs and the
// machinery tree.
struct ViewerCase {
    int language;
    QStringList documents, tree;
    QStringList tabs,
        links;             // the documents' caption and detail tabs and the columns of their linked documents
    const char* firstType; // the type name the first document shows
    const char* shot;
};

// A code list: its menu action, its form, the headers shown, a screenshot name or none.
struct CodeListCase {
    const char* action;
    const char* form;
    QStringList headers;
    const char* shot;
};

class ShellGridCaptions : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        kv::SetUpApplicationObject();
        db = FreshDemoPlantDatabase(dir.path());
        ConnectTo(db);
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }
    std::unique_ptr<kv::TfrmDidizivurazMain> LogInAndShow(int ALanguage) {
        EXPECT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, ALanguage}), 0);
        return ShowMainWindow();
    }
    template <class T> T* Open(kv::TfrmDidizivurazMain& AMain, const char* AAction, const char* AForm) {
        AMain.ExecuteAction(QString::fromLatin1(AAction));
        QApplication::processEvents();
        auto* form = qobject_cast<T*>(kv::Forms()->FindOpenForm(QString::fromLatin1(AForm)));
        if (form) shelltest::ResizeWindow(form->parentWidget(), 620, 330);
        QApplication::processEvents();
        return form;
    }
    // The headers of the shown columns, in order.
    static QStringList Headers(kv::TkvCustomGridTableView* AView) {
        QStringList headers;
        for (int i = 0; i < AView->columnCount(); ++i)
            if (kv::TkvGridColumn* c = AView->GetColumn(i); c->isVisible()) headers << c->KitCaption();
        return headers;
    }
    static QStringList Headers(kv::TkvTreeList* ATree) {
        QStringList headers;
        for (int i = 0; i < ATree->ColumnCount(); ++i)
            if (ATree->GetColumn(i)->Visible()) headers << ATree->GetColumn(i)->Caption();
        return headers;
    }
    // Opened at its first row, first shown column, nothing scrolled.
    static void ExpectTopLeft(kv::TkvCustomGridTableView* AView) {
        EXPECT_EQ(AView->focusedRow(), 0);
        EXPECT_EQ(AView->topRow(), 0);
        EXPECT_EQ(AView->horizontalScrollBar()->value(), 0);
        ASSERT_NE(AView->focusedColumn(), nullptr);
        EXPECT_TRUE(AView->focusedColumn()->isVisible()) << AView->focusedColumn()->fieldName().toStdString();
        for (int i = 0; i < AView->columnCount(); ++i)
            if (AView->GetColumn(i)->isVisible()) {
                EXPECT_EQ(AView->focusedColumn(), AView->GetColumn(i));
                break;
            }
    }

    void CheckViewers(const ViewerCase& ACase);
    void CheckCodeLists(int ALanguage, const QList<CodeListCase>& ACases);

    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

// One login per test, as the program logs in once in its life.
void ShellGridCaptions::CheckViewers(const ViewerCase& c) {
    {
        SCOPED_TRACE(c.language);
        Prompts prompts;
        auto main = LogInAndShow(c.language);
        auto* documents = Open<kv::TkvViewer>(*main, "actDocuments", "vwDocuments");
        ASSERT_NE(documents, nullptr) << messages.join(u'|').toStdString();
        kv::TkvGridDBTableView* view = documents->RootLevel()->View;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Headers(view), c.documents);
        ExpectTopLeft(view);
        // The documents' caption, then the detail tabs inside a document's row.
        QStringList tabs{documents->RootLevel()->GridLevel->Caption};
        kv::TkvGridDetailHost* details = documents->Grid()->DetailHost(documents->RootLevel()->GridLevel);
        ASSERT_NE(details, nullptr);
        for (int i = 0; i < details->DetailTabs()->count(); ++i)
            tabs << details->DetailTabs()->tabText(i);
        EXPECT_EQ(tabs, c.tabs);
        for (const auto& level : documents->RootLevel()->Children)
            EXPECT_EQ(Headers(level->View), c.links) << level->LevelName.toStdString();
        // The duration is a time on the time base: hours and minutes, never the base's date.
        kvdata::DataSet* ds = documents->RootLevel()->DataSet.get();
        const QDateTime duration = ds->fieldByName(QStringLiteral("trDuration")).value().toDateTime();
        EXPECT_EQ(ds->fieldByName(QStringLiteral("ttName")).asString(), QString::fromUtf8(c.firstType));
        kv::TkvGridColumn* durationColumn = view->GetColumnByFieldName(QStringLiteral("trDuration"));
        EXPECT_EQ(durationColumn->PropertiesClassName(), QStringLiteral("TkvTimeEditProperties"));
        EXPECT_EQ(durationColumn->ActiveProperties()->DisplayText(duration, false),
                  duration.time().toString(QStringLiteral("hh:mm")));

        auto* machines = Open<kv::TkvViewer>(*main, "actMachineTree", "vwMachineTree");
        ASSERT_NE(machines, nullptr) << messages.join(u'|').toStdString();
        kv::TkvTreeList* tree = machines->TreeList();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Headers(tree), c.tree);
        // The tree column moved past the hidden key: its nodes still expand by their mark.
        kv::TkvTreeListNode* line = tree->TopNode(0);
        ASSERT_TRUE(line->HasChildren());
        const QRect code = tree->visualRect(tree->nodes()->indexOf(line, tree->treePosition()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(code.left() - tree->indentation() / 2, code.center().y()));
        EXPECT_TRUE(line->Expanded());
        // The code column holds a machine's code whole beside the indent of its level (the tree
        // opens under the first line: its machines are the top nodes).
        const QString machineCode = line->Values(tree->treePosition()).toString();
        EXPECT_GE(tree->columnWidth(tree->treePosition()),
                  (line->Level() + 2) * tree->indentation() +
                      tree->fontMetrics().horizontalAdvance(machineCode))
            << machineCode.toStdString();
        machines->parentWidget()->move(0, 335);
        QTest::qWait(30);
        Screenshot(main.get(), QString::fromLatin1(c.shot));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        prompts.answer = kv::mrYes;
        main->close();
        QApplication::processEvents();
    }
}

TEST_F(ShellGridCaptions, DemoViewersShowEnglishCaptionsHideKeysAndShowDurationsAsTimes) {
    CheckViewers(
        {kEnglish,
         {"Document number", "Date", "Document type", "Duration"},
         {"Code", "Name", "Catalogue code", "Component", "Valid from", "Valid till", "Row no.",
          "Catalogue binding", "Automatic orders", "Norm quantity", "Default resource", "Coordinator",
          "Coaction", "Order start approval", "Frequency", "Tolerance", "Periodicity unit"},
         {"Documents", "Source documents", "Derived documents"},
         {"Document number", "Date", "Document type", "Relation"},
         "Downtime",
         "grid_captions_viewers_en"});
}

TEST_F(ShellGridCaptions, DemoViewersShowCzechCaptions) {
    CheckViewers(
        {kCzech,
         {"Číslo dokladu", "Datum", "Typ dokladu", "Trvání"},
         {"Kód", "Název", "Katalogový kód", "Komponenta", "Platnost od", "Platnost do", "Pořadí",
          "Vazba na katalog", "Automatické zakázky", "Normované množství", "Výchozí zdroj", "Koordinátor",
          "Součinnost", "Schválení zahájení zakázky", "Frekvence", "Tolerance", "Jednotka periodicity"},
         {"Doklady", "Zdrojové doklady", "Odvozené doklady"},
         {"Číslo dokladu", "Datum", "Typ dokladu", "Vztah"},
         "Prostoj",
         "grid_captions_viewers_cs"});
}

// A code list whose statement brings the whole language-text row: its own columns and the texts
// carry captions, the text row's technical columns stay hidden, the key shows as the list says.
void ShellGridCaptions::CheckCodeLists(int ALanguage, const QList<CodeListCase>& ACases) {
    Prompts prompts;
    auto main = LogInAndShow(ALanguage);
    for (const CodeListCase& c : ACases) {
        SCOPED_TRACE(c.form);
        auto* form = Open<kv::TfrmSingleGrid>(*main, c.action, c.form);
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString();
        EXPECT_EQ(Headers(form->View()), c.headers);
        ExpectTopLeft(form->View());
        if (c.shot) {
            QTest::qWait(30);
            Screenshot(main.get(), QString::fromLatin1(c.shot));
        }
        if (auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget())) window->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    prompts.answer = kv::mrYes;
    main->close();
    QApplication::processEvents();
}

TEST_F(ShellGridCaptions, CodeListsShowEnglishCaptionsAndHideTheTextRowsTechnicalColumns) {
    CheckCodeLists(
        kEnglish, {{"actPriorityReg",
                    "frmPriorityReg",
                    {"Number", "Abbreviation", "Name", "Description"},
                    "grid_captions_priorities_en"},
                   {"actTranStatusIntType",
                    "frmTranStatusIntType",
                    {"Number", "Restricted use", "Signed only", "Abbreviation", "Name"},
                    "grid_captions_internal_statuses_en"},
                   {"actU2U", "frmU2U", {"Factor", "Unit", "Parent unit"}, "grid_captions_unit_factors_en"}});
}

TEST_F(ShellGridCaptions, CodeListsShowCzechCaptions) {
    CheckCodeLists(kCzech,
                   {{"actPriorityReg", "frmPriorityReg", {"Číslo", "Zkratka", "Název", "Popis"}, nullptr},
                    {"actUOM", "frmUOM", {"Číslo", "Zkratka", "Název"}, "grid_captions_units_cs"}});
}

} // namespace

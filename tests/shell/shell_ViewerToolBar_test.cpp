// The form tool bar on the documents viewer of the demo plant as a user meets it: saved filters
// chosen in the bar's combo (the default one applied on opening, one that fails at the server
// refused with the previous filter kept, the filter cancelled), the record commands following
// the viewer's sheets, and the grid-view combo once the form hands over a list of views.
#include "shell_TestSupport.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/filters/kvFilterEditor.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

const QString kForm = QStringLiteral("D0C0000000000000000000000000F001");
const QString kDataSet = QStringLiteral("D0C00000000000000000000000000D01");
const QString kDesigners = QStringLiteral("3EDCC491435B4394B1F217E408E85519");

class ShellViewerToolBar : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        // The documents list as a dataset of its form, with two saved filters: the designers'
        // default (orders only) and one whose column the list does not have.
        Exec(QStringLiteral("INSERT INTO _DataSets (dstID,dstName,dst_frmID,dstValid) VALUES ('%1',"
                            "'dstvwDocumentsDocuments','%2',1)")
                 .arg(kDataSet, kForm));
        AddFilter(QStringLiteral("F0000000000000000000000000000001"), QStringLiteral("Orders"),
                  QStringLiteral("trADocNo LIKE 'ORD%'"), true, 1);
        AddFilter(QStringLiteral("F0000000000000000000000000000002"), QStringLiteral("Broken"),
                  QStringLiteral("NoSuchColumn=1"), false, 2);
        // The document type asked each time the filter applies.
        AddFilter(QStringLiteral("F0000000000000000000000000000003"), QStringLiteral("Of a type"),
                  QStringLiteral("tr_ttId=#Row1#"), false, 3);
        Exec(QStringLiteral(
            "INSERT INTO _FiltersColumn (flcID,flc_fltID,flcRow,flcColumn,flcOperator,flcValueType,"
            "flcValue,flcAsk,flcValid) VALUES ('FC000000000000000000000000000001',"
            "'F0000000000000000000000000000003',1,'tr_ttId','=',0,'302001',1,1)"));
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    void AddFilter(const QString& AID, const QString& AName, const QString& ACondition, bool ADefault,
                   int AOrder) {
        Exec(QStringLiteral("INSERT INTO _Filters (fltID,fltObjectID,fltType,fltPublic,fltDefault,"
                            "fltFilter,flt_otgID,fltValid) VALUES ('%1','%2',1,1,%3,'%4','%5',1)")
                 .arg(AID, kDataSet, ADefault ? QStringLiteral("1") : QStringLiteral("0"),
                      QString(ACondition).replace(u'\'', QStringLiteral("''")), kDesigners));
        Exec(QStringLiteral("INSERT INTO _FilterExt (fleID,fleOrder,fleHidden) VALUES ('%1',%2,0)")
                 .arg(AID)
                 .arg(AOrder));
        for (int lang : {1033, 1029})
            Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) "
                                "VALUES (16,%1,'%2','%3')")
                     .arg(lang)
                     .arg(AID, AName));
    }

    static void Exec(const QString& ASql) {
        ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
    }
    // The main window with the documents viewer open and its bar.
    void Open() {
        main = ShowMainWindow();
        viewer = OpenDocuments(*main);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        bar = BarOf(viewer);
        ASSERT_NE(bar, nullptr);
    }
    kv::TkvViewer* OpenDocuments(kv::TfrmBaseMain& AMain) {
        // The Plant menu's entry.
        if (QAction* entry = AMain.GetMainAction(QStringLiteral("actDocuments"))) entry->trigger();
        QTest::qWait(20);
        auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments")));
        // Wide enough for the whole bar, the filter combo included.
        AMain.resize(1800, 640);
        if (viewer && viewer->parentWidget()) viewer->parentWidget()->showMaximized();
        QTest::qWait(30);
        return viewer;
    }
    static kv::TkvToolBarProxy* BarOf(kv::TkvViewer* AViewer) {
        return AViewer->findChild<kv::TkvToolBarProxy*>();
    }
    // Opens the combo by mouse and picks an entry of its drop-down list.
    static void Pick(QComboBox* ACombo, const QString& AText) {
        QTest::mouseClick(ACombo, Qt::LeftButton);
        QAbstractItemView* list = ACombo->view();
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }, 2000));
        const int row = ACombo->findText(AText);
        ASSERT_GE(row, 0) << AText.toStdString();
        // Moved to the entry with the arrow keys and taken with Enter.
        const int from = qMax(list->currentIndex().row(), 0);
        for (int i = from; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        for (int i = from; i > row; --i)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QTest::qWait(20);
    }
    kv::TkvChildAction* act(const char* AName) { return bar->FindAction(QString::fromLatin1(AName)); }
    static QWidget* Button(kv::TkvToolBarProxy* ABar, const char* AName) {
        for (QAction* a : ABar->Bar()->actions())
            if (a->objectName() == QStringLiteral("tb_") + QString::fromLatin1(AName))
                return ABar->Bar()->widgetForAction(a);
        return nullptr;
    }
    int Orders() { return CountWhere(QStringLiteral("trADocNo LIKE 'ORD%'")); }
    int CountWhere(const QString& ACondition) {
        QVariant n;
        kv::DB()->QueryVariant(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE ") + ACondition, n);
        return n.toInt();
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
    kv::TkvViewer* viewer = nullptr;
    kv::TkvToolBarProxy* bar = nullptr;
};

TEST_F(ShellViewerToolBar, SavedFiltersAreChosenAppliedRefusedAndCancelledFromTheBar) {
    Prompts prompts; // after the services, which install their own
    ASSERT_NO_FATAL_FAILURE(Open());
    kvdata::DataSet* ds = viewer->RootLevel()->DataSet.get();
    QComboBox* combo = bar->Filters()->Combo();

    // The designers' default filter was applied before the list opened.
    ASSERT_GT(Orders(), 0);
    ASSERT_LT(Orders(), 40);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(ds->recordCount(), Orders());
    EXPECT_EQ(bar->Counter()->CountLabel()->text(), QString::number(Orders()).rightJustified(6, u'0'));
    EXPECT_TRUE(combo->isVisible() && combo->isEnabled());
    Screenshot(main.get(), QStringLiteral("toolbar_viewer_default_filter"));

    // A filter the server refuses: the message, and the previous filter stays.
    Pick(combo, QStringLiteral("Broken"));
    ASSERT_FALSE(prompts.texts.isEmpty());
    EXPECT_TRUE(prompts.texts.last().startsWith(QStringLiteral("There is an error while using this filter.")))
        << prompts.texts.last().toStdString();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(ds->recordCount(), Orders());

    // Cancelling the filter shows every document again.
    QWidget* cancel = Button(bar, "actFormFilterCancel");
    ASSERT_TRUE(cancel && cancel->isVisible() && cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(ds->recordCount(), 40);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(bar->Counter()->CountLabel()->text(), QStringLiteral("000040"));

    // Chosen again from the combo: the current order stays current.
    // (an order some rows down the full list made current)
    int skipped = 0;
    for (ds->first(); !ds->eof(); ds->next())
        if (ds->fieldByName(QStringLiteral("trADocNo")).asString().startsWith(QStringLiteral("ORD")) &&
            ++skipped > 3)
            break;
    ASSERT_FALSE(ds->eof());
    const QVariant order = ds->fieldByName(QStringLiteral("trId")).value();
    Pick(combo, QStringLiteral("Orders"));
    EXPECT_EQ(ds->recordCount(), Orders());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("trId")).value(), order);
    EXPECT_NE(bar->Counter()->PositionLabel()->text(), QStringLiteral("000001"));
    EXPECT_EQ(viewer->RootLevel()->View->focusedRow() + 1, ds->recNo()); // the grid shows it current too
    Pick(combo, QStringLiteral("Orders"));                               // the current one: nothing happens
    EXPECT_EQ(ds->recordCount(), Orders());
    Screenshot(main.get(), QStringLiteral("toolbar_viewer_filter_chosen"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

TEST_F(ShellViewerToolBar, RecordCommandsFollowTheViewerSheetsAndTheViewComboAppearsWithAList) {
    Prompts prompts; // after the services, which install their own
    ASSERT_NO_FATAL_FAILURE(Open());
    viewer->UpdateToolBarState();
    // The grid sheet: nothing to save or cancel; no in-grid editing on a viewer.
    EXPECT_FALSE(act("actSave")->isEnabled());
    EXPECT_FALSE(act("actCancel")->isEnabled());
    EXPECT_FALSE(act("actTreeState")->isVisible());
    EXPECT_EQ(act("actNew")->isEnabled(), viewer->UpdateToolBars().New);
    EXPECT_TRUE(act("actRefresh")->isEnabled());
    // The documents' records open detail levels one by one: nothing to expand all at once.
    EXPECT_FALSE(act("actExpand")->isVisible());
    EXPECT_FALSE(act("actColapse")->isVisible());

    // The page switch opens the edit sheet when the level has an edit form; the filters are
    // then held by the sheet.
    QWidget* sw = Button(bar, "actGridFormSwitch");
    ASSERT_NE(sw, nullptr);
    if (viewer->CurrentLevel()->HasEditForm()) {
        ASSERT_TRUE(sw->isEnabled());
        QTest::mouseClick(sw, Qt::LeftButton);
        EXPECT_TRUE(viewer->IsEditSheetShown());
        viewer->UpdateToolBarState();
        EXPECT_FALSE(bar->Filters()->Combo()->isEnabled());
        EXPECT_FALSE(act("actFormFilter")->isEnabled());
        Screenshot(main.get(), QStringLiteral("toolbar_viewer_edit_sheet"));
        QTest::mouseClick(Button(bar, "actGridFormSwitch"), Qt::LeftButton);
        EXPECT_FALSE(viewer->IsEditSheetShown());
    } else {
        EXPECT_FALSE(sw->isEnabled());
    }

    // Navigation from the bar moves the counter.
    QTest::mouseClick(Button(bar, "actLast"), Qt::LeftButton);
    EXPECT_EQ(bar->Counter()->PositionLabel()->text(), bar->Counter()->CountLabel()->text());
    QTest::mouseClick(Button(bar, "actPrior"), Qt::LeftButton);
    QTest::mouseClick(Button(bar, "actFirst"), Qt::LeftButton);
    EXPECT_EQ(bar->Counter()->PositionLabel()->text(), QStringLiteral("000001"));

    // A list of views handed to the bar shows its combo; a choice of the user reaches the form.
    EXPECT_FALSE(bar->GridViewCombo()->isVisible());
    std::unique_ptr<kvdata::DataSet> views(kv::DB()->CreateDataSet(
        QStringLiteral("SELECT 'V1' AS ViewID,'Plain list' AS lntShortText UNION ALL SELECT 'V2','By date'"),
        false, true));
    views->open();
    int chosen = 0;
    QObject::connect(bar, &kv::TkvToolBarProxy::GridViewComboChanged, [&] { ++chosen; });
    bar->SetGridViewDataSet(views.get());
    QTest::qWait(20);
    EXPECT_TRUE(bar->GridViewCombo()->isVisible());
    bar->SetGridViewValue(QStringLiteral("V1"));
    EXPECT_EQ(chosen, 0);
    Pick(bar->GridViewCombo(), QStringLiteral("By date"));
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(bar->GridViewValue().toString(), QStringLiteral("V2"));
    Screenshot(main.get(), QStringLiteral("toolbar_viewer_combos"));
    bar->SetGridViewDataSet(nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

TEST_F(ShellViewerToolBar, TheDocumentListShowsWithItsCommandAndListsTheDocumentsOfTheCurrentRecord) {
    Exec(QStringLiteral(
        "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcListFields,sqcListWidths,"
        "sqcValid) VALUES ('D0C000000000000000000000000DL01','SELECT trId,trADocNo,trADate FROM "
        "Transactions WHERE trId=#MasterDMSKeyValue#','trId','trADocNo;trADate;NoSuchField',"
        "'120;x;50',1)"));
    Prompts prompts;
    ASSERT_NO_FATAL_FAILURE(Open());
    kv::TkvToolBarDocuments* documents = bar->Documents();
    EXPECT_FALSE(documents->Combo()->isVisible()); // hidden until the form gives a command
    QVariant opened;
    documents->SetOpenDocument([&](const QVariant& AID) { opened = AID; });
    viewer->ToolBar()->SetDMSListCommand(QStringLiteral("D0C000000000000000000000000DL01"));
    QTest::qWait(20);
    ASSERT_TRUE(documents->Combo()->isVisible());
    EXPECT_EQ(documents->ListField(), QStringLiteral("trADocNo"));
    EXPECT_EQ(documents->View()->columnWidth(0), 120);        // "x" keeps the second width as it was
    EXPECT_EQ(documents->Combo()->model()->columnCount(), 2); // a field the list lacks is left out

    // Dropped down: the documents of the current record only.
    const QVariant current = viewer->RootLevel()->GetKeyValue();
    Pick(documents->Combo(),
         viewer->RootLevel()->DataSet->fieldByName(QStringLiteral("trADocNo")).asString());
    EXPECT_EQ(documents->Combo()->model()->rowCount(), 1);
    EXPECT_EQ(opened.toString().trimmed(), current.toString().trimmed());
    EXPECT_EQ(documents->Combo()->currentIndex(), -1); // cleared after the choice
    Screenshot(main.get(), QStringLiteral("toolbar_viewer_document_list"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

TEST_F(ShellViewerToolBar, ColumnFiltersOfTheGridMenuAreCancelledOneByOneFromTheBar) {
    Prompts prompts;
    ASSERT_NO_FATAL_FAILURE(Open());
    Pick(bar->Filters()->Combo(), QStringLiteral("Orders")); // the saved filter stays throughout
    auto* view = viewer->RootLevel()->View.data();
    kvdata::DataSet* ds = viewer->RootLevel()->DataSet.get();
    QWidget* cancelAll = Button(bar, "actFormFilterCancelAll");
    ASSERT_NE(cancelAll, nullptr);
    EXPECT_FALSE(cancelAll->isEnabled());

    // "Filter by cell" on the duration and on the date of the first row.
    for (const char* field : {"trDuration", "trADate"}) {
        const QPoint cell =
            view->cellRect(0, view->GetColumnByFieldName(QString::fromLatin1(field))).center();
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, cell);
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, cell);
        QApplication::processEvents();
        QMenu* menu = kv::CurrentGridMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Filter by cell")) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << field;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                break;
            }
        QApplication::processEvents();
    }
    const int both = ds->recordCount();
    EXPECT_LT(both, Orders());
    viewer->UpdateToolBarState();
    ASSERT_TRUE(cancelAll->isEnabled());

    // The arrow lists the column filters; one chosen goes, the others and the saved filter stay.
    auto* button = qobject_cast<QToolButton*>(cancelAll);
    ASSERT_NE(button, nullptr);
    QMenu* list = button->menu();
    // The arrow runs the list's own event loop: it is answered from inside it.
    int listed = 0;
    QTimer::singleShot(50, list, [&] {
        listed = int(list->actions().size());
        Screenshot(list, QStringLiteral("toolbar_viewer_cancel_filters"));
        QTest::mouseClick(list, Qt::LeftButton, {},
                          list->actionGeometry(list->actions().constLast()).center());
    });
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(listed, 2);
    QApplication::processEvents();
    EXPECT_GT(ds->recordCount(), both - 1);
    EXPECT_LE(ds->recordCount(), Orders());
    EXPECT_EQ(bar->Filters()->Combo()->currentText(), QStringLiteral("Orders"));

    // The button itself cancels the rest.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, button->height() / 2));
    EXPECT_EQ(ds->recordCount(), Orders());
    EXPECT_FALSE(cancelAll->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

// Answers the value dialog of an asked row from inside its event loop: AValue typed into its
// number editor and Enter, or Escape when AValue is empty.
void AnswerAskedValue(const QString& AValue, QString* ACaption) {
    QTimer::singleShot(50, [AValue, ACaption] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (ACaption) *ACaption = dialog->objectName();
        Screenshot(dialog, QStringLiteral("toolbar_viewer_asked_value"));
        auto* spin = dialog->findChild<QAbstractSpinBox*>();
        if (AValue.isEmpty() || !spin) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, AValue);
        QTest::keyClick(spin, Qt::Key_Return);
    });
}

TEST_F(ShellViewerToolBar, AnAskedRowIsAskedWhenTheFilterAppliesAndACancelKeepsThePreviousFilter) {
    Prompts prompts;
    ASSERT_NO_FATAL_FAILURE(Open());
    kvdata::DataSet* ds = viewer->RootLevel()->DataSet.get();
    QComboBox* combo = bar->Filters()->Combo();
    const int type2 = CountWhere(QStringLiteral("tr_ttId=305010"));
    ASSERT_GT(type2, 0);

    QString asked;
    AnswerAskedValue(QStringLiteral("305010"), &asked);
    Pick(combo, QStringLiteral("Of a type"));
    EXPECT_FALSE(asked.isEmpty()) << "the value was not asked";
    EXPECT_EQ(combo->currentText(), QStringLiteral("Of a type"));
    EXPECT_EQ(ds->recordCount(), type2);

    // Refresh asks again; cancelled, the filter applied stays.
    asked.clear();
    AnswerAskedValue(QString(), &asked);
    QTest::mouseClick(Button(bar, "actFormFilterRefresh"), Qt::LeftButton);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Of a type"));
    EXPECT_EQ(ds->recordCount(), type2);
    // A cancel when choosing it from another filter keeps that one.
    Pick(combo, QStringLiteral("Orders"));
    AnswerAskedValue(QString(), nullptr);
    Pick(combo, QStringLiteral("Of a type"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Orders"));
    EXPECT_EQ(ds->recordCount(), Orders());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

TEST_F(ShellViewerToolBar, TheFilterManagerOpensFromOtherToolsForADatasetTheMetadataKnows) {
    Prompts prompts;
    ASSERT_NO_FATAL_FAILURE(Open());
    QWidget* other = nullptr;
    for (QAction* a : bar->Bar()->actions())
        if (a->objectName() == QStringLiteral("tbOtherTools")) other = bar->Bar()->widgetForAction(a);
    ASSERT_NE(other, nullptr);
    // "Other tools" and the manager each run their own event loop: answered from inside.
    int listed = -1;
    auto openManager = [&] {
        QTimer::singleShot(50, [&] {
            QMenu* menu = bar->OtherTools();
            QTimer::singleShot(100, [&] {
                if (auto* agenda = qobject_cast<kv::TfrmFilterAgend*>(QApplication::activeModalWidget())) {
                    listed = agenda->cboFilters->count();
                    Screenshot(agenda, QStringLiteral("toolbar_viewer_filter_manager"));
                    agenda->reject();
                }
            });
            for (QAction* a : menu->actions())
                if (a->text() == act("actFormFilter")->text() && a->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(other, Qt::LeftButton);
        QApplication::processEvents();
    };
    openManager();
    EXPECT_EQ(listed, 3);

    // A dataset the metadata does not know: the message, and no manager.
    Exec(QStringLiteral("UPDATE _DataSets SET dstValid=0 WHERE dstID='%1'").arg(kDataSet));
    listed = -1;
    openManager();
    EXPECT_EQ(listed, -1);
    ASSERT_FALSE(prompts.texts.isEmpty());
    EXPECT_EQ(prompts.texts.last(), QStringLiteral("Actual dataset is not defined. Filters cannot be used."));
    EXPECT_TRUE(main->close());
}

TEST_F(ShellViewerToolBar, OnTheMachineTreeTheCounterCountsTheNodesInSight) {
    Prompts prompts;
    main = ShowMainWindow();
    main->GetMainAction(QStringLiteral("actMachineTree"))->trigger();
    QTest::qWait(20);
    auto* machines = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwMachineTree")));
    ASSERT_NE(machines, nullptr) << messages.join(u'|').toStdString();
    kv::TkvToolBarProxy* treeBar = BarOf(machines);
    ASSERT_NE(treeBar, nullptr);
    kv::TkvTreeList* tree = machines->TreeList();
    ASSERT_EQ(tree->TopCount(), 2);
    QLabel* count = treeBar->Counter()->CountLabel();
    QLabel* position = treeBar->Counter()->PositionLabel();
    EXPECT_EQ(count->text(), QStringLiteral("000002"));
    tree->setFocus();
    tree->TopNode(1)->SetFocused(true);
    EXPECT_EQ(position->text(), QStringLiteral("000002"));
    // The first line opens: its machines come into sight before the second line.
    tree->TopNode(0)->SetFocused(true);
    QTest::keyClick(tree, Qt::Key_Right);
    const int machinesOfLine = tree->TopNode(0)->Count();
    ASSERT_GT(machinesOfLine, 0);
    EXPECT_EQ(count->text(), QString::number(2 + machinesOfLine).rightJustified(6, u'0'));
    QTest::keyClick(tree, Qt::Key_End);
    EXPECT_EQ(position->text(), count->text());
    EXPECT_FALSE(treeBar->Counter()->IsLink());
    machines->UpdateToolBarState();
    EXPECT_FALSE(treeBar->FindAction(QStringLiteral("actTreeState"))->isVisible()); // no in-grid editing
    EXPECT_TRUE(treeBar->FindAction(QStringLiteral("actExpand"))->isVisible());
    Screenshot(main.get(), QStringLiteral("toolbar_viewer_tree_counter"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->close());
}

} // namespace

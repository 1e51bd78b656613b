// The catalogue item list as the user meets it, opened from the Catalogue menu of the tiny plant:
// its commands, the cascade delete that stops at the first item that cannot go, the copy, the map,
// and the mass update with its questions, refusals and renumbered nodes.
#include "tests/controls/KitTestSupport.h"
#include "tests/domain/assets/AssetsFixture.h"
#include "tests/domain/assets/ValueDialogSteps.h"

#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "core/ui/kvButtons.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemViewer.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvStackItems.h"
#include "forms/dialogs/kvInputDlg.h"
#include "forms/service/kvFormCall.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <QCursor>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace assetstest {

class CatUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

// A form that calls the item list for a node's catalogue item, as the node editor does: it asks
// for the list of the items' stand type, hands over the node's component (and a stand type and its
// catalogue stack when it has them) and keeps what a single return gives back.
class ItemListCaller : public kv::TkvMDIForm {
public:
    QVariant Component, StandType;
    QObject* Stack = nullptr;
    QStringList Returned;
    void ChooseFormToCall(QWidget*, const QStringList& ACandidates, bool& AHandled, int& AIndex) override {
        AHandled = true;
        AIndex = int(ACandidates.indexOf(QStringLiteral("vwCatItems")));
    }
    bool BeforeCallForm(const QString&, quint8, bool& AHandled, kv::IkvFormParamsHandler* AHandler,
                        kv::TkvParams*, QWidget*, kvdata::Field*) override {
        AHandler->SetMasterValue(QStringLiteral("CcId"), Component);
        if (StandType.isValid()) AHandler->SetMasterValue(QStringLiteral("CistId"), StandType);
        if (Stack) AHandler->SetMasterObject(QStringLiteral("LinkContainer"), Stack);
        AHandled = true;
        return true;
    }
    bool ReturnValue(kv::IkvAbstractData* ASource, const QString&, bool) override {
        Returned << ASource->GetFieldValue(QStringLiteral("catId")).toString();
        return true;
    }
};

} // namespace assetstest

namespace {

using namespace assetstest;

class CatItemViewer : public AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        AssetsFixture::TearDown();
    }

    kv::TfrmCatItemViewer* OpenList(const char* AAction, const char* AForm) {
        shelltest::ClickMainMenuEntry(main->MainMenu(), QLatin1String(AAction));
        if (HasFatalFailure()) return nullptr;
        QTest::qWait(20);
        auto* viewer = qobject_cast<kv::TfrmCatItemViewer*>(kv::Forms()->FindOpenForm(QLatin1String(AForm)));
        // As wide as the work area: the columns beyond scroll into sight.
        if (viewer)
            shelltest::ResizeWindow(viewer->parentWidget(), main->MdiArea()->viewport()->width(), 520);
        QTest::qWait(20);
        return viewer;
    }
    // A command as the user sees it on the form's bar, once the bar has followed the focused row
    // (while the program is idle): shown; shown and enabled; clicked.
    static bool Shown(QWidget* AForm, const char* AName) {
        QTest::qWait(30);
        return shelltest::CommandShown(AForm, QLatin1String(AName));
    }
    static bool Enabled(QWidget* AForm, const char* AName) {
        QTest::qWait(30);
        return shelltest::CommandEnabled(AForm, QLatin1String(AName));
    }
    static void Click(QWidget* AForm, const char* AName) {
        QTest::qWait(30);
        shelltest::ClickCommand(AForm, QLatin1String(AName));
    }
    static kv::TkvGridDBTableView* View(kv::TfrmCatItemViewer* AViewer) {
        return qobject_cast<kv::TkvGridDBTableView*>(AViewer->RootLevel()->View);
    }
    // Double-clicks the row of the item coded ACode in the list, as a user opens it (scrolled into
    // sight first).
    static void DoubleClickCode(kv::TfrmCatItemViewer* AViewer, const char* ACode) {
        kv::TkvGridDBTableView* view = View(AViewer);
        kvgrid::GridColumn* code = view->GetColumnByFieldName(QStringLiteral("catUserCode"));
        ASSERT_NE(code, nullptr);
        int row = -1;
        for (int r = 0; r < view->rowCount() && row < 0; ++r)
            if (view->cellText(r, code) == QLatin1String(ACode)) row = r;
        ASSERT_GE(row, 0);
        view->makeRowVisible(row);
        const QPoint cell = view->cellRect(row, code).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::qWait(30);
    }
    // Focuses the rows of the codes (in list order) and selects them.
    void SelectCodes(kv::TfrmCatItemViewer* AViewer, const QStringList& ACodes) {
        kv::TkvGridDBTableView* view = View(AViewer);
        kvdata::DataSet* ds = view->dataSet();
        ds->fetchAll();
        QList<int> rows;
        for (int row = 0; row < view->rowCount(); ++row) {
            ds->setRecNo(row + 1);
            if (ACodes.contains(ds->fieldByName(QStringLiteral("catUserCode")).asString())) rows << row;
        }
        ASSERT_FALSE(rows.isEmpty());
        view->setFocusedRow(rows.first());
        view->clearSelection();
        for (int row : rows)
            view->selectRow(row);
    }
    // The item list a call opened (a picker is not one of the menu's open forms).
    kv::TfrmCatItemViewer* CalledList() {
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* list = qobject_cast<kv::TfrmCatItemViewer*>(window->widget())) return list;
        return nullptr;
    }
    // Clicks the row of the item ACode (AModifiers Ctrl adds it to the selection).
    static void ClickCode(kv::TfrmCatItemViewer* AViewer, const QString& ACode,
                          Qt::KeyboardModifiers AModifiers = {}) {
        kv::TkvGridDBTableView* view = View(AViewer);
        kvgrid::GridColumn* code = nullptr;
        for (int i = 0; i < view->columnCount() && !code; ++i)
            if (view->column(i)->fieldName() == QStringLiteral("catUserCode")) code = view->column(i);
        ASSERT_NE(code, nullptr);
        for (int row = 0; row < view->rowCount(); ++row)
            if (view->cellText(row, code) == ACode) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, AModifiers,
                                  view->cellRect(row, code).center());
                QApplication::processEvents();
                return;
            }
        FAIL() << "no row " << ACode.toStdString();
    }
    // The viewer's tool button of an action, once its bar followed the focused row; nullptr when
    // it is not offered.
    static QToolButton* Button(kv::TfrmCatItemViewer* AViewer, const char* AName) {
        QTest::qWait(250);
        for (auto* bar : AViewer->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AName)) {
                    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
                }
        return nullptr;
    }
    // The mouse on a cell of AField when the grid's pop-up opens.
    void PopupOn(kv::TfrmCatItemViewer* AViewer, const QString& AField) {
        kv::TkvGridDBTableView* view = View(AViewer);
        // The column brought into sight with the arrow keys, as the user walks to it.
        view->setFocus();
        for (int i = 0;
             i < view->columnCount() && view->focusedColumn() && view->focusedColumn()->fieldName() != AField;
             ++i)
            QTest::keyClick(view, Qt::Key_Right);
        const QSize size = view->viewport()->size();
        for (int y = 1; y < size.height(); y += 3)
            for (int x = 1; x < size.width(); x += 5) {
                const kvgrid::HitInfo hit = view->hitTest(QPoint(x, y));
                if (hit.code == kvgrid::HitCode::Cell && hit.column && hit.column->fieldName() == AField) {
                    QCursor::setPos(view->viewport()->mapToGlobal(QPoint(x, y)));
                    AViewer->Notify(kv::kvnBeforePopup, nullptr);
                    return;
                }
            }
        ADD_FAILURE() << "no cell of " << AField.toStdString();
    }
    // Runs AStep on the input dialog once it is shown.
    static void WhenAsked(assetstest::TValueDialogStep AStep) {
        assetstest::WhenValueDialogShown(std::move(AStep));
    }
    static void PickInList(kv::TfrmComboSel* ADialog, const QString& AText) {
        assetstest::PickInValueList(ADialog, AText);
    }
    static void TypeInto(kv::TfrmComboSel* ADialog, const QString& AText) {
        QLineEdit* edit = ADialog->Editor()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, AText);
    }
    QString Item(const QString& ACode) {
        return Value(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode=%1")
                         .arg(kv::VarToQuotedSQL(ACode)));
    }
    CatUrlCatcher catcher;
};

TEST_F(CatItemViewer, TheListsShowTheirCommandsAndTheMapFollowsTheFocusedItem) {
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE CatalogueItem SET catGeoLatitude=49.5,catGeoLongitude=16.25 "
                                         "WHERE catUserCode='CAT0000001'"));
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    struct TCommand {
        const char* Name;
        bool Visible;
    };
    for (const TCommand& c : {TCommand{"actCascadeDelete", true}, TCommand{"actCopyInsert", true},
                              TCommand{"actShowGeolocation", true}, TCommand{"actCreateCatFromSource", true},
                              TCommand{"actReturnValues", false}}) {
        EXPECT_EQ(Shown(viewer, c.Name), c.Visible) << c.Name;
    }
    EXPECT_EQ(View(viewer)->rowCount(), 20);
    // The first item has coordinates, the second none.
    QWidget* grid = View(viewer);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_TRUE(Enabled(viewer, "actShowGeolocation"));
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actShowGeolocation"));
    EXPECT_EQ(catcher.Opened,
              QList<QUrl>{QUrl(QStringLiteral("https://maps.google.com/maps?t=k&q=49.5,16.25"))});
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_FALSE(Enabled(viewer, "actShowGeolocation"));
    Shot(main.get(), QStringLiteral("TfrmCatItemViewer_items"));
    // Task items are not made from sources.
    kv::TfrmCatItemViewer* tasks = OpenList("actCatTaskItems", "vwCatTaskItems");
    ASSERT_NE(tasks, nullptr);
    EXPECT_FALSE(Shown(tasks, "actCreateCatFromSource"));
}

// The plant's tasks as a user opens them from the Task items list: a double-click shows each in
// the task editor with the flags of its kind, the box that cannot go with them locked and the unit
// a reading is taken in.
TEST_F(CatItemViewer, TheTaskItemsOpenInTheTaskEditorWithTheFlagsOfTheirKind) {
    kv::TfrmCatItemViewer* viewer = OpenList("actCatTaskItems", "vwCatTaskItems");
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(View(viewer)->rowCount(), 10);
    // The whole editor in view for its pictures.
    main->resize(1100, 1000);
    viewer->parentWidget()->setGeometry(main->MdiArea()->rect());
    QTest::qWait(20);
    struct TCase {
        const char* Code;
        const char* Shot;
        QStringList Ticked;
        QStringList Locked;
        const char* Unit; // the reading's unit; nullptr: not shown
    };
    const TCase cases[] = {
        {"TSK0000001", "plain", {}, {}, nullptr},
        {"TSK0000004", "meter_reading", {"catIsMetricsReadings"}, {"catIsMeasurement"}, "h"},
        {"TSK0000006", "measurement", {"catIsMeasurement"}, {"catIsMetricsReadings"}, "pcs"},
        {"TSK0000007", "stocktaking", {"catIsBalance"}, {"catIsStockReceive", "catIsStockMove"}, nullptr},
        {"TSK0000010", "failure", {"catIsFailure", "catIsReasonMandatory"}, {}, nullptr},
    };
    const QStringList flags = {QStringLiteral("catIsVariant"),         QStringLiteral("catIsReasonMandatory"),
                               QStringLiteral("catIsFailure"),         QStringLiteral("catIsStockReceive"),
                               QStringLiteral("catIsMetricsReadings"), QStringLiteral("catIsBalance"),
                               QStringLiteral("catIsMeasurement"),     QStringLiteral("catIsStockMove")};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Code);
        ASSERT_NO_FATAL_FAILURE(DoubleClickCode(viewer, c.Code));
        ASSERT_TRUE(viewer->IsEditSheetShown());
        auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(viewer->RootLevel()->EditForm);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), QStringLiteral("frmCatItemTaskEdit"));
        EXPECT_EQ(form->GetKeyValue().toString(), Item(QLatin1String(c.Code)));
        for (const QString& flag : flags) {
            auto* box = qobject_cast<kv::TkvCustomEdit*>(form->EditorOf(flag));
            ASSERT_NE(box, nullptr) << flag.toStdString();
            EXPECT_TRUE(box->isVisible()) << flag.toStdString();
            const QVariant value = form->GetFieldValue(flag);
            EXPECT_EQ(!kv::VarIsBlank(value) && value.toBool(), c.Ticked.contains(flag))
                << flag.toStdString();
            EXPECT_EQ(box->KitIsReadOnly(), c.Locked.contains(flag)) << flag.toStdString();
        }
        QWidget* unit = form->EditorOf(QStringLiteral("catMetricsReadings_uomLook"));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->isVisible(), c.Unit != nullptr);
        if (c.Unit) {
            QLineEdit* text = unit->findChild<QLineEdit*>();
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->text().startsWith(QLatin1String(c.Unit))) << text->text().toStdString();
        }
        EXPECT_FALSE(form->IsEditing()) << "viewing changes nothing";
        Shot(main.get(), QStringLiteral("frmCatItemTaskEdit_demo_%1").arg(QLatin1String(c.Shot)));
        viewer->CancelEdit();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

// The audit times of an item opened from its list read as the date editors show dates, with the
// time of day, in a locale far from ISO text; clicking into them changes neither text nor record.
TEST_F(CatItemViewer, TheItemEditorsShowTheAuditTimesAsDatesAndTimes) {
    const kvtest::LocaleScope german("de_DE");
    shelltest::ExecSqlite(
        db,
        QStringLiteral("UPDATE EntityItem SET eitWhenInserted='2003-01-01 00:00:00.000',eitWhoUpdated='ben',"
                       "eitWhenUpdated='2024-02-03 04:05:06.000' WHERE eitID IN(SELECT catId FROM "
                       "CatalogueItem WHERE catUserCode IN('TSK0000004','CAT0000001'))"));
    main->resize(1100, 1000);
    struct TCase {
        const char* Action;
        const char* List;
        const char* Code;
        const char* Form;
    };
    const TCase cases[] = {
        {"actCatTaskItems", "vwCatTaskItems", "TSK0000004", "frmCatItemTaskEdit"},
        {"actCatItems", "vwCatItems", "CAT0000001", "frmCatItemComponentEdit"},
    };
    struct TShown {
        const char* Field;
        const char* Text;
    };
    const TShown shown[] = {{"eitWhenInserted", "01.01.2003 00:00"}, {"eitWhenUpdated", "03.02.2024 04:05"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Form);
        kv::TfrmCatItemViewer* viewer = OpenList(c.Action, c.List);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        viewer->parentWidget()->setGeometry(main->MdiArea()->rect());
        QTest::qWait(20);
        ASSERT_NO_FATAL_FAILURE(DoubleClickCode(viewer, c.Code));
        auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(viewer->RootLevel()->EditForm);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), QLatin1String(c.Form));
        EXPECT_EQ(form->GetKeyValue().toString(), Item(QLatin1String(c.Code)));
        for (const TShown& s : shown) {
            SCOPED_TRACE(s.Field);
            QWidget* editor = form->EditorOf(QLatin1String(s.Field));
            QLineEdit* text = editor ? editor->findChild<QLineEdit*>() : nullptr;
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->text(), QLatin1String(s.Text));
            QTest::mouseClick(text, Qt::LeftButton);
            EXPECT_EQ(text->text(), QLatin1String(s.Text)) << "a read-only time keeps its text in focus";
        }
        EXPECT_FALSE(form->IsEditing()) << "viewing changes nothing";
        Shot(main.get(), QStringLiteral("frmCatItem_audit_times_%1").arg(QLatin1String(c.Code)));
        viewer->CancelEdit();
        QTest::qWait(20);
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EntityItem INNER JOIN CatalogueItem ON "
                                       "eitID=catId WHERE catUserCode='%1' AND eitWhenUpdated="
                                       "'2024-02-03 04:05:06.000'")
                            .arg(QLatin1String(c.Code))),
                  QStringLiteral("1"))
            << "the stored time stays as it was";
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(CatItemViewer, ACascadeDeleteStopsAtTheFirstItemThatCannotGo) {
    shelltest::ExecSqlite(
        db, QStringLiteral("CREATE TRIGGER KeepSecond BEFORE DELETE ON CatalogueItem WHEN "
                           "old.catUserCode='CAT0000004' BEGIN SELECT RAISE(ABORT,'item kept'); END"));
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr);
    const QString first = Item(QStringLiteral("CAT0000005"));
    SelectCodes(viewer,
                {QStringLiteral("CAT0000003"), QStringLiteral("CAT0000004"), QStringLiteral("CAT0000005")});
    prompts->texts.clear();
    prompts->answer = kv::mrYes;
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCascadeDelete"));
    ASSERT_FALSE(prompts->texts.isEmpty());
    EXPECT_TRUE(
        prompts->texts.first().startsWith(QStringLiteral("You are about to delete selected records.")));
    // The selected rows are visited from the last one: it goes, the middle one fails and ends the
    // run, the first stays.
    EXPECT_TRUE(Item(QStringLiteral("CAT0000005")).isEmpty());
    EXPECT_FALSE(Item(QStringLiteral("CAT0000004")).isEmpty());
    EXPECT_FALSE(Item(QStringLiteral("CAT0000003")).isEmpty());
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_catId=%1")
                        .arg(kv::VarToQuotedSQL(first))),
              QStringLiteral("0"));
    EXPECT_EQ(View(viewer)->rowCount(), 19);
    // No: nothing goes.
    SelectCodes(viewer, {QStringLiteral("CAT0000003")});
    prompts->answer = kv::mrNo;
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCascadeDelete"));
    EXPECT_FALSE(Item(QStringLiteral("CAT0000003")).isEmpty());
    Shot(main.get(), QStringLiteral("TfrmCatItemViewer_cascade_delete"));
}

TEST_F(CatItemViewer, TheCopyCommandOpensANewCopyOfTheFocusedItem) {
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr);
    SelectCodes(viewer, {QStringLiteral("CAT0000007")});
    ASSERT_NO_FATAL_FAILURE(Click(viewer, "actCopyInsert"));
    QTest::qWait(20);
    auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(viewer->RootLevel()->EditForm);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(viewer->IsEditSheetShown());
    EXPECT_TRUE(form->IsInserting());
    EXPECT_EQ(form->GetFieldValue(QStringLiteral("catCode")).toString(),
              Value(QStringLiteral("SELECT catCode FROM CatalogueItem WHERE catUserCode='CAT0000007'")));
    EXPECT_NE(form->GetKeyValue().toString(), Item(QStringLiteral("CAT0000007")));
    EXPECT_TRUE(Shown(viewer, "actCopyInsert"));
    EXPECT_FALSE(Enabled(viewer, "actCopyInsert")) << "not while the copy is unsaved";
    // The list was made wider than the area for its columns; the sheet is seen maximized.
    viewer->parentWidget()->showMaximized();
    Shot(main.get(), QStringLiteral("TfrmCatItemViewer_copy"));
    viewer->CancelEdit();
}

TEST_F(CatItemViewer, TheMassUpdateAsksWritesInOneGoAndRefusesWhatCannotBe) {
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr);
    const QStringList codes = {QStringLiteral("CAT0000001"), QStringLiteral("CAT0000002")};
    const QString keys =
        kv::VarToQuotedSQL(Item(codes[0])) + QLatin1Char(',') + kv::VarToQuotedSQL(Item(codes[1]));
    auto count = [&](const QString& ACondition) {
        return Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catId IN(%1) AND %2")
                         .arg(keys, ACondition))
            .toInt();
    };
    // Import: "No" writes False, a cancelled choice writes nothing (the tasks, not listed, are no imports).
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE CatalogueItem SET catImport=1 WHERE cat_cistId=1"));
    SelectCodes(viewer, codes);
    PopupOn(viewer, QStringLiteral("catImport"));
    WhenAsked([](kv::TfrmComboSel* d) { QTest::mouseClick(d->CancelButton(), Qt::LeftButton); });
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_EQ(count(QStringLiteral("catImport=1")), 2);
    SelectCodes(viewer, codes);
    PopupOn(viewer, QStringLiteral("catImport"));
    WhenAsked([this](kv::TfrmComboSel* d) {
        auto* combo = static_cast<kv::TkvCustomComboBox*>(d->Editor())->ComboBox();
        combo->setFocus();
        QTest::keyClicks(combo, QStringLiteral("N"));
        Shot(d, QStringLiteral("TfrmCatItemViewer_mass_update"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_EQ(count(QStringLiteral("catImport=0")), 2);
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catImport=1")),
              QStringLiteral("18"));

    // A validity that would start after it ends is refused.
    for (const char* field : {"catValidityDateFrom", "catValidityDateTo"}) {
        SCOPED_TRACE(field);
        prompts->texts.clear();
        SelectCodes(viewer, codes);
        PopupOn(viewer, QLatin1String(field));
        const bool from = QLatin1String(field) == QLatin1String("catValidityDateFrom");
        WhenAsked([from](kv::TfrmComboSel* d) {
            TypeInto(d, from ? QStringLiteral("1 Jan 2200") : QStringLiteral("1 Jan 1990"));
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
        EXPECT_TRUE(prompts->texts.join(u'|').contains(QStringLiteral("cannot be higher")))
            << prompts->texts.join(u'|').toStdString();
        EXPECT_EQ(count(from ? QStringLiteral("catValidityDateFrom>'2150-01-01'")
                             : QStringLiteral("catValidityDateTo<'2000-01-01'")),
                  0);
    }

    // Alternative groups: a group is added once; the empty row asks, then removes them all.
    for (int round = 0; round < 2; ++round) {
        SelectCodes(viewer, codes);
        PopupOn(viewer, QStringLiteral("AltGroup"));
        WhenAsked([](kv::TfrmComboSel* d) {
            PickInList(d, QStringLiteral("Group 1\\Group 1.2"));
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    }
    // Each selected item lists the group once (the demo gives some items another one already).
    EXPECT_EQ(
        Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId IN(%1) AND c2c_catgId=(SELECT "
                             "lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortText='Group 1.2' "
                             "AND lnt_lngID=%2)")
                  .arg(keys)
                  .arg(kv::App()->GetLangID())),
        QStringLiteral("2"));
    prompts->texts.clear();
    prompts->answer = kv::mrYes;
    SelectCodes(viewer, codes);
    PopupOn(viewer, QStringLiteral("AltGroup"));
    WhenAsked([](kv::TfrmComboSel* d) { QTest::mouseClick(d->OkButton(), Qt::LeftButton); });
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_TRUE(prompts->texts.join(u'|').contains(
        QStringLiteral("All Alternative Groups of selected records will be deleted.")));
    EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId IN(%1)").arg(keys)),
              QStringLiteral("0"));
}

TEST_F(CatItemViewer, ANewDefaultComponentOfPlacedItemsRenumbersOnlyTheNodesOutsideItsRegister) {
    // An item on two components of the plant; machines may hang under machines, so it may become one.
    const QString item = Item(QStringLiteral("CAT0000001"));
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE CatItemRole SET cir_catId=NULL WHERE cir_catId='%1';"
                           "UPDATE CatItemRole SET cir_catId='%1' WHERE cirCode IN "
                           "('L001-M002-C01','L002-M002-C01');"
                           "INSERT INTO CatComponentRule(ccr_csId,ccrSuperior_ccId,ccrInferior_ccId) "
                           "VALUES(45001,2,2);"
                           "UPDATE CatItemRole SET cir_nrgId=(SELECT nrgID FROM _NumReg WHERE "
                           "nrgPrefix='NM'),cirCode='NM000077' WHERE cirCode='L002-M002-C01'")
                .arg(item));
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr);
    auto choose = [this, viewer](const QString& AShortName) {
        SelectCodes(viewer, {QStringLiteral("CAT0000001")});
        PopupOn(viewer, QStringLiteral("catDefault_ccLook"));
        WhenAsked([AShortName](kv::TfrmComboSel* d) {
            PickInList(d, AShortName);
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    };
    // Without a default register of machine nodes nothing is written.
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE _NumReg SET nrgDecompValInt=99 WHERE nrgPrefix='NM'"));
    prompts->texts.clear();
    choose(QStringLiteral("MACH"));
    EXPECT_TRUE(prompts->texts.contains(QStringLiteral("Number registry not defined properly.")))
        << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT catDefault_ccId FROM CatalogueItem WHERE catId='%1'").arg(item)),
              QStringLiteral("3"));
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE _NumReg SET nrgDecompValInt=2 WHERE nrgPrefix='NM'"));
    choose(QStringLiteral("MACH"));
    EXPECT_EQ(Value(QStringLiteral("SELECT catDefault_ccId FROM CatalogueItem WHERE catId='%1'").arg(item)),
              QStringLiteral("2"));
    // Both nodes follow; only the one outside the machines' register gets a number of it.
    const QStringList codes = Column(
        QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cir_catId='%1' AND cir_ccId=2 ORDER BY cirCode")
            .arg(item));
    ASSERT_EQ(codes.size(), 2);
    EXPECT_EQ(codes.value(0), QStringLiteral("NM000077"));
    EXPECT_TRUE(codes.value(1).startsWith(QStringLiteral("NM"))) << codes.value(1).toStdString();
    Shot(main.get(), QStringLiteral("TfrmCatItemViewer_component_update"));
}

// A node alone at the top of its tree (no parent node, no child) limits nothing: every component of
// the stand type is offered, and the item's node still follows it into the new component's register.
TEST_F(CatItemViewer, ANewDefaultComponentOfAnItemOnALoneTopNodeMovesItsNode) {
    const QString item = Item(QStringLiteral("CAT0000001"));
    shelltest::ExecSqlite(
        db, QStringLiteral("UPDATE CatItemRole SET cir_catId=NULL WHERE cir_catId='%1';"
                           "UPDATE CatItemRole SET cir_catId='%1' WHERE cirCode='L001-M002-C01';"
                           "UPDATE EI2EI SET e2eParent_e2eID=NULL,e2eParent_eitID="
                           "'E68277CAD2BC47DEBF75ED65E2C7C73A' WHERE e2e_eitID=(SELECT cirId FROM "
                           "CatItemRole WHERE cirCode='L001-M002-C01')")
                .arg(item));
    ASSERT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eParent_eitID=(SELECT cirId FROM "
                                   "CatItemRole WHERE cirCode='L001-M002-C01')")),
              QStringLiteral("0"))
        << "the node has no children";
    kv::TfrmCatItemViewer* viewer = OpenList("actCatItems", "vwCatItems");
    ASSERT_NE(viewer, nullptr);
    SelectCodes(viewer, {QStringLiteral("CAT0000001")});
    PopupOn(viewer, QStringLiteral("catDefault_ccLook"));
    prompts->texts.clear();
    WhenAsked([this](kv::TfrmComboSel* d) {
        PickInList(d, QStringLiteral("MACH"));
        Shot(d, QStringLiteral("TfrmCatItemViewer_mass_update_lone_node"));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
    EXPECT_EQ(Value(QStringLiteral("SELECT catDefault_ccId FROM CatalogueItem WHERE catId='%1'").arg(item)),
              QStringLiteral("2"));
    EXPECT_EQ(Value(QStringLiteral("SELECT cir_ccId FROM CatItemRole WHERE cir_catId='%1'").arg(item)),
              QStringLiteral("2"));
    const QString code =
        Value(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cir_catId='%1'").arg(item));
    EXPECT_TRUE(code.startsWith(QStringLiteral("NM"))) << code.toStdString();
}

// The look-ups with a form registered for their field, as an administrator registers them.
class CatItemLookupButtons : public CatItemViewer {
protected:
    void BeforeMainWindow() override {
        ASSERT_TRUE(kv::DB()->ExecSQL(
            QStringLiteral(
                "INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
                "('CA11000000000000000000000000000A','frmCatStatus','_catsId',1),"
                "('CA11000000000000000000000000000B','frmUOM','_uomId',1),"
                "('CA11000000000000000000000000000C','frmCatItemUserType','_ciutId',1),"
                "('CA11000000000000000000000000000D','frmComponent','_ccId',1)"),
            false, true));
    }
    // Opens the item ACode of the list in its editor with a double-click.
    kv::TfrmCatItemBaseEdit* OpenItem(kv::TfrmCatItemViewer* AViewer, const QString& ACode) {
        kv::TkvGridDBTableView* view = View(AViewer);
        kvgrid::GridColumn* code = view->GetColumnByFieldName(QStringLiteral("catUserCode"));
        if (!code) return nullptr;
        view->dataSet()->fetchAll();
        for (int r = 0; r < view->rowCount(); ++r)
            if (view->cellText(r, code) == ACode) {
                view->makeRowVisible(r);
                const QPoint cell = view->cellRect(r, code).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
                QTest::qWait(30);
                return qobject_cast<kv::TfrmCatItemBaseEdit*>(AViewer->RootLevel()->EditForm);
            }
        return nullptr;
    }
    // The newest window of the main window's area.
    QWidget* NewestWindow() {
        const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
        return windows.isEmpty() ? nullptr : windows.last()->widget();
    }
};

// The second button ("...") of a look-up opens the form registered for its field; the row the user
// returns from there becomes the field's value.
TEST_F(CatItemLookupButtons, TheListButtonOfALookupOpensItsFormAndTheReturnedRowLands) {
    // Spare parts take the units of the metering kind.
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE CatItemStandType SET cist_uomstId=7 WHERE cistId=1"));
    const QString unused =
        Value(QStringLiteral("SELECT TOP 1 catUserCode FROM CatalogueItem WHERE cat_cistId=1 AND NOT "
                             "EXISTS(SELECT * FROM CatItemRole WHERE cir_catId=catId) ORDER BY catUserCode"));
    struct TCase {
        const char* Look;    // the look-up editor
        const char* Field;   // its key field
        const char* ListKey; // the key of the called form's rows
        const char* Allowed; // the keys the look-up takes, in order
        bool Task;           // a task item, else a spare part
    };
    const TCase cases[] = {
        {"cat_catsLook", "cat_catsId", "catsId", "SELECT catsId FROM CatStatus ORDER BY 1", false},
        {"catDefaultUOMLook", "catDefault_uomId", "uomId",
         "SELECT uom2uomst_uomId FROM Uom2UomStandType INNER JOIN CatItemStandType ON "
         "cist_uomstId=uom2uomst_uomstId WHERE cistId=1 ORDER BY 1",
         false},
        {"catDefaultUserTypeLook", "cat_ciutId", "ciutId", "SELECT ciutId FROM CatItemUserType ORDER BY 1",
         false},
        {"catDefaultCCLook", "catDefault_ccId", "ccId",
         "SELECT ccId FROM CatComponent WHERE cc_cistId=1 ORDER BY 1", false},
        {"catMetricsReadings_uomLook", "catMetricsReadings_uomId", "uomId",
         "SELECT uom2uomst_uomId FROM Uom2UomStandType WHERE uom2uomst_uomstId=7 ORDER BY 1", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Look);
        kv::TfrmCatItemViewer* viewer =
            c.Task ? OpenList("actCatTaskItems", "vwCatTaskItems") : OpenList("actCatItems", "vwCatItems");
        ASSERT_NE(viewer, nullptr);
        viewer->parentWidget()->setGeometry(main->MdiArea()->rect());
        kv::TfrmCatItemBaseEdit* form = OpenItem(viewer, c.Task ? QStringLiteral("TSK0000004") : unused);
        ASSERT_NE(form, nullptr);
        const QString before = kv::VarToStr(form->GetFieldValue(QLatin1String(c.Field))).trimmed();
        QString wanted;
        for (const QString& key : Column(QLatin1String(c.Allowed)))
            if (wanted.isEmpty() && key != before) wanted = key;
        ASSERT_FALSE(wanted.isEmpty());
        QWidget* combo = form->EditorOf(QLatin1String(c.Look));
        ASSERT_TRUE(combo && combo->isVisible());
        const QList<QToolButton*> buttons = combo->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2) << "the drop-down and the list button";
        QTest::mouseClick(buttons[1], Qt::LeftButton);
        QTest::qWait(30);
        QWidget* called = NewestWindow();
        ASSERT_TRUE(called && called != viewer) << messages.join(u'|').toStdString();
        auto* list = called->findChild<kv::TkvGridDBTableView*>();
        ASSERT_NE(list, nullptr) << called->objectName().toStdString();
        kvdata::DataSet* rows = list->dataSet();
        rows->fetchAll();
        int row = -1;
        for (int r = 0; r < list->rowCount() && row < 0; ++r) {
            rows->setRecNo(r + 1);
            if (rows->fieldByName(QLatin1String(c.ListKey)).asString().trimmed() == wanted) row = r;
        }
        ASSERT_GE(row, 0) << wanted.toStdString() << " is listed";
        kvgrid::GridColumn* shown = nullptr;
        for (int i = 0; i < list->columnCount() && !shown; ++i)
            if (list->column(i)->isVisible()) shown = list->column(i);
        ASSERT_NE(shown, nullptr);
        list->makeRowVisible(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cellRect(row, shown).center());
        QApplication::processEvents();
        Shot(main.get(),
             QStringLiteral("%1_called_from_%2").arg(called->objectName(), QLatin1String(c.Look)));
        const QString back = QStringLiteral("actReturnValue");
        ASSERT_TRUE(
            QTest::qWaitFor([called, back] { return shelltest::CommandEnabled(called, back); }, 2000));
        ASSERT_NO_FATAL_FAILURE(shelltest::ClickCommand(called, back));
        QTest::qWait(30);
        EXPECT_EQ(kv::VarToStr(form->GetFieldValue(QLatin1String(c.Field))).trimmed(), wanted)
            << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
        Shot(main.get(),
             QStringLiteral("%1_list_button_returned_%2").arg(form->objectName(), QLatin1String(c.Look)));
        viewer->CancelEdit();
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            window->close();
        QTest::qWait(20);
    }
}

} // namespace

#include "CatItemViewer_test.moc"

namespace {

// The list called for a node's catalogue item through the form call of "_catId": without a stack
// the focused item goes back to the caller; with the caller's stack the selected items of the
// requested component (and stand type, when one is asked) go into it, the others are skipped.
TEST_F(CatItemViewer, AListCalledForANodeReturnsOneItemOrSeveralIntoTheStack) {
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE CatalogueItem SET catDefault_ccId=1 WHERE "
                                             "catUserCode='CAT0000004'"));
    struct Case {
        const char* What;
        bool WithStack;
        QVariant StandType;
        QStringList Clicked;  // the first plainly, the others with Ctrl
        QStringList Expected; // returned to the caller, or listed in the stack
    };
    const Case cases[] = {
        {"one item to the caller", false, QVariant(), {"CAT0000002"}, {"CAT0000002"}},
        {"several into the stack, another component skipped",
         true,
         1,
         {"CAT0000003", "CAT0000004", "CAT0000005"},
         {"CAT0000003", "CAT0000005"}},
        {"another stand type asked: nothing goes", true, 7, {"CAT0000003", "CAT0000005"}, {}},
        {"no stand type asked: it plays no part",
         true,
         QVariant(),
         {"CAT0000006", "CAT0000007"},
         {"CAT0000006", "CAT0000007"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ItemListCaller caller;
        kv::TkvCatalogueStack stack(&caller);
        caller.Component = 3;
        caller.StandType = c.StandType;
        caller.Stack = c.WithStack ? &stack : nullptr;
        QWidget control;
        kv::Forms()->CallForm(&caller, &control, QStringLiteral("cir_catId"), QStringLiteral("catId"), true);
        QTest::qWait(20);
        QPointer<kv::TfrmCatItemViewer> viewer = CalledList();
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString()
                                   << prompts->texts.join(u'|').toStdString();
        shelltest::ResizeWindow(viewer->parentWidget(), 1200, 520);
        EXPECT_EQ(Shown(viewer, "actReturnValues"), c.WithStack);
        for (int i = 0; i < c.Clicked.size(); ++i)
            ClickCode(viewer, c.Clicked[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
        Shot(main.get(), QStringLiteral("TfrmCatItemViewer_called_") +
                             (c.WithStack ? QStringLiteral("stack") : QStringLiteral("single")));
        if (c.WithStack) {
            // The command of the list's own: the whole selection into the stack.
            ASSERT_NO_FATAL_FAILURE(Click(viewer, "actReturnValues"));
        } else {
            QToolButton* back = Button(viewer, "actReturnValue");
            ASSERT_NE(back, nullptr);
            QTest::mouseClick(back, Qt::LeftButton);
        }
        QTest::qWait(20);
        QStringList got;
        if (c.WithStack) {
            for (int i = 0; i < stack.Count(); ++i)
                got << Value(
                    QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1")
                        .arg(kv::VarToQuotedSQL(static_cast<kv::TkvStackItem*>(stack.Item(i))->ItemId())));
            if (!got.isEmpty())
                shelltest::Screenshot(kv::TkvCatalogueStack::Window(),
                                      QStringLiteral("CatalogueStack_called_list"));
        } else {
            for (const QString& id : caller.Returned)
                got << Value(QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1")
                                 .arg(kv::VarToQuotedSQL(id)));
        }
        got.sort(); // the selection is visited from its last row
        EXPECT_EQ(got, c.Expected);
        // A single return ends the call; the stack's list stays open for more.
        EXPECT_EQ(viewer.isNull(), !c.WithStack);
        stack.Close();
        if (viewer) viewer->parentWidget()->close();
        QTest::qWait(20);
        EXPECT_EQ(CalledList(), nullptr);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

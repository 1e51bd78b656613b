// The four container kinds open with their inner forms; groups, calls into a container, the
// dock arrangement and the timed refresh.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/records/kvRecordList.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Opens containers of the four kinds from rows written to the metadata tables and works their
// pages, panels and splitter as a user would. A test first writes its containers with Make, then
// calls Reload so that the rows are read, then Register for the form classes, and then Open. Inner
// forms are reached through FindInnerInfo, whose Form is null until the form has been created. The
// inner forms are test forms that count refreshes, questions and closings, which shows what the
// container did to them.
class Containers : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        // The containers here are the tests' own: the seeded ones go.
        Exec(QStringLiteral("DELETE FROM _ContainerRegister"));
        Exec(QStringLiteral("DELETE FROM _Containers"));
        // The caption is the name without its first three letters: frmStock becomes Stock, the
        // text the chooser shows later.
        for (const char* name : {"frmParts", "frmStock", "frmSuppliers"}) {
            const QString id = AddForm(QLatin1String(name));
            AddText(3, 1033, id, QLatin1String(name).mid(3));
        }
    }
    // Kept out of SetUp because the tests call it after Reload, and because the test of bad
    // metadata registers one form alone.
    void Register() {
        for (const char* name : {"frmParts", "frmStock", "frmSuppliers"})
            forms->RegisterMDIForm(QLatin1String(name), &TestPartsForm::staticMetaObject, false, nullptr);
    }
    // A container of the kind holding the three forms (the first one master).
    QString Make(const QString& AName, int AKind, const QString& AProperties = QString(),
                 const QString& ACaption = QStringLiteral("Store")) {
        // Group A holds frmParts and group B the other two, so a filter on A leaves one page and a
        // filter on B two. The order numbers 1 to 3 fix the page indexes 0 to 2.
        const QString id = AddContainer(AName, AKind, AProperties, ACaption);
        AddInner(id, QStringLiteral("frmParts"), true, 1, QStringLiteral("A"));
        AddInner(id, QStringLiteral("frmStock"), false, 2, QStringLiteral("B"));
        AddInner(id, QStringLiteral("frmSuppliers"), false, 3, QStringLiteral("B"));
        return id;
    }
    // Null when the container did not open or is of another kind, so callers check before use. The
    // lookup is by the plain name and so finds the first instance; a second one is named with a
    // number.
    template <class T> T* Open(const QString& AName) {
        EXPECT_TRUE(forms->OpenContainerEx(AName, nullptr, nullptr, {}))
            << messages.join(QLatin1Char('\n')).toStdString();
        return qobject_cast<T*>(forms->FindOpenForm(AName));
    }
};

TEST_F(Containers, EachKindOpensWithItsForms) {
    Make(QStringLiteral("cntMasterDetail"), 1);
    Make(QStringLiteral("cntCombo"), 2);
    Make(QStringLiteral("cntPaginal"), 3);
    Make(QStringLiteral("cntDock"), 4);
    Reload();
    Register();

    auto* md = Open<TfrmMasterDetailContainer>(QStringLiteral("cntMasterDetail"));
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->windowTitle(), QStringLiteral("Store"));
    ASSERT_NE(md->GetMasterForm(), nullptr);
    // An inner form gets the suffix _IF, so it is not mistaken for the same form opened in a
    // window of its own.
    EXPECT_EQ(md->GetMasterForm()->objectName(), QStringLiteral("frmParts_IF"));
    EXPECT_TRUE(md->IsMasterForm(md->GetMasterForm()));
    EXPECT_NE(md->FindInnerInfo(QStringLiteral("frmStock"))->Form, nullptr)
        << "the first detail page is shown";
    EXPECT_EQ(md->FindInnerInfo(QStringLiteral("frmSuppliers"))->Form, nullptr)
        << "created when its page is shown";
    // Changing the page is what creates the form: the info exists from the start, its Form from
    // here on.
    md->findChild<QTabWidget*>(QStringLiteral("pgcDetail"))->setCurrentIndex(1);
    EXPECT_NE(md->FindInnerInfo(QStringLiteral("frmSuppliers"))->Form, nullptr);
    EXPECT_EQ(md->GetDetailFormName(), QStringLiteral("frmSuppliers"));
    Screenshot(md, QStringLiteral("container_master_detail"));
    md->FrameWindow()->showMaximized();
    Screenshot(md, QStringLiteral("container_master_detail"));
    md->FrameWindow()->close();

    auto* combo = Open<TfrmComboContainer>(QStringLiteral("cntCombo"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Chooser()->count(), 3);
    EXPECT_EQ(combo->Chooser()->itemText(1), QStringLiteral("Stock"));
    // The down key moves the chooser from index 0 to 1, which is frmStock by the order given in
    // Make.
    QTest::keyClick(combo->Chooser(), Qt::Key_Down);
    EXPECT_NE(combo->FindInnerInfo(QStringLiteral("frmStock"))->Form, nullptr);
    EXPECT_EQ(combo->GetActiveForm(), combo->FindInnerInfo(QStringLiteral("frmStock"))->Form);
    combo->FrameWindow()->showMaximized();
    Screenshot(combo, QStringLiteral("container_combo"));
    combo->FrameWindow()->close();

    auto* paginal = Open<TfrmPaginalContainer>(QStringLiteral("cntPaginal"));
    ASSERT_NE(paginal, nullptr);
    EXPECT_EQ(paginal->Pages()->count(), 3);
    QTest::mouseClick(paginal->Pages()->tabBar(), Qt::LeftButton, {},
                      paginal->Pages()->tabBar()->tabRect(2).center());
    EXPECT_EQ(paginal->GetActiveForm(), paginal->FindInnerInfo(QStringLiteral("frmSuppliers"))->Form);
    paginal->FrameWindow()->showMaximized();
    Screenshot(paginal, QStringLiteral("container_paginal"));
    paginal->FrameWindow()->close();

    auto* dock = Open<TfrmDockContainer>(QStringLiteral("cntDock"));
    ASSERT_NE(dock, nullptr);
    // All the panels are visible together, so here the three forms are created at the opening and
    // not one by one.
    EXPECT_EQ(dock->DockSite()->findChildren<QDockWidget*>().size(), 3);
    for (int i = 0; i < dock->GetInnerFormCount(); ++i)
        EXPECT_NE(dock->GetInnerInfo(i)->Form, nullptr);
    EXPECT_NE(dock->findChild<QDockWidget*>(QStringLiteral("dkpfrmStock")), nullptr);
    // Clicking into a panel's form makes it the active inner form.
    TkvMDIForm* stock = dock->FindInnerInfo(QStringLiteral("frmStock"))->Form;
    // Panels have no current page, so the active form follows the focus. The click is made on a
    // control inside the form, as a user would do it.
    QTest::mouseClick(stock->findChild<QLineEdit*>(QStringLiteral("Price")), Qt::LeftButton);
    EXPECT_EQ(dock->GetActiveForm(), stock);
    dock->FrameWindow()->showMaximized();
    Screenshot(dock, QStringLiteral("container_dock"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();

    // Closing a container closes its inner forms first.
    dock->FrameWindow()->close();
    QApplication::processEvents();
    QTest::qWait(1);
    // The inner forms are known to the form list under their own names, so this one would still be
    // found if the container had left it open.
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("frmParts_IF")), nullptr);
}

TEST_F(Containers, SecondInstanceIsNumberedAndGroupsFilterTheForms) {
    Make(QStringLiteral("cntPaginal"), 3);
    Reload();
    Register();
    Open<TfrmPaginalContainer>(QStringLiteral("cntPaginal"));
    // The group is written in lower case while the metadata has B: groups are matched without
    // regard to case.
    const QStringList groups{QStringLiteral("b")};
    ASSERT_TRUE(forms->OpenContainerEx(QStringLiteral("cntPaginal"), &groups, nullptr, {}));
    auto* second = qobject_cast<TfrmPaginalContainer*>(forms->FindOpenForm(QStringLiteral("cntPaginal_1")));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Store (1)"));
    // The number is not part of the settings section, so every instance of a container shares the
    // same settings.
    EXPECT_EQ(second->GetSettingsSection(), QStringLiteral("cntPaginal"));
    EXPECT_EQ(second->Pages()->count(), 2) << "only group B";
    const QStringList none;
    messages.clear();
    // Null and an empty list mean different things: null gives all the groups, as in Open, and an
    // empty list gives none, which is refused as a missing right.
    EXPECT_FALSE(forms->OpenContainerEx(QStringLiteral("cntPaginal"), &none, nullptr, {}));
    EXPECT_EQ(messages, QStringList{QStringLiteral("You haven't access right for this form.")});
}

// Leaving a page asks the form there about unsaved changes: kept changes keep the user on the
// page; otherwise the left form closes its data.
TEST_F(Containers, LeavingAPageAsksAboutUnsavedChangesAndClosesTheLeftData) {
    Make(QStringLiteral("cntPaginal"), 3);
    Make(QStringLiteral("cntCombo"), 2);
    Make(QStringLiteral("cntMasterDetail"), 1);
    Reload();
    Register();
    // Null while the page has not been shown, so the tests take the pointer after the page change.
    auto inner = [](TkvFormContainer* AContainer, const char* AName) {
        return qobject_cast<TestPartsForm*>(AContainer->FindInnerInfo(QLatin1String(AName))->Form.data());
    };

    auto* paginal = Open<TfrmPaginalContainer>(QStringLiteral("cntPaginal"));
    ASSERT_NE(paginal, nullptr);
    QTabBar* tabs = paginal->Pages()->tabBar();
    TestPartsForm* parts = inner(paginal, "frmParts");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    TestPartsForm* stock = inner(paginal, "frmStock");
    ASSERT_NE(stock, nullptr);
    // One page change asks once and closes the data once. The form itself stays alive, as its
    // counters can still be read.
    EXPECT_EQ(parts->Asked, 1);
    EXPECT_EQ(parts->Closed, 1);
    EXPECT_EQ(paginal->GetActiveForm(), stock);
    // From here the form answers that its changes are to be kept, so the container must undo the
    // page change.
    stock->KeepChanges = true;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(paginal->Pages()->currentIndex(), 1);
    // The refusal comes before the target page is set up: the form there has not even been
    // created.
    EXPECT_EQ(paginal->FindInnerInfo(QStringLiteral("frmSuppliers"))->Form, nullptr);
    EXPECT_EQ(stock->Closed, 0);
    EXPECT_EQ(paginal->GetActiveForm(), stock);
    Screenshot(paginal, QStringLiteral("container_paginal_kept_page"));
    // Closing the window would also meet the unsaved changes, so the form is told to let go first.
    stock->KeepChanges = false;
    paginal->FrameWindow()->close();
    QApplication::processEvents();

    auto* combo = Open<TfrmComboContainer>(QStringLiteral("cntCombo"));
    ASSERT_NE(combo, nullptr);
    parts = inner(combo, "frmParts");
    parts->KeepChanges = true;
    combo->Chooser()->setFocus();
    QTest::keyClick(combo->Chooser(), Qt::Key_Down);
    // The chooser has already moved when the question is asked, so the container has to set it
    // back from 1 to 0.
    EXPECT_EQ(combo->Chooser()->currentIndex(), 0) << "the list goes back";
    EXPECT_EQ(combo->FindInnerInfo(QStringLiteral("frmStock"))->Form, nullptr);
    parts->KeepChanges = false;
    QTest::keyClick(combo->Chooser(), Qt::Key_Down);
    EXPECT_EQ(combo->Chooser()->currentIndex(), 1);
    // The first try was refused and closed nothing; the count of 1 comes from the second.
    EXPECT_EQ(parts->Closed, 1);
    EXPECT_EQ(combo->GetActiveForm(), inner(combo, "frmStock"));
    combo->FrameWindow()->close();
    QApplication::processEvents();

    auto* md = Open<TfrmMasterDetailContainer>(QStringLiteral("cntMasterDetail"));
    ASSERT_NE(md, nullptr);
    stock = inner(md, "frmStock");
    ASSERT_NE(stock, nullptr);
    md->DetailPages()->widget(0)->setFocus();
    QTest::mouseClick(stock->findChild<QLineEdit*>(QStringLiteral("Price")), Qt::LeftButton);
    // The detail form has to be the active one before the page change is tried, hence the click
    // into it. If the click failed, the checks below would test something else, so this is an
    // ASSERT.
    ASSERT_EQ(md->GetActiveForm(), stock);
    stock->KeepChanges = true;
    QTabBar* details = md->DetailPages()->tabBar();
    QTest::mouseClick(details, Qt::LeftButton, {}, details->tabRect(1).center());
    EXPECT_EQ(md->DetailPages()->currentIndex(), 0);
    stock->KeepChanges = false;
    QTest::mouseClick(details, Qt::LeftButton, {}, details->tabRect(1).center());
    EXPECT_EQ(md->DetailPages()->currentIndex(), 1);
    // One closing for two tries: the refused change left the data open.
    EXPECT_EQ(stock->Closed, 1);
    md->FrameWindow()->close();
}

// The master keeps at least 50 pixels; the user's height comes back at the next opening.
TEST_F(Containers, TheMasterHeightHasAFloorAndIsKeptPerUser) {
    Make(QStringLiteral("cntMasterDetail"), 1);
    Reload();
    Register();
    auto* md = Open<TfrmMasterDetailContainer>(QStringLiteral("cntMasterDetail"));
    ASSERT_NE(md, nullptr);
    // A maximized window would not keep the size set next, and the heights below need a window of
    // known size with room for both parts.
    md->FrameWindow()->showNormal();
    md->FrameWindow()->resize(600, 500);
    QApplication::processEvents();
    auto* splitter = md->findChild<QSplitter*>(QStringLiteral("splMain"));
    ASSERT_NE(splitter, nullptr);
    // Handle 1 lies between the first and the second widget; Qt keeps handle 0 hidden.
    QSplitterHandle* handle = splitter->handle(1);
    // Drags the handle with the mouse so that the master would be ATo pixels high.
    auto drag = [&](int ATo) {
        const QPoint from = handle->rect().center();
        // The handle's y in the splitter is the present master height, so the way to go is ATo
        // minus that. With the handle at 200 and its middle at y 2, a height of 140 gives y -58,
        // which is 60 pixels up.
        const QPoint to(from.x(), from.y() + ATo - handle->y());
        // A move has no button of its own but must report the left one as held, or the splitter
        // handle ignores it. The release is the other way round: it names the left button and
        // reports none held.
        auto send = [&](QEvent::Type AType, QPoint AAt, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
            QMouseEvent event(AType, QPointF(AAt), QPointF(handle->mapToGlobal(AAt)), AButton, AButtons,
                              Qt::NoModifier);
            QApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    };
    EXPECT_EQ(md->MasterPages()->height(), md->GetMasterHeight());
    drag(10);
    // The mouse asks for 10 and the master stops at 50. The stored height and the real one are
    // checked apart, since they could differ if just one of them were limited.
    EXPECT_EQ(md->GetMasterHeight(), 50);
    EXPECT_EQ(md->MasterPages()->height(), 50);
    drag(140);
    EXPECT_EQ(md->GetMasterHeight(), 140);
    Screenshot(md, QStringLiteral("container_master_height"));
    md->FrameWindow()->close();
    QApplication::processEvents();
    QTest::qWait(1);
    // The height is written under the container's name when the window closes. The default of -1
    // would show that nothing was stored.
    EXPECT_EQ(tools
                  ->ReadIniValue(QStringLiteral("cntMasterDetail"), QStringLiteral("MasterHeight"), -1,
                                 app->IniFile)
                  .toInt(),
              140);
    // The docked forms keep no window placement of their own.
    for (const char* form : {"frmParts", "frmStock"})
        EXPECT_EQ(tools->ReadIniValue(QLatin1String(form), QStringLiteral("Width"), -1, app->IniFile).toInt(),
                  -1)
            << form;
    // This is a new container object, so its height of 140 can come only from the stored value.
    md = Open<TfrmMasterDetailContainer>(QStringLiteral("cntMasterDetail"));
    ASSERT_NE(md, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(md->GetMasterHeight(), 140);
    EXPECT_EQ(md->MasterPages()->height(), 140);
    // The floor holds for heights set in code as well as for those dragged with the mouse.
    md->SetMasterHeight(20);
    EXPECT_EQ(md->GetMasterHeight(), 50);
    md->FrameWindow()->close();
}

TEST_F(Containers, CallIntoAContainerAimsAtTheNamedInnerForm) {
    Make(QStringLiteral("cntPaginal"), 3);
    const QString orders = AddForm(QStringLiteral("frmOrders"));
    // The call register maps the end of a field name to a target: wor_stoID ends with _stoID, so
    // the call goes to cntPaginal.frmStock, a container and an inner form joined by a dot. The row
    // must be there before Reload.
    Exec(QStringLiteral("INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid) VALUES "
                        "('C1','cntPaginal.frmStock','_stoID',1)"));
    Reload();
    Register();
    forms->RegisterMDIForm(QStringLiteral("frmOrders"), &TestOrdersForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmOrders"), nullptr));
    auto* caller = qobject_cast<TestOrdersForm*>(forms->FindOpenForm(QStringLiteral("frmOrders")));
    forms->CallForm(caller, caller->Part, QStringLiteral("wor_stoID"), QStringLiteral("parID"), true);
    auto* container = qobject_cast<TfrmPaginalContainer*>(forms->FindOpenForm(QStringLiteral("cntPaginal")));
    ASSERT_NE(container, nullptr);
    // frmStock is on the second page and would not exist yet after a plain opening, so the call
    // must have brought its page up.
    TkvMDIForm* stock = container->FindInnerInfo(QStringLiteral("frmStock"))->Form;
    ASSERT_NE(stock, nullptr) << "the page of the target is shown first";
    EXPECT_EQ(stock->Caller(), caller);
    // The caller is disabled until the called form returns its value or closes, so it cannot
    // change in the meantime.
    EXPECT_FALSE(caller->isEnabled());
    // The value goes straight from the inner form to the edit the call was made for; the container
    // then closes and the caller is enabled again.
    stock->ReturnValueToCaller();
    QApplication::processEvents();
    QTest::qWait(1);
    EXPECT_EQ(caller->Part->text(), QStringLiteral("P-42"));
    EXPECT_TRUE(caller->isEnabled());
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("cntPaginal")), nullptr)
        << "the container closed with its form";
}

TEST_F(Containers, DockRefreshRunsFromTheOpeningAndTheArrangementIsKept) {
    Make(QStringLiteral("cntDock"), 4, QStringLiteral("RefreshTimer=5"));
    Reload();
    Register();
    auto* dock = Open<TfrmDockContainer>(QStringLiteral("cntDock"));
    ASSERT_NE(dock, nullptr);
    EXPECT_TRUE(dock->RefreshTimer()->isActive());
    // The property gives 5 seconds and the timer runs at 10000 ms, so smaller values are raised to
    // the floor.
    EXPECT_EQ(dock->RefreshTimer()->interval(), 10000) << "at least ten seconds";
    // Called directly, so the test does not have to wait ten seconds for the timer.
    dock->TimerElapsed();
    auto* parts = qobject_cast<TestPartsForm*>(dock->FindInnerInfo(QStringLiteral("frmParts"))->Form);
    EXPECT_EQ(parts->Refreshes, 1) << "the first timed refresh does not wait for a deactivation";
    EXPECT_FALSE(dock->RefreshPending());
    dock->ContainerActivated(false);
    dock->TimerElapsed();
    EXPECT_EQ(parts->Refreshes, 1);
    // A tick while the container is inactive refreshes nothing and is just remembered.
    EXPECT_TRUE(dock->RefreshPending());
    dock->ContainerActivated(true);
    // The remembered refresh runs on activation, which takes the count from 1 to 2.
    EXPECT_EQ(parts->Refreshes, 2);
    // Another window in front: the refresh waits until the container is active again.
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    dock->TimerElapsed();
    EXPECT_EQ(parts->Refreshes, 2);
    // This time the activation comes from the MDI area and not from a direct call, so it also
    // checks that the container hears of it. The count goes from 2 to 3.
    mdi->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(dock->FrameWindow()));
    EXPECT_EQ(parts->Refreshes, 3);

    // The arrangement is saved under the container id and restored on the next opening.
    dock->findChild<QDockWidget*>(QStringLiteral("dkpfrmStock"))->setFloating(true);
    // The layout is saved before the window closes, with the stock panel floating, a state it does
    // not have at a first opening.
    dock->SaveLayout();
    dock->FrameWindow()->close();
    QApplication::processEvents();
    auto* again = Open<TfrmDockContainer>(QStringLiteral("cntDock"));
    QApplication::processEvents();
    EXPECT_TRUE(again->findChild<QDockWidget*>(QStringLiteral("dkpfrmStock"))->isFloating());
}

TEST_F(Containers, ContainerForARecordOpensWithTheRecordAsItsGroup) {
    Make(QStringLiteral("cntPaginal"), 3);
    Reload();
    Register();
    // One row: opened at once with that group only.
    forms->OpenContainerForRecord(
        QStringLiteral("SELECT ctrGroup FROM _ContainerRegister WHERE ctrFrmName=%s"),
        QStringLiteral("cntPaginal"), QStringLiteral("frmParts"));
    auto* container = qobject_cast<TfrmPaginalContainer*>(forms->FindOpenForm(QStringLiteral("cntPaginal")));
    ASSERT_NE(container, nullptr);
    // The first column of the found row is taken as the group. frmParts is in group A, which has
    // one form and so gives one page. The query does not name the container, so this relies on it
    // being the only one in the tables.
    EXPECT_EQ(container->Pages()->count(), 1);
    // No row: nothing opens. A value that tries to end the literal stays a value.
    forms->OpenContainerForRecord(
        QStringLiteral("SELECT ctrGroup FROM _ContainerRegister WHERE ctrFrmName=%s"),
        QStringLiteral("cntPaginal"), QStringLiteral("x' OR 1=1 --"));
    // The name with _1 is the one a second instance would get while the first is open. Had the
    // quote ended the literal, the condition would have been true for every row.
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("cntPaginal_1")), nullptr);
    // The groups of the interface call are a ";" list.
    forms->OpenContainer(QStringLiteral("cntPaginal"), QStringLiteral("A;B"), nullptr, false);
    auto* both = qobject_cast<TfrmPaginalContainer*>(forms->FindOpenForm(QStringLiteral("cntPaginal_1")));
    ASSERT_NE(both, nullptr);
    // Both groups together hold all three forms. The instance is the second one, since the first
    // is still open.
    EXPECT_EQ(both->Pages()->count(), 3);
}

// Several records: the record list shows them (key, code, name) and the one double-clicked opens.
TEST_F(Containers, ContainerForOneOfSeveralRecordsIsPickedFromTheRecordList) {
    Make(QStringLiteral("cntPaginal"), 3);
    Reload();
    Register();
    // Stays 0 if the list never comes up, so the check after the call also covers a missing
    // dialog.
    int listed = 0;
    // Armed before the call, because the record list is modal and the call returns only once it
    // has closed. The timer then fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<TfrmRecordList*>(QApplication::activeModalWidget());
        ASSERT_NE(list, nullptr);
        listed = list->GetRecordCount();
        // The cell is taken from the first row, second column, and its middle is in viewport
        // coordinates, so the events go to the viewport.
        const QRect cell = list->TableView->visualItemRect(list->TableView->item(0, 1));
        QTest::mouseClick(list->TableView->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->TableView->viewport(), Qt::LeftButton, {}, cell.center());
    });
    forms->OpenContainerForRecord(
        QStringLiteral(
            "SELECT ctrGroup,ctrGroup,ctrFrmName FROM _ContainerRegister R INNER JOIN _Containers C ON "
            "C.cnsID=R.ctr_cnsID WHERE C.cnsName='cntPaginal' AND ctrFrmName<>%s ORDER BY "
            "ctrGroup,ctrFrmName"),
        QStringLiteral("cntPaginal"), QStringLiteral("frmParts"));
    // The query leaves out frmParts, so frmStock and frmSuppliers remain. Both have B as their
    // key, and so the container opens with group B whichever row is taken.
    EXPECT_EQ(listed, 2);
    auto* container = qobject_cast<TfrmPaginalContainer*>(forms->FindOpenForm(QStringLiteral("cntPaginal")));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Pages()->count(), 2); // the forms of group B
}

TEST_F(Containers, ContainerWithoutCaptionInTheLanguageKeepsItsId) {
    const QString id = Make(QStringLiteral("cntNoCaption"), 3, QString(), QString());
    // The container gets its one caption in language 1029, while the other texts of these tests
    // are in 1033. In the running language it has none.
    AddText(5, 1029, id, QStringLiteral("Sklad"));
    Reload();
    Register();
    auto* container = Open<TfrmPaginalContainer>(QStringLiteral("cntNoCaption"));
    ASSERT_NE(container, nullptr);
    // A missing caption must leave the id in place, as the id is the key of the container's
    // layouts.
    EXPECT_EQ(container->ContainerID(), id) << "its layouts are still stored";
    EXPECT_TRUE(container->windowTitle().isEmpty());
}

TEST_F(Containers, BadMetadataGivesOneMessageAndTheRestRuns) {
    // One inner form without any _Forms row, one form not registered in code.
    const QString id = AddContainer(QStringLiteral("cntBad"), 3, QString(), QStringLiteral("Bad"));
    AddInner(id, QStringLiteral("frmParts"), true, 1);
    // frmGone has no row in _Forms. frmSuppliers has one from SetUp but is not registered below,
    // so the two fail for different reasons and frmParts alone can open.
    AddInner(id, QStringLiteral("frmGone"), false, 2);
    AddInner(id, QStringLiteral("frmSuppliers"), false, 3);
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    auto* container = Open<TfrmPaginalContainer>(QStringLiteral("cntBad"));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->Pages()->count(), 1) << "forms that cannot open get no page";
    // Inner forms that cannot open are left out in silence; the user gets no message for them.
    EXPECT_TRUE(messages.isEmpty());
    // A container that does not exist says so once.
    EXPECT_FALSE(forms->OpenContainerEx(QStringLiteral("cntMissing"), nullptr, nullptr, {}));
    // The whole list is compared, so a second message for the same container would fail the test.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Container 'cntMissing' is empty.")});
    // The program goes on: a form still opens.
    EXPECT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
}

} // namespace

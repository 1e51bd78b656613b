// The form bases beyond opening: layout keys, context views, record edit forms, the system
// information dialog and the print links.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/sysinfo/kvSystemInfo.h"
#include "tests/forms/FormsFixture.h"
#include "tests/forms/TestForms.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// Records what the form asks of its layout store.
class RecordingStore : public IkvFormLayoutStore {
public:
    explicit RecordingStore(QStringList* ALog) : m_log(ALog) {}
    // One store means the form works with index 0, the number that ends each log entry.
    int StoreCount() const override { return 1; }
    void LoadStore(const QString& AID, int AIndex, const QString&) override {
        Add(QStringLiteral("load"), AID, AIndex);
    }
    void SaveStore(const QString& AID, int AIndex, const QString&) override {
        Add(QStringLiteral("save"), AID, AIndex);
    }
    void DeleteStore(const QString& AID, int AIndex, const QString&) override {
        Add(QStringLiteral("delete"), AID, AIndex);
    }

private:
    // An entry reads as action, id and index, for example "save F1 0" for an id of F1. The tests
    // compare the whole list, so an extra or a misplaced call fails them too.
    void Add(const QString& AWhat, const QString& AID, int AIndex) {
        *m_log << QStringLiteral("%1 %2 %3").arg(AWhat, AID).arg(AIndex);
    }
    // Not owned: the list belongs to the fixture, as the form may drop its store before the log is
    // read.
    QStringList* m_log;
};

// Replaces the layout store of the forms with a recording one, so the tests see which key each
// layout call uses and nothing is written.
class Bases : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        SetFormLayoutStoreMaker([this](QWidget*) { return std::make_unique<RecordingStore>(&storeLog); });
    }
    void TearDown() override {
        // The maker holds a pointer to this fixture, so it has to be taken back before the fixture
        // goes. Otherwise a form opened by a later test would write into a dead list.
        SetFormLayoutStoreMaker(nullptr);
        FormsFixture::TearDown();
    }
    QStringList storeLog;
};

// A form registered in code but without a database row has no id, so there is no key for its
// layout. The test follows one open form from that state to having an id.
TEST_F(Bases, LayoutsAreSavedAndDeletedUnderOneKey) {
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmLate"), &TestPartsForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmLate"), nullptr));
    auto* form = qobject_cast<TkvMDIForm*>(forms->FindOpenForm(QStringLiteral("frmLate")));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(storeLog.isEmpty()) << "no form id: nothing loaded";
    form->SaveLayout();
    // Saving without an id gives the message and leaves the store alone; the final log shows no
    // entry for this call.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Current form hasn't record in the database. Settings cannot be saved.")});
    // The designer adds the form's row while the form is open: the layout goes under the form id.
    const QString id = AddForm(QStringLiteral("frmLate"));
    // The registration info was read while the row was missing. It has to be reset, or the open
    // form would go on without its id.
    forms->ResetFormRegInfo(QStringLiteral("frmLate"));
    form->SaveLayout();
    form->DeleteLayout();
    EXPECT_EQ(storeLog,
              (QStringList{QStringLiteral("save %1 0").arg(id), QStringLiteral("delete %1 0").arg(id)}));
}

TEST_F(Bases, ContextViewsFollowTheRecordAndOpenTheirForm) {
    const QString parts = AddForm(QStringLiteral("frmParts"));
    const QString stock = AddForm(QStringLiteral("frmStock"));
    AddText(3, 1033, parts, QStringLiteral("Spare parts"));
    AddText(3, 1033, stock, QStringLiteral("Stock"));
    // All the views share one filter, in which #MDST_parID# stands for the parID of the calling
    // form's record. They differ in their condition, which decides whether the menu item is shown.
    auto addView = [&](const QString& AID, int AOrder, const QString& ATarget, const QString& ACondition,
                       const QString& ACaption) {
        Exec(QStringLiteral("INSERT INTO _ContextViews (cxvID,cxv_frmID,cxvOrder,cxvContextView,cxvCtxFilter,"
                            "cxvVisibilityCondition,cxvNoDefaultFilter,cxvValid) VALUES ('%1','%2',%3,'%4',"
                            "'sto_parID=#MDST_parID#','%5',0,1)")
                 .arg(AID, parts)
                 .arg(AOrder)
                 .arg(ATarget, ACondition));
        AddText(33, 1033, AID, ACaption);
    };
    // The form's record has parID P-42, so of the three conditions this one fits, P-1 does not,
    // and "broken" is no comparison at all.
    addView(QStringLiteral("X1"), 1, QStringLiteral("frmStock"), QStringLiteral("parID=P-42"),
            QStringLiteral("Stock"));
    addView(QStringLiteral("X2"), 2, QStringLiteral("frmStock"), QStringLiteral("parID=P-1"),
            QStringLiteral("Other"));
    addView(QStringLiteral("X3"), 3, QStringLiteral("frmStock"), QStringLiteral("broken"),
            QStringLiteral("Broken"));
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    forms->RegisterMDIForm(QStringLiteral("frmStock"), &TestPartsForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    auto* form = qobject_cast<TestPartsForm*>(forms->FindOpenForm(QStringLiteral("frmParts")));
    ASSERT_EQ(form->ContextViews().size(), 3);
    QMenu menu;
    form->BuildContextViewMenu(&menu);
    form->UpdateContextViewItems(&menu);
    const QList<QAction*> items = menu.actions();
    // Three views and one more item at the end, which tells the user that no view fits.
    ASSERT_EQ(items.size(), 4);
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_FALSE(items[1]->isVisible());
    EXPECT_FALSE(items[2]->isVisible());
    EXPECT_FALSE(items[3]->isVisible()) << "shown only when no view fits";
    // The broken condition hides its item and gives one message, and the other items are still
    // worked out.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Wrong context visibility condition.")});
    // Without values no condition can hold, so the last item takes the place of the views.
    form->Record.Values.clear();
    form->UpdateContextViewItems(&menu);
    EXPECT_TRUE(menu.actions()[3]->isVisible());
    EXPECT_EQ(menu.actions()[3]->text(), QStringLiteral("No context view for selected record"));

    // The value goes back before the item is triggered, because the filter of the opened form is
    // filled from this record.
    form->Record.Values.insert(QStringLiteral("parID"), QStringLiteral("P-42"));
    items[0]->trigger();
    auto* opened = qobject_cast<TestPartsForm*>(forms->FindOpenForm(QStringLiteral("frmStock")));
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->IsContextView());
    EXPECT_EQ(opened->ContextFilterText(), QStringLiteral("sto_parID=#MDST_parID#"));
    EXPECT_FALSE(form->isEnabled()) << "the form waits for its context view";
    QVariant filter;
    ASSERT_TRUE(opened->GetParamValue(QStringLiteral(":CtxFilter"), filter));
    // The filter text keeps its marker, while the parameter has it replaced by the value as a
    // quoted literal.
    EXPECT_EQ(filter.toString(), QStringLiteral("sto_parID='P-42'"))
        << "the caller's record fills the filter";
    opened->CloseForm();
    QApplication::processEvents();
    // The caller is enabled again as part of the closing. Posted events are run first, and qWait
    // also carries out deferred deletions.
    QTest::qWait(1);
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(Bases, EditFormIsKnownByItsRegisteredName) {
    const QString id = AddForm(QStringLiteral("frmPartEdit"));
    const QString code = AddControl(id, QStringLiteral("Code"));
    AddText(4, 1033, code, QStringLiteral("Part code"));
    Reload();
    forms->RegisterEditForm(QStringLiteral("frmPartEdit"), &TestEditForm::staticMetaObject);
    EXPECT_EQ(forms->GetEditFormClass(QStringLiteral("frmPartEdit")), &TestEditForm::staticMetaObject);
    // An unknown name gives a null class and a message, not a failure, so callers have to check
    // the result.
    EXPECT_EQ(forms->GetEditFormClass(QStringLiteral("frmNoEdit")), nullptr);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Missing form info (frmNoEdit).")});

    forms->RegisterMDIForm(QStringLiteral("frmHost"), &TestOrdersForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmHost"), nullptr));
    auto* host = qobject_cast<TestOrdersForm*>(forms->FindOpenForm(QStringLiteral("frmHost")));
    TestEditForm edit(host);
    // The trailing "_3" is an instance number. The form name is found without it, so every
    // instance shares one registration, its texts and its layout key.
    edit.setObjectName(QStringLiteral("frmPartEdit_3"));
    EXPECT_EQ(edit.GetFormName(), QStringLiteral("frmPartEdit"));
    // Initialize puts the database texts on the controls: the caption of the control Code goes to
    // the label lblCode.
    ASSERT_TRUE(edit.Initialize());
    EXPECT_EQ(edit.findChild<QLabel*>(QStringLiteral("lblCode"))->text(), QStringLiteral("Part code"));
    edit.LoadLayout();
    edit.SaveLayout();
    edit.DeleteLayout();
    // There is exactly one load, the one asked for above, so Initialize does not load a layout by
    // itself.
    EXPECT_EQ(storeLog, (QStringList{QStringLiteral("load %1 0").arg(id), QStringLiteral("save %1 0").arg(id),
                                     QStringLiteral("delete %1 0").arg(id)}));
    // A value returned to the edit form goes to its host, bracketed by the look-up state.
    EXPECT_EQ(edit.Host(), host);
    OneRecord record;
    record.Values.insert(QStringLiteral("parID"), QStringLiteral("P-7"));
    EXPECT_TRUE(edit.ReturnValue(&record, QStringLiteral("parID"), true));
    EXPECT_EQ(host->Part->text(), QStringLiteral("P-7"));
    // The look-up state is on while the value is handed over and off again afterwards.
    EXPECT_EQ(edit.LookupStates, (QList<bool>{true, false}));
    edit.Notify(QStringLiteral("can_Refresh"), nullptr);
    EXPECT_EQ(edit.Notified.last(), QStringLiteral("can_Refresh"));
    // The first entry was noted before the call above, so the form also tells of its own
    // localizing.
    EXPECT_EQ(edit.Notified.first(), QStringLiteral("can_BeforeLocalize"));
}

TEST_F(Bases, SystemInfoDescribesTheActiveForm) {
    const QString parts = AddForm(QStringLiteral("frmParts"));
    AddText(3, 1033, parts, QStringLiteral("Spare parts"));
    Reload();
    forms->RegisterMDIForm(QStringLiteral("frmParts"), &TestPartsForm::staticMetaObject, false, nullptr);
    ASSERT_TRUE(forms->OpenForm(QStringLiteral("frmParts"), nullptr));
    QWidget* form = GetActiveMDIForm();
    ASSERT_NE(form, nullptr);
    // The focused control is part of the report, so the focus is set before the dialog is made.
    form->findChild<QLineEdit*>(QStringLiteral("Price"))->setFocus();
    QApplication::setApplicationDisplayName(QStringLiteral("Didizivuraz"));
    TfrmSystemInfo info(form);
    // The text is taken before the dialog is shown and the focus moves. The copy button must later
    // give this same text, still naming the form and not the dialog.
    const QString text = info.InfoText();
    EXPECT_TRUE(text.contains(QStringLiteral("Form name: frmParts"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Form caption: Spare parts")));
    EXPECT_TRUE(text.contains(QStringLiteral("Control name: Price")));
    EXPECT_TRUE(text.contains(QStringLiteral("Application name: Didizivuraz")));
    info.show();
    Screenshot(&info, QStringLiteral("system_info"));
    QTest::mouseClick(info.findChild<QPushButton*>(QStringLiteral("btnCopy")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
    // The tree lists' and the chart control's print links make links; the organisation-chart
    // rows stay registered without a component to print.
    ASSERT_EQ(RegisteredPrintLinks().size(), 5);
    EXPECT_EQ(RegisteredPrintLinks()[0].ComponentClass, QStringLiteral("TkvDBChart"));
    EXPECT_EQ(RegisteredPrintLinks()[1].ComponentClass, QStringLiteral("TkvTreeList"));
    // The rule is checked by class name: a link is enabled unless its class contains OrgChart in
    // any case.
    for (const TkvPrintLinkInfo& link : RegisteredPrintLinks())
        EXPECT_EQ(link.Enabled,
                  !link.ComponentClass.contains(QStringLiteral("OrgChart"), Qt::CaseInsensitive))
            << link.ComponentClass.toStdString();
}

} // namespace

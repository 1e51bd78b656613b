// The mass-update viewer base: which field lies under the mouse when the pop-up opens, the state
// of actMassUpdate, the keys of the selected records, and an update that writes every record
// or none.
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvNotifications.h"
#include "forms/viewer/kvMassUpdateViewer.h"
#include "forms/viewer/kvPlainViewer.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>

using namespace kv;

namespace kvtest {

// A descendant that sets the kind of documents to "B".
class TestMassViewer : public TfrmBaseMassUpdateViewer {
    Q_OBJECT
public:
    // Q_INVOKABLE is needed because the class is handed over only as a meta object, and Qt can
    // construct an object through its meta object only with an invokable constructor.
    Q_INVOKABLE explicit TestMassViewer(QWidget* AParent = nullptr) : TfrmBaseMassUpdateViewer(AParent) {}
    // These members record what the base passes to MassUpdate, so a test can compare the field,
    // the key text and the outcome after the command has run.
    QString UpdatedField, UpdatedKeys;
    bool Result = false;

protected:
    // Only docKind counts as updatable, whatever its letter case. Every other field, docName
    // included, makes the base hide the command.
    bool IsMassUpdateField(const QString& AFieldName) override {
        return AFieldName.compare(QStringLiteral("docKind"), Qt::CaseInsensitive) == 0;
    }
    // AKeys is only recorded for the test. The update itself takes its keys from
    // MassUpdateKeyList(), so the key text and the list can be checked separately: the text
    // through UpdatedKeys, the list through the rows changed in Docs.
    void MassUpdate(const QString& AFieldName, const QString& AKeys) override {
        UpdatedField = AFieldName;
        UpdatedKeys = AKeys;
        Result = UpdateRecords(QStringLiteral("Docs"), QStringLiteral("docID"), AFieldName,
                               QStringLiteral("B"), MassUpdateKeyList());
    }
};

namespace {

// Stands in for the menu command and keeps only the two states the viewer is expected to set. The
// flags are public, so a test can preset them before a notification and read them afterwards.
class FakeAction : public IkvAction {
public:
    bool Enabled = true, Visible = true;
    bool GetEnabled() override { return Enabled; }
    void SetEnabled(bool AValue) override { Enabled = AValue; }
    bool GetVisible() override { return Visible; }
    void SetVisible(bool AValue) override { Visible = AValue; }
    bool GetChecked() override { return false; }
    void SetChecked(bool) override {}
    QString GetName() override { return QStringLiteral("actMassUpdate"); }
};

class FakeMainForm : public QObject, public IkvMainFormActions {
public:
    FakeAction Mass;
    bool GetFormatToolBarRequested() override { return false; }
    void SetFormatToolBarRequested(bool) override {}
    // Knows a single action, compared with case, and answers nullptr for any other name. The
    // returned pointer refers to a member, so it is valid only as long as this main form lives.
    IkvAction* FindAction(const QString& AName, bool) override {
        return AName == QLatin1String("actMassUpdate") ? &Mass : nullptr;
    }
    void PopupUserMenu() override {}
};

// Opens a viewer of the class above on the Docs table and keeps pointers to it and its grid view.
// The tests place the real mouse cursor over a chosen spot, send the pop-up notification and then
// the command, and look at the fake action, the recorded arguments and the table.
class MassUpdate : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // The fake main form must be in place before a viewer looks for its action. TearDown
        // withdraws it first, while this member still exists, so nothing in the base clean-up can
        // reach it.
        SetMainForm(&main);
        // The form row names the class without its namespace, although the meta object calls it
        // kvtest::TestMassViewer. The cast further down proves that the short name is enough.
        const QString form =
            AddForm(QStringLiteral("vwMass"), 3, QString(), QStringLiteral("TestMassViewer"));
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("Docs"), 1,
                 AddStatement(QStringLiteral("SELECT docID,docName,docKind FROM Docs ORDER BY docID"),
                              QStringLiteral("docID")));
        Reload();
        InstallViewer(forms);
        forms->RegisterViewerClass(&TestMassViewer::staticMetaObject);
        forms->RegisterEditForm(QStringLiteral("edDoc"), &TestDocEditForm::staticMetaObject);
        TkvParams params;
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use viewer
        // and view without checking them. The collected messages are printed to show why the
        // opening was refused.
        ASSERT_TRUE(forms->OpenForm(QStringLiteral("vwMass"), &params))
            << messages.join(QLatin1Char('\n')).toStdString();
        viewer = qobject_cast<TestMassViewer*>(forms->FindOpenForm(QStringLiteral("vwMass")));
        ASSERT_TRUE(viewer);
        // The parent is the window around the viewer. A fixed size and a round of events give the
        // grid its layout before PointOf starts to probe it.
        viewer->parentWidget()->resize(660, 400);
        QApplication::processEvents();
        view = viewer->CurrentLevel()->View;
        ASSERT_TRUE(view);
    }
    void TearDown() override {
        SetMainForm(nullptr);
        ViewerFixture::TearDown();
    }

    // A point of the viewport where the hit test finds ACode (on AField's column when given).
    QPoint PointOf(kvgrid::HitCode ACode, const QString& AField) {
        const QSize size = view->viewport()->size();
        // Scans from the top left, row by row, in steps of 3 pixels down and 5 across, and returns
        // the first match. A target smaller than a step could be missed.
        for (int y = 1; y < size.height(); y += 3)
            for (int x = 1; x < size.width(); x += 5) {
                const kvgrid::HitInfo hit = view->hitTest(QPoint(x, y));
                if (hit.code == ACode &&
                    (AField.isEmpty() || (hit.column && hit.column->fieldName() == AField)))
                    return QPoint(x, y);
            }
        // This failure is not fatal: the test is marked as failed but goes on with the point (0,
        // 0).
        ADD_FAILURE() << "no such place in the view";
        return QPoint();
    }
    void PopupAt(const QPoint& AViewportPoint) {
        // The notification carries no position, so the viewer can learn the place only from the
        // cursor. It must therefore be moved, in screen coordinates, before Notify is called.
        QCursor::setPos(view->viewport()->mapToGlobal(AViewportPoint));
        viewer->Notify(kvnBeforePopup, nullptr);
    }

    // The key list (literals joined by "," without blanks) in key order.
    QString SortedKeys() {
        // The keys are compared as numbers, since as text "10" would come before "2". Sorting
        // keeps the tests independent of the order in which the grid lists its selection.
        QStringList keys = viewer->UpdatedKeys.split(QLatin1Char(','));
        std::sort(keys.begin(), keys.end(),
                  [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        return keys.join(QLatin1Char(','));
    }

    FakeMainForm main;
    TestMassViewer* viewer = nullptr;
    TkvGridDBTableView* view = nullptr;
};

TEST_F(MassUpdate, TheFieldUnderTheMouseDecidesWhetherTheCommandIsOffered) {
    struct Case {
        const char* Where;
        kvgrid::HitCode Code;
        QString Field;
        bool ReadOnly;
        bool Visible, Enabled;
    };
    // Visibility depends on the field alone and enabling also on the viewer being editable, so the
    // last case expects a command that is shown but greyed.
    const Case cases[] = {
        {"a cell of the updatable field", kvgrid::HitCode::Cell, QStringLiteral("docKind"), false, true,
         true},
        {"its header", kvgrid::HitCode::ColumnHeader, QStringLiteral("docKind"), false, true, true},
        {"a cell of another field", kvgrid::HitCode::Cell, QStringLiteral("docName"), false, false, false},
        {"outside any column", kvgrid::HitCode::Nothing, QString(), false, false, false},
        {"the updatable field of a read-only viewer", kvgrid::HitCode::Cell, QStringLiteral("docKind"), true,
         true, false},
    };
    for (const Case& c : cases) {
        viewer->SetEditable(!c.ReadOnly);
        // Both flags start as the opposite of the expected visibility, so a notification that
        // leaves the action alone cannot pass. For the first case both start false and must become
        // true.
        main.Mass.Visible = main.Mass.Enabled = !c.Visible;
        PopupAt(PointOf(c.Code, c.Field));
        EXPECT_EQ(main.Mass.Visible, c.Visible) << c.Where;
        EXPECT_EQ(main.Mass.Enabled, c.Enabled) << c.Where;
        // The field is remembered even when the command is not offered, as the docName case shows.
        // Outside any column it is empty.
        EXPECT_EQ(viewer->MassUpdateField(), c.Field) << c.Where;
    }
}

TEST_F(MassUpdate, TheCommandUpdatesTheSelectedRecordsChosenWhenTheMenuOpened) {
    PopupAt(PointOf(kvgrid::HitCode::Cell, QStringLiteral("docKind")));
    // Moving the mouse before choosing the command does not change the field.
    QCursor::setPos(view->viewport()->mapToGlobal(PointOf(kvgrid::HitCode::Cell, QStringLiteral("docName"))));
    // Rows count from 0 and the statement sorts by docID, so rows 1, 3 and 4 are the documents 2,
    // 4 and 5. Each call adds to the selection.
    for (int row : {1, 3, 4})
        view->selectRow(row);
    Screenshot(viewer, QStringLiteral("massupdate_selection"));
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_EQ(viewer->UpdatedField, QStringLiteral("docKind"));
    EXPECT_EQ(SortedKeys(), QStringLiteral("2,4,5"));
    EXPECT_TRUE(viewer->Result);
    // The two counts belong together: three records hold B in the whole table, and three among the
    // chosen keys, so no other record was touched.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs WHERE docKind='B'")), 3);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs WHERE docKind='B' AND docID IN (2,4,5)")), 3);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MassUpdate, AFailureOnOneRecordChangesNoneAndIsReported) {
    // The last document refuses the change after the others were written.
    Exec(QStringLiteral("CREATE TABLE Refusals (rfID int NOT NULL PRIMARY KEY)"));
    // The value 1 is already taken, so when the trigger inserts it again the primary key is
    // violated and the update of document 8 fails. For other documents the EXISTS test finds
    // nothing and the update passes.
    Exec(QStringLiteral("INSERT INTO Refusals VALUES (1)"));
    Exec(QStringLiteral(
        "CREATE TRIGGER trgRefuseDoc8 ON Docs FOR UPDATE AS BEGIN IF EXISTS (SELECT * FROM inserted "
        "WHERE docID=8) INSERT INTO Refusals VALUES (1) END"));
    PopupAt(PointOf(kvgrid::HitCode::Cell, QStringLiteral("docKind")));
    view->selectAll();
    viewer->Notify(QStringLiteral("actMassUpdate"), nullptr);
    EXPECT_EQ(SortedKeys(), QStringLiteral("1,2,3,4,5,6,7,8"));
    EXPECT_FALSE(viewer->Result);
    // No record may keep the B that was written before the failure, so the whole update must have
    // been undone and not just its last step.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Docs WHERE docKind<>'A'")), 0);
    // Exactly one message is expected for the whole update, not one for each record. The assertion
    // is fatal because the next check reads the first entry.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(
        messages.first().startsWith(QStringLiteral("The records could not be updated; none of them was "
                                                   "changed.")));
}

TEST_F(MassUpdate, AViewerWithoutAClassOfItsOwnOpensAsThePlainViewer) {
    // Comparing meta objects checks the exact class. A qobject_cast to TfrmViewer would also
    // accept a descendant and could not tell the two viewers apart.
    EXPECT_EQ(viewer->metaObject(), &TestMassViewer::staticMetaObject);
    AddDocsViewer();
    ASSERT_TRUE(Open(QStringLiteral("vwDocs")));
    EXPECT_EQ(forms->FindOpenForm(QStringLiteral("vwDocs"))->metaObject(), &TfrmViewer::staticMetaObject);
}

} // namespace

} // namespace kvtest

#include "MassUpdate_test.moc"

// Viewer levels of the banded and card kinds: built from their structure rows, moved through by
// mouse and keys, their layouts saved and restored (a layout that lost its bands is said once).
#include "controls/grid/kvGridBandedViews.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvInstallStores.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// Opens viewers whose root level is a banded view (kind 2) or a card view (kind 7) and checks
// selection, field visibility and stored layouts. Both suites are aliases of this one fixture. A
// layout test opens a viewer, changes its view, calls SaveLayout, closes the form and opens it
// again by name, so what the second viewer shows has come through the form store. Messages
// collected by the fixture tell whether the restoring raised a complaint.
class ViewerKinds : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        InstallFormStores();
    }
    void TearDown() override {
        ViewerFixture::TearDown();
        // The store maker is set outside the fixture and would stay for later tests. It goes last,
        // so it is still in place while the base fixture tears down.
        SetFormLayoutStoreMaker(nullptr);
    }
    // A viewer whose root level is of AKind over the documents, with a technical column.
    void AddKindViewer(const QString& AName, int AKind) {
        const QString form = AddForm(AName, 3);
        AddFormRight(form, true);
        // FS__Mark is computed as docID*2 and stands for a technical column: the banded view hides
        // it, the card view shows it.
        AddLevel(
            form, QString(), QStringLiteral("Docs"), AKind,
            AddStatement(
                QStringLiteral("SELECT docID,docName,docKind,docID*2 AS FS__Mark FROM Docs ORDER BY docID"),
                QStringLiteral("docID")));
    }
    void Close(TkvViewer* AViewer, const QString& AName) {
        AViewer->CloseForm();
        // Closing may finish later, so this runs the event loop in steps of 10 ms, at most 50 of
        // them, until the form is no longer found by name. AViewer must not be used after this, as
        // the form may be gone.
        for (int i = 0; i < 50 && forms->FindOpenForm(AName); ++i)
            QTest::qWait(10);
        ASSERT_EQ(nullptr, forms->FindOpenForm(AName));
    }
    // cellRect is used in viewport coordinates, hence the click goes to the viewport and not to
    // the view itself. ARow counts from zero, so row 2 is the document with docID 3.
    static void Click(kvgrid::RecordView* AView, int ARow, const char* AField) {
        QTest::mouseClick(AView->viewport(), Qt::LeftButton, {},
                          AView->cellRect(ARow, AView->columnByFieldName(QLatin1String(AField))).center());
    }
};

using ViewerBanded = ViewerKinds;
using ViewerCard = ViewerKinds;

TEST_F(ViewerBanded, OpensWithOneBandFollowsTheMouseAndKeepsItsBandsInTheLayout) {
    AddKindViewer(QStringLiteral("vwBanded"), 2);
    {
        TkvViewer* viewer = Open(QStringLiteral("vwBanded"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        // The cast gives null for any other view class, so the check after it proves that kind 2
        // built a banded view.
        auto* view = qobject_cast<TkvGridDBBandedTableView*>(viewer->RootLevel()->View);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName(), "grdDocsView");
        EXPECT_EQ(view->bandCount(), 1);
        EXPECT_FALSE(view->columnByFieldName("FS__Mark")->isVisible());
        Click(view, 2, "docName");
        EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 3);
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 4);

        // A second band holding the kind, under its own caption, below the name.
        view->GetBands().Add()->setCaption("Kind");
        view->columnByFieldName("docKind")->setBandPosition({1, 0, 0, 1});
        view->columnByFieldName("docName")->setBandPosition({0, 0, 1, 2});
        Screenshot(viewer, QStringLiteral("banded_viewer"));
        viewer->SaveLayout();
        Close(viewer, QStringLiteral("vwBanded"));
    }
    TkvViewer* viewer = Open(QStringLiteral("vwBanded"));
    ASSERT_NE(viewer, nullptr);
    auto* view = qobject_cast<TkvGridDBBandedTableView*>(viewer->RootLevel()->View);
    // Must stop the test on a mismatch, since band(1) is read next and exists only if the added
    // band was restored.
    ASSERT_EQ(view->bandCount(), 2);
    EXPECT_EQ(view->band(1)->caption(), "Kind");
    EXPECT_EQ(view->columnByFieldName("docKind")->bandPosition().bandIndex, 1);
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(view->columnByFieldName("docName")->bandPosition(), (kvgrid::BandPosition{0, 0, 1, 2}));
    EXPECT_FALSE(view->columnByFieldName("FS__Mark")->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    Screenshot(viewer, QStringLiteral("banded_viewer_restored"));
}

TEST_F(ViewerBanded, AStoredLayoutWithoutBandsIsSaidOnceAndTheViewKeepsOneBand) {
    AddKindViewer(QStringLiteral("vwBanded"), 2);
    {
        TkvViewer* viewer = Open(QStringLiteral("vwBanded"));
        ASSERT_NE(viewer, nullptr);
        auto* view = qobject_cast<TkvGridDBBandedTableView*>(viewer->RootLevel()->View);
        view->columnByFieldName("docName")->setWidth(210);
        // Takes away the sole band, so the layout saved next holds none. The new width of docName
        // is saved with it, to show later that the other settings still apply.
        view->removeBand(0);
        viewer->SaveLayout();
        Close(viewer, QStringLiteral("vwBanded"));
    }
    // Drops what the first opening may have reported, so the count of one below belongs to the
    // reopening alone.
    messages.clear();
    TkvViewer* viewer = Open(QStringLiteral("vwBanded"));
    ASSERT_NE(viewer, nullptr);
    auto* view = qobject_cast<TkvGridDBBandedTableView*>(viewer->RootLevel()->View);
    EXPECT_EQ(view->bandCount(), 1);
    EXPECT_EQ(view->columnByFieldName("docName")->width(), 210); // the rest is applied
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no band"))) << messages[0].toStdString();
}

TEST_F(ViewerCard, OpensWithEveryFieldAsACardRowAndKeepsItsCardWidth) {
    AddKindViewer(QStringLiteral("vwCards"), 7);
    {
        TkvViewer* viewer = Open(QStringLiteral("vwCards"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        auto* view = qobject_cast<TkvGridDBCardView*>(viewer->RootLevel()->View);
        ASSERT_NE(view, nullptr);
        // Cards show every field, the technical one too.
        EXPECT_EQ(view->visibleColumns().size(), 4);
        EXPECT_TRUE(qobject_cast<TkvGridDBCardViewRow*>(view->GetColumn(0)));
        Click(view, 1, "docName");
        EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 2);
        // Down moves to the next record, from key 2 to key 3, and not to the next field row within
        // the same card.
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toInt(), 3);
        view->setCardWidth(160);
        Screenshot(viewer, QStringLiteral("card_viewer"));
        viewer->SaveLayout();
        Close(viewer, QStringLiteral("vwCards"));
    }
    TkvViewer* viewer = Open(QStringLiteral("vwCards"));
    ASSERT_NE(viewer, nullptr);
    auto* view = qobject_cast<TkvGridDBCardView*>(viewer->RootLevel()->View);
    EXPECT_EQ(view->cardWidth(), 160);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

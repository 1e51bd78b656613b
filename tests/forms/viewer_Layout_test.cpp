// A viewer's layout goes through the form storage: column widths saved on a table viewer and on
// a tree viewer come back when the viewer is opened again.
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvInstallStores.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// Changes column settings on a table viewer and a tree viewer, saves them, and checks them on
// freshly opened viewers. Each first viewer is closed before its name is opened again, so the
// restored values come from storage and not from a form still alive. Between the two halves the
// test counts the stored rows in the database, which separates a failed save from a failed
// restore.
class ViewerLayout : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        InstallFormStores();
    }
    void TearDown() override {
        ViewerFixture::TearDown();
        // Cleared after the base teardown, so the stores remain available until the fixture is
        // done, and the setting does not carry over to later tests.
        SetFormLayoutStoreMaker(nullptr);
    }
    void Close(TkvViewer* AViewer, const QString& AName) {
        AViewer->CloseForm();
        // Waits up to about half a second, with events running, for the form to leave the list of
        // open forms. A later Open with the same name relies on this.
        for (int i = 0; i < 50 && forms->FindOpenForm(AName); ++i)
            QTest::qWait(10);
        ASSERT_EQ(nullptr, forms->FindOpenForm(AName));
    }
};

TEST_F(ViewerLayout, SavedLayoutComesBackOnTheNextOpening) {
    AddDocsViewer();
    AddTreeViewer();
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        viewer->RootLevel()->View->GetColumnByFieldName(QStringLiteral("docName"))->setWidth(230);
        viewer->RootLevel()->View->GetColumnByFieldName(QStringLiteral("docKind"))->setVisible(false);
        viewer->SaveLayout();
        Close(viewer, QStringLiteral("vwDocs"));
    }
    {
        TkvViewer* viewer = Open(QStringLiteral("vwTree"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        viewer->TreeList()->GetColumn(0)->SetWidth(60);
        viewer->SaveLayout();
        Close(viewer, QStringLiteral("vwTree"));
    }
    // One row with a non-null pseStore for vwDocs and one for vwTree.
    EXPECT_EQ(2, Count(QStringLiteral("SELECT COUNT(*) FROM _PropertyStore WHERE pseStore IS NOT NULL")));

    TkvViewer* docs = Open(QStringLiteral("vwDocs"));
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(230, docs->RootLevel()->View->GetColumnByFieldName(QStringLiteral("docName"))->width());
    EXPECT_FALSE(docs->RootLevel()->View->GetColumnByFieldName(QStringLiteral("docKind"))->isVisible());
    Screenshot(docs, QStringLiteral("viewer_layout_table_restored"));
    TkvViewer* tree = Open(QStringLiteral("vwTree"));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(60, tree->TreeList()->GetColumn(0)->Width());
    // Technical columns stay hidden whatever the stored layout says.
    for (int i = 0; i < tree->TreeList()->ColumnCount(); ++i) {
        TkvTreeListColumn* column = tree->TreeList()->GetColumn(i);
        // The column is recognised by its Tag, ignoring case, so its position in the tree does not
        // matter.
        if (column->Tag.toString().compare(QStringLiteral("HasChildren"), Qt::CaseInsensitive) == 0) {
            EXPECT_FALSE(column->Visible());
        }
    }
    Screenshot(tree, QStringLiteral("viewer_layout_tree_restored"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

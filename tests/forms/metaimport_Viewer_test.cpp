// The metadata import of a metadata viewer: one control row per field of its root dataset; the
// viewer's own grid columns are not imported (they come from the viewer structure).
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/metaimport/kvFormMetaImport.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QApplication>

using namespace kv;

namespace kvtest {

namespace {

// Opens a viewer over documents, imports its metadata and reads the resulting _FormControls rows
// back with SQL. The first test imports the viewer itself, the second the record edit form that
// takes its place once the edit sheet is shown. Both set the system object group before anything
// is opened, because the import is reserved for designers.
class ViewerImport : public ViewerFixture {};

TEST_F(ViewerImport, AViewerGivesOneRowPerFieldOfItsRootDataset) {
    app->ObjectGroup = kvSystemObjectGroupID;
    const QString form = AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(ImportFormMetadata(viewer, form)) << messages.join(QLatin1Char('\n')).toStdString();
    // Sorting by field name makes the row order fixed. Grid and form prefixes are expected to be
    // empty, hence "docID||".
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT frcFieldName,frcParentGrid,frcParentForm FROM _FormControls WHERE frc_frvID=%s "
                   "ORDER BY frcFieldName"),
               {VarToQuotedSQL(form)}),
        false, true));
    ds->open();
    QStringList rows;
    for (; !ds->eof(); ds->next())
        rows << ds->field(0)->asString() + QLatin1Char('|') + ds->field(1)->asString() + QLatin1Char('|') +
                    ds->field(2)->asString();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("docID||"), QStringLiteral("docKind||"),
                                 QStringLiteral("docName||")}));
    // A first import finds no rows of removed controls, so there is nothing to ask.
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ViewerImport, OnItsEditSheetAViewerStandsForItsRecordEditForm) {
    app->ObjectGroup = kvSystemObjectGroupID;
    AddDocsViewer();
    TkvViewer* viewer = Open(QStringLiteral("vwDocs"));
    ASSERT_TRUE(viewer);
    // ActiveImportForm depends on the active window, so activation has to be processed before it
    // is asked.
    mainWindow->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(ActiveImportForm(), viewer);
    viewer->ShowEditForm();
    QApplication::processEvents();
    ASSERT_TRUE(viewer->IsEditSheetShown());
    QWidget* edit = ActiveImportForm();
    ASSERT_TRUE(edit);
    // The same call that gave the viewer now gives the edit form of its current level.
    EXPECT_EQ(edit, viewer->CurrentLevel()->EditForm.data());
    ASSERT_TRUE(ImportFormMetadata(edit, QString())) << messages.join(QLatin1Char('\n')).toStdString();
    // The join can compare frc_frvID with frmID because a form's default view carries the form's
    // own identifier.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _FormControls INNER JOIN _Forms ON frc_frvID=frmID WHERE "
                             "frmName='edDoc' AND frcFieldName='edName'")),
        1);
}

} // namespace

} // namespace kvtest

/*
 * Drives the real menu to open the viewer, then finds it among the open forms and rearranges its
 * pivot fields in code, so the menu clicks must come first.
 */
#include "shell_DocumentPivot.h"

#include "shell_TestSupport.h"

#include "controls/pivot/kvDBPivotGrid.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/viewer/kvViewer.h"
#include "shell/kvMain.h"

namespace shelltest {

kv::TkvViewer* OpenDocumentPivotByType(kv::TfrmDidizivurazMain& AMain) {
    ClickMenuPath(AMain.MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                     QStringLiteral("actDocumentPivot")});
    // The clicks return no window, so it is looked up by name; the cast gives null both for no
    // form and for one of another class.
    auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocumentPivot")));
    if (!viewer) return nullptr;
    ResizeWindow(viewer->parentWidget(), 760, 460);
    kv::TkvDBPivotGrid* pivot = viewer->PivotGrid();
    if (!pivot) return viewer;
    pivot->BeginUpdate();
    pivot->FieldByName(QStringLiteral("ttName"))->Area = kv::TkvPivotGridField::faRow;
    // The documents counted by their numbers: the key is hidden from the user.
    kv::TkvPivotGridField* id = pivot->FieldByName(QStringLiteral("trADocNo"));
    id->Area = kv::TkvPivotGridField::faData;
    // Counting makes the cell the number of documents, whatever their numbers are: three documents
    // of one type give 3.
    id->SummaryType = kv::TkvPivotGridField::stCount;
    pivot->EndUpdate();
    return viewer;
}

} // namespace shelltest

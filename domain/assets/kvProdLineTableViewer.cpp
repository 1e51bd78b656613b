/*
 * Adjusts the base viewer for a flat table: it switches off the new and delete actions and hands
 * the editor the focused row's own structure, today's date and the user's read-only state. Both
 * overrides call the base class first, so their own values win.
 */
#include "domain/assets/kvProdLineTableViewer.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"

namespace kv {

TfrmProdLineTableViewer::TfrmProdLineTableViewer(QWidget* AParent) : TfrmProdLineBaseViewer(AParent) {}

void TfrmProdLineTableViewer::UpdateFormActions() {
    TfrmProdLineBaseViewer::UpdateFormActions();
    if (IkvToolBar* bar = ToolBar())
        for (IkvAction* action : {bar->GetNewAction(), bar->GetDeleteAction()})
            if (action) action->SetEnabled(false);
}

void TfrmProdLineTableViewer::GetNewRecordParams(TkvParams* AParams, bool ANewRecord) {
    TfrmProdLineBaseViewer::GetNewRecordParams(AParams, ANewRecord);
    TkvViewerLevel* level = RootLevel();
    // Without a current row the parameters stay as the base class set them.
    if (!level || level->IsEmpty()) return;
    // Midnight, so the rights check and the editor use the same whole day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    std::unique_ptr<kvdata::DataSet> row(DB()->CreateDataSet(
        Format(
            QStringLiteral("SELECT e2e_esuID,dbo.IsCirReadOnly(e2e_eitId,%1:s,%2:s) AS IsReadOnly FROM EI2EI "
                           "WHERE e2eID=%0:s"),
            {DB()->VarToSQL(level->GetKeyValue()), VarToQuotedSQL(App()->GetUserID()),
             DB()->DateToSQL(today)}),
        false, true));
    row->open();
    // The position may have been deleted since the table was read; then no structure or read-only
    // value is passed.
    if (row->isEmpty()) return;
    AParams->SetValue(QStringLiteral("StructID"), row->fieldByName(QStringLiteral("e2e_esuID")).value());
    AParams->SetValue(QStringLiteral("Platnost"), today);
    AParams->SetValue(QStringLiteral("ReadOnly"), row->fieldByName(QStringLiteral("IsReadOnly")).value());
}

} // namespace kv

/*
 * Lets a user approve selected log rows in one step. The approve action is made visible at
 * initialisation and enabled while the root level holds rows; pressing it comes back through
 * HandleNotify, which runs ApproveChanges. That asks first, gathers the selected keys into one
 * list, stamps them with a single UPDATE and reloads the view.
 */
#include "domain/assets/kvCirLogViewer.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/viewer/kvViewerLevel.h"

namespace kv {

namespace {

const char* const kApproveAction = "actApproveChanges";

} // namespace

TfrmCirLogViewer::TfrmCirLogViewer(QWidget* AParent) : TkvViewer(AParent) {}

void TfrmCirLogViewer::Initialize(TkvParams* AParams) {
    TkvViewer::Initialize(AParams);
    if (IkvToolBar* bar = ToolBar())
        if (IkvAction* approve = bar->FindAction(QString::fromLatin1(kApproveAction), false))
            approve->SetVisible(true);
}

void TfrmCirLogViewer::UpdateFormActions() {
    TkvViewer::UpdateFormActions();
    if (IkvToolBar* bar = ToolBar())
        if (IkvAction* approve = bar->FindAction(QString::fromLatin1(kApproveAction), true))
            approve->SetEnabled(RootLevel() && !RootLevel()->IsEmpty());
}

void TfrmCirLogViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    // Other events leave AHandled as it was.
    if (AEvent.compare(QLatin1String(kApproveAction), Qt::CaseInsensitive) != 0) return;
    ApproveChanges();
    AHandled = true;
}

void TfrmCirLogViewer::AddSelectedKey(QString& AList) {
    if (!AList.isEmpty()) AList += QLatin1Char(',');
    // The key comes from the root level's current row, so this belongs inside the ForEachSelected
    // walk.
    AList += DB()->VarToSQL(RootLevel()->GetKeyValue());
}

void TfrmCirLogViewer::ApproveChanges() {
    TkvPrompt question;
    question.Text = QStringLiteral("Are you sure to approve changes?");
    question.Type = mtConfirmation;
    question.Buttons = {mbYes, mbNo};
    // Any answer but Yes leaves before the database is touched, and without a refresh.
    if (Prompt(question) != mrYes) return;
    TkvViewerLevel* level = RootLevel();
    QString keys;
    if (level && !level->IsEmpty())
        level->ForEachSelected(0, [&] {
            AddSelectedKey(keys);
            return true;
        });
    // Without a selected row there is nothing to approve (and "IN ()" is no statement).
    if (!keys.isEmpty())
        DB()->ExecSQL(
            Format(QStringLiteral("UPDATE CatItemRoleLog SET cirlApprovedBy=%s,cirlApprovedWhen=GETDATE() "
                                  "WHERE cirlId IN (%s) AND cirlApprovedWhen IS NULL"),
                   {VarToQuotedSQL(App()->GetUserName()), keys}),
            false, false);
    // Runs after a Yes even when no key was gathered.
    RefreshData(false);
}

} // namespace kv

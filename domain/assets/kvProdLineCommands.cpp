// The production-line tree's commands and picker mode: when each tool-bar command is offered, the
// nodes a called viewer returns (one through the return command, several into the caller's link
// container), the own link container that hands nodes to the node editor, the parameters the
// node editor gets, and the cascade delete.
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvNotifications.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvProdLineStack.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/common/ScopeExit.h"

namespace kv {

namespace {

// A report document: a node returned to it takes its siblings along.
const char* const kReportType = "303001";

// Whether the node's parent has, at the day given, a child whose catalogue item the node's own
// item lists as inferior. The day is compared as a day: a position ending today still counts.
const char* const kReportSiblingsSql =
    "SELECT COUNT(*) FROM EI2EI INNER JOIN CatItemRole CD ON CD.cirId=e2eParent_eitId INNER JOIN CatItemRole "
    "CU ON CU.cirId=e2e_eitId WHERE e2e_esuID=45001 AND %1:s BETWEEN e2eFrom AND e2eTo AND "
    "CD.cirId=dbo.GetCirFromE2e(dbo.GetParentForCir(dbo.GetE2eFromCir(%0:s,%1:s),0,1)) AND CU.cir_catId IN "
    "(SELECT cat2catInferior_catId FROM CatItemRole INNER JOIN Cat2Cat ON cat2catSuperior_catId=cir_catId "
    "WHERE cirId=%0:s)";

const char* const kCascadeDeleteSql = "DECLARE @cirID char(32) SELECT @cirID=e2e_eitId FROM EI2EI WHERE "
                                      "e2eID=%s EXEC dbo.CascadeDeleteCir @cirID";

const char* const kCascadeQuestion =
    "You are about to delete selected records and all documets that references them.\r\nAll occurrences in "
    "alternative structures will be deleted as well.\r\nThis will be apllied to all tree children of "
    "selected records.\r\nAre you really sure to proceed?";

bool IsEvent(const QString& AEvent, const char* AName) {
    return AEvent.compare(QLatin1String(AName), Qt::CaseInsensitive) == 0;
}

bool IsTrue(const QVariant& AValue) {
    return !VarIsBlank(AValue) && AValue.toBool();
}

void SetEnabled(IkvAction* AAction, bool AEnabled) {
    if (AAction) AAction->SetEnabled(AEnabled);
}

} // namespace

QDateTime TfrmProdLineViewer::ValidityDateTime() const {
    return QDateTime(GetValidityDate(), QTime(0, 0));
}

bool TfrmProdLineViewer::HasLinkContainerItems() const {
    return m_ownLinks && m_ownLinks->Count() > 0;
}

bool TfrmProdLineViewer::IsFocusedTask() {
    TkvViewerLevel* level = RootLevel();
    return level && !level->IsEmpty() &&
           VarToStr(level->GetFieldValue(QStringLiteral("cc_cistId"))).trimmed() == QStringLiteral("7");
}

bool TfrmProdLineViewer::IsFocusedOfLinkType() {
    TkvViewerLevel* level = RootLevel();
    return level && !level->IsEmpty() &&
           VarToStr(level->GetFieldValue(QStringLiteral("cir_ccId"))).trimmed() ==
               VarToStr(m_linkComponent).trimmed();
}

void TfrmProdLineViewer::UpdateFormActions() {
    TfrmProdLineBaseViewer::UpdateFormActions();
    IkvToolBar* bar = ToolBar();
    TkvViewerLevel* level = RootLevel();
    if (!bar || !level) return;
    const bool primary = IsPrimaryStructure();
    const bool linked = HasLinkContainerItems();
    const bool unchanged = !level->EditFormHasChanges();
    const bool locked = bar->GetTreeStateChecked();
    const bool focused = !level->IsEmpty() && TreeList() && TreeList()->FocusedNode();
    if (IkvAction* child = bar->GetNewChildAction())
        child->SetEnabled(child->GetEnabled() && primary && (!linked || IsFocusedOfLinkType()));
    if (IkvAction* add = bar->GetNewAction())
        add->SetEnabled(add->GetEnabled() && primary && !linked && !VarIsNull(level->GetRootValue()));
    // A called tree hands the focused node back, filtered to tasks or to downtime nodes.
    IkvAction* back = bar->GetReturnValueAction();
    if (back && IsCalled()) {
        back->SetVisible(true);
        bool allowed = focused && unchanged;
        if (allowed && m_taskOnly)
            allowed = IsFocusedTask();
        else if (allowed && m_downtimeOnly)
            allowed = IsTrue(level->GetFieldValue(QStringLiteral("cirDownTime"))) && !IsFocusedTask();
        back->SetEnabled(allowed);
    }
    if (IkvAction* many = bar->FindAction(QStringLiteral("actReturnValues"), true)) {
        many->SetVisible(m_multiReturn && m_callerLinks);
        many->SetEnabled(m_multiReturn && m_callerLinks && back && back->GetVisible() && back->GetEnabled() &&
                         unchanged);
    }
    SetEnabled(bar->FindAction(QStringLiteral("actAddToLinkContainer"), true),
               primary && !locked && unchanged && focused && (!linked || IsFocusedOfLinkType()));
    SetEnabled(bar->FindAction(QStringLiteral("actCascadeDelete"), true),
               primary && !locked && !linked && unchanged && focused && !IsCalled());
}

void TfrmProdLineViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    if (AEvent == kvnAfterLocalize) {
        // The metadata may have shown or renamed what the structure and the rights decide.
        TfrmProdLineBaseViewer::HandleNotify(AEvent, AParam, AHandled);
        if (m_dock) ShowRootControls();
        SetDropCaptions();
        AHandled = true;
        return;
    }
    if (CommandsHandleNotify(AEvent)) {
        AHandled = true;
        return;
    }
    TfrmProdLineBaseViewer::HandleNotify(AEvent, AParam, AHandled);
}

bool TfrmProdLineViewer::CommandsHandleNotify(const QString& AEvent) {
    if (IsEvent(AEvent, "actShowGeolocation")) {
        ShowGeolocation();
    } else if (IsEvent(AEvent, "actReturnValues")) {
        ReturnSelectedValues();
    } else if (IsEvent(AEvent, "actAddToLinkContainer")) {
        AddToLinkContainer();
    } else if (IsEvent(AEvent, "canRefreshNeeded")) {
        RefreshData(false);
    } else if (IsEvent(AEvent, "actCascadeDelete")) {
        m_cascadeDelete = true;
        kvp::ScopeExit off([this] { m_cascadeDelete = false; });
        DeleteSelectedRecords();
    } else {
        return false;
    }
    return true;
}

bool TfrmProdLineViewer::ReportTakesSiblings(const QVariant& ANode) {
    return DB()->QueryInteger(Format(
               QString::fromLatin1(kReportSiblingsSql),
               {DB()->VarToSQL(ANode), DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime(0, 0)))})) > 0;
}

void TfrmProdLineViewer::ReturnValueToCaller() {
    TkvViewerLevel* level = RootLevel();
    if (m_callerLinks && level && !level->IsEmpty()) {
        if (m_callerLinks->Count() == 0 && m_tranType == QLatin1String(kReportType)) {
            const QVariant node = level->GetFieldValue(QStringLiteral("cirId"));
            if (ReportTakesSiblings(node)) m_callerLinks->AddNode(node, true, ValidityDateTime());
        }
        if (m_callerLinks && m_callerLinks->Count() == 1) m_callerLinks->Close();
    }
    TfrmProdLineBaseViewer::ReturnValueToCaller();
}

void TfrmProdLineViewer::ReturnSelectedValues() {
    TkvViewerLevel* level = RootLevel();
    if (!m_callerLinks || !level || level->IsEmpty()) return;
    TkvWaitCursor wait;
    const bool siblings = m_tranType == QLatin1String(kReportType);
    level->ForEachSelected(0, [&] {
        if (m_taskOnly && !IsFocusedTask()) return true;
        if (m_callerLinks)
            m_callerLinks->AddNode(level->GetFieldValue(QStringLiteral("cirId")), siblings,
                                   ValidityDateTime());
        return true;
    });
}

void TfrmProdLineViewer::AddToLinkContainer() {
    TkvViewerLevel* level = RootLevel();
    if (!IsPrimaryStructure() || !level || level->IsEmpty()) return;
    TkvWaitCursor wait;
    // Norm and unit mean nothing to the node editor: the window shows neither.
    if (!m_ownLinks) m_ownLinks = std::make_unique<TkvProdLineStack>(this, true);
    level->ForEachSelected(0, [&] {
        if (m_ownLinks->Count() == 0) m_linkComponent = level->GetFieldValue(QStringLiteral("cir_ccId"));
        if (IsFocusedOfLinkType())
            m_ownLinks->AddNode(level->GetFieldValue(QStringLiteral("cirId")), false, ValidityDateTime());
        return true;
    });
}

void TfrmProdLineViewer::NewChildRecord() {
    if (HasLinkContainerItems()) AddToLinkContainer();
    TfrmProdLineBaseViewer::NewChildRecord();
}

void TfrmProdLineViewer::GetNewRecordParams(TkvParams* AParams, bool ANewRecord) {
    AParams->SetValue(QStringLiteral("StructID"), StructureID());
    AParams->SetValue(QStringLiteral("Platnost"), ValidityDateTime());
    AParams->SetValue(QStringLiteral("CascadeDelete"), m_cascadeDelete);
    if (HasLinkContainerItems()) AParams->SetObject(QStringLiteral("LinkContainer"), m_ownLinks.get());
    // A new node takes the right of its parent, which the editor reads itself.
    bool readOnly = false;
    if (TkvViewerLevel* level = CurrentLevel();
        !ANewRecord && level && !level->IsEmpty() && level->FieldExists(QStringLiteral("IsReadOnly")))
        readOnly = IsTrue(level->GetFieldValue(QStringLiteral("IsReadOnly")));
    AParams->SetValue(QStringLiteral("ReadOnly"), readOnly);
}

bool TfrmProdLineViewer::ConfirmDelete() {
    if (!m_cascadeDelete) return TfrmProdLineBaseViewer::ConfirmDelete();
    TkvPrompt prompt;
    prompt.Text = QString::fromLatin1(kCascadeQuestion);
    prompt.Type = mtConfirmation;
    prompt.Buttons = {mbYes, mbNo};
    prompt.FocusButton = mbNo;
    return Prompt(prompt) == mrYes;
}

bool TfrmProdLineViewer::DeleteCurrentRecord() {
    if (!m_cascadeDelete) return TfrmProdLineBaseViewer::DeleteCurrentRecord();
    // The framework calls this once per selected record: each position is cascaded once. A node
    // below one deleted before is gone already; its statement then finds nothing to delete.
    TkvParams* record = DeletingParams();
    if (!record) return false;
    return DB()->ExecSQL(Format(QString::fromLatin1(kCascadeDeleteSql),
                                {DB()->VarToSQL(record->GetValue(QStringLiteral("ID")))}),
                         false, false);
}

} // namespace kv

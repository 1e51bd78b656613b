// Documents started from the production-line viewers: the request, order and report commands call
// the document form that the form-call register names for "fwdReqTr", "fwdOrdTr" and "fwdRepTr",
// and hand it the selected task nodes: one node as "DirectTreeCirID", several in the viewer's
// document stack as "DirectTreeStack".
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvProdLineBaseViewer.h"
#include "domain/assets/kvProdLineStack.h"
#include "forms/service/kvFormCall.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/common/ScopeExit.h"

namespace kv {

namespace {

// Ties a tool-bar action to the call name of its document. Report travels through m_report to the
// stack's AddNode. Showing, enabling and handling the commands all walk the table below, so a
// further command needs only an entry there.
struct TkvDocumentCommand {
    const char* Action;
    const char* Call;
    bool Report;
};

const TkvDocumentCommand kDocumentCommands[] = {
    {"actCreateReqDoc", "fwdReqTr", false},
    {"actCreateOrdDoc", "fwdOrdTr", false},
    {"actCreateRepDoc", "fwdRepTr", true},
};

// Judges the level's current row, and expects a level that is not null. The value is compared
// trimmed: "7 " is a task, "17" is not.
bool IsTaskRow(TkvViewerLevel* ALevel) {
    return VarToStr(ALevel->GetFieldValue(QStringLiteral("cc_cistId"))).trimmed() == QStringLiteral("7");
}

} // namespace

void TfrmProdLineBaseViewer::Initialize(TkvParams* AParams) {
    // A second Initialize keeps the stack and the nodes in it instead of replacing them.
    if (!m_documentStack) {
        m_report = false;
        m_callingControl = std::make_unique<QObject>();
        m_callingControl->setObjectName(QStringLiteral("DocumentCall"));
        m_documentStack = std::make_unique<TkvProdLineStack>(this, false);
    }
    TfrmBaseDnDViewer::Initialize(AParams);
    if (IkvToolBar* bar = ToolBar())
        for (const TkvDocumentCommand& command : kDocumentCommands)
            if (IkvAction* action = bar->FindAction(QString::fromLatin1(command.Action), true))
                action->SetVisible(true);
}

void TfrmProdLineBaseViewer::UpdateFormActions() {
    TfrmBaseDnDViewer::UpdateFormActions();
    IkvToolBar* bar = ToolBar();
    TkvViewerLevel* level = CurrentLevel();
    if (!bar) return;
    // Offered only on a task row without unsaved changes. A viewer without a tree list has no
    // focused node to ask for and skips that test.
    const bool task = level && !level->IsEmpty() && !level->EditFormHasChanges() &&
                      (!TreeList() || TreeList()->FocusedNode()) && IsTaskRow(level);
    for (const TkvDocumentCommand& command : kDocumentCommands)
        if (IkvAction* action = bar->FindAction(QString::fromLatin1(command.Action), true))
            // A document kind whose form is not installed yet has no command to offer.
            action->SetEnabled(task && Forms() &&
                               Forms()->HasFormToCallForField(QString::fromLatin1(command.Call)));
}

void TfrmProdLineBaseViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    for (const TkvDocumentCommand& command : kDocumentCommands)
        if (AEvent.compare(QLatin1String(command.Action), Qt::CaseInsensitive) == 0) {
            // Set before the call because FillDocumentCallParams reads it while the call runs; the
            // scope guard clears it on an early return as well.
            m_report = command.Report;
            kvp::ScopeExit reportDone([this] { m_report = false; });
            CreateDocumentFromSelection(QString::fromLatin1(command.Call));
            AHandled = true;
            return;
        }
    TfrmBaseDnDViewer::HandleNotify(AEvent, AParam, AHandled);
}

void TfrmProdLineBaseViewer::CreateDocumentFromSelection(const QString& ACallName) {
    // A selection still pending in this viewer's stack window is finished first.
    if (m_documentStack && m_documentStack->IsOwner() && m_documentStack->Count() >= 1) return;
    TkvViewerLevel* level = CurrentLevel();
    if (!level || level->IsEmpty() || !Forms()) return;
    // The keys are collected before the form is called, and selected rows that are not tasks are
    // passed over. The callback returns true to go on to the next row.
    m_selectedKeys.clear();
    {
        TkvWaitCursor wait;
        level->ForEachSelected(0, [&] {
            if (IsTaskRow(level)) m_selectedKeys << level->GetKeyValue();
            return true;
        });
    }
    // Marks the calls made from here on, so that BeforeCallForm adds the document parameters to
    // this call and not to the viewer's other ones. The guard takes the mark off even when
    // CallForm throws.
    m_documentCall = true;
    kvp::ScopeExit callDone([this] { m_documentCall = false; });
    Forms()->CallForm(this, m_callingControl.get(), ACallName, QString(), true);
}

bool TfrmProdLineBaseViewer::BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                                            IkvFormParamsHandler* AParamsHandler, TkvParams* AParams,
                                            QWidget* AControl, kvdata::Field* AField) {
    // The document parameters are in place before the base class handles the call.
    if (m_documentCall && AParamsHandler) FillDocumentCallParams(AParamsHandler);
    return TfrmBaseDnDViewer::BeforeCallForm(AFormName, AKind, AHandled, AParamsHandler, AParams, AControl,
                                             AField);
}

// The keys collected are positions while the document wants nodes, so each goes through
// PositionToCir. One key gives a single value and leaves the stack alone; three keys give three
// AddNode calls and the stack itself as the parameter.
void TfrmProdLineBaseViewer::FillDocumentCallParams(IkvFormParamsHandler* AParamsHandler) {
    if (m_selectedKeys.size() == 1) {
        AParamsHandler->SetMasterValue(QStringLiteral("DirectTreeCirID"),
                                       PositionToCir(m_selectedKeys.first()));
        return;
    }
    // Midnight of the viewer's day, computed once, so that all the nodes are added for the same
    // day.
    const QDateTime day(GetValidityDate(), QTime(0, 0));
    for (const QVariant& key : std::as_const(m_selectedKeys))
        m_documentStack->AddNode(PositionToCir(key), m_report, day);
    AParamsHandler->SetMasterObject(QStringLiteral("DirectTreeStack"), m_documentStack.get());
}

} // namespace kv

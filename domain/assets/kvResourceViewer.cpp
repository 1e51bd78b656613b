/*
 * Shows the resource structure as a tree and lets the user pick nodes to hand back or drag to
 * another place. The tree works with positions, which are translated to resources when a value
 * leaves it. An opening first turns the request into a position to locate, then lets the base
 * viewer load; the date bar feeds the query through GetParamValue and reloads the tree when it
 * changes. Drops must pass the placement rules before control goes on to the base class. The stack
 * and the required type given at opening decide which return actions are available.
 */
#include "domain/assets/kvResourceViewer.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvResourcePlacement.h"
#include "domain/assets/kvResourceStack.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QCheckBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>

namespace kv {

namespace {

const char* const kRootEntity = "E68277CAD2BC47DEBF75ED65E2C7C73A";
const char* const kSettingsSection = "frmResource\\dtrMaster";
const char* const kResourceOfPosition =
    "SELECT R.resId FROM EI2EI E INNER JOIN [Resources] R ON E.e2e_eitID=R.resId WHERE E.e2eId=%s";

// The day is taken at midnight. With BETWEEN, which includes both ends, a row whose e2eTo is that
// same day at 00:00 still counts.
QString DateLiteral(const QDate& ADate) {
    return DB()->DateToSQL(QDateTime(ADate, QTime(0, 0)));
}

bool Is(const QString& AName, const char* AText) {
    return AName.compare(QLatin1String(AText), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmResourceViewer::TfrmResourceViewer(QWidget* AParent) : TfrmBaseDnDViewer(AParent) {}

TfrmResourceViewer::~TfrmResourceViewer() = default;

void TfrmResourceViewer::BuildBar() {
    QWidget* bar = nullptr;
    QHBoxLayout* layout = NewMasterBarDock(m_dock, bar);
    m_dateLabel = new QLabel(QStringLiteral("Validity date:"), bar);
    m_dateLabel->setObjectName(QStringLiteral("lblValidityDate"));
    m_date = new QDateEdit(bar);
    m_date->setObjectName(QStringLiteral("cboValidityDate"));
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    m_useDate = new QCheckBox(QStringLiteral("Use validity date"), bar);
    m_useDate->setObjectName(QStringLiteral("edUseValidityDate"));
    m_useDate->setChecked(true);
    layout->addWidget(m_dateLabel);
    layout->addWidget(m_date);
    layout->addWidget(m_useDate);
    layout->addStretch(1);
    connect(m_useDate, &QCheckBox::toggled, this, [this](bool AChecked) {
        if (m_quiet > 0) return;
        // Cleared, the day no longer counts until the box is ticked again or the viewer reopens.
        m_dateFollowed = AChecked;
        RefreshTree();
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        // While the box is cleared the query has no date condition, so another day wouldn't change
        // the tree and no reload is made.
        if (m_quiet == 0 && m_dateFollowed) RefreshTree();
    });
}

void TfrmResourceViewer::Initialize(TkvParams* AParams) {
    TkvParams opening;
    // PrepareOpening rewrites LocateID, so it works on a copy and the caller's parameters keep
    // their value. Without parameters the copy stays empty and the defaults apply.
    if (AParams) opening.Assign(AParams);
    // The missing dock marks the first opening. The bar has to be built before PrepareOpening,
    // which writes the date into it; later openings reuse the bar and the tree callbacks.
    const bool first = m_dock == nullptr;
    if (first) BuildBar();
    PrepareOpening(&opening);
    TfrmBaseDnDViewer::Initialize(&opening);
    if (first) {
        PlaceToolBarDock(m_dock);
        if (TkvTreeList* tree = TreeList()) {
            tree->OnCanSelectNode = [this](QObject*, TkvTreeListNode* ANode, bool& AAllow) {
                AAllow = CanSelectNode(ANode);
            };
            if (DomainGlobals()) tree->SetImages(DomainGlobals()->ResourceTreeImages());
            tree->OnGetNodeImageIndex = [this](QObject*, TkvTreeListNode* ANode, int& AIndex) {
                const QStringList keys =
                    DomainGlobals() ? DomainGlobals()->ResComponentImageKeys() : QStringList();
                // An unknown component gives -1 from indexOf and so image 0; the third key in the
                // list, at index 2, gives image 3.
                AIndex = int(keys.indexOf(NodeText(ANode, "res_rcId"))) + 1;
            };
        }
    }
    // Kept for AfterFirstShow, which returns to this node if the focus is lost when the window
    // appears.
    m_openedKey = TreeList() && TreeList()->FocusedNode() ? NodeKey(TreeList()->FocusedNode()) : Null();
    if (IkvToolBar* bar = ToolBar())
        m_returnValues = bar->FindAction(QStringLiteral("actReturnValues"), true);
    if (m_returnValues) m_returnValues->SetVisible(m_stack != nullptr);
    UpdateReturnActions();
}

void TfrmResourceViewer::PrepareOpening(TkvParams* AParams) {
    const QVariant date = AParams->GetValue(QStringLiteral("ValidityDate"));
    {
        // Setting the date fires dateChanged. The raised counter keeps that handler from reloading
        // the tree before the base viewer has opened it with the new parameters, and ScopeExit
        // lowers it again even if an exception passes.
        ++m_quiet;
        kvp::ScopeExit quiet([&] { --m_quiet; });
        m_date->setDate(!VarIsNull(date) && date.toDate().isValid() ? date.toDate() : QDate::currentDate());
    }
    m_dateFollowed = true;
    m_requiredType = AParams->GetValue(QStringLiteral("ReturnResType"));
    // A missing and an empty type both become Null, so UpdateReturnActions has one test for "no
    // type asked".
    if (!m_requiredType.isValid() || VarToStr(m_requiredType).isEmpty()) m_requiredType = Null();
    // An absent object or one of another class gives nullptr, which hides actReturnValues and
    // makes the methods that return values skip the stack.
    m_stack = qobject_cast<TkvResourceStack*>(AParams->GetObject(QStringLiteral("ResourceStack")));
    const QVariant locate = AParams->GetValue(QStringLiteral("LocateID"));
    if (VarIsNull(locate) || !locate.isValid() || VarToStr(locate).isEmpty()) {
        // No resource asked for: the node focused when the viewer last closed.
        const QVariant saved = Tools()->ReadIniValue(QString::fromLatin1(kSettingsSection),
                                                     QStringLiteral("KeyValue"), Null(), QString());
        // The saved value is already a node key, so it needs no translation, unlike a LocateID
        // from the caller, which names a resource.
        AParams->SetValue(QStringLiteral("LocateID"), VarToStr(saved).isEmpty() ? Null() : saved);
        return;
    }
    QVariant position;
    // The caller asks for a resource but the tree is keyed by position, so its position in
    // structure 46001 is looked up. A resource without one there leaves LocateID Null.
    if (!DB()->QueryVariant(
            Format(QStringLiteral("SELECT e2eID FROM EI2EI E INNER JOIN [Resources] R ON "
                                  "E.e2e_eitID=R.resId WHERE R.resId=%s AND E.e2e_esuID=46001"),
                   {DB()->VarToSQL(locate)}),
            position))
        position = Null();
    AParams->SetValue(QStringLiteral("LocateID"), position);
}

void TfrmResourceViewer::LoadLayout() {
    TfrmBaseDnDViewer::LoadLayout();
    // Set after the base has loaded the layout, so that the layout can't override it.
    if (TreeList()) TreeList()->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

bool TfrmResourceViewer::ValidateMainDataSet(kvdata::DataSet* ADataSet) {
    // UpdateReturnActions compares this column with the type the caller asked for. Without it
    // NodeText would return an empty text and no node would match.
    if (ADataSet && ADataSet->findField(QStringLiteral("rc_rsdtId"))) return true;
    Prompt(QStringLiteral("Main grid query have to contain these fields:\r\n") +
               QStringLiteral("rc_rsdtId\r\n"),
           mtInformation, {mbOK});
    return false;
}

// With the box cleared this still gives a day, today, because :Platnost and new records need one;
// the filter in :PlatnostSQL is dropped instead.
QDate TfrmResourceViewer::GetValidityDate() const {
    return m_useDate && m_useDate->isChecked() ? m_date->date() : QDate::currentDate();
}

bool TfrmResourceViewer::GetParamValue(const QString& AName, QVariant& AValue) {
    if (Is(AName, ":StructID")) {
        AValue = QStringLiteral("46001");
        return true;
    }
    if (Is(AName, ":Platnost")) {
        AValue = DateLiteral(GetValidityDate());
        return true;
    }
    if (Is(AName, ":PlatnostSQL")) {
        // The text starts with a space and AND because it extends a condition already in the
        // query. Cleared, it is empty and positions of any validity are shown.
        AValue =
            m_useDate && m_useDate->isChecked()
                ? Format(QStringLiteral(" AND %s BETWEEN e2eFrom AND e2eTo"), {DateLiteral(m_date->date())})
                : QString();
        return true;
    }
    return TfrmBaseDnDViewer::GetParamValue(AName, AValue);
}

void TfrmResourceViewer::GetNewRecordParams(TkvParams* AParams, bool ANewRecord) {
    AParams->SetValue(QStringLiteral("StructID"), QStringLiteral("46001"));
    AParams->SetValue(QStringLiteral("Platnost"), QDateTime(GetValidityDate(), QTime(0, 0)));
}

void TfrmResourceViewer::RefreshTree() {
    if (!RootLevel()) return;
    TkvWaitCursor wait;
    TkvTreeList* tree = TreeList();
    // The key has to be read before Clear() removes the nodes and the focus with them. If the node
    // isn't found after the reload, for instance because it isn't valid on the new day, the first
    // record is taken.
    const QVariant key = tree && tree->FocusedNode() ? NodeKey(tree->FocusedNode()) : Null();
    RootLevel()->DataSet->close();
    if (tree) tree->Clear();
    RootLevel()->Reopen(false);
    if (VarIsNull(key) || !RootLevel()->LocateKey(key)) GotoFirstRecord();
    RecordChanged();
}

// The column map is looked up in lower case. A missing node, level or column gives an empty text,
// so callers can compare the result without checks of their own.
QString TfrmResourceViewer::NodeText(TkvTreeListNode* ANode, const char* AField) const {
    if (!ANode || !RootLevel()) return QString();
    const auto it = RootLevel()->ColumnMap.constFind(QString::fromLatin1(AField).toLower());
    return it == RootLevel()->ColumnMap.cend() ? QString() : VarToStr(ANode->Values(*it)).trimmed();
}

bool TfrmResourceViewer::CanSelectNode(TkvTreeListNode* ANode) {
    const QString text = NodeText(ANode, "res_rcId");
    // -1 stands for a node without a component, so such nodes can be selected together but not
    // mixed with others.
    const int component = text.isEmpty() ? -1 : text.toInt();
    // A plain click starts a new selection; Ctrl or Shift adds to the one there is.
    const bool joins = QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    // With nothing selected, even a Ctrl click starts anew and sets the anchor that later nodes
    // are compared with. For an anchor of component 5 on level 2, a Ctrl click on component 5 on
    // level 3 is accepted, except in dmAutomatic, where the levels must match too.
    if (!joins || TreeList()->SelectedNodes().isEmpty()) {
        m_anchorComponent = component;
        m_anchorLevel = ANode->Level();
        return true;
    }
    // One component at a time; while dragging, one depth.
    return component == m_anchorComponent &&
           (TreeList()->DragMode() != dmAutomatic || ANode->Level() == m_anchorLevel);
}

void TfrmResourceViewer::RecordChanged() {
    TfrmBaseDnDViewer::RecordChanged();
    UpdateReturnActions();
}

void TfrmResourceViewer::UpdateFormActions() {
    TfrmBaseDnDViewer::UpdateFormActions();
    // With every update of the bar, not only on a new record: an edit begun or ended in the edit
    // sheet changes what may be handed back.
    UpdateReturnActions();
}

// The single action is settled first because the state of actReturnValues is derived from it. If
// the viewer wasn't called to return a value, neither branch touches the single action and it
// keeps the state it already had.
void TfrmResourceViewer::UpdateReturnActions() {
    IkvToolBar* bar = ToolBar();
    if (!bar) return;
    TkvTreeListNode* focused = TreeList() ? TreeList()->FocusedNode() : nullptr;
    IkvAction* single = bar->GetReturnValueAction();
    // A called tree hands its node back.
    if (single && IsCalled() && !single->GetVisible()) single->SetVisible(true);
    if (single && IsCalled() && !VarIsNull(m_requiredType)) {
        // Only a resource of the asked type goes back; a crew like a person, whatever its children.
        single->SetEnabled(focused && NodeText(focused, "rc_rsdtId") == VarToStr(m_requiredType).trimmed());
    } else if (single && IsCalled()) {
        single->SetEnabled(focused != nullptr);
    }
    if (m_returnValues) {
        // While the edit form has changes, the selection can't be handed over to the stack.
        const bool editing = CurrentLevel() && CurrentLevel()->EditFormHasChanges();
        m_returnValues->SetEnabled(m_stack && focused && single && single->GetVisible() &&
                                   single->GetEnabled() && !editing);
    }
}

void TfrmResourceViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    if (Is(AEvent, "actReturnValues")) {
        ReturnSelectedValues();
        AHandled = true;
        return;
    }
    TfrmBaseDnDViewer::HandleNotify(AEvent, AParam, AHandled);
}

// Null means there is no resource to hand back, either because the position is Null or because no
// resource stands at it; the callers skip such nodes.
QVariant TfrmResourceViewer::PositionResource(const QVariant& APosition) {
    QVariant resource;
    if (VarIsNull(APosition) ||
        !DB()->QueryVariant(Format(QString::fromLatin1(kResourceOfPosition), {DB()->VarToSQL(APosition)}),
                            resource))
        return Null();
    return resource;
}

void TfrmResourceViewer::ReturnSelectedValues() {
    if (!m_stack || !RootLevel()) return;
    TkvWaitCursor wait;
    for (TkvTreeListNode* node : RootLevel()->GetSelectedNodes(true)) {
        const QVariant resource = PositionResource(NodeKey(node));
        // Add focuses the row of a resource that is already listed, so returning the same
        // selection twice makes no duplicates.
        if (!VarIsNull(resource)) m_stack->Add(resource);
    }
}

void TfrmResourceViewer::ReturnValueToCaller() {
    // With a stack, the focused resource is listed there as well; the base class then carries out
    // its own return in either case.
    if (m_stack && TreeList() && TreeList()->FocusedNode()) {
        const QVariant resource = PositionResource(NodeKey(TreeList()->FocusedNode()));
        if (!VarIsNull(resource)) m_stack->Add(resource);
    }
    TfrmBaseDnDViewer::ReturnValueToCaller();
}

IkvAbstractData* TfrmResourceViewer::CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) {
    IkvAbstractData* data = TfrmBaseDnDViewer::CreateAbstractData(ADataSet, AFieldName);
    // Callers receive the resource, not its position.
    AFieldName = QStringLiteral("resId");
    return data;
}

void TfrmResourceViewer::DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos) {
    bool accept = false;
    // The drop goes through the same test as the hover, with accept starting at false; a target
    // that isn't accepted ends here without a message.
    DragOver(ASource, ATarget, accept);
    if (!accept) return;
    // The rules of the structure, as the editor applies them: told, and nothing moves.
    const QString refusal =
        ResourcePlacementRefusal(ATarget ? NodeKey(ATarget) : Null(), DnDDragInfo().DraggedKeys);
    if (!refusal.isEmpty()) {
        Prompt(refusal, mtInformation, {mbOK});
        return;
    }
    TfrmBaseDnDViewer::DragDrop(ASource, ATarget, APos);
}

void TfrmResourceViewer::MoveChosen() {
    // The data may have changed while the menu was open: checked again before anything moves.
    const QString refusal =
        ResourcePlacementRefusal(m_hasDropNode ? m_dropKey : Null(), DnDDragInfo().DraggedKeys);
    if (!refusal.isEmpty()) {
        Prompt(refusal, mtInformation, {mbOK});
        return;
    }
    MoveDragged();
}

// A row stores its parent twice, as an entity and as a position, so one UPDATE changes both
// together. At the top the entity is kRootEntity and the position is Null. If the new parent can't
// be read, nothing is written and the result is false.
bool TfrmResourceViewer::MoveNode(const QString& AKey, const QVariant& ANewParent) {
    QString parentEntity = QString::fromLatin1(kRootEntity);
    if (!VarIsNull(ANewParent) &&
        !DB()->QueryString(Format(QStringLiteral("SELECT e2e_eitId FROM EI2EI WHERE e2eId=%s"),
                                  {DB()->VarToSQL(ANewParent)}),
                           parentEntity))
        return false;
    return DB()->ExecSQL(
        Format(QStringLiteral("UPDATE EI2EI SET e2eParent_eitId=%s,e2eParent_e2eId=%s WHERE "
                              "e2eId=%s"),
               {VarToQuotedSQL(parentEntity), DB()->VarToSQL(ANewParent), VarToQuotedSQL(AKey)}),
        false, false);
}

// One query by erefTop_e2eID delivers the keys, so no recursion through the levels is needed here.
// They are appended to what AList already holds.
void TfrmResourceViewer::CollectSubtreeKeys(const QString& AKey, QStringList& AList) {
    std::unique_ptr<kvdata::DataSet> below(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT eref_e2eID FROM EntityReferences WHERE erefTop_e2eID=%s"),
               {VarToQuotedSQL(AKey)}),
        false, true));
    below->open();
    for (; !below->eof(); below->next())
        AList << below->field(0)->asString();
}

void TfrmResourceViewer::SaveSettings() {
    // Writes once per viewer object, and not at all if the bar was never built, since then no tree
    // had been opened. PrepareOpening reads the same entry and takes an empty text as no node.
    if (m_settingsSaved || !m_dock) return;
    m_settingsSaved = true;
    TkvTreeList* tree = TreeList();
    const QVariant key = tree && tree->FocusedNode() ? NodeKey(tree->FocusedNode()) : Null();
    Tools()->WriteIniValue(QString::fromLatin1(kSettingsSection), QStringLiteral("KeyValue"), VarToStr(key),
                           QString());
}

void TfrmResourceViewer::AfterFirstShow() {
    TfrmBaseDnDViewer::AfterFirstShow();
    // Showing the window lays the tree out again and drops its current node: back to the node the
    // opening located.
    if (!TreeList() || TreeList()->FocusedNode()) return;
    // Focusing the node again is followed by RecordChanged, so that the return actions match it.
    if (VarIsNull(m_openedKey) || !RootLevel()->LocateKey(m_openedKey)) GotoFirstRecord();
    RecordChanged();
}

void TfrmResourceViewer::closeEvent(QCloseEvent* AEvent) {
    // Comes before the base class closes the form, because the key is read from the node still
    // focused in the tree.
    SaveSettings();
    TfrmBaseDnDViewer::closeEvent(AEvent);
}

} // namespace kv

/*
 * Shows groups, users and rights in three trees, one of which supplies the subject while the check
 * marks in the others show what is tied to it. Load fills a tree from its SQL statement, and
 * TakeSubject stores the focused key, redraws the marks and updates the actions. A click on a mark
 * goes through MarkChanging to TkvRightsStore, which decides whether the change stands. Commands
 * from the tool bar and the main window meet in Notify. Two flags hold this together: m_filling
 * mutes the handlers while code changes a tree, and m_loaded does so until Initialize has filled
 * all three.
 */
#include "admin/kvRightsForm.h"

#include "admin/kvColumnSplitBar.h"
#include "admin/kvGroupEdit.h"
#include "admin/kvRightsEdit.h"
#include "admin/kvUserEdit.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvWaitCursor.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <memory>
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// One row of a tree: its key, parent key, caption and the administrative flag of a right.
struct Row {
    QString Key;
    QString Parent;
    QString Caption;
    bool Admin = false;
    // The right's rig_obtID, left at 0 for groups and users. Load uses it to choose between two
    // and three check states.
    int Type = 0;
};

// ATree stands for the rights statement, which has its own column names and adds parent, type and
// flag. Keys are trimmed and put in upper case here, and the rest of the form compares them with
// == on that condition.
QList<Row> ReadRows(const QString& ASql, bool ATree) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
    ds->open();
    QList<Row> rows;
    // Looked up once before the loop; the field objects follow the data set from row to row.
    kvdata::Field& key = ds->fieldByName(QString::fromLatin1(ATree ? "rigID" : "usgID"));
    kvdata::Field& caption = ds->fieldByName(QString::fromLatin1(ATree ? "lntShortText" : "Caption"));
    for (; !ds->eof(); ds->next()) {
        Row row{key.asString().trimmed().toUpper(), QString(), caption.asString(), false, 0};
        if (ATree) {
            row.Type = ds->fieldByName(QStringLiteral("rig_obtID")).asInteger();
            row.Parent = ds->fieldByName(QStringLiteral("rigParent_rigID")).asString().trimmed().toUpper();
            row.Admin = ds->fieldByName(QStringLiteral("rigAdmin")).asBoolean();
        }
        rows << row;
    }
    return rows;
}

// Built on the first call, so a configurator can be set from start-up code without depending on
// the order in which static objects are created.
TkvStartPanelConfigurator& StartPanelConfigurator() {
    static TkvStartPanelConfigurator configurator;
    return configurator;
}

} // namespace

// Until this has been called with a function, the two start panel commands do nothing.
void SetStartPanelConfigurator(TkvStartPanelConfigurator AConfigurator) {
    StartPanelConfigurator() = std::move(AConfigurator);
}

// Builds the controls without reading data. The trees stay empty until Initialize, because their
// statements depend on who is logged in.
TfrmRights::TfrmRights(QWidget* AParent) : TkvMDIForm(AParent) {
    setObjectName(QStringLiteral("frmRights"));
    setWindowTitle(QStringLiteral("Users, groups and rights"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbRights"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QMenu* group = AddMenu("actGroup", QStringLiteral("Group"));
    AddAction("actAddGroup", QStringLiteral("New group"), false, group);
    AddAction("actEditGroup", QStringLiteral("Edit group"), false, group);
    AddAction("actDelGroup", QStringLiteral("Delete group"), false, group);
    group->addSeparator();
    AddAction("actStartPanelGroup", QStringLiteral("Start panel of the group..."), false, group);
    QMenu* user = AddMenu("actUser", QStringLiteral("User"));
    AddAction("actAddUser", QStringLiteral("New user"), false, user);
    AddAction("actEditUser", QStringLiteral("Edit user"), false, user);
    AddAction("actDelUser", QStringLiteral("Delete user"), false, user);
    user->addSeparator();
    AddAction("actStartPanelUser", QStringLiteral("Start panel of the user..."), false, user);
    QMenu* right = AddMenu("actRight", QStringLiteral("Right"));
    AddAction("actAddRight", QStringLiteral("New right"), false, right);
    AddAction("actEditRight", QStringLiteral("Edit right"), false, right);
    AddAction("actDelRight", QStringLiteral("Delete right"), false, right);
    m_toolBar->addSeparator();
    AddAction("actComplexRights", QStringLiteral("Combined rights"), true);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splTrees"));
    const std::pair<TkvRightsTree, QString> trees[] = {{rtGroups, QStringLiteral("Groups")},
                                                       {rtUsers, QStringLiteral("Users")},
                                                       {rtRights, QStringLiteral("Rights")}};
    for (const auto& [kind, caption] : trees)
        splitter->addWidget(NewTree(kind, caption));
    splitter->setStretchFactor(2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    layout->addWidget(splitter);
    resize(1100, 560);
}

TfrmRights::~TfrmRights() = default;

// Builds one tree and connects it. Groups and users have a single stretched column, while rights
// get a second one for the administrative flag.
TkvTreeList* TfrmRights::NewTree(TkvRightsTree AKind, const QString& ACaption) {
    auto* tree = new TkvTreeList(this);
    tree->setObjectName(AKind == rtGroups  ? QStringLiteral("tlGroups")
                        : AKind == rtUsers ? QStringLiteral("tlUsers")
                                           : QStringLiteral("tlRights"));
    tree->setProperty("Tag", int(AKind));
    TkvTreeListColumn* name = tree->CreateColumn();
    name->SetCaption(ACaption);
    if (AKind == rtRights) name->SetWidth(300);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (AKind == rtRights) {
        TkvTreeListColumn* admin = tree->CreateColumn();
        admin->SetCaption(QStringLiteral("Admin"));
        admin->SetPropertiesClassName(QStringLiteral("TkvCheckBoxProperties"));
        admin->SetWidth(60);
        // Hidden until Initialize knows whether the user is an administrator.
        admin->SetVisible(false);
    } else {
        tree->header()->setStretchLastSection(true);
    }
    // Both are needed: focus events arrive at the tree itself, mouse events at its viewport.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    // Stored before the handlers are connected, since they reach the tree through this array.
    m_trees[AKind] = tree;
    // A moved focus makes this tree the subject when the user is in it or when it already is the
    // subject. Changes made by Load and Reload are held back by m_filling, which spares a redraw
    // of all marks for each of them.
    connect(tree, &TkvCustomTreeList::FocusedNodeChanged, this, [this, AKind] {
        if (!m_filling && m_loaded && (m_trees[AKind]->hasFocus() || m_subjectTree == AKind))
            TakeSubject(AKind);
    });
    tree->OnChecking = [this, AKind](QObject*, TkvTreeListNode* ANode, Qt::CheckState& AState, bool& AAllow) {
        MarkChanging(AKind, ANode, AState, AAllow);
    };
    return tree;
}

QAction* TfrmRights::AddAction(const char* AName, const QString& AText, bool ACheckable, QMenu* AMenu) {
    auto* action = new QAction(AText, this);
    const QString name = QString::fromLatin1(AName);
    action->setObjectName(name);
    action->setCheckable(ACheckable);
    if (AMenu)
        AMenu->addAction(action);
    else
        m_toolBar->addAction(action);
    // Stored in lower case, as Action() and Notify also lower the name before they compare it.
    m_actions.insert(name.toLower(), action);
    // The checkable action toggles its state through the command, as the main window sends it.
    connect(action, &QAction::triggered, this, [this, name, ACheckable, action] {
        // Qt has already flipped the action when triggered arrives. This turns it back so that
        // Notify can flip it: a click on an unchecked action goes on, off here, and on again in
        // Notify. Without this line the click would cancel itself out.
        if (ACheckable) action->setChecked(!action->isChecked());
        Notify(name, nullptr);
    });
    return action;
}

// The menu's own action is registered like the others and runs no command; it just opens the menu.
QMenu* TfrmRights::AddMenu(const char* AName, const QString& AText) {
    auto* menu = new QMenu(AText, this);
    // Drops the first three letters of the action's name, so "actGroup" gives "pmGroup".
    menu->setObjectName(QStringLiteral("pm") + QString::fromLatin1(AName).mid(3));
    QAction* action = menu->menuAction();
    action->setObjectName(QString::fromLatin1(AName));
    m_toolBar->addAction(action);
    if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(action)))
        button->setPopupMode(QToolButton::InstantPopup);
    m_actions.insert(QString::fromLatin1(AName).toLower(), action);
    return menu;
}

// The focused key of a tree whether or not that tree supplies the subject; the start panel
// commands work on it.
QString TfrmRights::FocusedKey(TkvRightsTree AKind) const {
    TkvTreeListNode* node = m_trees[AKind] ? m_trees[AKind]->FocusedNode() : nullptr;
    return node ? KeyOf(node) : QString();
}

// Returns null for an unknown name. The callers in this form use the result unchecked, so the
// names they pass must have been added in the constructor.
QAction* TfrmRights::Action(const QString& AName) const {
    return m_actions.value(AName.toLower());
}

bool TfrmRights::CombinedView() const {
    return Action(QStringLiteral("actComplexRights"))->isChecked();
}

// Finds out who is logged in, then fills the trees and takes the first subject. m_admin has to be
// set before Load, since the statements for users and rights are built from it.
void TfrmRights::Initialize(TkvParams* AParams) {
    TkvMDIForm::Initialize(AParams);
    m_admin = App()->IsAdmin();
    RightsTree()->GetColumn(AdminColumn)->SetVisible(m_admin);
    // The test on m_splitBar keeps a second call from creating another bar.
    if (m_admin && !m_splitBar) {
        m_splitBar = new TkvColumnSplitBar(RightsTree(), 0);
        m_splitBar->setObjectName(QStringLiteral("splRightsName"));
        m_splitBar->show();
    }
    for (TkvRightsTree kind : {rtGroups, rtUsers, rtRights})
        Load(kind);
    // Set after the last Load, so focus and mouse events can't pick a subject from a partly filled
    // form.
    m_loaded = true;
    m_trees[rtGroups]->setFocus();
    // Called directly because setFocus brings no focus event while the window isn't active yet;
    // the marks and actions would then stay undefined for the first subject.
    TakeSubject(rtGroups);
}

// The two collation texts enclose the column in ORDER BY, the first call giving the part before it
// and the second the part after it.
QString TfrmRights::GroupsStatement() const {
    const int lang = App()->GetLangID();
    return Format(QStringLiteral(
                      "SELECT usgID,usgName AS Caption FROM [_UsersGroups] WHERE usgType=2 AND usgValid <> 0 "
                      "ORDER BY %susgName%s"),
                  {App()->GetCollateWrapper(false, lang), App()->GetCollateWrapper(true, lang)});
}

QString TfrmRights::UsersStatement() const {
    const int lang = App()->GetLangID();
    QString who;
    // A system administrator gets no extra condition. Another administrator sees the users who are
    // no administrators and himself, and everybody else sees just the users who are no
    // administrators.
    if (!App()->IsSysAdmin())
        who = m_admin ? Format(QStringLiteral(" AND (usgAdmin=0 OR usgID=%s)"),
                               {VarToQuotedSQL(App()->GetUserID())})
                      : QStringLiteral(" AND usgAdmin=0");
    return Format(
        QStringLiteral("SELECT U.usgID,U.usgName + ' (' + L.lngLangCode + ')' AS Caption FROM _UsersGroups U "
                       "INNER JOIN _Language L ON U.usg_lngID=L.lngID WHERE U.usgType=1%s AND U.usgValid <> "
                       "0 ORDER BY %sU.usgName%s"),
        {who, App()->GetCollateWrapper(false, lang), App()->GetCollateWrapper(true, lang)});
}

// Joins four selects, because a right's caption comes from different tables by type: the object's
// text, the right's own name (type 2 and above 100), the text of a report's form (10) or the name
// of a dataset (28). The selects must keep the same columns in the same order, and the names
// ReadRows looks up come from the first one. The inner joins drop a right without a text in the
// user's language, except in the dataset select, which has no language condition.
QString TfrmRights::RightsStatement() const {
    const QString lang = QString::number(App()->GetLangID());
    // Users who are no administrators see only the rights open to them.
    const QString open = m_admin ? QString() : QStringLiteral(" AND ISNULL(R.rigAdmin,0)=0");
    const QString columns = QStringLiteral("SELECT R.rigID,R.rigParent_rigID,R.rig_obtID,R.rigAdmin,");
    const QString valid = QStringLiteral(" WHERE R.rigValid<>0") + open;
    const QString text = QStringLiteral(" AND L.lnt_lngID=") + lang;
    return columns +
           QStringLiteral(
               "L.lntShortText + CASE R.rig_obtID WHEN 3 THEN ' [F]' WHEN 6 THEN ' [A]' WHEN 27 THEN "
               "' [FV]' WHEN 28 THEN ' [DS]' WHEN 29 THEN ' [GV]' ELSE '' END AS lntShortText FROM "
               "_RightObjects R INNER JOIN _LangText L ON L.lnt_obtID=R.rig_obtID AND "
               "L.lntObjectID=R.rigObjectID") +
           valid + text + QStringLiteral(" UNION ALL ") + columns +
           QStringLiteral("L.lntShortText FROM _RightObjects R INNER JOIN _LangText L ON L.lnt_obtID=2 AND "
                          "L.lntObjectID=R.rigID") +
           valid + text + QStringLiteral(" AND (R.rig_obtID=2 OR R.rig_obtID>100) UNION ALL ") + columns +
           QStringLiteral(
               "L.lntShortText + ' [R]' AS lntShortText FROM _RightObjects R INNER JOIN _Reports P ON "
               "P.repID=R.rigObjectID INNER JOIN _LangText L ON L.lnt_obtID=3 AND "
               "L.lntObjectID=P.rep_frmID") +
           valid + text + QStringLiteral(" AND R.rig_obtID=10 UNION ALL ") + columns +
           QStringLiteral("D.dstName + ' [D]' AS lntShortText FROM _RightObjects R INNER JOIN _DataSets D ON "
                          "D.dstID=R.rigObjectID") +
           valid + QStringLiteral(" AND R.rig_obtID=28");
}

// Rebuilds one tree from its statement. It restores neither focus nor marks, so later calls go
// through Reload, which does both.
void TfrmRights::Load(TkvRightsTree AKind) {
    TkvTreeList* tree = m_trees[AKind];
    const bool rights = AKind == rtRights;
    // Read before the tree is cleared: if the query throws, the old nodes are still there and
    // m_filling isn't left set.
    const QList<Row> rows = ReadRows(AKind == rtGroups  ? GroupsStatement()
                                     : AKind == rtUsers ? UsersStatement()
                                                        : RightsStatement(),
                                     rights);
    m_filling = true;
    tree->BeginUpdate();
    tree->Clear();
    // This map and the lists below hold pointers into rows, so rows must stay unchanged until the
    // nodes are built.
    QHash<QString, const Row*> byKey;
    for (const Row& row : rows)
        byKey.insert(row.Key, &row);
    // Rights hang under their parent (a parent not shown puts them on top); siblings by caption.
    QHash<QString, QList<const Row*>> children;
    // A right whose parent is missing from the rows, or that names itself as parent, goes into the
    // list under the empty key, where the build starts. If B lies below A and A isn't shown, B
    // becomes a top node. Groups and users all go there.
    for (const Row& row : rows)
        children[rights && byKey.contains(row.Parent) && row.Parent != row.Key ? row.Parent : QString()]
            << &row;
    for (auto& list : children)
        std::stable_sort(list.begin(), list.end(), [](const Row* A, const Row* B) {
            return A->Caption.compare(B->Caption, Qt::CaseInsensitive) < 0;
        });
    // Holds the keys that already have a node. The selects for rights can return the same right
    // twice, and then the row that sorts first gets the node.
    QSet<QString> placed;
    std::function<void(const QString&, TkvTreeListNode*)> add = [&](const QString& AParent,
                                                                    TkvTreeListNode* ANode) {
        for (const Row* row : children.value(AParent)) {
            if (placed.contains(row->Key)) continue; // a cycle in the stored tree
            placed.insert(row->Key);
            TkvTreeListNode* node = ANode ? ANode->AddChild() : tree->Add();
            // KeyOf and FindNode rely on this key; the caption is not used to identify a node.
            node->Data = row->Key;
            node->SetValues(0, row->Caption);
            if (rights) node->SetValues(AdminColumn, row->Admin);
            // Form rights and generic rights under a form right offer a read-only grant.
            const Row* parent = byKey.value(row->Parent);
            // Looks at the direct parent only: type 2 right below type 3 gets three states, while
            // type 2 below another type 2 gets two, even if a form right stands further up.
            const bool threeState =
                rights && (row->Type == 3 || (row->Type == 2 && parent && parent->Type == 3));
            node->SetCheckType(threeState ? kvgrid::TreeCheckType::TriState
                                          : kvgrid::TreeCheckType::CheckBox);
            add(row->Key, node);
        }
    };
    add(QString(), nullptr);
    tree->EndUpdate();
    // Comes after EndUpdate and before m_filling is cleared, so expanding the nodes can't choose a
    // subject.
    if (rights) tree->expandAll();
    m_filling = false;
}

void TfrmRights::Reload(TkvRightsTree AKind, const QString& AFocusKey) {
    // The focused key must be read before Load, which removes the nodes. The editors hand over
    // their key here, and an empty one means "stay where you are".
    const QString focus = AFocusKey.isEmpty() ? KeyOf(m_trees[AKind]->FocusedNode()) : AFocusKey.toUpper();
    Load(AKind);
    m_filling = true;
    // Done under m_filling so that the marks are redrawn once, by the branch below, and not a
    // second time by the focus handler. If the key is gone from the tree, no node is focused here.
    if (TkvTreeListNode* node = FindNode(AKind, focus)) node->SetFocused(true);
    m_filling = false;
    // The subject's own tree may have lost or changed its focused node, so the subject is taken
    // again. Otherwise the subject stands, and just the marks of the new nodes have to be set.
    if (m_subjectTree == AKind)
        TakeSubject(AKind);
    else
        RedrawMarks();
}

// Accepts null and gives an empty key, so callers can pass a FocusedNode() without checking it.
QString TfrmRights::KeyOf(const TkvTreeListNode* ANode) {
    return ANode ? ANode->Data.toString() : QString();
}

// Searches depth-first from the top nodes. The wanted key is raised to upper case to match the
// stored ones, and an empty key finds nothing.
TkvTreeListNode* TfrmRights::FindNode(TkvRightsTree AKind, const QString& AKey) const {
    if (AKey.isEmpty()) return nullptr;
    const QString key = AKey.toUpper();
    std::function<TkvTreeListNode*(TkvTreeListNode*)> find = [&](TkvTreeListNode* ANode) -> TkvTreeListNode* {
        if (KeyOf(ANode) == key) return ANode;
        for (int i = 0; i < ANode->Count(); ++i)
            if (TkvTreeListNode* hit = find(ANode->Items(i))) return hit;
        return nullptr;
    };
    TkvTreeList* tree = m_trees[AKind];
    for (int i = 0; i < tree->TopCount(); ++i)
        if (TkvTreeListNode* hit = find(tree->TopNode(i))) return hit;
    return nullptr;
}

// The one place where the subject changes. Tree and key are set first, because both calls after
// them read these fields; the key is empty when no node is focused.
void TfrmRights::TakeSubject(TkvRightsTree AKind) {
    m_subjectTree = AKind;
    m_subjectKey = KeyOf(m_trees[AKind]->FocusedNode());
    RedrawMarks();
    UpdateActions();
}

void TfrmRights::RedrawMarks() {
    TkvWaitCursor wait;
    // While this is set, MarkChanging refuses changes and the focus handlers don't react.
    m_filling = true;
    for (TkvRightsTree kind : {rtGroups, rtUsers, rtRights}) {
        const QHash<QString, Qt::CheckState> marks =
            TkvRightsStore::Marks(m_subjectTree, m_subjectKey, kind, CombinedView());
        // Only the marks that change are written: a subject touches few of many nodes.
        std::function<void(TkvTreeListNode*)> mark = [&](TkvTreeListNode* ANode) {
            // A key missing from the marks means unchecked, so marks left over from the previous
            // subject are removed as well.
            const Qt::CheckState state =
                marks.isEmpty() ? Qt::Unchecked : marks.value(KeyOf(ANode), Qt::Unchecked);
            if (ANode->CheckState() != state) ANode->SetCheckState(state);
            for (int i = 0; i < ANode->Count(); ++i)
                mark(ANode->Items(i));
        };
        TkvTreeList* tree = m_trees[kind];
        tree->BeginUpdate();
        for (int i = 0; i < tree->TopCount(); ++i)
            mark(tree->TopNode(i));
        tree->EndUpdate();
    }
    m_filling = false;
}

// Edit and delete follow the subject, so they are enabled for one tree at a time. The start panel
// commands follow the focused node of their own tree and can be enabled while another tree
// supplies the subject.
void TfrmRights::UpdateActions() {
    const bool group = m_subjectTree == rtGroups && !m_subjectKey.isEmpty();
    const bool user = m_subjectTree == rtUsers && !m_subjectKey.isEmpty();
    const bool right = m_subjectTree == rtRights && !m_subjectKey.isEmpty();
    Action(QStringLiteral("actEditGroup"))->setEnabled(group);
    Action(QStringLiteral("actDelGroup"))->setEnabled(group);
    // The test on user comes first, so the store isn't asked about a key that belongs to a group
    // or a right.
    Action(QStringLiteral("actEditUser"))->setEnabled(user && TkvRightsStore::CanEditUser(m_subjectKey));
    Action(QStringLiteral("actDelUser"))->setEnabled(user && TkvRightsStore::CanDeleteUser(m_subjectKey));
    Action(QStringLiteral("actEditRight"))->setEnabled(right);
    Action(QStringLiteral("actDelRight"))->setEnabled(right);
    Action(QStringLiteral("actStartPanelGroup"))->setEnabled(!FocusedKey(rtGroups).isEmpty());
    Action(QStringLiteral("actStartPanelUser"))->setEnabled(!FocusedKey(rtUsers).isEmpty());
}

void TfrmRights::MarkChanging(TkvRightsTree AKind, TkvTreeListNode* ANode, Qt::CheckState& AState,
                              bool& AAllow) {
    // Refused by default, so each early return leaves the mark as it was. The combined view can't
    // be edited, and neither can the marks in the subject's own tree.
    AAllow = false;
    if (m_filling || CombinedView() || m_subjectTree == rtNone || m_subjectKey.isEmpty() ||
        AKind == m_subjectTree)
        return;
    // The box follows the store: it changes when the store accepts the new state and stays when
    // the store returns false.
    AAllow = TkvRightsStore::ChangeMark(m_subjectTree, m_subjectKey, AKind, KeyOf(ANode), AState);
}

// The store returns the keys it has written, and the column is updated for exactly those, so the
// display follows the data even when more than the clicked right, or nothing, was changed.
void TfrmRights::ToggleAdminFlag(TkvTreeListNode* ANode) {
    const bool admin = !ANode->Values(AdminColumn).toBool();
    const QStringList written = TkvRightsStore::SetAdminFlag(KeyOf(ANode), admin);
    for (const QString& key : written)
        if (TkvTreeListNode* node = FindNode(rtRights, key)) node->SetValues(AdminColumn, admin);
}

void TfrmRights::DeleteSubject(TkvRightsTree AKind) {
    if (m_subjectTree != AKind || m_subjectKey.isEmpty()) return;
    TkvTreeListNode* node = FindNode(AKind, m_subjectKey);
    // Picked before the deletion, while the node still exists. Afterwards the focus goes to the
    // parent; a top node has none and passes an empty key.
    const QString next = node && node->Parent() ? KeyOf(node->Parent()) : QString();
    // Groups and users are removed by the same call, rights by their own.
    const bool deleted = AKind == rtRights ? TkvRightsStore::DeleteRight(m_subjectKey)
                                           : TkvRightsStore::DeleteHolder(m_subjectKey);
    if (!deleted) return;
    Reload(AKind, next);
    if (AKind != rtRights) Reload(rtRights);
}

// Answers rtNone for any object that isn't one of the three viewports, the trees themselves
// included.
TkvRightsTree TfrmRights::TreeOfViewport(QObject* AWatched) const {
    for (TkvRightsTree kind : {rtGroups, rtUsers, rtRights})
        if (m_trees[kind] && AWatched == m_trees[kind]->viewport()) return kind;
    return rtNone;
}

// Tells whether a point lies on a node's check box, and returns null if not. indexAt has settled
// the row, so just the horizontal position remains to be tested.
TkvTreeListNode* TfrmRights::MarkAt(TkvRightsTree AKind, const QPoint& APos) const {
    TkvTreeList* tree = m_trees[AKind];
    const QModelIndex index = tree->indexAt(APos);
    if (!index.isValid() || index.column() != 0) return nullptr;
    TkvTreeListNode* node = tree->NodeAt(APos);
    if (!node || node->CheckType() == kvgrid::TreeCheckType::None) return nullptr;
    // The box comes first in the cell.
    const QRect cell = tree->visualRect(index);
    const int box = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The style's focus margin plus one pixel is taken on both sides of the box. With a margin of
    // 3, a box of 13 and a cell starting at 20, the hits run from 20 to 39.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    return APos.x() >= cell.left() && APos.x() <= cell.left() + 2 * margin + box ? node : nullptr;
}

// Sorts input into three outcomes: a mark changes, an administrative flag changes, or the subject
// changes. Returning true keeps the event from the tree, so the first two leave its focused node
// alone. The subject is taken on release, because by then the tree has handled the press and moved
// its focused node; if the focus handler has already taken that node, nothing is repeated.
bool TfrmRights::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // Entering a tree by the keyboard makes its focused node the subject; a mouse click decides
    // by where it lands (below).
    if (AEvent->type() == QEvent::FocusIn && m_loaded) {
        // A focus caused by the mouse is ignored once there is a subject. Otherwise clicking a
        // mark in the rights tree would turn that tree into the subject before the mark could be
        // changed for the selected group.
        const auto reason = static_cast<QFocusEvent*>(AEvent)->reason();
        for (TkvRightsTree kind : {rtGroups, rtUsers, rtRights})
            if (AWatched == m_trees[kind] && (m_subjectTree == rtNone || reason != Qt::MouseFocusReason))
                TakeSubject(kind);
    }
    const TkvRightsTree kind = TreeOfViewport(AWatched);
    const QEvent::Type type = AEvent->type();
    if (kind == rtNone || !m_loaded ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
         type != QEvent::MouseButtonDblClick))
        return TkvMDIForm::eventFilter(AWatched, AEvent);
    const auto* mouse = static_cast<QMouseEvent*>(AEvent);
    const QPoint pos = mouse->position().toPoint();
    if (mouse->button() != Qt::LeftButton) return TkvMDIForm::eventFilter(AWatched, AEvent);
    // A click on a mark changes the mark and leaves the subject (and the tree's focused node) alone.
    if (TkvTreeListNode* node = MarkAt(kind, pos)) {
        // Only the press toggles. Release and double click on a mark are swallowed too, so a fast
        // second click, which Qt reports as a double click, doesn't toggle again.
        if (type == QEvent::MouseButtonPress) m_trees[kind]->nodes()->userToggleCheck(node);
        return true;
    }
    // A click on a right's administrative cell toggles the flag (administrators only).
    if (kind == rtRights && m_admin) {
        const QModelIndex index = RightsTree()->indexAt(pos);
        if (index.isValid() && index.column() == AdminColumn) {
            if (type == QEvent::MouseButtonPress)
                if (TkvTreeListNode* node = RightsTree()->NodeAt(pos)) ToggleAdminFlag(node);
            // Also swallows the release and the double click in this column, so they neither
            // toggle again nor reach the code below that takes the subject.
            return true;
        }
    }
    // Any other click in a tree makes its focused node the subject.
    if (type == QEvent::MouseButtonRelease &&
        (m_subjectTree != kind || m_subjectKey != KeyOf(m_trees[kind]->FocusedNode())))
        TakeSubject(kind);
    return TkvMDIForm::eventFilter(AWatched, AEvent);
}

// An empty key opens the editor for a new entry. The result of exec isn't used: the editor gets
// this form in Prepare, and the rights editor calls Reload itself after writing.
template <typename TEditor> void TfrmRights::Edit(const QString& AKey) {
    TEditor editor(this);
    editor.Prepare(this, AKey);
    editor.exec();
}

// Runs a command by name, in any case. It repeats the tests behind UpdateActions, since the main
// window can send a command while its action is disabled here. Names it doesn't know go to the
// base class.
void TfrmRights::Notify(const QString& AEvent, QObject* AParam) {
    const QString command = AEvent.toLower();
    const bool subject = !m_subjectKey.isEmpty();
    const auto is = [&](const char* AName) { return command == QLatin1String(AName); };
    if (is("actaddgroup")) {
        Edit<TfrmGroupEdit>(QString());
    } else if (is("acteditgroup")) {
        if (subject && m_subjectTree == rtGroups) Edit<TfrmGroupEdit>(m_subjectKey);
    } else if (is("actadduser")) {
        Edit<TfrmUserEdit>(QString());
    } else if (is("actedituser")) {
        if (subject && m_subjectTree == rtUsers && TkvRightsStore::CanEditUser(m_subjectKey))
            Edit<TfrmUserEdit>(m_subjectKey);
    } else if (is("actaddright")) {
        Edit<TfrmRightsEdit>(QString());
    } else if (is("acteditright")) {
        if (subject && m_subjectTree == rtRights) Edit<TfrmRightsEdit>(m_subjectKey);
    } else if (is("actdelgroup")) {
        DeleteSubject(rtGroups);
    } else if (is("actdeluser")) {
        DeleteSubject(rtUsers);
    } else if (is("actdelright")) {
        DeleteSubject(rtRights);
    } else if (is("actstartpanelgroup") || is("actstartpaneluser")) {
        // A group's choice is a default itself; a user's may be set back to his groups' one.
        const bool forUser = is("actstartpaneluser");
        // Uses the focused node and not the subject, matching how UpdateActions enables these two
        // commands.
        const QString key = FocusedKey(forUser ? rtUsers : rtGroups);
        if (!key.isEmpty() && StartPanelConfigurator()) StartPanelConfigurator()(key, forUser, this);
    } else if (is("actcomplexrights")) {
        QAction* combined = Action(QStringLiteral("actComplexRights"));
        // The command flips the state itself, so it has the same effect from the main window as
        // from the tool bar.
        combined->setChecked(!combined->isChecked());
        // Redraws at once for a user. With a group or a right as the subject the marks stay as
        // drawn, though MarkChanging refuses changes as soon as the view is on.
        if (m_subjectTree == rtUsers) RedrawMarks();
    } else {
        TkvMDIForm::Notify(AEvent, AParam);
    }
}

} // namespace kv

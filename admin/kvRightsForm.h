#pragma once
// The rights manager "frmRights": three trees (groups, users, right objects). The focused node of
// the tree entered last is the subject; the other two trees show its memberships and grants as
// marks, and a click on a mark writes the change at once (TkvRightsStore). Administrators also see
// and toggle the administrative flag of each right, and widen the rights' name column by the
// split bar at its edge. Its commands arrive as action names; the tool bar holds them in the
// menus "Group", "User" and "Right".
#include "admin/kvRightsStore.h"
#include "forms/bases/kvMDIForm.h"

#include <functional>
#include <QHash>

class QAction;
class QMenu;
class QToolBar;

namespace kv {

class TkvColumnSplitBar;

// Opens the start-panel configurator of a user or group row (ADefaultEnabled: its default
// button enabled, else shown disabled). The program's shell installs it; without one the
// start-panel commands do nothing.
using TkvStartPanelConfigurator =
    std::function<void(const QString& AUsgID, bool ADefaultEnabled, QWidget* AParent)>;
void SetStartPanelConfigurator(TkvStartPanelConfigurator AConfigurator);

class TkvTreeList;
class TkvTreeListNode;

class TfrmRights : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRights(QWidget* AParent = nullptr);
    ~TfrmRights() override;

    // Reads the three trees; an error goes up and the window is not created.
    void Initialize(TkvParams* AParams) override;
    // The commands "actAddGroup" … "actStartPanelUser", "actComplexRights" (any letter case);
    // others go to the base.
    void Notify(const QString& AEvent, QObject* AParam) override;

    TkvTreeList* GroupsTree() const { return m_trees[rtGroups]; }
    TkvTreeList* UsersTree() const { return m_trees[rtUsers]; }
    TkvTreeList* RightsTree() const { return m_trees[rtRights]; }
    TkvTreeList* Tree(TkvRightsTree AKind) const { return m_trees[AKind]; }
    TkvRightsTree SubjectTree() const { return m_subjectTree; }
    QString SubjectKey() const { return m_subjectKey; }
    bool CombinedView() const;
    // The tool-bar action of that name; nullptr when none.
    QAction* Action(const QString& AName) const;

    // The node of AKey in AKind's tree (nullptr when not shown), and its key.
    TkvTreeListNode* FindNode(TkvRightsTree AKind, const QString& AKey) const;
    static QString KeyOf(const TkvTreeListNode* ANode);
    // Reads one tree again and focuses AKey (or the node that was focused).
    void Reload(TkvRightsTree AKind, const QString& AFocusKey = QString());

    // The bar that sizes the rights' name column (administrators only; nullptr otherwise).
    TkvColumnSplitBar* NameSplitBar() const { return m_splitBar; }

    // The column of the administrative flag (shown to administrators only).
    static constexpr int AdminColumn = 1;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TkvTreeList* NewTree(TkvRightsTree AKind, const QString& ACaption);
    QAction* AddAction(const char* AName, const QString& AText, bool ACheckable = false,
                       QMenu* AMenu = nullptr);
    QMenu* AddMenu(const char* AName, const QString& AText);
    // The focused row of the groups or users tree; empty when none.
    QString FocusedKey(TkvRightsTree AKind) const;
    void Load(TkvRightsTree AKind);
    QString GroupsStatement() const;
    QString UsersStatement() const;
    QString RightsStatement() const;
    void TakeSubject(TkvRightsTree AKind);
    void RedrawMarks();
    void UpdateActions();
    TkvRightsTree TreeOfViewport(QObject* AWatched) const;
    // The node whose check mark lies under APos in that tree's viewport; nullptr elsewhere.
    TkvTreeListNode* MarkAt(TkvRightsTree AKind, const QPoint& APos) const;
    void MarkChanging(TkvRightsTree AKind, TkvTreeListNode* ANode, Qt::CheckState& AState, bool& AAllow);
    void ToggleAdminFlag(TkvTreeListNode* ANode);
    void DeleteSubject(TkvRightsTree AKind);
    // Shows the editor of a new row (empty key) or of AKey, modally.
    template <typename TEditor> void Edit(const QString& AKey);

    TkvTreeList* m_trees[4] = {nullptr, nullptr, nullptr, nullptr};
    QToolBar* m_toolBar = nullptr;
    TkvColumnSplitBar* m_splitBar = nullptr;
    QHash<QString, QAction*> m_actions;
    TkvRightsTree m_subjectTree = rtNone;
    QString m_subjectKey;
    bool m_admin = false;
    bool m_loaded = false;
    bool m_filling = false; // marks or nodes are being set by code
};

} // namespace kv

#pragma once
// The menu-structure window "frmActionStruct": the tree of entries of the chosen menu or tool bar
// (seven selector items), entries added through the action picker "Select action" at the end of a
// level or below a submenu entry, removed with their subtree, and re-ordered or moved to another
// level by drag and drop. Every change is written at once (TkvMenuStructureStore).
#include "admin/kvMenuStructureStore.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"

class QComboBox;
class QPushButton;

namespace kv {

class TkvTreeList;
class TkvTreeListNode;

// The action picker: the offered actions that are no system actions, by name.
class TfrmActionAdd : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmActionAdd(QWidget* AParent = nullptr);
    void Prepare(const QList<int>& AActionGroups);
    // After OK: the chosen action (empty with the separator flag).
    QString ChosenAction() const { return m_chosen; }
    bool Separator() const { return m_separator; }

    TkvTreeList* tlActions = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSeparator = nullptr;
    QPushButton* btnClose = nullptr;

private:
    QString m_chosen;
    bool m_separator = false;
};

class TfrmActionStruct : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmActionStruct(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    void NewRecord() override { AddEntry(false); }
    void NewChildRecord() override { AddEntry(true); }
    void DeleteRecord() override;
    void RefreshAll() override { Load(); }

    // The menu group of the selector (1 to 7).
    int Group() const;
    // Reads the chosen group's tree again, focusing AFocusID when given.
    void Load(const QString& AFocusID = QString());
    static QString KeyOf(const TkvTreeListNode* ANode);
    TkvTreeListNode* FindNode(const QString& AID) const;

    // The tree's hidden columns: the entry, its action's type and its position.
    enum { ColAction = 0, ColName = 1, ColID = 2, ColType = 3, ColPosition = 4 };

    QComboBox* cbSelector = nullptr;
    TkvTreeList* grdActionStruct = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnNewChild = nullptr;
    QPushButton* btnDelete = nullptr;

private:
    void AddEntry(bool AChild);
    void UpdateButtons();
};

} // namespace kv

#pragma once
// The production-line tree: the positions of one structure at one day, under a root node the user
// picks. A bar above the tree holds the structure, the root (one level up, back to the default
// root) and the validity date; the tree statement reads them through the macros "#StructID#",
// "#Platnost#" and "#PlatnostSQL#". The structure, the focused position and the root are kept per
// user. A called viewer opens on the node or position of "LocateID" and tells the user when that
// node is hidden from them.
#include "domain/assets/kvProdLineBaseViewer.h"
#include "domain/assets/kvProdLineStack.h"

#include <memory>
#include <QComboBox>
#include <QPointer>

class QAction;

class QCheckBox;
class QDateEdit;
class QLabel;
class QToolButton;

namespace kv {

// The root combo: its list is read again each time it drops down.
class TkvRootCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> OnBeforePopup;
    void showPopup() override;
};

class TfrmProdLineViewer : public TfrmProdLineBaseViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdLineViewer(QWidget* AParent = nullptr);
    ~TfrmProdLineViewer() override;

    void Initialize(TkvParams* AParams) override;
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;
    bool GetParamValue(const QString& AName, QVariant& AValue) override;
    QDate GetValidityDate() const override;
    IkvAbstractData* CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) override;
    // The node editor's parameters besides "ID" and "ParentID": the structure and day shown, the
    // focused node's read-only flag and a plain (not cascaded) delete.
    void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) override;

    // ---- Structure, root and date.
    QVariant StructureID() const;
    bool IsPrimaryStructure() const;
    // The root node (cirId) the tree shows the children of; Null in an alternative structure.
    QVariant TreeRoot() const { return m_rootNode; }
    // Setting 7702: the nearest user root above a located node becomes the root (true when unset).
    static bool KeepNearestRoot();
    // The user root placed directly under the root entity in the primary structure.
    static QVariant DefaultRoot();
    QVariant ChooseTreeRoot(const QVariant& ANode, const QVariant& ACurrentRoot, bool AUp) const;
    void SetTreeRoot(const QVariant& ARoot);
    // The node's position in the chosen structure valid at the validity date; Null when none.
    QVariant PositionAtDate(const QVariant& ANode) const;
    // 0: the structure changed, 1: the date changed, 2: the root changed.
    void ReloadTree(int AMode);

    // The bar's controls (real names, so that tests and layouts find them).
    QWidget* MasterDock() const { return m_dock; }
    QComboBox* StructureCombo() const { return m_structure; }
    TkvRootCombo* RootCombo() const { return m_rootCombo; }
    QToolButton* UpButton() const { return m_up; }
    QToolButton* RootButton() const { return m_toRoot; }
    QCheckBox* UseValidityDate() const { return m_useDate; }
    QDateEdit* ValidityDateEdit() const { return m_date; }

    // ---- The map (kvProdLineViewerMap.cpp): the focused node's place on the web map whose address
    // the settings give ("ProdLineMap", "Address").
    static QString MapAddress();
    bool HasGeolocation();
    void ShowGeolocation();
    void RecordChanged() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;

    // ---- Commands and picker mode (kvProdLineCommands.cpp).
    void UpdateFormActions() override;
    // A called viewer hands the focused node back; for a report, the node goes into the caller's
    // link container with its siblings first.
    void ReturnValueToCaller() override;
    // While the own link container holds nodes, the selection joins it before the new child.
    void NewChildRecord() override;
    bool ConfirmDelete() override;
    // In cascade-delete mode the node of the position being deleted goes with everything that
    // depends on it; otherwise the node editor's delete.
    bool DeleteCurrentRecord() override;
    // The selected nodes into the caller's link container (actReturnValues).
    void ReturnSelectedValues();
    // The selected nodes of the link container's component type into the own link container.
    void AddToLinkContainer();
    bool HasLinkContainerItems() const;
    TkvProdLineStack* OwnLinkContainer() const { return m_ownLinks.get(); }
    TkvProdLineStack* CallerLinkContainer() const { return m_callerLinks; }
    bool IsCascadeDelete() const { return m_cascadeDelete; }

    // ---- Drops (kvProdLineViewerDrop.cpp): the pop-up's five operations.
    QAction* MoveWithValidityItem() const { return m_moveValidity; }
    QAction* CopyTreeItem() const { return m_copyTree; }
    QAction* AttachItem() const { return m_attach; }
    QAction* AttachTreeItem() const { return m_attachTree; }

    // ---- Mass update (kvProdLineMassUpdate.cpp): seventeen columns of the tree; AKeys are
    // position keys as SQL literals.
    // The look-up of the components the selected positions may change to (rules of every
    // structure they stand in, the selection's own type when the rules name none).
    QString BuildComponentChoiceSQL(const QString& AKeys, int ASelectionType) const;
    // The document the new bound (AOperator "<" with "MIN" for a start, ">" with "MAX" for an end)
    // would leave outside every primary position of its node; false when none.
    bool FindDocumentCollision(const QString& AOperator, const QString& AAggregate, const QDate& ADate,
                               const QString& AKeys, QString& ADocNo, QDate& ADocDate) const;
    // The component type of the selected nodes (one type at a time); -1 before a selection.
    int SelectionComponentType() const { return m_selectionType; }

protected:
    bool IsMassUpdateField(const QString& AFieldName) override;
    bool CanMassUpdateField(const QString& AFieldName) override;
    void MassUpdate(const QString& AFieldName, const QString& AKeys) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void AfterFirstShow() override;
    void StartDrag(QList<TkvTreeListNode*>& ANodes, bool& AAllow) override;
    void DragOver(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, bool& AAccept) override;
    void DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos) override;
    void MoveChosen() override;

private:
    void BuildDropItems();
    // The drop menu's captions in the user's language.
    void SetDropCaptions();
    // Runs a drop operation on the latest drag and shows the result.
    void RunDrop(int AOperation);
    bool CanSelectNode(TkvTreeListNode* ANode);
    struct TkvStructure {
        QVariant Id;
        bool Primary = false;
        QString Name;
    };
    void BuildBar();
    void LoadStructures();
    void ChooseStructure();
    // The opening parameters: the root to show and the key to locate (put into AParams).
    void PrepareOpening(TkvParams* AParams);
    void ApplyRoot();
    void StructureChanged();
    void RootChosen();
    void GoUp();
    void GoToDefaultRoot();
    void DateChanged();
    void UseDateToggled(bool AChecked);
    void FillRootList(const QString& ACondition);
    void ShowRootControls();
    void WarnWhenHidden(const QVariant& ALocateKey);
    QVariant FocusedPosition() const;
    QVariant SavedRoot() const;
    void SaveSettings();

    QWidget* m_dock = nullptr;
    QComboBox* m_structure = nullptr;
    QLabel* m_rootLabel = nullptr;
    TkvRootCombo* m_rootCombo = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_toRoot = nullptr;
    QCheckBox* m_useDate = nullptr;
    QDateEdit* m_date = nullptr;
    QList<TkvStructure> m_structures;
    QAction* m_moveValidity = nullptr;
    QAction* m_copyTree = nullptr;
    QAction* m_attach = nullptr;
    QAction* m_attachTree = nullptr;
    int m_selectionType = -1, m_selectionDepth = 0;
    QVariant m_rootNode;
    QVariant m_openedKey; // the position the opening located
    bool m_rootPending = false;
    bool m_settingsSaved = false;
    int m_quiet = 0; // >0 while the bar is set by code
    // Opening parameters of a called viewer.
    bool m_taskOnly = false, m_downtimeOnly = false, m_multiReturn = false;
    QString m_tranType;
    // Picker mode and the link containers (kvProdLineCommands.cpp).
    bool CommandsHandleNotify(const QString& AEvent);
    bool IsFocusedTask();
    bool IsFocusedOfLinkType();
    // Whether a report's single node goes in with its siblings (its parent's item lists it).
    bool ReportTakesSiblings(const QVariant& ANode);
    QDateTime ValidityDateTime() const;
    QPointer<TkvProdLineStack> m_callerLinks; // the caller's, never freed here
    std::unique_ptr<TkvProdLineStack> m_ownLinks;
    QVariant m_linkComponent; // the component type of the own link container's nodes
    bool m_cascadeDelete = false;
};

} // namespace kv

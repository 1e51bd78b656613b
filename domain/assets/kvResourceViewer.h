#pragma once
// The resource tree: crews, people and the other resources placed in the primary resource
// structure (46001) as valid at a chosen day. A bar above the tree holds the day and whether it
// applies; the tree statement reads them through "#StructID#", "#Platnost#" and "#PlatnostSQL#".
// Positions are re-parented by dragging them where the component rules of the structure allow
// (a drop elsewhere is refused with a message).
// A caller receives one resource (its id, not its position) or, with "ResourceStack", collects
// several into the resource stack; "ReturnResType" limits what may be returned.
#include "domain/assets/kvBaseDnDViewer.h"
#include "domain/assets/kvResourceStack.h"

#include <QDate>
#include <QPointer>

class QCheckBox;
class QDateEdit;
class QLabel;

namespace kv {

class IkvAction;

class TfrmResourceViewer : public TfrmBaseDnDViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmResourceViewer(QWidget* AParent = nullptr);
    ~TfrmResourceViewer() override;

    void Initialize(TkvParams* AParams) override;
    void LoadLayout() override;
    bool ValidateMainDataSet(kvdata::DataSet* ADataSet) override;
    bool GetParamValue(const QString& AName, QVariant& AValue) override;
    void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) override;
    IkvAbstractData* CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) override;
    void ReturnValueToCaller() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    void RecordChanged() override;
    void UpdateFormActions() override;
    bool MoveNode(const QString& AKey, const QVariant& ANewParent) override;
    void CollectSubtreeKeys(const QString& AKey, QStringList& AList) override;

    // The day shown while "Use validity date" is ticked, else today.
    QDate GetValidityDate() const;
    // Reads the tree again and finds the focused node again (the first node when it is gone).
    void RefreshTree();
    // Adds the resource of every selected node to the caller's stack; the viewer stays open.
    void ReturnSelectedValues();
    // The resource a position places; Null when none.
    static QVariant PositionResource(const QVariant& APosition);

    QWidget* MasterDock() const { return m_dock; }
    QCheckBox* UseValidityDate() const { return m_useDate; }
    QDateEdit* ValidityDateEdit() const { return m_date; }
    TkvResourceStack* Stack() const { return m_stack; }
    QVariant RequiredResourceType() const { return m_requiredType; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void AfterFirstShow() override;
    // A drop against the structure's rules is refused with a message; the moves of one drop go
    // in one transaction (the base).
    void DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos) override;
    void MoveChosen() override;

private:
    void BuildBar();
    // The opening parameters into AParams: the day, the required type, the stack and the position
    // of "LocateID" (the node of the last closing when none is given).
    void PrepareOpening(TkvParams* AParams);
    bool CanSelectNode(TkvTreeListNode* ANode);
    QString NodeText(TkvTreeListNode* ANode, const char* AField) const;
    void UpdateReturnActions();
    void SaveSettings();

    QWidget* m_dock = nullptr;
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_date = nullptr;
    QCheckBox* m_useDate = nullptr;
    bool m_dateFollowed = true; // a change of the day reads the tree again
    IkvAction* m_returnValues = nullptr;
    QVariant m_requiredType;
    QVariant m_openedKey; // the position the opening located
    QPointer<TkvResourceStack> m_stack;
    int m_anchorComponent = -1, m_anchorLevel = 0;
    bool m_settingsSaved = false;
    int m_quiet = 0;
};

} // namespace kv

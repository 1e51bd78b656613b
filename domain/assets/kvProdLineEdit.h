#pragma once
// The edit form of one production-line node: its position in a structure (EI2EI) and the item it
// places (CatItemRole, EntityItem and its names). Docked on the edit sheet of the machinery
// viewers, registered as "frmProdLineEdit". Opening and new records here; layout, look-up lists
// and catalogue binding in kvProdLineEditLayout.cpp; checks and saving in kvProdLineEditSave.cpp;
// deletion of whole subtrees in kvProdLineEditDelete.cpp.
#include "core/util/kvProperties.h"
#include "forms/bases/kvEditForm.h"

#include <memory>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <vector>

class QFrame;
class QLabel;
class QScrollArea;

namespace kvdata {
class DataSet;
class DataSource;
class Field;
} // namespace kvdata

namespace kv {

class IkvStack;
class TkvCatalogueLookView;
class TkvCatalogueStack;
class TkvCustomEdit;
class TkvDataSet;
class TkvDBExtLookupComboBox;

class TfrmProdLineEdit : public TkvEditForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmProdLineEdit(QWidget* AHost = nullptr);
    ~TfrmProdLineEdit() override;

    bool Initialize() override;
    bool OpenRecord(TkvParams* AParams) override;
    void CloseRecord() override;
    void SetReadOnly(bool AReadOnly) override;
    bool IsInserting() override;
    bool IsEditing() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    bool NewRecord(TkvParams* AParams) override;
    void SaveRecord(TkvSaveInfo* ASaveInfo) override;
    void CancelRecord() override;
    bool CheckDelete(TkvParams* AParams) override;
    bool DeleteRecord(TkvParams* AParams) override;
    QVariant GetKeyValue() override;
    QVariant GetFieldValue(const QString& AFieldName) override;
    bool FieldExists(const QString& AFieldName) override;
    bool SkipLocalization() override { return true; }
    void LookupStateChanged(QWidget* AControl, bool AActive) override;
    void ChooseFormToCall(QWidget* AControl, const QStringList& AForms, bool& AHandled, int& AIndex) override;
    bool BeforeCallForm(const QString& AFormName, quint8 AMode, bool& AHandled,
                        IkvFormParamsHandler* AHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override;
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    void LoadLayout() override;

    // What the form works on, for its host and its checks.
    TkvParams* Bag() const { return m_bag.get(); }
    kvdata::DataSet* PositionData() const;
    bool IsNodeReadOnly() const { return m_readOnly; }
    TkvCatalogueStack* CatalogueStack() const { return m_catalogueStack.get(); }
    // The editor of a field on the scroll box ("scbMaster" + field name); nullptr when none.
    QWidget* EditorOf(const QString& AFieldName) const;

private:
    enum class TLoadMode { Open, New, CheckDelete, Delete };

    // ---- Data (kvProdLineEdit.cpp).
    void BuildControls();
    void CreateDataSets();
    bool LoadParameters(TkvParams* AParams, TLoadMode AMode);
    bool ReadParent(bool ANewRecord);
    void PointPosition(const QVariant& AKey);
    void PrepareNewKeys();
    void DataSetNewRecord();
    void ClampValidityToParent();
    bool IsPrimary() const;
    QVariant FieldValue(const QString& AName) const;
    void SetField(const QString& AName, const QVariant& AValue);
    bool HasField(const QString& AName) const;
    static void Inform(const QString& AText);
    static void Warn(const QString& AText);

    // ---- Layout, look-up lists and catalogue binding (kvProdLineEditLayout.cpp).
    void UpdateLayout();
    void ArrangeControls();
    bool HasQuantity();
    void ShowParentPath();
    void ApplyBindingReadOnly();
    void ApplyBindingCheckReadOnly();
    void RefreshCatalogueState();
    void HookFieldChanges();
    void CatalogueItemChanged();
    void CatalogueBindingChanged();
    void ComponentChanged();
    void CopyFromCatalogue(bool AOnlyWhenSet);
    bool LocateCatalogueItem(const QVariant& ACatID);
    void SetEditorReadOnly(const QString& AFieldName, bool AReadOnly);
    void HookLookupLists();
    void HookCallButtons();
    void RestoreSharedLists();

    // ---- Checks and saving (kvProdLineEditSave.cpp).
    void DataSetBeforePost();
    void DataSetAfterPost();
    void CheckValidityEdit();
    void InsertNode();
    bool FindDocumentCollision(const QString& AOperator, const QString& AAggregate, const QDateTime& ADate,
                               QString& ADocNo, QDateTime& ADocDate);
    IkvStack* GetStack() const;
    void PostStackItem(IkvStack* AStack, bool AParentStack);
    void SetParentFromStackItem(const QString& ANodeID);
    void SetCatalogueFromStackItem(const QString& ACatID);
    QString LabelOf(const QString& AFieldName, const QString& AFallback) const;
    [[noreturn]] static void Refuse(const QString& AText);

    // ---- Deletion (kvProdLineEditDelete.cpp).
    bool CheckDeleteNode(TkvParams* AParams);
    bool CheckUsage(bool ASilent);
    bool DeleteNode(TkvParams* AParams);

    std::unique_ptr<TkvParams> m_bag;
    std::unique_ptr<TkvDataSet> m_position;
    std::unique_ptr<TkvDataSet> m_node;
    std::unique_ptr<kvdata::DataSet> m_catalogueList;
    std::unique_ptr<kvdata::DataSet> m_catalogueDetail;
    std::unique_ptr<kvdata::DataSource> m_source;
    std::unique_ptr<kvdata::DataSource> m_catalogueSource;
    std::unique_ptr<TkvCatalogueLookView> m_catalogueView;
    std::unique_ptr<TkvCatalogueStack> m_catalogueStack;
    // The bags of the children a delete check prepared; freed with the form.
    std::vector<std::unique_ptr<TkvParams>> m_checkDeleteBags;
    QPointer<QObject> m_prodLineStack;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_box = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_locked = nullptr;
    QFrame* m_bevel = nullptr;
    TkvDBExtLookupComboBox* m_catalogueCombo = nullptr;
    QHash<QString, QWidget*> m_editors; // field name (lower case) -> editor
    QHash<QString, QLabel*> m_labels;   // field name (lower case) -> its label
    bool m_readOnly = false;
    bool m_hostReadOnly = false;
    bool m_stackSaving = false;
    bool m_catalogueLocked = false;
    bool m_componentChanging = false;
    QVariant m_validityChanged;
    QVariant m_oldBinding;
};

} // namespace kv

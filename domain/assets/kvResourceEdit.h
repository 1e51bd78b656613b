#pragma once
// The edit form of one node of the resource tree: the resource (Resources, its EntityItem and its
// name in the current language) and its position in a resource structure. Docked on the edit
// sheet of the resource tree, registered as "frmResourceEdit". Its editors are shown per
// component by the `_FormControls` rows of that record type. A resource may be bound to a partner
// (whose names it can copy) and to a login (one resource per login); its bar code is checked for
// duplicates, its photo kept as JPEG and its forbidden kiosk buttons (setting 7725) as names.
// Opening, layout and lists here; checks, saving and deletion in kvResourceEditSave.cpp.
#include "core/util/kvProperties.h"
#include "forms/bases/kvEditForm.h"

#include <memory>
#include <QHash>
#include <vector>

class QLabel;
class QFrame;
class QScrollArea;

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvCheckComboBox;
class TkvDataSet;
class TkvDBImage;

class TfrmResourceEdit : public TkvEditForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmResourceEdit(QWidget* AHost = nullptr);
    ~TfrmResourceEdit() override;

    bool Initialize() override;
    bool SkipLocalization() override { return true; }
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
    void LookupStateChanged(QWidget* AControl, bool AActive) override;

    // Shows the editors the metadata gives the record's component ("-" for a new record without).
    void ApplyComponentLayout();
    // The component may change only on a resource without partner, use and children.
    void UpdateComponentReadOnly();
    // Whether no document and no machinery role uses the resource; tells why unless silent.
    static bool CanDeleteResource(const QVariant& AResID, bool ASilent);

    kvdata::DataSet* EditData() const;
    // The editor of a field on the scroll box ("scbMain" + name); nullptr when none.
    QWidget* EditorOf(const QString& AName) const;
    TkvCheckComboBox* KioskButtons() const { return m_kiosk; }
    TkvDBImage* Photo() const { return m_photo; }
    QLabel* PathLabel() const { return m_path; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildControls();
    void CreateDataSets();
    void HookFieldChanges();
    void ApplyNameReadOnly();
    void ShowPath(const QVariant& AParentPosition);
    void ShowKioskButtons();
    void KioskButtonsChanged();
    void ComponentChanged();
    void SubjectChanged();
    void BindingChanged();
    void PhotoAssigned();
    void SetEditorReadOnly(const QString& AName, bool AReadOnly);
    QVariant Value(const QString& AName) const;
    void SetValue(const QString& AName, const QVariant& AValue);
    QString LabelOf(const QString& AName, const QString& AFallback) const;
    // The check of every post (kvResourceEditSave.cpp).
    void BeforePost();
    bool CheckDeleteNode(TkvParams* AParams);
    bool DeleteNode(TkvParams* AParams);

    std::unique_ptr<TkvDataSet> m_edit;
    std::unique_ptr<TkvDataSet> m_subjects;
    std::unique_ptr<kvdata::DataSource> m_source;
    std::vector<std::unique_ptr<TkvParams>> m_childLists; // built by CheckDelete, freed with the form
    QScrollArea* m_scroll = nullptr;
    QWidget* m_box = nullptr;
    QLabel* m_path = nullptr;
    QFrame* m_bevel1 = nullptr;
    QFrame* m_bevel2 = nullptr;
    TkvCheckComboBox* m_kiosk = nullptr;
    TkvDBImage* m_photo = nullptr;
    QHash<QString, QWidget*> m_editors; // lower-case name after "scbMain" -> editor
    QHash<QString, QLabel*> m_labels;
    QVariant m_structure;
    QVariant m_parentComponent;
    QVariant m_oldBinding;
    bool m_kioskQuiet = false;
    bool m_componentChanging = false;
};

} // namespace kv

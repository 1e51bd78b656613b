#pragma once
// The edit form of one catalogue item (CatalogueItem with its entity row and names), the base of
// the component and task item editors that the item viewer docks on its edit sheet. It holds the
// look-ups, the numbering of new items, copying an item and creating one from a catalogue source
// row, the controls shown per default component, the checks before saving and the delete.
// Opening, layout and look-ups here; checks, saving and the delete in kvCatItemBaseEditSave.cpp.
#include "domain/assets/kvEditorBox.h"
#include "forms/bases/kvEditForm.h"

#include <memory>
#include <QHash>
#include <QList>
#include <QPair>
#include <vector>

class QLabel;

namespace kvdata {
class DataSet;
class DataSource;
class Field;
} // namespace kvdata

namespace kv {

class TkvCustomEdit;
class TkvDataSet;

class TfrmCatItemBaseEdit : public TkvEditForm {
    Q_OBJECT
public:
    ~TfrmCatItemBaseEdit() override;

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
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;

    // Re-reads the group and location path texts, then the flag rules.
    virtual void RefreshPaths();
    virtual void UpdateMeteringControls() {}
    virtual void UpdateStockControls() {}

    // What the form works on, for its host and its tests.
    kvdata::DataSet* EditData() const;
    // The editor of a field on the scroll box; nullptr when none.
    QWidget* EditorOf(const QString& AFieldName) const;
    QLabel* LabelOf(const QString& AFieldName) const;

protected:
    using TEditorKind = TkvBoxEditorKind;
    struct TEditorDef {
        const char* Name; // after "scbCatItem"
        const char* Field;
        TEditorKind Kind;
        const char* Caption;
        const char* DisplayFormat = nullptr;
    };

    explicit TfrmCatItemBaseEdit(QWidget* AHost = nullptr);
    // Adds editors below those there are; descendants call it from their constructors.
    void AddEditors(const TEditorDef* ADefs, size_t ACount);
    QVariant FieldValue(const QString& AName) const;
    void SetField(const QString& AName, const QVariant& AValue);
    void SetEditorReadOnly(const QString& AFieldName, bool AReadOnly);
    void SetEditorShown(const QString& AFieldName, bool AShown);
    // Both path forms of a group or location ("" when the key is empty): the second one.
    static QString PathHint(const QString& ASql, const QVariant& AKey);
    bool IsEditingOrInserting() const;

private:
    void CreateDataSets();
    void PointEditRecord(const QVariant& AKey);
    void AfterInsertDefaults();
    void HookFieldChanges();
    void TakeCopySnapshot();
    void ShowControlsForComponent();
    void DefaultComponentChange();
    void HookEditorEvents();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void ClearPickedField(const QString& AKeyField);
    void RestoreSharedLists();
    static void RepointList(kvdata::DataSet* AList, const QString& ASql);

    // ---- Checks and saving (kvCatItemBaseEditSave.cpp).
    void CheckBeforePost();
    void AfterPostNotice();
    void AskDuplicateCode(const QString& AField, const QString& ALabel);
    [[noreturn]] static void Refuse(const QString& AText);

    std::unique_ptr<TkvDataSet> m_edit;
    std::unique_ptr<kvdata::DataSet> m_groupPaths;
    std::unique_ptr<kvdata::DataSet> m_locationPaths;
    std::unique_ptr<kvdata::DataSet> m_meteringUnits;
    std::unique_ptr<kvdata::DataSet> m_statuses;
    std::unique_ptr<kvdata::DataSource> m_source;
    TkvEditorBox m_editorBox;
    int m_nextRow = 0;
    std::vector<TEditorDef> m_defs;
    QHash<QString, QWidget*> m_editors;    // field name (lower case) -> editor
    QHash<QString, QLabel*> m_labels;      // field name (lower case) -> its label
    QHash<QString, QLabel*> m_namedLabels; // label object name -> label
    QList<QPair<QString, QVariant>> m_copyBuffer;
    QVariant m_standType;
    QVariant m_newKey;
    QString m_groupHint;
    bool m_componentChanging = false;
    bool m_postingInsert = false; // the record being posted is new
    bool m_hostReadOnly = false;
};

} // namespace kv

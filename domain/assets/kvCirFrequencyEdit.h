#pragma once
// The edit form of a task's frequencies (CirFrequency rows): how often a task node falls due, by
// calendar time since the last report or order, or by a meter reading or measurement taken on
// another node. Docked on the edit sheet of a viewer that is the detail of a container whose
// master shows the task node; registered as "frmCirFrequencyEdit". Which editors a type shows is
// the form's layout metadata for that type.
#include "forms/bases/kvEditForm.h"

#include <memory>
#include <QHash>
#include <QVariant>

class QLabel;
class QScrollArea;

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvDataSet;
class TkvCustomEdit;
class TkvMaskEdit;

class TfrmCirFrequencyEdit : public TkvEditForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCirFrequencyEdit(QWidget* AHost = nullptr);
    ~TfrmCirFrequencyEdit() override;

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
    bool CheckDelete(TkvParams*) override { return true; }
    bool DeleteRecord(TkvParams* AParams) override;
    QVariant GetKeyValue() override;
    QVariant GetFieldValue(const QString& AFieldName) override;
    bool FieldExists(const QString& AFieldName) override;
    bool SkipLocalization() override { return true; }
    void LookupStateChanged(QWidget* AControl, bool AActive) override;
    bool BeforeCallForm(const QString& AFormName, quint8 AKind, bool& AHandled,
                        IkvFormParamsHandler* AHandler, TkvParams* AParams, QWidget* AControl,
                        kvdata::Field* AField) override;

    kvdata::DataSet* FrequencyData() const;
    kvdata::DataSet* MeterList() const { return m_meters.get(); }
    // The editor of a field on the scroll box ("scbMain" + field name), or "edCatUom".
    QWidget* EditorOf(const QString& AFieldName) const;

private:
    void BuildControls();
    void CreateDataSets();
    // The master's value when the host is a detail of a container; Null otherwise.
    bool IsContainerDetail() const;
    QVariant MasterValue(const QString& AFieldName) const;
    QVariant TaskNode() const;
    QString MeterListSql(const QString& AFilter) const;
    void PointAt(const QVariant& AKey);
    void ArrangeControls();
    void ShowMeterUnit();
    void HookFieldChanges();
    void FrequencyTypeChanged();
    void MeterNodeChanged();
    void ClearField(const QString& AFieldName);
    void DataSetAfterInsert();
    void DataSetBeforePost();
    void ButtonClick(QObject* AEditor, int AIndex);
    QString Caption(const QString& AFieldName) const;
    QVariant Value(const QString& AFieldName) const;
    int Type() const;
    [[noreturn]] static void Refuse(const QString& AText);

    std::unique_ptr<TkvDataSet> m_frequency;
    std::unique_ptr<kvdata::DataSet> m_meters;
    std::unique_ptr<kvdata::DataSource> m_source;
    QScrollArea* m_scroll = nullptr;
    TkvMaskEdit* m_catUom = nullptr;
    QHash<QString, QWidget*> m_editors; // field name (lower case) -> editor
    QHash<QString, QLabel*> m_labels;   // field name (lower case) -> its label
    // The task of a record opened outside a container (its own cirf_cirId).
    QVariant m_ownTask;
    // What the change handlers saw last: empty at creation.
    QVariant m_lastType;
    QVariant m_lastMeter;
    bool m_arranging = false;
    bool m_hooked = false;
};

} // namespace kv

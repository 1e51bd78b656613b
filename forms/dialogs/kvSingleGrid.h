#pragma once
// The single-grid form: one dataset of a module in one editable grid, built in code. Inside a
// form container it can be the master (its row changes refresh the detail) or a detail (its
// rows follow the master's key). It keeps default values per form view and wires look-up
// columns to the forms that can be called for their key field.
#include "data/dataset/kvDataSet.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/stores/kvDefValuesStore.h"

#include <QPointer>

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvDataSet;
class TkvGrid;
class TkvGridDBTableView;

class TfrmSingleGrid : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmSingleGrid(QWidget* AParent = nullptr);
    ~TfrmSingleGrid() override;

    virtual bool OwnsDataSet() const { return true; }
    TkvDataSet* DataSetComponent() const { return m_dataSet; }
    kvdata::DataSet* DataSet() const;
    TkvGrid* Grid() const { return m_grid; }
    TkvGridDBTableView* View() const { return m_view; }
    // The form's tool bar; nullptr without a main window that lends the record commands.
    IkvToolBar* ToolBar() const { return m_toolBar; }
    TkvDefValuesStore& DefValues() { return m_defValues; }
    bool IsDetailForm() const;
    QString DetailFieldName() const { return m_detailField; }

    void Initialize(TkvParams* AParams) override;
    bool ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) override;
    void SaveDefaultValues() override;
    // ":Filter": the keys of the selected rows (else the current row), strings quoted.
    bool GetParamValue(const QString& AName, QVariant& AValue) override;
    void Notify(const QString& AEvent, QObject* AParam) override;
    // A detail leaves its master's events while its page is not shown.
    void CloseDataSet() override;
    IkvAbstractData* GetAbstractData() override;

    // The master's key: Null while the master inserts.
    QVariant MasterKeyValue();
    virtual void AfterMasterSeek(QObject* ASender);
    virtual void MasterRecordChanged();

    // Record commands on the form's dataset in its grid.
    void GotoFirst() override;
    void GotoPrior() override;
    void GotoNext() override;
    void GotoLast() override;
    void ToggleGridEditing() override;
    void NewRecord() override;
    void EditRecord() override;
    void SaveRecord() override;
    void CancelRecord() override;
    void DeleteRecord() override;
    void RefreshAll() override;
    bool CheckUnsavedChanges(bool AAsk) override;
    bool IsInserting() override;
    bool RefreshData(bool ACurrentRecordOnly) override;
    // Locked: the grid only shows its rows; "Edit in grid" switches it.
    bool IsGridLocked() const;
    void SetGridReadOnly(bool AReadOnly) override;
    IkvToolBar* ActiveToolBar() const override { return m_toolBar; }
    // The states of the record commands for the dataset's state and the focused row.
    void UpdateToolBarState();
    // What the user reads of a failed edit, post or delete (a key clash in plain words).
    static QString DataErrorText(const std::exception& AError);

protected:
    virtual void DataSetAfterInsert(kvdata::DataSet& ADataSet);
    virtual void DataSetBeforePost(kvdata::DataSet& ADataSet);
    virtual void DataSetAfterPost(kvdata::DataSet& ADataSet);
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    // Rows may be added, changed and deleted: the record commands follow it.
    virtual bool CanEditRecords() const;

private:
    void ApplyToolBarState();
    void ShowDataError(const std::exception& AError);
    template <typename TBody> void RunCommand(TBody ABody);
    void SetupColumns();
    void RewriteDetailStatement();
    void Reinitialize(TkvParams* AParams);
    void ReleaseDataSet();

    QPointer<TkvDataSet> m_dataSet;
    kvdata::DataSource* m_source = nullptr;
    TkvGrid* m_grid = nullptr;
    TkvGridDBTableView* m_view = nullptr;
    IkvToolBar* m_toolBar = nullptr; // a child of the form
    QString m_detailField;
    QString m_masterField;
    std::function<void(kvdata::DataSet&)> m_oldAfterInsert, m_oldAfterPost, m_oldBeforePost;
    TkvDefValuesStore m_defValues;
    QPointer<QWidget> m_restoreMaximized;
    bool m_wasMaximized = false;
    bool m_initialized = false;
    bool m_gridModeForInsert = false; // grid mode only while a new row is entered
    std::unique_ptr<IkvAbstractData> m_record;
};

} // namespace kv

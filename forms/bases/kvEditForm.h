#pragma once
// The base of the record edit forms a metadata viewer docks on its edit sheet: it edits one
// record of a viewer level, localized under its registered name, and forwards drill-down calls
// to the viewer that hosts it.
#include "core/interfaces/kvCore_Interfaces.h"
#include "forms/layout/kvFormLayoutStore.h"

#include <QPointer>
#include <QWidget>

namespace kvdata {
class DataSource;
}

namespace kv {

class TkvMDIForm;

// How the viewer refreshes after a save.
class TkvSaveInfo {
public:
    bool Relocate = false;
    bool Failed = false;
    bool ValidityChanged = false;
    // The saved tree node's children changed: they are read again on the next expand.
    bool ChildrenChanged = false;
    // The save changed other rows of the list too: the host reads its whole level again and stays
    // on the saved record.
    bool RequeryList = false;
};

class TkvEditForm : public QWidget, public IkvCallerForm, public IkvActionNotify {
    Q_OBJECT
public:
    // AHost: the viewer; it frees the form.
    explicit TkvEditForm(QWidget* AHost = nullptr);

    // The name of rights, layouts, defaults and texts: the component name without a trailing
    // "_" + digits; the class name without its first letter when there is no component name.
    QString GetFormName() const;
    TkvMDIForm* Host() const;

    virtual bool SkipLocalization() { return false; }
    virtual void LookupStateChanged(QWidget* AControl, bool AActive) {}
    // Reads nothing more in the base: localizes under GetFormName; false makes the viewer drop it.
    virtual bool Initialize();
    virtual bool OpenRecord(TkvParams* AParams) = 0;
    virtual void CloseRecord() = 0;
    virtual void SetReadOnly(bool AReadOnly) = 0;
    virtual bool IsInserting() = 0;
    virtual bool IsEditing() = 0;
    virtual void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) = 0;
    virtual bool NewRecord(TkvParams* AParams) = 0;
    virtual void SaveRecord(TkvSaveInfo* ASaveInfo) = 0;
    virtual void CancelRecord() = 0;
    virtual bool CheckDelete(TkvParams* AParams) = 0;
    virtual bool DeleteRecord(TkvParams* AParams) = 0;
    virtual QVariant GetKeyValue() = 0;
    virtual QVariant GetFieldValue(const QString& AFieldName) = 0;
    virtual bool FieldExists(const QString& AFieldName) = 0;
    virtual QString GetRecordDescription() { return QString(); }
    virtual bool EnterMovesFocus() { return true; }
    virtual void SaveDefaultValues() {}
    // Store 0 under the form id of GetFormName.
    virtual void LoadLayout();
    virtual void SaveLayout();
    virtual void DeleteLayout();

    void Notify(const QString& AEvent, QObject* AParam) override;

    // IkvCallerForm: the calling state is the host's.
    QWidget* GetCallingControl() override;
    void SetCallingControl(QWidget* AControl) override;
    void ChooseFormToCall(QWidget*, const QStringList&, bool&, int&) override {}
    void GetCallFieldValue(QWidget*, QString&, QVariant&) override {}
    bool BeforeCallForm(const QString&, quint8, bool&, IkvFormParamsHandler*, TkvParams*, QWidget*,
                        kvdata::Field*) override {
        return true;
    }
    bool ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
    QString GetCallerCaption() override;
    void SetCalledForm(QWidget* AForm) override;
    void ReleaseCalledForm(QWidget* AForm) override;
    IkvAbstractData* GetAbstractData() override { return nullptr; }

signals:
    // The record went into or out of editing or inserting: the host's Save and Cancel follow it
    // at once instead of on their next poll.
    void EditStateChanged();

protected:
    // Reports the state changes of the dataset behind ASource (the record the form edits) as
    // EditStateChanged.
    void WatchEditState(kvdata::DataSource* ASource);

private:
    QString LayoutObjectID() const;
    std::unique_ptr<IkvFormLayoutStore> m_storage;
};

} // namespace kv

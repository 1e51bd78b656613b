#pragma once
// A form container: one MDI child hosting registered forms (its inner forms) on pages or panels.
// The base names and captions the container, hands each inner form its parameter bag, admits
// forms by group, module and right, creates and activates them, carries the bag with named
// events through which the inner forms talk, routes notifications to the active inner form and
// closes the inner forms before itself. The kinds build the pages.
#include "core/interfaces/kvCore_Interfaces.h"
#include "forms/bases/kvAdvancedForm.h"
#include "forms/registry/kvFormChain.h"

#include <memory>
#include <QPointer>
#include <vector>

namespace kv {

class TkvMDIForm;
class TkvInnerFormRegInfo;

// One inner form of a container.
class TkvIFInfo {
public:
    IkvInnerFormRegInfo* Registration = nullptr;
    QPointer<QWidget> Host;
    QPointer<TkvMDIForm> Form;
    std::unique_ptr<TkvParams> OwnParams;
    TkvParams* SharedParams = nullptr;
    TkvParams* GetParams() const { return OwnParams ? OwnParams.get() : SharedParams; }
    QString FormName() const;
};

class TkvFormContainer : public TkvAdvancedForm, public IkvFormContainer, public IkvFormChain {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvFormContainer(QWidget* AParent = nullptr);
    ~TkvFormContainer() override;

    // Creates, builds and shows a container of AClass named AName; true when it is open.
    // ANewInstance: the opening asked for a new instance (InstanceName).
    static bool CreateFormContainer(TkvFormClass AClass, const QString& AName, TkvParams* AParams,
                                    const QList<TkvParams*>& AInnerParams, bool ANewInstance = true);

    QString GetSettingsSection() const override;
    QString ContainerID() const { return m_containerID; }
    int InstanceNumber() const { return m_instanceNumber; }
    TkvProperties* ContainerParams() { return &m_params; }

    int GetInnerFormCount() const { return int(m_innerForms.size()); }
    TkvIFInfo* GetInnerInfo(int AIndex) const;
    TkvIFInfo* FindInnerInfo(const QString& AFormName) const;
    void SetInnerForm(const QString& AFormName, TkvMDIForm* AForm);
    TkvMDIForm* GetActiveForm() const { return m_activeForm; }
    bool IsOpenedByCall() const { return m_inCall; }
    int GetStartIndex() const;
    bool IsGroupIncluded(const QString& AGroup) const;
    bool IsInnerFormAllowed(IkvInnerFormRegInfo* ARegistration) const;
    bool CreateInnerForm(TkvIFInfo* AEntry);
    bool ActivateInnerForm(TkvIFInfo* AEntry, bool AKeepPosition);

    // Virtual operations the kinds override.
    virtual bool BuildContainer() { return false; }
    virtual bool ShowCurrentForm(bool AAgain) { return false; }
    virtual void SetActiveForm(TkvMDIForm* AForm);
    virtual void ContainerActivated(bool AActive) {}
    virtual TkvMDIForm* GetMasterForm() { return nullptr; }

    void Notify(const QString& AEvent, QObject* AParam) override;
    QWidget* GetTopForm() override;

    // IkvFormContainer
    bool IsDetailEnabled() override { return true; }
    void SetDetailEnabled(bool AEnabled) override {}
    quintptr GetData() override { return m_data; }
    void SetData(quintptr AValue) override { m_data = AValue; }
    bool IsDetailVisible() override { return false; }
    void SetDetailVisible(bool AVisible) override {}
    int GetMasterHeight() override { return 0; }
    void SetMasterHeight(int AHeight) override {}
    void SetValue(const QString& AName, const QVariant& AValue) override { m_params.SetValue(AName, AValue); }
    QVariant GetValue(const QString& AName) override { return m_params.GetValue(AName); }
    void SetObject(const QString& AName, QObject* AObject) override { m_params.SetObject(AName, AObject); }
    QObject* GetObject(const QString& AName) override { return m_params.GetObject(AName); }
    void AddEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) override {
        m_params.Subscribe(AEvent, AHandler);
    }
    void FireEvent(const QString& AEvent, QObject* AParam) override { m_params.FireEvent(AEvent, AParam); }
    void RemoveEventHandler(const QString& AEvent, const TkvPropertyEvent& AHandler) override {
        m_params.Unsubscribe(AEvent, AHandler);
    }
    void SetFormVisible(const QString& AFormName, bool AVisible) override {}
    void ShowForm(const QString& AFormName) override {}
    bool IsMasterForm(QWidget* AForm) override { return true; }
    void RequeryDetail() override {}
    bool IsMasterInserting() override { return false; }
    QVariant GetMasterFieldValue(const QString& AFieldName) override { return Null(); }
    bool MasterFieldExists(const QString& AFieldName) override { return false; }
    bool RefreshMaster(bool ACurrentRecordOnly) override { return false; }
    bool IsMasterEmpty() override { return true; }
    QString GetDetailFormName() override { return QString(); }

protected:
    bool CloseQuery() override;
    void closeEvent(QCloseEvent* AEvent) override;
    void LoadPlacement() override;
    // The stored layout text of the container (dock arrangement); the dock kind overrides both.
    virtual QString LayoutText() const { return QString(); }
    virtual void ApplyLayoutText(const QString& AText) {}

public:
    // Stores the layout text under the container id (nothing without an id).
    void SaveLayout();

private:
    void ApplyName(const QString& AName, bool ANewInstance);
    void CaptureCallContext();
    void DistributeInnerParams(const QList<TkvParams*>& AInnerParams);
    void PrepareCreationInfo(IkvInnerFormRegInfo* ARegistration);
    void ResetCreationInfo();

    bool m_destroying = false;
    int m_instanceNumber = -1;
    QString m_name;
    QPointer<TkvMDIForm> m_activeForm;
    quintptr m_data = 0;
    TkvProperties m_params;
    QVariant m_includedGroups;
    std::vector<std::unique_ptr<TkvIFInfo>> m_innerForms;
    std::unique_ptr<TkvParams> m_commonParams;
    QString m_containerID;
    QString m_caption;
    // The call context captured at creation.
    bool m_inCall = false;
    bool m_contextView = false;
    QString m_targetFormName;
    QString m_fieldName;
    IkvCallerForm* m_caller = nullptr;
};

} // namespace kv

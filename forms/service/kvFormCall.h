#pragma once
// Drill-down calls: the parameter bags built for a called form (or for every inner form of a
// called container), and the links through which modules take part in choosing and preparing
// a call.
#include "core/interfaces/kvCore_Interfaces.h"

#include <memory>
#include <vector>

namespace kv {

class IkvFormParamsHandler : public virtual IInterface {
public:
    static constexpr const char* IID = "{D425FBC3-CD3A-4058-891E-4ED7CCF313A1}";
    virtual void SetFormValues(const QString& AFormName, const QStringList& ANames,
                               const QVariantList& AValues) = 0;
    virtual void SetFormObjects(const QString& AFormName, const QStringList& ANames,
                                const QList<QObject*>& AObjects) = 0;
    virtual void SetMasterValue(const QString& AName, const QVariant& AValue) = 0;
    virtual void SetMasterObject(const QString& AName, QObject* AObject) = 0;
    virtual void SetDetailValue(const QString& AName, const QVariant& AValue) = 0;
    virtual void SetDetailObject(const QString& AName, QObject* AObject) = 0;
    virtual void SetLocateID(const QVariant& AValue) = 0;
    // Master bags, then detail bags; the handler keeps them.
    virtual QList<TkvParams*> GetParams() = 0;
};

class IkvFieldFormLink : public virtual IInterface {
public:
    static constexpr const char* IID = "{52F0D70D-6E7D-4215-A0FA-29878BAB6D12}";
    virtual bool BeforeFormCall(const QString& AFormName, const QString& AFieldNameEnd,
                                const QString& AFieldName, QObject* AControl, TkvParams* AParams,
                                IkvFormParamsHandler* AHandler, bool& AHandled) = 0;
    virtual void ChooseFormToCall(QObject* AControl, const QString& AFieldName, int& AIndex,
                                  const QStringList& ACandidates, bool& AHandled) = 0;
};

class TkvFormParamsHandler : public IkvFormParamsHandler {
public:
    // The bags of ATarget (a form, a container, or container "." form); empty when the target
    // cannot be split or its form cannot be opened.
    explicit TkvFormParamsHandler(const QString& ATarget);

    void SetFormValues(const QString& AFormName, const QStringList& ANames,
                       const QVariantList& AValues) override;
    void SetFormObjects(const QString& AFormName, const QStringList& ANames,
                        const QList<QObject*>& AObjects) override;
    void SetMasterValue(const QString& AName, const QVariant& AValue) override;
    void SetMasterObject(const QString& AName, QObject* AObject) override;
    void SetDetailValue(const QString& AName, const QVariant& AValue) override;
    void SetDetailObject(const QString& AName, QObject* AObject) override;
    void SetLocateID(const QVariant& AValue) override;
    QList<TkvParams*> GetParams() override;

    int MasterCount() const { return int(m_masters.size()); }
    int DetailCount() const { return int(m_details.size()); }

private:
    TkvParams* FirstNamed(std::vector<std::unique_ptr<TkvParams>>& ABags, const QString& AFormName);
    std::vector<std::unique_ptr<TkvParams>> m_masters;
    std::vector<std::unique_ptr<TkvParams>> m_details;
};

} // namespace kv

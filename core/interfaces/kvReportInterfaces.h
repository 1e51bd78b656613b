#pragma once
// The report manager, report handlers and the template helper.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

// ===========================================================================================
// Reports
// ===========================================================================================
class IkvReportHandler : public virtual IInterface {
public:
    static constexpr const char* IID = "{F2016220-3276-4C38-BD58-373D599D1EAB}";
    virtual void InitReport(const QString& AReportName, IkvReportInitParams* AInitParams) = 0;
    virtual void DoneReport(const QString& AReportName, int ATag) = 0;
};

class IkvReportManager : public virtual IInterface {
public:
    static constexpr const char* IID = "{EE4857E1-ACA5-445D-85FB-3C1F602554AD}";
    virtual void PrintReport(const QString& AReportName, IkvSqlParamProvider* ACaller, bool AModal) = 0;
    virtual void RefreshContextReports() = 0;
    virtual void RegisterReportHandler(IkvReportHandler* AHandler, const QStringList& ANames) = 0;
    virtual void RefreshParamLookups() = 0;
    virtual void SetReportParam(const QString& AName, const QVariant& AValue) = 0;
    virtual void MailReportAsPdf(const QString& AReportName, IkvSqlParamProvider* ACaller) = 0;
    virtual void ExportReport(const QString& AReportName, IkvSqlParamProvider* ACaller, quint8 AFormat,
                              QString& AFileName) = 0;
    virtual bool LocateReport(const QString& AReportName) = 0;
    virtual void RunFocusedReport() = 0;
};

class IkvRepTemplateHelper : public virtual IInterface {
public:
    static constexpr const char* IID = "{F916553C-2D8B-4D1C-BD77-2CE67C251952}";
    virtual int GetReportLanguage() = 0;
    // The cached factory of that _Connections row (the helper keeps it).
    virtual IkvDSFactory* GetConnectionFactory(const QString& AConnectionID) = 0;
    virtual IkvReportHandler* GetReportHandler(const QString& AReportName) = 0;
};

} // namespace kv

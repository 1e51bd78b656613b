#pragma once
// The report manager, report handlers and the template helper.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

// ===========================================================================================
// Reports
// ===========================================================================================
// What a report handler sees of a running report for the length of one InitReport call: a bag
// of values, a tag it gets back in DoneReport, and the report's datasets (it may add its own).
class IkvReportInitParams : public virtual IInterface {
public:
    static constexpr const char* IID = "{73ACE9C5-F69B-4AB9-B6DA-1CAA985450DB}";
    virtual TkvParams* GetParams() = 0;
    virtual int GetTag() = 0;
    virtual void SetTag(int AValue) = 0;
    virtual void AddDataSet(kvdata::DataSet* ADataSet) = 0;
    virtual int GetDataSetCount() = 0;
    virtual kvdata::DataSet* GetDataSet(int AIndex) = 0;
    virtual kvdata::DataSet* FindDataSet(const QString& AName) = 0;
};

// A caller whose reports are followed by further reports in the same preview.
class IkvSubReportProvider : public virtual IInterface {
public:
    static constexpr const char* IID = "{F4775C5B-3877-4071-AE06-B69DA2E0B148}";
    virtual void GetSubReports(const QString& AReportName, QStringList& AList) = 0;
};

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

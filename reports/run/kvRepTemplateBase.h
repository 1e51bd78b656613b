#pragma once
// The common base of the report kinds: a form never shown by itself that opens a report's
// datasets from the metadata (on the main database or a named connection), asks the report's
// parameters, links master and detail datasets by their relation keys, and calls the handler
// registered for the report (InitReport now, DoneReport with its tag when the template goes).
#include "core/interfaces/kvReportInterfaces.h"

#include <memory>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace kvdata {
class DataSet;
}

namespace kv {

// One report dataset as the kinds see it. A dataset on a connection that only has a
// connection string is not kept: the entry carries its name and its final statement.
struct TkvReportDS {
    QString Name;
    kvdata::DataSet* DataSet = nullptr;
    QString ConnectionString;
    QString SQL;
    // The dataset's name (the component name of a kept dataset).
    QString GetName() const;
};

class TRepTemplateBase : public QWidget {
    Q_OBJECT
public:
    TRepTemplateBase(const QString& AReportName, IkvRepTemplateHelper* AHelper);
    ~TRepTemplateBase() override;

    const QString& ReportName() const { return m_reportName; }
    const QString& ReportID() const { return m_reportID; }
    int Tag() const { return m_tag; }
    void SetTag(int AValue) { m_tag = AValue; }

    // Creates, prepares and links the datasets and calls the handler. Parameters are asked in
    // a dialog (parented to ADialogParent); cancelling it abandons the run silently (kvp::Abort).
    void OpenDataSets(IkvSqlParamProvider* ACaller, QWidget* ADialogParent = nullptr);

    int DataSetCount() const { return int(m_entries.size()); }
    const TkvReportDS& GetDataSet(int AIndex) const { return m_entries[size_t(AIndex)]; }
    const TkvReportDS* FindDataSet(const QString& AName) const;
    // Adds a dataset a handler made; the template owns it from now on.
    void AddOwnedDataSet(kvdata::DataSet* ADataSet);

protected:
    // The helper, or nullptr once a helper that is an object has gone.
    IkvRepTemplateHelper* Helper() const;

private:
    void CallHandler();

    QString m_reportName;
    QString m_reportID;
    IkvRepTemplateHelper* m_helper;
    QPointer<QObject> m_helperObject; // the helper, when it is an object, to know it is still there
    bool m_helperIsObject = false;
    int m_tag = 0;
    std::vector<TkvReportDS> m_entries;
    std::vector<std::unique_ptr<kvdata::DataSet>> m_owned;
};

} // namespace kv

#pragma once
// The administration module "ADMN": when the main window exists it makes the administration
// windows known to the form registry, keeps the three look-ups its single-grid windows share and
// builds the dataset of each of those windows on request.
#include "core/interfaces/kvCore_Interfaces.h"

#include <memory>
#include <QObject>
#include <QStringList>

namespace kvdata {
class DataSet;
}

namespace kv {

class TPkgInterface : public QObject, public IkvActionNotify, public IkvSingleFormDstBuilder {
    Q_OBJECT

public:
    explicit TPkgInterface(QObject* AParent = nullptr);
    ~TPkgInterface() override;

    // "can_MainFrmCreated" (any letter case): the look-ups and the registrations; all else ignored.
    void Notify(const QString& AEvent, QObject* AParam) override;
    // A new dataset for one of the single-grid windows (any letter case), nullptr for another name.
    TkvDataSet* BuildDataSet(const QString& AFormName) override;

    // The single-grid windows, in the order they are registered.
    static QStringList SingleGridFormNames();
    // Every administration window: the windows of their own, then the single-grid windows. Each is
    // guarded by a right object of its form that no group holds, so only administrators pass.
    static QStringList WindowNames();
    // The public-filter list in language ALangID; with AFormName only the filters of that form's
    // datasets (a context view's "container.form" names the form behind the first dot).
    static QString PublicFilterStatement(int ALangID, const QString& AContextView = QString());

    kvdata::DataSet* ObjectGroups() const { return m_objectGroups.get(); }
    kvdata::DataSet* Formats() const { return m_formats.get(); }
    kvdata::DataSet* PublicFilters() const { return m_publicFilters.get(); }

private:
    void CreateLookups();
    void RegisterForms();
    std::unique_ptr<kvdata::DataSet> m_objectGroups;
    std::unique_ptr<kvdata::DataSet> m_formats;
    std::unique_ptr<kvdata::DataSet> m_publicFilters;
};

} // namespace kv

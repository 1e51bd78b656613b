#pragma once
// The application's data module, registered as module "MAIN": when the main window is built it
// reads the plant's settings, creates the look-up datasets the domain forms share, finds the user's
// own resource and the root components, and loads the pictures of the component and resource
// trees; it answers the ":" parameters of stored statements that belong to the domain. The domain
// forms read all of it through IkvDomainGlobals.
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/common/kvDomainGlobals.h"

#include <functional>
#include <map>
#include <memory>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace kvdata {
class DataSet;
}

namespace kv {

// One look-up: its name, its statement (language id in every %d / %0:d) and key field.
struct TkvLookupDef {
    const char* Name;
    QString Sql;
    const char* Key;
};

class TdmoGlobal : public QObject,
                   public IkvActionNotify,
                   public IkvSingleFormDstBuilder,
                   public IkvSqlParamProvider,
                   public IkvDomainGlobals {
    Q_OBJECT

public:
    explicit TdmoGlobal(QObject* AParent = nullptr);
    ~TdmoGlobal() override;

    // The look-ups of the data model, with the language id filled in.
    static QList<TkvLookupDef> LookupDefinitions(int ALangID);

    // "can_MainFrmCreated": the forms and the look-ups; the plant's configuration saved: the
    // settings again.
    void Notify(const QString& AEvent, QObject* AParam) override;

    // The kept settings from today's application parameters (defaults where unset), now. The
    // look-up load only marks them for reading: the first use reads them, off the start path.
    void ReadSettings() const;
    // ":PathTypeMachinery" ... ":UserResGUID" (any letter case); other names: false, AValue untouched.
    bool GetParamValue(const QString& AName, QVariant& AValue) override;

    // Registers the forms of the domain with the form registry (when there is one).
    void RegisterForms();
    // The names of the single-grid forms it registers.
    static QStringList SingleGridFormNames();
    // The forms it builds a dataset for.
    static QStringList DataSetFormNames();
    // The statement of a form's dataset in language ALangID; the statements with paths take the day
    // as SQL text (ADateSql) and the machinery path type. Empty for another name.
    static QString DataSetStatement(const QString& AFormName, int ALangID, const QString& ADateSql,
                                    int APathType);
    // A new dataset for a single-grid form (names in any letter case), nullptr for another name.
    TkvDataSet* BuildDataSet(const QString& AFormName) override;
    // A look-up's key field and its statement in language ALangID; empty for an unknown name.
    static QString LookupKeyField(const QString& AName);
    static QString LookupStatement(const QString& AName, int ALangID);

    // Marks the settings for reading at their first use and creates the look-ups (each on its own: one that
    // fails is reported and the others stay), the user's resource, the root components and the tree pictures.
    // Returns the failures.
    QStringList LoadLookups();

    // How a look-up dataset is made (tests replace it); default: the database service.
    std::function<kvdata::DataSet*(const QString& ASql)> CreateDataSet;

    using IkvDomainGlobals::Lookup;
    kvdata::DataSet* Lookup(const QString& AName) const override;
    int LookupCount() const { return int(m_lookups.size()); }

    // IkvDomainGlobals
    int MachineryPathType() const override { return KeptSettings().PathTypes[0]; }
    int ResourcePathType() const override { return KeptSettings().PathTypes[1]; }
    int GroupPathType() const override { return KeptSettings().PathTypes[2]; }
    int LocationPathType() const override { return KeptSettings().PathTypes[3]; }
    QVariant DefaultValidityFrom() const override { return KeptSettings().DefaultValidityFrom; }
    bool UniqueProducerMarkLabel() const override { return KeptSettings().UniqueProducerMarkLabel; }
    QVariant UserResourceID() const override { return m_userResourceID; }
    QVariant UserResourceName() const { return m_userResourceName; }
    QString UserRootComponents() const override { return m_rootComponents; }
    const QList<QIcon>& LinkEntityTreeImages() const override { return m_linkEntityTreeImages; }
    const QStringList& ComponentImageKeys() const override { return m_componentImageKeys; }
    const QList<QIcon>& ResourceTreeImages() const override { return m_resourceTreeImages; }
    const QStringList& ResComponentImageKeys() const override { return m_resComponentImageKeys; }
    TkvStyleSheet* AlternatTreeList() const override { return m_alternatTreeList; }
    TkvStyle* Header1() const override { return m_header1; }
    TkvStyleSheet* GridServPlan() const override { return m_gridServPlan; }
    TkvStyleSheet* GridServReport() const override { return m_gridServReport; }

private:
    void LoadPictures(const QString& ASql, QList<QIcon>& AImages, QStringList& AKeys);
    // The style repository of the domain grids and its three sheets (kvDatModStyles.cpp).
    void CreateStyleSheets();
    std::map<QString, std::unique_ptr<kvdata::DataSet>> m_lookups;
    struct TkvKeptSettings {
        int PathTypes[4] = {kvDefaultMachineryPathType, kvDefaultResourcePathType, kvDefaultGroupPathType,
                            kvDefaultLocationPathType};
        QVariant DefaultValidityFrom = QVariant::fromValue(nullptr);
        bool UniqueProducerMarkLabel = false;
    };
    // The settings, read first when marked for reading; a failed read is told once and leaves
    // the defaults.
    const TkvKeptSettings& KeptSettings() const;
    mutable TkvKeptSettings m_settings;
    mutable bool m_settingsToRead = true;
    QVariant m_userResourceID = QVariant::fromValue(nullptr);
    QVariant m_userResourceName = QVariant::fromValue(nullptr);
    QString m_rootComponents;
    QList<QIcon> m_linkEntityTreeImages;
    QStringList m_componentImageKeys;
    QList<QIcon> m_resourceTreeImages;
    QStringList m_resComponentImageKeys;
    TkvStyleSheet* m_alternatTreeList = nullptr;
    TkvStyle* m_header1 = nullptr;
    TkvStyleSheet* m_gridServPlan = nullptr;
    TkvStyleSheet* m_gridServReport = nullptr;
};

// The one instance, created by the start-up; nullptr before. Setting it also installs it as the
// domain's IkvDomainGlobals.
TdmoGlobal* dmoGlobal();
void SetDmoGlobal(TdmoGlobal* AModule);

} // namespace kv

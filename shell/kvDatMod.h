#pragma once
// The application's data module, registered as module "MAIN": when the main window is built it
// creates the look-up datasets the domain forms share, finds the user's own resource and the root
// components, and loads the pictures of the component and resource trees.
#include "core/interfaces/kvCore_Interfaces.h"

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

class TdmoGlobal : public QObject, public IkvActionNotify, public IkvSingleFormDstBuilder {
    Q_OBJECT

public:
    explicit TdmoGlobal(QObject* AParent = nullptr);
    ~TdmoGlobal() override;

    // The look-ups of the data model, with the language id filled in.
    static QList<TkvLookupDef> LookupDefinitions(int ALangID);

    void Notify(const QString& AEvent, QObject* AParam) override;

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

    // Creates the look-ups (each on its own: one that fails is reported and the others stay),
    // the user's resource, the root components and the tree pictures. Returns the failures.
    QStringList LoadLookups();

    // How a look-up dataset is made (tests replace it); default: the database service.
    std::function<kvdata::DataSet*(const QString& ASql)> CreateDataSet;

    kvdata::DataSet* Lookup(const QString& AName) const;
    int LookupCount() const { return int(m_lookups.size()); }
    QVariant UserResourceID;
    QVariant UserResourceName;
    QString RootComponents;
    QList<QIcon> LinkEntityTreeImages;
    QStringList ComponentImageKeys;
    QList<QIcon> ResourceTreeImages;
    QStringList ResourceComponentImageKeys;

private:
    void LoadPictures(const QString& ASql, QList<QIcon>& AImages, QStringList& AKeys);
    std::map<QString, std::unique_ptr<kvdata::DataSet>> m_lookups;
};

// The one instance, created by the start-up; nullptr before.
TdmoGlobal* dmoGlobal();
void SetDmoGlobal(TdmoGlobal* AModule);

} // namespace kv

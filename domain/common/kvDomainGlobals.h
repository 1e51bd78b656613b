#pragma once
// What the application's data module keeps for every domain form: the plant's settings read after
// login (path forms, default validity, producer rule), the user's resource, the root components,
// the base date of stored times, the shared look-up datasets, the tree pictures and the style
// sheets of the domain grids. The shell's data module implements it and installs it at start-up;
// a domain form reads it through DomainGlobals() and never includes the shell.
#include <QDate>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvStyle;
class TkvStyleSheet;

// The shared look-ups by the names the domain forms use.
enum class TkvSharedLookup {
    Structures,
    StructureTypes,
    StructureComponents,
    Components,
    ComponentListForms,
    StandTypes,
    UserTypes,
    ResStructures,
    ResStructureTypes,
    ResStructureComponents,
    ResComponents,
    ResStandTypes,
    Unit,
    CostCentre,
    User,
    SubjectTypes,
    Sub2CatTypes,
    TranType,
    IntStatus,
    ExtStatus,
    Priority,
    WorkType,
    WorkTypeReason,
};

// The data module's name of a shared look-up ("dstCatStructures" ...).
QString SharedLookupName(TkvSharedLookup ALookup);

// Defaults of the settings while the plant leaves them unset.
inline constexpr int kvDefaultMachineryPathType = 5;
inline constexpr int kvDefaultResourcePathType = 5;
inline constexpr int kvDefaultGroupPathType = 2;
inline constexpr int kvDefaultLocationPathType = 2;

class IkvDomainGlobals {
public:
    virtual ~IkvDomainGlobals() = default;

    // ---- Settings (read after the look-up load, again whenever the plant's configuration page
    // saves): the path forms given to the path functions of the four trees.
    virtual int MachineryPathType() const = 0;
    virtual int ResourcePathType() const = 0;
    virtual int GroupPathType() const = 0;
    virtual int LocationPathType() const = 0;
    // The default start of new structure positions: a date, Null when the plant sets none.
    virtual QVariant DefaultValidityFrom() const = 0;
    // Default producer and mark label must be unique.
    virtual bool UniqueProducerMarkLabel() const = 0;
    // The resource of the logged-in user; Null when there is none.
    virtual QVariant UserResourceID() const = 0;
    // The ids of the components that are roots of the user's tree, joined by ",".
    virtual QString UserRootComponents() const = 0;
    // The day on which times of day and durations of documents are stored.
    static QDate TimeBase() { return QDate(2003, 1, 1); }
    static QDateTime TimeBaseDateTime() { return QDateTime(TimeBase(), QTime(0, 0)); }

    // ---- Shared look-ups: created once after login, opened by the forms that use them; a form
    // that re-points one while its list is open sets the statement back. nullptr when the look-up
    // could not be made.
    virtual kvdata::DataSet* Lookup(const QString& AName) const = 0;
    kvdata::DataSet* Lookup(TkvSharedLookup ALookup) const { return Lookup(SharedLookupName(ALookup)); }
    kvdata::DataSet* StructuresLookup() const { return Lookup(TkvSharedLookup::Structures); }
    kvdata::DataSet* StructureTypesLookup() const { return Lookup(TkvSharedLookup::StructureTypes); }
    kvdata::DataSet* StructureComponentsLookup() const {
        return Lookup(TkvSharedLookup::StructureComponents);
    }
    kvdata::DataSet* ComponentsLookup() const { return Lookup(TkvSharedLookup::Components); }
    kvdata::DataSet* ComponentListFormsLookup() const { return Lookup(TkvSharedLookup::ComponentListForms); }
    kvdata::DataSet* StandTypesLookup() const { return Lookup(TkvSharedLookup::StandTypes); }
    kvdata::DataSet* UserTypesLookup() const { return Lookup(TkvSharedLookup::UserTypes); }
    kvdata::DataSet* ResStructuresLookup() const { return Lookup(TkvSharedLookup::ResStructures); }
    kvdata::DataSet* ResStructureTypesLookup() const { return Lookup(TkvSharedLookup::ResStructureTypes); }
    kvdata::DataSet* ResStructureComponentsLookup() const {
        return Lookup(TkvSharedLookup::ResStructureComponents);
    }
    kvdata::DataSet* ResComponentsLookup() const { return Lookup(TkvSharedLookup::ResComponents); }
    kvdata::DataSet* ResStandTypesLookup() const { return Lookup(TkvSharedLookup::ResStandTypes); }
    kvdata::DataSet* UnitLookup() const { return Lookup(TkvSharedLookup::Unit); }
    kvdata::DataSet* CostCentreLookup() const { return Lookup(TkvSharedLookup::CostCentre); }
    kvdata::DataSet* UserLookup() const { return Lookup(TkvSharedLookup::User); }
    kvdata::DataSet* SubjectTypesLookup() const { return Lookup(TkvSharedLookup::SubjectTypes); }
    kvdata::DataSet* Sub2CatTypesLookup() const { return Lookup(TkvSharedLookup::Sub2CatTypes); }
    // Document types; opened here when closed.
    kvdata::DataSet* TranTypeLookup() const;
    kvdata::DataSet* IntStatusLookup() const { return Lookup(TkvSharedLookup::IntStatus); }
    kvdata::DataSet* ExtStatusLookup() const { return Lookup(TkvSharedLookup::ExtStatus); }
    kvdata::DataSet* PriorityLookup() const { return Lookup(TkvSharedLookup::Priority); }
    kvdata::DataSet* WorkTypeLookup() const { return Lookup(TkvSharedLookup::WorkType); }
    kvdata::DataSet* WorkTypeReasonLookup() const { return Lookup(TkvSharedLookup::WorkTypeReason); }

    // ---- Pictures of the production-line and resource trees: the image of a component is at the
    // position of its id in the keys (index + 1; 0 for a component without picture).
    virtual const QList<QIcon>& LinkEntityTreeImages() const = 0;
    virtual const QStringList& ComponentImageKeys() const = 0;
    virtual const QList<QIcon>& ResourceTreeImages() const = 0;
    virtual const QStringList& ResComponentImageKeys() const = 0;

    // ---- Style sheets of the domain grids: the tree lists of alternative structures with their
    // column-header style, and the banded views of the order and report lists.
    virtual TkvStyleSheet* AlternatTreeList() const = 0;
    virtual TkvStyle* Header1() const = 0;
    virtual TkvStyleSheet* GridServPlan() const = 0;
    virtual TkvStyleSheet* GridServReport() const = 0;
};

// The installed instance; nullptr before start-up installs one (and in tests that install none).
IkvDomainGlobals* DomainGlobals();
void SetDomainGlobals(IkvDomainGlobals* AGlobals);

} // namespace kv

/*
 * Keeps the process-wide references to the framework's services in one lazily built Globals object
 * and hands them out through free accessor functions. An accessor returns the held instance, or
 * has the installed factory make one first, so a factory or an instance must be installed before
 * the first call. The form registry and the main form are held as weak pointers, so they read as
 * null once destroyed elsewhere. The second-interface accessors cast what the first ones return.
 * The dataset helpers at the end reach the database service through DB().
 */
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include <QObject>
#include <QPointer>

namespace kv {

namespace {

// One service reference and the factory that fills it on first use.
template <class I> struct ServiceSlot {
    std::shared_ptr<I> instance;
    // Kept after use and untouched by Release, so the next Get after a release builds a fresh
    // instance.
    TkvServiceFactory<I> factory;

    I* Get(const char* AName) {
        // The reference is still empty while the factory runs, so a factory must not call the
        // accessor it is filling. A null result is not remembered: Get throws, and the next call
        // tries the factory again.
        if (!instance && factory) instance = factory();
        if (!instance) throw EkvServiceNotInstalled(QString::fromLatin1(AName));
        return instance.get();
    }
    // Releases the reference; the object goes when its last owner lets it go.
    void Release() {
        // The slot is emptied before the object can be destroyed, so a destructor that asks HasApp
        // or its like already gets false.
        std::shared_ptr<I> old = std::move(instance);
        instance.reset();
        old.reset();
    }
};

// The form registry reference: the registry object (owned by the socket unless a Qt parent owns
// it) and its IkvForms.
struct FormsSlot {
    QPointer<QObject> object;
    // Points into object and dangles once that is destroyed; read it through Get, which checks
    // object first.
    IkvForms* forms = nullptr;

    IkvForms* Get() const { return object ? forms : nullptr; }
    void Release() {
        QPointer<QObject> obj = object;
        object.clear();
        forms = nullptr;
        if (obj && !obj->parent()) delete obj.data();
    }
};

struct Globals {
    ServiceSlot<IkvApp> app;
    ServiceSlot<IkvDB> db;
    ServiceSlot<IkvTools> tools;
    std::shared_ptr<IkvAppSocket> socket;
    FormsSlot forms;
    QPointer<QObject> mainForm;

    void Clear() {
        // The registry goes first, while the services its destructor may use are still held.
        // Factories and mainForm are left as they are.
        forms.Release();
        app.Release();
        db.Release();
        tools.Release();
        socket.reset();
    }
    ~Globals() { Clear(); }
};

Globals& G() {
    // Built on first use, so installers may run during static initialisation of other units.
    static Globals g;
    return g;
}

} // namespace

IkvApp* App() {
    return G().app.Get("application (IkvApp)");
}
IkvDB* DB() {
    return G().db.Get("database (IkvDB)");
}
IkvTools* Tools() {
    return G().tools.Get("tools (IkvTools)");
}

IkvAppSocket* AppSocket() {
    if (!G().socket) G().socket = std::make_shared<TkvAppSocket>();
    return G().socket.get();
}

IkvForms* Forms() {
    return G().forms.Get();
}

void SetAppFactory(TkvServiceFactory<IkvApp> AFactory) {
    G().app.factory = std::move(AFactory);
}
void SetDBFactory(TkvServiceFactory<IkvDB> AFactory) {
    G().db.factory = std::move(AFactory);
}
void SetToolsFactory(TkvServiceFactory<IkvTools> AFactory) {
    G().tools.factory = std::move(AFactory);
}

void SetApp(std::shared_ptr<IkvApp> AInstance) {
    // Only the instance is replaced. After SetApp with an empty pointer, a factory still installed
    // makes App() create a new service.
    G().app.Release();
    G().app.instance = std::move(AInstance);
}
void SetDB(std::shared_ptr<IkvDB> AInstance) {
    G().db.Release();
    G().db.instance = std::move(AInstance);
}
void SetTools(std::shared_ptr<IkvTools> AInstance) {
    G().tools.Release();
    G().tools.instance = std::move(AInstance);
}

bool HasApp() {
    return static_cast<bool>(G().app.instance);
}
bool HasDB() {
    return static_cast<bool>(G().db.instance);
}
bool HasTools() {
    return static_cast<bool>(G().tools.instance);
}

void ClearServiceGlobals() {
    G().Clear();
}

void TkvAppSocket::RegisterForms(QObject* AInstance) {
    FormsSlot& slot = G().forms;
    if (slot.Get()) return; // the first registry stays
    if (!AInstance) return;
    // A cross-cast: the object's class must derive from both QObject and IkvForms.
    if (IkvForms* forms = dynamic_cast<IkvForms*>(AInstance)) {
        slot.object = AInstance;
        slot.forms = forms;
        return;
    }
    if (!AInstance->parent()) delete AInstance; // not a registry: freed, the reference stays empty
}

void SetMainForm(QObject* AForm) {
    G().mainForm = AForm;
}
QObject* GetMainForm() {
    return G().mainForm.data();
}
IkvMainForm* MainFormIntf() {
    return IntfCast<IkvMainForm>(G().mainForm.data());
}

IkvAppSys* AppSys() {
    // Goes through App(), so this call too may create the service or raise EkvServiceNotInstalled.
    return IntfCast<IkvAppSys>(App());
}
IkvToolsSys* ToolsSys() {
    return IntfCast<IkvToolsSys>(Tools());
}
IkvDBSys* DBSys() {
    return IntfCast<IkvDBSys>(DB());
}
IkvFormsSys* FormsSys() {
    return IntfCast<IkvFormsSys>(Forms());
}

namespace detail {

IkvDS* AsDSOfLink(IkvDataSetLink* ALink, bool ASilent) {
    IkvDS* ds = ALink ? ALink->GetDS() : nullptr;
    if (!ds && !ASilent) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
    return ds;
}

IkvDEO* AsDEOOfLink(IkvDataSetLink* ALink, bool ASilent) {
    // The IkvDEO is found by casting the link's IkvDS, since one object answers both.
    IkvDEO* deo = ALink ? Supports<IkvDEO>(ALink->GetDS()) : nullptr;
    if (!deo && !ASilent) throw Exception(QStringLiteral("Unsupported IkvDEO typecast."));
    return deo;
}

} // namespace detail

// ------------------------------------------------------------------ TkvDSFactoryPool

kvdata::DataSet* TkvDSFactoryPool::CreateDataSet(const QString& AConnectionID) {
    if (AConnectionID.isEmpty()) return DB()->CreateDataSet(QString(), false, true);
    qsizetype i = -1;
    // m_ids and m_factories run in parallel, so the index found here also picks the factory. After
    // a first use of "Sales", a request for "SALES" stops at index 0 and shares its factory.
    for (qsizetype k = 0; k < m_ids.size() && i < 0; ++k)
        if (m_ids.at(k).compare(AConnectionID, Qt::CaseInsensitive) == 0) i = k;
    IkvDSFactory* factory;
    if (i >= 0) {
        factory = m_factories[static_cast<size_t>(i)].get();
    } else {
        std::shared_ptr<IkvDSFactory> created = DB()->CreateConnectionFactory(AConnectionID);
        // Thrown before either list grows, which keeps them equally long.
        if (!created)
            throw Exception(QStringLiteral("Connection '%1' has no dataset factory.").arg(AConnectionID));
        m_ids.append(AConnectionID);
        m_factories.push_back(created);
        factory = created.get();
    }
    return factory->CreateDataSet(QString(), false, true);
}

// ------------------------------------------------------------------ TkvDSAbstractData

bool TkvDSAbstractData::IsEmpty() {
    // bof and eof are asked only of an active dataset. The pointer is not tracked, so the dataset
    // must outlive this view.
    return !m_dataSet || !m_dataSet->isActive() || (m_dataSet->bof() && m_dataSet->eof());
}

bool TkvDSAbstractData::FieldExists(const QString& AFieldName) {
    return m_dataSet && m_dataSet->findField(AFieldName) != nullptr;
}

QVariant TkvDSAbstractData::GetFieldValue(const QString& AFieldName) {
    if (!m_dataSet) throw Exception(QStringLiteral("Field '%1' not found").arg(AFieldName));
    return m_dataSet->fieldByName(AFieldName).value();
}

IkvDSFactory* TkvDSAbstractData::GetFactory() {
    return AsDEO(m_dataSet)->GetFactory();
}

} // namespace kv

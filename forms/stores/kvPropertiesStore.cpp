/*
 * Pairs live components with the property paths that make up their layout, and turns those pairs
 * into one blob and back. Add checks the component's name and watches the component for
 * destruction, which removes its entry again. SaveToBlob takes a snapshot of the entries as named
 * rows, and RestoreFromBlob finds the rows by the same names and applies them. In both directions
 * the hook, when set, runs before and after a component's own properties. A storage numbers such
 * stores by their position.
 */
#include "forms/stores/kvPropertiesStore.h"

#include "controls/base/kvPropertyPath.h"
#include "core/util/kvTypes.h"
#include "platform/common/ScopeExit.h"

#include <QWidget>

namespace kv {

namespace {
// Rows of a layout blob.
const QString kName = QStringLiteral("Name");
const QString kStore = QStringLiteral("Store");
const QString kBefore = QStringLiteral("StoreBefore");
const QString kAfter = QStringLiteral("StoreAfter");
// A widget's width and height read as properties but are set by resizing.
void WriteWidgetSize(QObject* AComponent, const QString& APath, const QString& AText) {
    auto* widget = qobject_cast<QWidget*>(AComponent);
    bool ok = false;
    const int value = AText.toInt(&ok);
    // Text that is not a whole number leaves the size alone.
    if (!widget || !ok) return;
    if (APath.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
        widget->resize(value, widget->height());
    if (APath.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0)
        widget->resize(widget->width(), value);
}

} // namespace

void TkvPropertiesStoreComponent::SetComponent(QObject* AComponent) {
    // Also covers nullptr on a fresh entry, which therefore stays without component and skips the
    // name checks.
    if (AComponent == m_component) return;
    if (AComponent) {
        const QString name = AComponent->objectName();
        if (name.isEmpty()) throw Exception(QStringLiteral("Blank Component.Name is not allowed!"));
        // The entry itself is left out of the check. Adding one object twice fails here too,
        // because its first entry already holds the name.
        if (!m_store->IsComponentNameFree(name, this))
            throw Exception(QStringLiteral("Duplication of Component.Name ('%1') is not allowed!").arg(name));
    }
    m_component = AComponent;
    // The raw address is kept because QPointer is already cleared when destroyed is emitted. It
    // serves only for comparison in Refers and must not be dereferenced.
    m_raw = AComponent;
    if (AComponent) m_store->Watch(AComponent);
}

// The fallback name depends on the position: an unnamed entry at index 2 becomes "Component2", and
// finds its row again only while it stays at index 2.
QString TkvPropertiesStoreComponent::ObjectName(int AIndex) const {
    if (m_component && !m_component->objectName().isEmpty()) return m_component->objectName();
    return QStringLiteral("Component%1").arg(AIndex);
}

QVariantMap TkvPropertiesStoreComponent::Snapshot() const {
    QVariantMap values;
    if (!m_component) return values;
    // A path listed twice ends up as one key in the map.
    for (const QString& path : Paths) {
        bool ok = false;
        const QString text = ReadPropertyPathText(m_component, path, &ok);
        if (ok) values.insert(path, text);
    }
    return values;
}

void TkvPropertiesStoreComponent::Apply(const QVariantMap& AValues) const {
    if (!m_component) return;
    // Paths in the entry's order; the stored map may lack some or hold paths no longer listed.
    for (const QString& path : Paths) {
        const auto it = AValues.constFind(path);
        if (it == AValues.constEnd()) continue;
        // A path the general writer refuses gets a second try as a widget size. For paths other
        // than Width and Height that second try changes nothing.
        if (!WritePropertyPathText(m_component, path, it->toString(), m_component->parent()))
            WriteWidgetSize(m_component, path, it->toString());
    }
}

TkvPropertiesStore::~TkvPropertiesStore() {
    Clear();
}

// The entry joins the list before its component is set, so a raised name error has to take it out
// again; the scope guard does that unless released. The returned pointer survives growth of the
// vector, since the entries are allocated separately, but not the removal of the entry.
TkvPropertiesStoreComponent* TkvPropertiesStore::Add(QObject* AComponent) {
    m_entries.push_back(std::make_unique<TkvPropertiesStoreComponent>(this));
    TkvPropertiesStoreComponent* entry = m_entries.back().get();
    kvp::ScopeExit dropOnError([&] { m_entries.pop_back(); });
    entry->SetComponent(AComponent);
    dropOnError.release();
    return entry;
}

TkvPropertiesStoreComponent* TkvPropertiesStore::Find(QObject* AComponent) const {
    // Without this test nullptr would match the first entry that has no component.
    if (!AComponent) return nullptr;
    for (const auto& e : m_entries)
        if (e->Component() == AComponent) return e.get();
    return nullptr;
}

// Entries without a live component hold no name, so they never block one.
bool TkvPropertiesStore::IsComponentNameFree(const QString& AName,
                                             const TkvPropertiesStoreComponent* AExcept) const {
    for (const auto& e : m_entries)
        if (e.get() != AExcept && e->Component() &&
            e->Component()->objectName().compare(AName, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

void TkvPropertiesStore::Clear() {
    // Disconnecting first keeps a component that outlives its entry from calling back into this
    // store.
    for (const auto& e : m_entries)
        if (e->Component()) disconnect(e->Component(), &QObject::destroyed, this, nullptr);
    m_entries.clear();
}

void TkvPropertiesStore::Watch(QObject* AComponent) {
    // The unique connection keeps one callback per component even when it is watched again.
    connect(AComponent, &QObject::destroyed, this, &TkvPropertiesStore::ComponentDestroyed,
            Qt::UniqueConnection);
}

void TkvPropertiesStore::ComponentDestroyed(QObject* AComponent) {
    // Component() is already null at this point, so the entry is found through the raw address.
    // The entries behind it move up by one index.
    std::erase_if(m_entries, [AComponent](const auto& e) { return e->Refers(AComponent); });
}

QByteArray TkvPropertiesStore::SaveToBlob() const {
    if (m_entries.empty()) return QByteArray();
    TkvStoreTable table;
    table.Kind = TkvStoreKind::Layout;
    QStringList written;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TkvPropertiesStoreComponent& e = *m_entries[i];
        const QString name = e.ObjectName(int(i));
        // Two entries of one name: the first is written.
        if (written.contains(name)) continue;
        written << name;
        QVariantMap before, after;
        // The hook runs ahead of the snapshot, so whatever it changes on the component is included
        // in the stored values.
        if (Hook) Hook(TkvStoreHookMode::WriteBefore, e.Component(), before);
        const QVariantMap store = e.Snapshot();
        if (Hook) Hook(TkvStoreHookMode::WriteAfter, e.Component(), after);
        QVariantMap row{{kName, name}, {kStore, store}};
        // Empty records are left out of the row; on reading, the missing key gives an empty map
        // again.
        if (!before.isEmpty()) row.insert(kBefore, before);
        if (!after.isEmpty()) row.insert(kAfter, after);
        table.Rows << row;
    }
    return WriteStoreTable(table);
}

TkvBlobState TkvPropertiesStore::RestoreFromBlob(const QByteArray& ABlob) {
    TkvStoreTable table;
    const TkvBlobState state = ReadStoreTable(ABlob, TkvStoreKind::Layout, table);
    if (state != TkvBlobState::Ok) return state;
    // Entries drive the search: a row without an entry is ignored, and an entry without a row
    // keeps its current properties and gets no hook call.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TkvPropertiesStoreComponent& e = *m_entries[i];
        const QString name = e.ObjectName(int(i));
        // Names match ignoring case, so a rename that changes only case keeps the layout.
        for (const QVariantMap& row : table.Rows) {
            if (row.value(kName).toString().compare(name, Qt::CaseInsensitive) != 0) continue;
            QVariantMap before = row.value(kBefore).toMap();
            QVariantMap after = row.value(kAfter).toMap();
            if (Hook) Hook(TkvStoreHookMode::ReadBefore, e.Component(), before);
            e.Apply(row.value(kStore).toMap());
            if (Hook) Hook(TkvStoreHookMode::ReadAfter, e.Component(), after);
            // The first matching row wins.
            break;
        }
    }
    return state;
}

TkvStorage::TkvStorage(QObject* AParent) : QObject(AParent) {
    AddStore();
}

// Returns the new store's index. The constructor has already taken 0, so the first call from
// outside gives 1.
int TkvStorage::AddStore() {
    m_stores.push_back(std::make_unique<TkvPropertiesStore>());
    return int(m_stores.size()) - 1;
}

void TkvStorage::DeleteStore(int AIndex) {
    // Later stores move down: after deleting 1 of 0, 1 and 2, the former store 2 answers to 1. An
    // index out of range is ignored here, while GetStore raises.
    if (AIndex >= 0 && AIndex < GetStoreCount()) m_stores.erase(m_stores.begin() + AIndex);
}

TkvPropertiesStore* TkvStorage::GetStore(int AIndex) const {
    if (AIndex < 0 || AIndex >= GetStoreCount())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return m_stores[size_t(AIndex)].get();
}

bool TkvStorage::StoresComponent(const QList<int>& AIndexes, QObject* AComponent) const {
    // Indexes out of range are skipped rather than raised, so callers may list stores that do not
    // exist.
    for (int i : AIndexes)
        if (i >= 0 && i < GetStoreCount() && m_stores[size_t(i)]->ContainsComponent(AComponent)) return true;
    return false;
}

} // namespace kv

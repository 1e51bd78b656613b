#pragma once
// Layout stores: entries of a live component and the property paths that make up its stored
// layout ("Width", "OptionsView.Footer"), read and written through the kit's property paths.
// A store turns its entries into one blob (kvStoreFormat) and applies a blob back; a storage
// holds the numbered stores of one form.
#include "forms/stores/kvStoreFormat.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <vector>

namespace kv {

class TkvPropertiesStore;

// One component of a store with its property paths (in order; duplicates allowed).
class TkvPropertiesStoreComponent {
public:
    explicit TkvPropertiesStoreComponent(TkvPropertiesStore* AStore) : m_store(AStore) {}
    QObject* Component() const { return m_component; }
    // Raises "Blank Component.Name is not allowed!" or the duplication message.
    void SetComponent(QObject* AComponent);
    QStringList Paths;
    // True for the component AObject was registered with (also while it is being destroyed).
    bool Refers(const QObject* AObject) const { return m_raw && m_raw == AObject; }

    // The entry's name inside a blob: the component's name, else "Component" + index.
    QString ObjectName(int AIndex) const;
    // Path -> value text of every path that resolves.
    QVariantMap Snapshot() const;
    // Writes the stored texts back; paths that no longer resolve are skipped.
    void Apply(const QVariantMap& AValues) const;

private:
    TkvPropertiesStore* m_store;
    QPointer<QObject> m_component;
    const QObject* m_raw = nullptr;
};

// Extra records written before and after a component's properties (modes as in the hook).
enum class TkvStoreHookMode { ReadBefore = 0, ReadAfter = 1, WriteBefore = 2, WriteAfter = 3 };
using TkvStoreHook = std::function<void(TkvStoreHookMode AMode, QObject* AComponent, QVariantMap& ARecord)>;

class TkvPropertiesStore : public QObject {
    Q_OBJECT
public:
    explicit TkvPropertiesStore(QObject* AParent = nullptr) : QObject(AParent) {}
    ~TkvPropertiesStore() override;

    // A new entry for AComponent (nullptr: an entry without component).
    TkvPropertiesStoreComponent* Add(QObject* AComponent);
    int Count() const { return int(m_entries.size()); }
    TkvPropertiesStoreComponent* Entry(int AIndex) const { return m_entries[size_t(AIndex)].get(); }
    TkvPropertiesStoreComponent* Find(QObject* AComponent) const;
    bool ContainsComponent(QObject* AComponent) const { return Find(AComponent) != nullptr; }
    // False when an entry's component has that name (case-insensitive).
    bool IsComponentNameFree(const QString& AName,
                             const TkvPropertiesStoreComponent* AExcept = nullptr) const;
    void Clear();

    // The blob of the entries; empty when the store has none.
    QByteArray SaveToBlob() const;
    // Applies a blob; the state of the reading (nothing is applied unless Ok).
    TkvBlobState RestoreFromBlob(const QByteArray& ABlob);

    TkvStoreHook Hook;

private:
    friend class TkvPropertiesStoreComponent;
    void Watch(QObject* AComponent);
    void ComponentDestroyed(QObject* AComponent);
    std::vector<std::unique_ptr<TkvPropertiesStoreComponent>> m_entries;
};

// The numbered stores of a form; store 0 exists from the start.
class TkvStorage : public QObject {
    Q_OBJECT
public:
    explicit TkvStorage(QObject* AParent = nullptr);
    int AddStore();
    void DeleteStore(int AIndex);
    TkvPropertiesStore* GetStore(int AIndex) const;
    int GetStoreCount() const { return int(m_stores.size()); }
    // True when one of the listed stores holds the component, checked in list order.
    bool StoresComponent(const QList<int>& AIndexes, QObject* AComponent) const;

private:
    std::vector<std::unique_ptr<TkvPropertiesStore>> m_stores;
};

} // namespace kv

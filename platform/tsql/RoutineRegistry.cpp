/*
 * Keeps the process-wide tables of scalar routines, table routines and procedures, looked up by a
 * name without schema, brackets or case. Adding goes through put and lookup through get, which
 * share one read-write lock, so threads can look up while another registers. A lookup returns a
 * bare pointer that is used after the lock is released; this works because a replaced definition
 * is set aside and not destroyed.
 */
#include "platform/tsql/Runtime.h"
#include <memory>
#include <QHash>
#include <QReadWriteLock>
#include <vector>

namespace tsql {

// Definitions live in shared_ptr nodes that are never freed while the process
// runs, so the pointers handed out stay valid after a name is registered again.
struct RoutineRegistry::Data {
    // mutable, because the const lookups must lock it too; it covers all the containers below.
    mutable QReadWriteLock lock;
    QHash<QString, std::shared_ptr<ScalarRoutineDef>> scalars;
    QHash<QString, std::shared_ptr<TableRoutineDef>> tables;
    QHash<QString, std::shared_ptr<ProcedureDef>> procedures;
    // shared_ptr<void> holds definitions of any of the three types and still destroys each one as
    // its own type.
    std::vector<std::shared_ptr<void>> replaced;
};

namespace {
// Cutting at the dot comes first, so that "[dbo].[GetX]" leaves "[GetX]" for the bracket test and
// ends as "getx".
QString key(const QString& name) {
    QString n = name.trimmed();
    // "dbo.X" and "[dbo].[X]" name the same routine as "X".
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']'))) n = n.mid(1, n.size() - 2);
    return n.toCaseFolded();
}

template <typename Def>
void put(QReadWriteLock& rw, std::vector<std::shared_ptr<void>>& replaced,
         QHash<QString, std::shared_ptr<Def>>& map, Def def) {
    QWriteLocker lock(&rw);
    const QString k = key(def.name);
    auto it = map.find(k);
    // The old node must be saved before insert drops the map's reference to it. A new node is made
    // instead of assigning to the old one, which others may be reading without the lock.
    if (it != map.end()) replaced.push_back(it.value());
    map.insert(k, std::make_shared<Def>(std::move(def)));
}

template <typename Def>
const Def* get(QReadWriteLock& rw, const QHash<QString, std::shared_ptr<Def>>& map, const QString& name) {
    QReadLocker lock(&rw);
    auto it = map.constFind(key(name));
    return it == map.constEnd() ? nullptr : it.value().get();
}
} // namespace

RoutineRegistry& RoutineRegistry::instance() {
    static RoutineRegistry registry;
    return registry;
}

RoutineRegistry::Data* RoutineRegistry::d() {
    // Built on first use, so routines can be added from static initialisers in other source files,
    // whatever their order.
    static Data data;
    return &data;
}

const RoutineRegistry::Data* RoutineRegistry::d() const {
    return const_cast<RoutineRegistry*>(this)->d();
}

void RoutineRegistry::add(ScalarRoutineDef def) {
    put(d()->lock, d()->replaced, d()->scalars, std::move(def));
}
void RoutineRegistry::add(TableRoutineDef def) {
    put(d()->lock, d()->replaced, d()->tables, std::move(def));
}
void RoutineRegistry::add(ProcedureDef def) {
    put(d()->lock, d()->replaced, d()->procedures, std::move(def));
}

const ScalarRoutineDef* RoutineRegistry::scalar(const QString& name) const {
    return get(d()->lock, d()->scalars, name);
}
const TableRoutineDef* RoutineRegistry::table(const QString& name) const {
    return get(d()->lock, d()->tables, name);
}
const ProcedureDef* RoutineRegistry::procedure(const QString& name) const {
    return get(d()->lock, d()->procedures, name);
}

// Returns the names as they were registered, not the folded keys, in the hash's unspecified order.
// The lock ends with the call, so each name has to be looked up again for its definition.
QStringList RoutineRegistry::scalarNames() const {
    QReadLocker lock(&d()->lock);
    QStringList out;
    for (const auto& def : d()->scalars)
        out << def->name;
    return out;
}

QStringList RoutineRegistry::tableNames() const {
    QReadLocker lock(&d()->lock);
    QStringList out;
    for (const auto& def : d()->tables)
        out << def->name;
    return out;
}

} // namespace tsql

/*
 * Holds named values in insertion order, with event subscriptions in TkvProperties and a form name
 * in TkvParams. Lookups are linear scans that ignore case, and SetValue updates or appends, which
 * keeps one entry per name for single settings and for Assign alike. TkvProperties has a second
 * list, where an event stays only while it has a handler. Each derived Assign runs the base copy
 * first, then adds its own part if the source is of its class.
 */
#include "core/util/kvProperties.h"

namespace kv {

// ------------------------------------------------------------------ TkvBaseProperties

TkvBaseProperties::TkvBaseProperties() = default;
TkvBaseProperties::~TkvBaseProperties() = default;

TkvBaseProperties* TkvBaseProperties::NewInstance() const {
    return new TkvBaseProperties();
}

int TkvBaseProperties::IndexOfName(const QString& AName) const {
    for (int i = 0; i < Count(); ++i)
        if (m_items[i]->Name.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Merges rather than replaces: entries missing from the source stay. {A=1, B=2} assigned from
// {b=3, C=4} becomes {A=1, B=3, C=4}. Call Clear first for an exact copy.
void TkvBaseProperties::Assign(const TkvBaseProperties* ASource) {
    if (!ASource || ASource == this) return;
    for (const auto& item : ASource->m_items)
        SetValue(item->Name, item->Value);
}

bool TkvBaseProperties::Exists(const QString& AName) const {
    return IndexOfName(AName) >= 0;
}

bool TkvBaseProperties::IsEmpty() const {
    return m_items.empty();
}

QVariant TkvBaseProperties::GetValue(const QString& AName) const {
    const int i = IndexOfName(AName);
    return i >= 0 ? m_items[i]->Value : Null();
}

void TkvBaseProperties::SetValue(const QString& AName, const QVariant& AValue) {
    const int i = IndexOfName(AName);
    if (i >= 0) {
        // The stored name keeps its first spelling; only the value changes.
        m_items[i]->Value = AValue;
        return;
    }
    auto item = std::make_unique<TkvProperty>();
    item->Name = AName;
    item->Value = AValue;
    m_items.push_back(std::move(item));
}

QObject* TkvBaseProperties::GetObject(const QString& AName) const {
    const QVariant v = GetValue(AName);
    // The type must be exactly QObject*, the one SetObject stores. The integer 0 it writes for nil
    // therefore reads back as nullptr.
    if (v.typeId() == QMetaType::QObjectStar) return v.value<QObject*>();
    return nullptr;
}

// Storing nil keeps the entry, so Exists stays true while GetObject gives nullptr.
void TkvBaseProperties::SetObject(const QString& AName, QObject* AObject) {
    if (AObject)
        SetValue(AName, QVariant::fromValue<QObject*>(AObject));
    else
        SetValue(AName, QVariant(static_cast<int>(0)));
}

QString TkvBaseProperties::GetName(int AIndex) const {
    if (AIndex < 0 || AIndex >= Count()) return QString();
    return m_items[AIndex]->Name;
}

void TkvBaseProperties::Clear() {
    m_items.clear();
}

// ------------------------------------------------------------------ TkvProperties

TkvProperties::TkvProperties() = default;

TkvProperties::~TkvProperties() {
    // Handler lists, then the name list, then (in the base) the values.
    for (auto& e : m_events)
        e.Handlers.clear();
    m_events.clear();
}

TkvBaseProperties* TkvProperties::NewInstance() const {
    return new TkvProperties();
}

int TkvProperties::IndexOfEvent(const QString& AEvent) const {
    for (int i = 0; i < EventCount(); ++i)
        if (m_events[i].Name.compare(AEvent, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Subscriptions are added to those already here, and Subscribe drops the ones this bag already
// has. A source that is not a TkvProperties contributes values only.
void TkvProperties::Assign(const TkvBaseProperties* ASource) {
    if (!ASource || ASource == this) return;
    TkvBaseProperties::Assign(ASource);
    if (const auto* src = dynamic_cast<const TkvProperties*>(ASource)) {
        // Copy first: the source's lists are read while this bag changes (harmless, but clear).
        const std::vector<EventEntry> events = src->m_events;
        for (const EventEntry& e : events)
            for (const TkvPropertyEvent& h : e.Handlers)
                Subscribe(e.Name, h);
    }
}

bool TkvProperties::IsEmpty() const {
    return TkvBaseProperties::IsEmpty() && m_events.empty();
}

// The meaning of the result depends on the branch. In an empty bag the first handler of an event
// returns 0 (the event's position), a second handler returns 1 (its own position), and the first
// one subscribed again returns 1 (position 0 plus one).
int TkvProperties::Subscribe(const QString& AEvent, const TkvPropertyEvent& AHandler) {
    const int e = IndexOfEvent(AEvent);
    if (e < 0) {
        m_events.push_back(EventEntry{AEvent, {AHandler}});
        return EventCount() - 1;
    }
    auto& handlers = m_events[e].Handlers;
    for (int i = 0; i < static_cast<int>(handlers.size()); ++i)
        if (handlers[i] == AHandler) return i + 1;
    handlers.push_back(AHandler);
    return static_cast<int>(handlers.size()) - 1;
}

void TkvProperties::Unsubscribe(const QString& AEvent, const TkvPropertyEvent& AHandler) {
    const int e = IndexOfEvent(AEvent);
    if (e < 0) return;
    auto& handlers = m_events[e].Handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it) {
        if (*it == AHandler) {
            handlers.erase(it);
            break;
        }
    }
    // Dropping the emptied entry is what lets IsEmpty and EventCount look at m_events alone. It
    // also moves later events down by one, so positions returned earlier by Subscribe may no
    // longer fit.
    if (handlers.empty()) m_events.erase(m_events.begin() + e);
}

// Because of the snapshot, a handler unsubscribed during the round is still called in it, and one
// subscribed during the round waits for the next. The objects behind the handlers must therefore
// outlive the round. Empty handlers are skipped.
void TkvProperties::FireEvent(const QString& AEvent, QObject* AParam) {
    const int e = IndexOfEvent(AEvent);
    if (e < 0) return;
    // A handler may subscribe or unsubscribe while the round runs: call a snapshot.
    const std::vector<TkvPropertyEvent> handlers = m_events[e].Handlers;
    for (const TkvPropertyEvent& h : handlers)
        if (h) h(AParam);
}

QString TkvProperties::EventName(int AIndex) const {
    if (AIndex < 0 || AIndex >= EventCount()) return QString();
    return m_events[AIndex].Name;
}

int TkvProperties::HandlerCount(const QString& AEvent) const {
    const int e = IndexOfEvent(AEvent);
    return e < 0 ? 0 : static_cast<int>(m_events[e].Handlers.size());
}

// ------------------------------------------------------------------ TkvParams

TkvBaseProperties* TkvParams::NewInstance() const {
    return new TkvParams();
}

void TkvParams::Assign(const TkvBaseProperties* ASource) {
    if (!ASource || ASource == this) return;
    TkvBaseProperties::Assign(ASource);
    // A source that is a plain bag leaves FormName as it was.
    if (const auto* src = dynamic_cast<const TkvParams*>(ASource)) FormName = src->FormName;
}

} // namespace kv

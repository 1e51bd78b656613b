/*
 * Stores keys and values back to back in one growing text, with entries that hold their offsets
 * and a hash table whose slots point to entries. Look-up and insertion share one probe, which ends
 * only at a match or an empty slot, so insertion grows the table before probing.
 */
#include "schema/routines/TextMemo.h"

namespace schema::routines {

// Needs a table that is not empty. Its size is a power of two, so the mask does for a modulo: with
// 256 slots, hash 300 starts at slot 44 and goes on to 45.
size_t TextMemo::slotOf(QStringView key, size_t hash) const {
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.entry < 0 || (slot.hash == hash && keyOf(m_entries[size_t(slot.entry)]) == key)) return i;
    }
}

void TextMemo::grow() {
    std::vector<Slot> table(m_slots.empty() ? 256 : m_slots.size() * 2);
    const size_t mask = table.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.entry < 0) continue;
        size_t i = slot.hash & mask;
        while (table[i].entry >= 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_slots = std::move(table);
}

std::optional<QString> TextMemo::find(QStringView key) const {
    if (m_entries.empty()) return std::nullopt;
    const Slot& slot = m_slots[slotOf(key, qHash(key))];
    if (slot.entry < 0) return std::nullopt;
    const Entry& e = m_entries[size_t(slot.entry)];
    if (e.valueLength < 0) return QString();
    if (e.valueLength == 0) return QStringLiteral(""); // empty, not none
    return QStringView(m_text).mid(e.valueAt, e.valueLength).toString();
}

void TextMemo::insert(QStringView key, const QString& value) {
    // With 256 slots the 128th entry still fits; the 129th doubles the table to 512.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) grow();
    const size_t hash = qHash(key);
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.entry >= 0) return; // the first one stays
    Entry e;
    e.keyAt = m_text.size();
    e.keyLength = int(key.size());
    m_text.append(key);
    e.valueAt = m_text.size();
    e.valueLength = value.isNull() ? -1 : int(value.size());
    m_text.append(value);
    slot = Slot{hash, int(m_entries.size())};
    m_entries.push_back(e);
}

void TextMemo::clear() {
    m_text = QString();
    m_entries = {};
    m_slots = {};
}

} // namespace schema::routines

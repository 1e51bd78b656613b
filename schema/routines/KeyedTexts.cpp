#include "schema/routines/KeyedTexts.h"
#include <QHash>
#include <QVarLengthArray>

namespace schema::routines {

namespace {

std::uint32_t hashOf(QByteArrayView key) {
    return std::uint32_t(qHash(key, 0));
}

// As a statement's column reads it.
QString textOf(QByteArrayView bytes, bool none) {
    return none ? QString() : QString::fromUtf8(bytes.data(), bytes.size());
}

} // namespace

KeyedTexts::Span KeyedTexts::keep(std::optional<QByteArrayView> text) {
    Span s;
    s.at = std::uint32_t(m_bytes.size());
    if (!text) return s;
    s.length = std::int32_t(text->size());
    m_bytes.append(*text);
    return s;
}

std::size_t KeyedTexts::slotOf(QByteArrayView key, std::uint32_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.row < 0 || (slot.hash == hash && view(m_rows[std::size_t(slot.row)].key) == key)) return i;
    }
}

void KeyedTexts::grow() {
    std::vector<Slot> table(m_slots.empty() ? 1024 : m_slots.size() * 2);
    const std::size_t mask = table.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.row < 0) continue;
        std::size_t i = slot.hash & mask;
        while (table[i].row >= 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_slots = std::move(table);
}

void KeyedTexts::add(QByteArrayView key, std::optional<QByteArrayView> first,
                     std::optional<QByteArrayView> second) {
    if ((m_rows.size() + 1) * 2 > m_slots.size()) grow();
    const std::uint32_t hash = hashOf(key);
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.row >= 0) return;
    Row r;
    r.key = keep(key);
    r.first = keep(first);
    r.second = keep(second);
    slot = Slot{hash, std::int32_t(m_rows.size())};
    m_rows.push_back(r);
}

std::optional<KeyedTexts::Texts> KeyedTexts::find(QStringView key) const {
    if (m_rows.empty()) return std::nullopt;
    QVarLengthArray<char, 128> utf8;
    bool ascii = true;
    for (QChar c : key) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        utf8.append(char(c.unicode()));
    }
    QByteArray wide;
    if (!ascii) wide = key.toUtf8();
    const QByteArrayView bytes = ascii ? QByteArrayView(utf8.constData(), utf8.size()) : QByteArrayView(wide);
    const std::int32_t row = m_slots[slotOf(bytes, hashOf(bytes))].row;
    if (row < 0) return std::nullopt;
    const Row& r = m_rows[std::size_t(row)];
    return Texts{textOf(view(r.first), r.first.length < 0), textOf(view(r.second), r.second.length < 0)};
}

void KeyedTexts::clear() {
    m_bytes = QByteArray();
    m_rows = {};
    m_slots = {};
}

} // namespace schema::routines

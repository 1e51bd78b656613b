/*
 * Keeps rows as bytes in large blocks and finds them through a hash table of their positions.
 * Adding and looking up share one path: the key's hash picks a slot, probing goes on to the key or
 * to an empty slot, and the slot leads to the row's header, whose lengths tell where the key and
 * the texts lie. Rows are not removed one by one, so probing needs no marks for deleted slots.
 */
#include "schema/routines/KeyedTexts.h"
#include <cstring>
#include <limits>
#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>

namespace schema::routines {

namespace {

std::uint32_t hashOf(QByteArrayView key) {
    return std::uint32_t(qHash(key, 0));
}

} // namespace

// The high bits of a position are the block's index, the low 22 the place in it: 4194309 is byte 5
// of block 1.
const char* KeyedTexts::bytesAt(std::uint32_t at) const {
    return m_blocks[at >> kBlockBits].data() + (at & (kBlockSize - 1));
}

KeyedTexts::Header KeyedTexts::headerAt(std::uint32_t at) const {
    Header h;
    // Copied out because rows follow each other without padding, so a header may start at an
    // address not aligned for its integers.
    std::memcpy(&h, bytesAt(at), sizeof h);
    return h;
}

KeyedTexts::Row KeyedTexts::rowAt(std::uint32_t at) const {
    const Header h = headerAt(at);
    const char* first = bytesAt(at) + sizeof(Header) + h.keyLength;
    // A missing first text has length -1 but takes no bytes: with a key of 3 bytes, the second
    // text then starts at 16 + 3 = 19 from the row's start.
    const char* second = first + std::max(h.firstLength, 0);
    Row row;
    row.number = h.number;
    if (h.firstLength >= 0) row.first = QByteArrayView(first, h.firstLength);
    if (h.secondLength >= 0) row.second = QByteArrayView(second, h.secondLength);
    return row;
}

std::size_t KeyedTexts::slotOf(QByteArrayView key, std::uint32_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    // Ends because add keeps at least half the slots empty. Comparing the stored hash first spares
    // reading the row's memory for most other keys.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.at == 0) return i;
        if (slot.hash != hash) continue;
        const std::uint32_t at = slot.at - 1;
        const Header h = headerAt(at);
        if (QByteArrayView(bytesAt(at) + sizeof(Header), h.keyLength) == key) return i;
    }
}

void KeyedTexts::grow() {
    std::vector<Slot> table(m_slots.empty() ? 1024 : m_slots.size() * 2);
    const std::size_t mask = table.size() - 1;
    for (const Slot& slot : m_slots) {
        if (slot.at == 0) continue;
        // The kept hash places the slot anew without reading its row, and the keys are known to
        // differ, so the first empty slot will do.
        std::size_t i = slot.hash & mask;
        while (table[i].at != 0)
            i = (i + 1) & mask;
        table[i] = slot;
    }
    m_slots = std::move(table);
}

void KeyedTexts::add(QByteArrayView key, std::optional<QByteArrayView> first,
                     std::optional<QByteArrayView> second) {
    // Must come before the slot is looked up, since growing replaces the table. With 1024 slots,
    // the 513th row doubles it.
    if ((std::size_t(m_count) + 1) * 2 > m_slots.size()) grow();
    const std::uint32_t hash = hashOf(key);
    Slot& slot = m_slots[slotOf(key, hash)];
    if (slot.at != 0) return;
    const Header h{m_count, std::int32_t(key.size()), first ? std::int32_t(first->size()) : -1,
                   second ? std::int32_t(second->size()) : -1};
    const std::size_t length = sizeof h + std::size_t(key.size()) + (first ? std::size_t(first->size()) : 0) +
                               (second ? std::size_t(second->size()) : 0);
    // A row starts less than a block into its block: a new block when it does not fit (one of
    // its own for a row longer than a block).
    if (m_blocks.empty() ||
        m_blocks.back().size() + length > std::min(m_blocks.back().capacity(), kBlockSize)) {
        if ((m_blocks.size() + 1) << kBlockBits >= std::numeric_limits<std::uint32_t>::max())
            return; // not held: read by key
        m_blocks.emplace_back().reserve(std::max(length, kBlockSize));
    }
    std::vector<char>& block = m_blocks.back();
    const std::size_t at = ((m_blocks.size() - 1) << kBlockBits) + block.size();
    const auto append = [&block](const char* bytes, std::size_t count) {
        block.insert(block.end(), bytes, bytes + count);
    };
    append(reinterpret_cast<const char*>(&h), sizeof h);
    for (const QByteArrayView part :
         {key, first.value_or(QByteArrayView()), second.value_or(QByteArrayView())})
        append(part.data(), std::size_t(part.size()));
    slot = Slot{hash, std::uint32_t(at + 1)};
    ++m_count;
}

std::optional<KeyedTexts::Row> KeyedTexts::findRow(QStringView key) const {
    // The table may still have no slots here, and slotOf needs at least one.
    if (m_count == 0) return std::nullopt;
    QVarLengthArray<char, 128> utf8;
    bool ascii = true;
    for (QChar c : key) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        // An ASCII character is the same single byte in UTF-8, so short plain keys are looked up
        // without an allocation.
        utf8.append(char(c.unicode()));
    }
    QByteArray wide;
    if (!ascii) wide = key.toUtf8();
    const QByteArrayView bytes = ascii ? QByteArrayView(utf8.constData(), utf8.size()) : QByteArrayView(wide);
    const Slot& slot = m_slots[slotOf(bytes, hashOf(bytes))];
    if (slot.at == 0) return std::nullopt;
    return rowAt(slot.at - 1);
}

std::optional<KeyedTexts::Texts> KeyedTexts::find(QStringView key) const {
    const std::optional<Row> row = findRow(key);
    if (!row) return std::nullopt;
    return Texts{text(row->first), text(row->second)};
}

void KeyedTexts::clear() {
    m_blocks = {};
    m_slots = {};
    m_count = 0;
}

} // namespace schema::routines

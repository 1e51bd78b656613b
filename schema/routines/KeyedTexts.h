#pragma once
// Rows of two texts (either may be none) found by a key text, as a routine reads a whole
// structure's tree or a whole kind of names at once: every row's UTF-8 bytes laid one after
// another in a few large blocks (its key and texts side by side) and an open-addressed table of where
// each row starts, so that 100,000 rows cost a few blocks instead of three strings and a node
// each, and a look-up in a table far larger than the processor's caches reads two places of
// memory: the slot and the row. Keys match as stored, byte for byte.
#include <cstdint>
#include <optional>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

namespace schema::routines {

class KeyedTexts {
public:
    struct Texts {
        QString first, second; // a null QString for none
    };
    // A row as held: its number (rows are numbered from 0 in the order added) and its texts'
    // bytes (nullopt: none), valid until the next add or clear.
    struct Row {
        int number = -1;
        std::optional<QByteArrayView> first, second;
    };
    // Adds a row (nullopt: a text that is none); a key already held keeps its first row.
    void add(QByteArrayView key, std::optional<QByteArrayView> first, std::optional<QByteArrayView> second);
    std::optional<Texts> find(QStringView key) const;
    std::optional<Row> findRow(QStringView key) const;
    int size() const { return m_count; }
    void clear();

    // As a statement's column reads the bytes.
    static QString text(std::optional<QByteArrayView> bytes) {
        return bytes ? QString::fromUtf8(bytes->data(), bytes->size()) : QString();
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t at = 0; // where the row starts (its block, then its place in it), plus one; 0: empty
    };
    // A row in the buffer: this header, then the key's bytes, then the two texts' bytes.
    struct Header {
        std::int32_t number, keyLength, firstLength, secondLength; // -1: none
    };
    const char* bytesAt(std::uint32_t at) const;
    Header headerAt(std::uint32_t at) const;
    Row rowAt(std::uint32_t at) const;
    std::size_t slotOf(QByteArrayView key, std::uint32_t hash) const; // the key's slot or the empty one
    void grow();

    // The rows' bytes in blocks that are never moved (a buffer grown by copying touches twice the
    // memory it keeps): a row lies in one block; one longer than a block has a block of its own.
    static constexpr int kBlockBits = 22;
    static constexpr std::size_t kBlockSize = std::size_t(1) << kBlockBits;
    std::vector<std::vector<char>> m_blocks; // each filled up to the room it was made with
    std::vector<Slot> m_slots;               // a power of two long, at most half full
    int m_count = 0;
};

} // namespace schema::routines

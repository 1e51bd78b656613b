#pragma once
// Rows of two texts (either may be none) found by a key text, as a routine reads a whole
// structure's tree or a whole kind of names at once: the UTF-8 bytes of every row in one
// buffer and an open-addressed table of row numbers, so that 100,000 rows cost a few blocks
// instead of three strings and a node each. Keys match as stored, byte for byte.
#include <cstdint>
#include <optional>
#include <QByteArray>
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
    // Adds a row (nullopt: a text that is none); a key already held keeps its first row.
    void add(QByteArrayView key, std::optional<QByteArrayView> first, std::optional<QByteArrayView> second);
    std::optional<Texts> find(QStringView key) const;
    int size() const { return int(m_rows.size()); }
    void clear();

private:
    struct Span {
        std::uint32_t at = 0;
        std::int32_t length = -1; // -1: none
    };
    struct Row {
        Span key, first, second;
    };
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t row = -1; // -1: empty
    };
    Span keep(std::optional<QByteArrayView> text);
    QByteArrayView view(Span s) const { return QByteArrayView(m_bytes.constData() + s.at, s.length); }
    std::size_t slotOf(QByteArrayView key, std::uint32_t hash) const; // the key's slot or the empty one
    void grow();

    QByteArray m_bytes;
    std::vector<Row> m_rows;
    std::vector<Slot> m_slots; // a power of two long, at most half full
};

} // namespace schema::routines

#pragma once
// Fetched rows kept packed: the values of a row written one after another into
// large shared blocks (a type byte, then the value's bytes; ASCII text one byte
// a character), unpacked into a Row only when the row is read as a whole. A
// QVariant is 32 bytes and a text value a heap block of its own, so a row kept
// as QVariants weighs several times its text; packed it weighs about its text.
#include "platform/data/Value.h"
#include "platform/sqlclient/RowSink.h"

#include <memory>
#include <QByteArrayView>
#include <vector>

namespace kvdata {

// The bytes of the row being packed. It only grows, so packing row after row
// into one buffer allocates for the first rows only.
class PackBuffer {
public:
    void clear() { m_size = 0; }
    char* room(size_t n) {
        if (m_size + n > m_capacity) grow(n);
        char* at = m_data.get() + m_size;
        m_size += n;
        return at;
    }
    void push_back(char c) { *room(1) = c; }
    void append(const char* bytes, size_t n);
    const char* data() const { return m_data.get(); }
    char* data() { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    void grow(size_t n);
    std::unique_ptr<char[]> m_data;
    size_t m_size = 0, m_capacity = 0;
};

// Writes `row` into `out` (cleared first); false when a value has a type this
// format does not keep exactly, and the row must stay a Row.
bool packRow(const Row& row, PackBuffer& out);

// Packs a row a cursor hands over value by value (sqlclient::RowSink): texts stay
// the cursor's UTF-8 and dates their wall-clock parts, so no QString or QDateTime
// is made until somebody reads the value.
class RowPacker final : public sqlclient::RowSink {
public:
    // Starts a new row.
    void begin();
    // The row packed since begin(), `width` values long (missing ones Unassigned),
    // valid until the next begin().
    QByteArrayView finish(int width);

    void null() override;
    void boolean(bool v) override;
    void int32(qint32 v) override;
    void int64(qint64 v) override;
    void real(double v) override;
    void text(const char* utf8, qsizetype size) override;
    void dateTime(qint64 julianDay, int msecsOfDay) override;
    void bytes(const char* data, qsizetype size) override;

private:
    static constexpr size_t kCountRoom = 5; // the longest value count written before the values
    PackBuffer m_out;
    int m_count = 0;
};
// The row packed at `data`, into `row`.
void unpackRow(const char* data, Row& row);
// The number of values in the row packed at `data`.
int packedColumnCount(const char* data);
// One value of the row packed at `data`; Null past the row's end.
QVariant unpackValue(const char* data, int column);
// Where each value of the row packed at `data` starts, from `data`: one pass,
// after which unpackValueAt reads any value without passing the ones before.
void packedOffsets(const char* data, std::vector<quint32>& offsets);
void unpackValueAt(const char* at, QVariant& out);

// Append-only storage for packed rows, in blocks freed all at once.
class RowArena {
public:
    const char* store(const PackBuffer& bytes) { return store(QByteArrayView(bytes.data(), bytes.size())); }
    const char* store(QByteArrayView bytes);
    void clear() {
        m_blocks.clear();
        m_used = m_capacity = 0;
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0, m_capacity = 0;
};

} // namespace kvdata

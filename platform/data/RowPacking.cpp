/*
 * Turns rows of variants into compact bytes and back. A packed row is its value count followed by
 * the values, each a tag byte and its payload, with no index: a column is reached by passing the
 * ones before it, or through offsets recorded in one pass. Rows come in whole through packRow, or
 * value by value from a cursor through RowPacker, which can write the count only at the end. Both
 * fill a reusable PackBuffer, whose bytes RowArena copies to a place where they stay put until it
 * is cleared. The packing, skipping and reading switches must agree on the payload of each tag.
 */
#include "platform/data/RowPacking.h"

#include <cstdlib>
#include <cstring>
#include <QDateTime>
#include <QHash>
#include <string>

namespace kvdata {

namespace {

// The tag alone fixes what follows it. A new tag with a payload needs a case in skipNext as well
// as in unpackNext, or the columns after it would be read from the wrong place.
enum Tag : char {
    Unassigned,
    Null,
    False,
    True,
    Int,
    Int64,
    Double,
    Ascii,
    Utf16,
    NullString,
    DateTime,
    Date,
    Bytes,
    Utf8,      // text as the cursor gave it
    NullBytes, // a null byte array
};

// A local date and time from its wall-clock parts. Making one asks the C library for the zone's
// offset, which stats the zone file on every call; the values of a column repeat (dates without a
// time, the same few times), so each thread keeps the ones it made, for as long as the zone it
// made them in (the TZ variable) stays.
QDateTime localDateTime(qint64 julianDay, qint32 msecs) {
    // zoneSet tells an unset TZ from an empty one; the byte array cannot, since a null and an
    // empty QByteArray compare equal.
    struct Cache {
        QHash<qint64, QDateTime> values;
        bool zoneSet = false;
        QByteArray zone;
    };
    thread_local Cache cache;
    const char* zone = std::getenv("TZ");
    if (zone ? !cache.zoneSet || cache.zone != zone : cache.zoneSet) {
        cache.values.clear();
        cache.zoneSet = zone != nullptr;
        cache.zone = zone ? QByteArray(zone) : QByteArray();
    }
    // Day and time fold into one number, unique while msecs stays below a day's 86400000: day 2 at
    // 5 ms gives 172800005.
    const qint64 key = julianDay * 86400000 + msecs;
    const auto found = cache.values.constFind(key);
    if (found != cache.values.cend()) return *found;
    // A full cache is emptied rather than trimmed, which bounds it at 65536 entries a thread.
    if (cache.values.size() >= 65536) cache.values.clear();
    const QDateTime made(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(msecs));
    cache.values.insert(key, made);
    return made;
}

// Goes through memcpy because a packed value can start at any address, where a direct typed write
// could be misaligned. The bytes are in the machine's own order.
template <typename T> void put(PackBuffer& out, T v) {
    std::memcpy(out.room(sizeof v), &v, sizeof v);
}

// T must be the type that was put, or the pointer ends up inside the next value.
template <typename T> T take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Seven bits a byte, lowest first, the high bit set on each byte but the last: 300 becomes 0xAC
// 0x02 (300 & 0x7f is 44, 300 >> 7 is 2). n must not be negative.
void putLength(PackBuffer& out, qsizetype n) {
    for (; n >= 0x80; n >>= 7)
        out.push_back(char(0x80 | (n & 0x7f)));
    out.push_back(char(n));
}

// Undoes putLength: 0xAC 0x02 gives 44 + (2 << 7) = 300. The pointer must stand on a completely
// written length, as no end is checked.
qsizetype takeLength(const char*& p) {
    qsizetype n = 0;
    for (int shift = 0;; shift += 7) {
        const uchar b = uchar(*p++);
        n |= qsizetype(b & 0x7f) << shift;
        if (!(b & 0x80)) return n;
    }
}

bool isAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// On false the buffer may already hold earlier values of the row, so the caller must drop its
// whole content.
bool packValue(const QVariant& v, PackBuffer& out) {
    if (!v.isValid()) {
        out.push_back(Unassigned);
        return true;
    }
    switch (v.metaType().id()) {
    case QMetaType::Nullptr:
        out.push_back(Null);
        return true;
    case QMetaType::Bool:
        out.push_back(*static_cast<const bool*>(v.constData()) ? True : False);
        return true;
    case QMetaType::Int:
        out.push_back(Int);
        put(out, qint32(*static_cast<const int*>(v.constData())));
        return true;
    case QMetaType::LongLong:
        out.push_back(Int64);
        put(out, qint64(*static_cast<const qlonglong*>(v.constData())));
        return true;
    case QMetaType::Double:
        out.push_back(Double);
        put(out, *static_cast<const double*>(v.constData()));
        return true;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // A null QString equals an empty one but answers isNull differently; its own tag lets it
        // come back null, while an empty text is stored as Ascii of length 0.
        if (s.isNull()) {
            out.push_back(NullString);
        } else if (isAscii(s)) {
            out.push_back(Ascii);
            putLength(out, s.size());
            char* to = out.room(size_t(s.size()));
            for (QChar c : s)
                *to++ = char(c.unicode());
        } else {
            out.push_back(Utf16);
            // The length counts UTF-16 units, not bytes, so readers double it to move on.
            putLength(out, s.size());
            out.append(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2);
        }
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime& d = *static_cast<const QDateTime*>(v.constData());
        // Only the wall-clock parts are stored, so a UTC or fixed-offset time would come back as a
        // local one; it is refused instead.
        if (!d.isValid() || d.timeSpec() != Qt::LocalTime) return false;
        out.push_back(DateTime);
        put(out, qint64(d.date().toJulianDay()));
        put(out, qint32(d.time().msecsSinceStartOfDay()));
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) return false;
        out.push_back(Date);
        put(out, qint64(d.toJulianDay()));
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        if (b.isNull()) return false;
        out.push_back(Bytes);
        putLength(out, b.size());
        out.append(b.constData(), size_t(b.size()));
        return true;
    }
    // A type without a case, such as QTime, fails the row rather than being converted to something
    // near it.
    default:
        return false;
    }
}

// Moves past the value at `p` without reading it.
void skipNext(const char*& p) {
    // The tag byte is passed here already, so tags without a payload need no case of their own.
    switch (Tag(*p++)) {
    case Int:
        p += sizeof(qint32);
        return;
    case Int64:
    case Double:
    case Date:
        p += sizeof(qint64);
        return;
    case DateTime:
        p += sizeof(qint64) + sizeof(qint32);
        return;
    case Ascii:
    case Bytes:
    case Utf8: {
        const qsizetype n = takeLength(p);
        p += n;
        return;
    }
    case Utf16: {
        const qsizetype n = takeLength(p);
        p += n * 2;
        return;
    }
    default:
        return;
    }
}

// Reads the value at `p` and moves past it; `skip` only moves.
QVariant unpackNext(const char*& p, bool skip) {
    // With or without `skip`, p ends on the next value's tag; `skip` merely spares building a
    // text, byte array or local time.
    switch (Tag(*p++)) {
    case Unassigned:
        return QVariant();
    case Null:
        return nullValue();
    case False:
        return QVariant(false);
    case True:
        return QVariant(true);
    case Int:
        return QVariant(int(take<qint32>(p)));
    case Int64:
        return QVariant(qlonglong(take<qint64>(p)));
    case Double:
        return QVariant(take<double>(p));
    case Ascii: {
        const qsizetype n = takeLength(p);
        p += n;
        return skip ? QVariant() : QVariant(QString::fromLatin1(p - n, n));
    }
    case Utf16: {
        const qsizetype n = takeLength(p);
        p += n * 2;
        if (skip) return QVariant();
        // Copied as bytes, not read as QChars in place, because the text may start at an odd
        // address.
        QString s(n, Qt::Uninitialized);
        std::memcpy(s.data(), p - n * 2, size_t(n) * 2);
        return QVariant(s);
    }
    case NullString:
        return QVariant(QString());
    case DateTime: {
        const qint64 day = take<qint64>(p);
        const qint32 ms = take<qint32>(p);
        if (skip) return QVariant();
        // Parts of a time a daylight-saving change skips make no valid local time: Null.
        const QDateTime d = localDateTime(day, ms);
        return d.isValid() ? QVariant(d) : nullValue();
    }
    case Utf8: {
        const qsizetype n = takeLength(p);
        p += n;
        return skip ? QVariant() : QVariant(QString::fromUtf8(p - n, n));
    }
    case NullBytes:
        return QVariant(QByteArray());
    case Date:
        return QVariant(QDate::fromJulianDay(take<qint64>(p)));
    case Bytes: {
        const qsizetype n = takeLength(p);
        p += n;
        return skip ? QVariant() : QVariant(QByteArray(p - n, n));
    }
    }
    return QVariant();
}

} // namespace

// The values 7, Null and "ab" take 11 bytes: one for the count, five for the Int, one for Null,
// four for the text (tag, length, two letters).
bool packRow(const Row& row, PackBuffer& out) {
    out.clear();
    putLength(out, row.size());
    for (const QVariant& v : row)
        if (!packValue(v, out)) return false;
    return true;
}

void unpackRow(const char* data, Row& row) {
    const qsizetype n = takeLength(data);
    row.resize(n);
    for (qsizetype i = 0; i < n; ++i)
        row[i] = unpackNext(data, false);
}

int packedColumnCount(const char* data) {
    return int(takeLength(data));
}

// Values differ in size, so column 3 is reached by stepping over columns 0 to 2, and the cost
// grows with the column number.
QVariant unpackValue(const char* data, int column) {
    const qsizetype n = takeLength(data);
    if (column < 0 || column >= n) return nullValue();
    for (int i = 0; i < column; ++i)
        skipNext(data);
    return unpackNext(data, false);
}

// Offsets include the count's own bytes: the first value starts at 1 in a row of up to 127 values
// and at 2 from 128 on. Each points at a tag, as unpackValueAt expects.
void packedOffsets(const char* data, std::vector<quint32>& offsets) {
    const char* p = data;
    const qsizetype n = takeLength(p);
    offsets.resize(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        offsets[size_t(i)] = quint32(p - data);
        skipNext(p);
    }
}

void unpackValueAt(const char* at, QVariant& out) {
    // setValue reuses the variant's own storage when it holds a value of the same
    // type, as a column read row after row does.
    const char* p = at;
    switch (Tag(*p++)) {
    case False:
        return out.setValue(false);
    case True:
        return out.setValue(true);
    case Int:
        return out.setValue(int(take<qint32>(p)));
    case Int64:
        return out.setValue(qlonglong(take<qint64>(p)));
    case Double:
        return out.setValue(take<double>(p));
    case Utf8: {
        const qsizetype n = takeLength(p);
        return out.setValue(QString::fromUtf8(p, n));
    }
    default:
        // Starts again from `at`, not from p, because unpackNext reads the tag itself.
        out = unpackNext(at, false);
    }
}

void RowPacker::begin() {
    m_out.clear();
    m_out.room(kCountRoom);
    m_count = 0;
}

// A row that already has `width` values or more is not cut; only a shorter one is padded.
QByteArrayView RowPacker::finish(int width) {
    for (; m_count < width; ++m_count)
        m_out.push_back(Unassigned);
    // The count goes right before the values, in the room kept for it.
    char count[kCountRoom];
    // The same form putLength writes. The loop runs at least once, so a row without values still
    // gets a count byte of 0.
    size_t n = 0;
    unsigned v = unsigned(m_count);
    do {
        const char low = char(v & 0x7f);
        v >>= 7;
        count[n++] = v ? char(0x80 | low) : low;
    } while (v);
    // The count is pushed up against the first value. With 3 values n is 1 and the row starts at
    // offset 4; with 300 values n is 2 and it starts at 3. The unused bytes in front stay outside
    // the view.
    char* start = m_out.data() + kCountRoom - n;
    std::memcpy(start, count, n);
    return QByteArrayView(start, qsizetype(m_out.size() - (kCountRoom - n)));
}

// Here as in the other value methods, one value means one tag and one step of m_count; finish
// writes and pads by that number, so the two must stay in step.
void RowPacker::null() {
    m_out.push_back(Null);
    ++m_count;
}

void RowPacker::boolean(bool v) {
    m_out.push_back(v ? True : False);
    ++m_count;
}

void RowPacker::int32(qint32 v) {
    m_out.push_back(Int);
    put(m_out, v);
    ++m_count;
}

void RowPacker::int64(qint64 v) {
    m_out.push_back(Int64);
    put(m_out, v);
    ++m_count;
}

void RowPacker::real(double v) {
    m_out.push_back(Double);
    put(m_out, v);
    ++m_count;
}

// A null pointer is a null text, while a valid pointer with size 0 stays an empty one. `size`
// counts bytes, not characters.
void RowPacker::text(const char* utf8, qsizetype size) {
    if (!utf8) {
        m_out.push_back(NullString);
    } else {
        m_out.push_back(Utf8);
        putLength(m_out, size);
        m_out.append(utf8, size_t(size));
    }
    ++m_count;
}

// The layout is that of packValue's DateTime. Whether the local zone has such a time is found out
// only when the value is read.
void RowPacker::dateTime(qint64 julianDay, int msecsOfDay) {
    m_out.push_back(DateTime);
    put(m_out, julianDay);
    put(m_out, qint32(msecsOfDay));
    ++m_count;
}

void RowPacker::bytes(const char* data, qsizetype size) {
    if (!data) {
        m_out.push_back(NullBytes);
    } else {
        m_out.push_back(Bytes);
        putLength(m_out, size);
        m_out.append(data, size_t(size));
    }
    ++m_count;
}

// Nothing is copied for n = 0, since memcpy requires valid pointers even then, and a fresh buffer
// has none.
void PackBuffer::append(const char* bytes, size_t n) {
    if (n) std::memcpy(room(n), bytes, n);
}

// Doubling keeps repeated small writes cheap, and the second term covers a big one: capacity 256,
// size 200 and n 1000 give max(512, 1200) = 1200. The bytes move, so pointers got from room or
// data before are dead.
void PackBuffer::grow(size_t n) {
    const size_t capacity = std::max(m_capacity * 2, std::max<size_t>(m_size + n, 256));
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

// Blocks are never resized, so returned pointers hold until clear(). A row is not split: with
// 65000 of 65536 bytes used, a row of 1000 opens a new block and leaves 536 unused, and one of
// 100000 gets a block of just its size.
const char* RowArena::store(QByteArrayView bytes) {
    const size_t n = size_t(bytes.size());
    if (m_used + n > m_capacity) {
        m_capacity = std::max(kBlockSize, n);
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
        m_used = 0;
    }
    char* at = m_blocks.back().get() + m_used;
    std::memcpy(at, bytes.data(), n);
    m_used += n;
    return at;
}

} // namespace kvdata

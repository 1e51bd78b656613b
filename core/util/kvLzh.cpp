#include "core/util/kvLzh.h"
#include "core/util/kvLzhModel.h"
#include "core/util/kvTypes.h"

#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <QBuffer>
#include <QtEndian>

namespace kv {
namespace {

using namespace lzh;

[[noreturn]] void throwReadError() {
    throw Exception(QStringLiteral("Stream read error"));
}

constexpr int kHeaderSize = 4;
constexpr int kNil = kRingSize; // "no node" in the match tree

// MSB-first bit output; the last partial byte is padded with zero bits.
class BitWriter {
public:
    explicit BitWriter(QByteArray& out) : m_out(out) {}
    // count <= 32
    void put(uint32_t bits, int count) {
        m_acc = (m_acc << count) | bits;
        m_count += count;
        while (m_count >= 8) {
            m_count -= 8;
            m_out.append(char(m_acc >> m_count));
        }
    }
    void putLong(uint64_t bits, int count) {
        if (count > 32) {
            put(uint32_t(bits >> 32), count - 32);
            count = 32;
        }
        put(uint32_t(bits), count);
    }
    void flush() {
        if (m_count > 0) m_out.append(char(m_acc << (8 - m_count)));
        m_count = 0;
    }

private:
    QByteArray& m_out;
    uint64_t m_acc = 0;
    int m_count = 0;
};

// MSB-first bit input that refuses to read past the end of the data.
class BitReader {
public:
    BitReader(const uchar* data, qsizetype size) : m_p(data), m_end(data + size) {}
    unsigned bit() {
        if (m_count == 0) refill();
        const unsigned b = unsigned(m_acc >> 63);
        m_acc <<= 1;
        --m_count;
        return b;
    }
    unsigned bits(int count) { // count <= 32
        if (m_count < count) refill();
        if (m_count < count) throwReadError();
        const unsigned v = unsigned(m_acc >> (64 - count));
        m_acc <<= count;
        m_count -= count;
        return v;
    }

private:
    void refill() {
        while (m_count <= 56 && m_p < m_end) {
            m_acc |= uint64_t(*m_p++) << (56 - m_count);
            m_count += 8;
        }
        if (m_count == 0) throwReadError();
    }
    const uchar* m_p;
    const uchar* m_end;
    uint64_t m_acc = 0;
    int m_count = 0;
};

// LZSS with a binary search tree of the ring positions, in the published program's
// order of insertions and deletions, so the output matches it byte for byte.
class Encoder {
public:
    explicit Encoder(QByteArray& out) : m_bits(out) {
        m_text.fill(0);
        std::fill(m_text.begin(), m_text.begin() + kRingStart, uchar(' '));
        std::fill(m_rson.begin() + kRingSize + 1, m_rson.end(), kNil); // tree roots, one per byte
        std::fill(m_dad.begin(), m_dad.end(), kNil);
    }

    void run(QByteArrayView data) {
        const auto* in = reinterpret_cast<const uchar*>(data.data());
        const qsizetype size = data.size();
        qsizetype next = 0;
        int s = 0;
        int r = kRingStart;
        int len = 0;
        for (; len < kLookAhead && next < size; ++len)
            m_text[r + len] = in[next++];
        for (int i = 1; i <= kLookAhead; ++i)
            insertNode(r - i);
        insertNode(r);
        do {
            if (m_matchLength > len) m_matchLength = len;
            if (m_matchLength <= kThreshold) {
                m_matchLength = 1;
                encodeSymbol(m_text[r]);
            } else {
                encodeSymbol(255 - kThreshold + m_matchLength);
                encodePosition(unsigned(m_matchPosition));
            }
            const int lastMatchLength = m_matchLength;
            int i = 0;
            for (; i < lastMatchLength && next < size; ++i) {
                const uchar c = in[next++];
                deleteNode(s);
                m_text[s] = c;
                if (s < kLookAhead - 1) m_text[s + kRingSize] = c; // mirror so comparisons need no wrap
                s = (s + 1) & kRingMask;
                r = (r + 1) & kRingMask;
                insertNode(r);
            }
            while (i++ < lastMatchLength) {
                deleteNode(s);
                s = (s + 1) & kRingMask;
                r = (r + 1) & kRingMask;
                if (--len) insertNode(r);
            }
        } while (len > 0);
        m_bits.flush();
    }

private:
    void encodeSymbol(int symbol) {
        uint64_t code;
        const int length = m_huff.code(symbol, code);
        m_bits.putLong(code, length);
        m_huff.update(symbol);
    }

    void encodePosition(unsigned position) {
        const unsigned upper = position >> 6;
        const int length = kPositionCode.length[upper];
        m_bits.put(unsigned(kPositionCode.code[upper]) >> (8 - length), length);
        m_bits.put(position & 0x3F, 6);
    }

    // Length of the common prefix of a and b (they agree on their first byte), at
    // most kLookAhead; cmp takes the sign of the first difference. Compares eight
    // bytes at a time, which the padding of m_text allows.
    static int commonLength(const uchar* a, const uchar* b, int& cmp) {
        if constexpr (std::endian::native == std::endian::little) {
            for (int i = 1; i < kLookAhead; i += 8) {
                uint64_t x, y;
                memcpy(&x, a + i, 8);
                memcpy(&y, b + i, 8);
                if (const uint64_t diff = x ^ y) {
                    const int at = i + std::countr_zero(diff) / 8;
                    if (at >= kLookAhead) return kLookAhead;
                    cmp = int(a[at]) - int(b[at]);
                    return at;
                }
            }
            return kLookAhead;
        } else {
            int i = 1;
            for (; i < kLookAhead; ++i)
                if ((cmp = int(a[i]) - int(b[i])) != 0) break;
            return i;
        }
    }

    // Inserts the string at r into the tree and finds the longest match
    // (the nearest one among equals); a full-length match replaces the old node.
    void insertNode(int r) {
        int cmp = 1;
        const uchar* key = &m_text[r];
        int p = kRingSize + 1 + key[0];
        m_rson[r] = m_lson[r] = kNil;
        m_matchLength = 0;
        for (;;) {
            if (cmp >= 0) {
                if (m_rson[p] != kNil) {
                    p = m_rson[p];
                } else {
                    m_rson[p] = r;
                    m_dad[r] = p;
                    return;
                }
            } else {
                if (m_lson[p] != kNil) {
                    p = m_lson[p];
                } else {
                    m_lson[p] = r;
                    m_dad[r] = p;
                    return;
                }
            }
            const int i = commonLength(key, &m_text[p], cmp);
            if (i > kThreshold) {
                const int distance = ((r - p) & kRingMask) - 1;
                if (i > m_matchLength) {
                    m_matchPosition = distance;
                    if ((m_matchLength = i) >= kLookAhead) break;
                }
                if (i == m_matchLength && distance < m_matchPosition) m_matchPosition = distance;
            }
        }
        m_dad[r] = m_dad[p];
        m_lson[r] = m_lson[p];
        m_rson[r] = m_rson[p];
        m_dad[m_lson[p]] = r;
        m_dad[m_rson[p]] = r;
        if (m_rson[m_dad[p]] == p)
            m_rson[m_dad[p]] = r;
        else
            m_lson[m_dad[p]] = r;
        m_dad[p] = kNil;
    }

    void deleteNode(int p) {
        if (m_dad[p] == kNil) return;
        int q;
        if (m_rson[p] == kNil) {
            q = m_lson[p];
        } else if (m_lson[p] == kNil) {
            q = m_rson[p];
        } else {
            q = m_lson[p];
            if (m_rson[q] != kNil) {
                do {
                    q = m_rson[q];
                } while (m_rson[q] != kNil);
                m_rson[m_dad[q]] = m_lson[q];
                m_dad[m_lson[q]] = m_dad[q];
                m_lson[q] = m_lson[p];
                m_dad[m_lson[p]] = q;
            }
            m_rson[q] = m_rson[p];
            m_dad[m_rson[p]] = q;
        }
        m_dad[q] = m_dad[p];
        if (m_rson[m_dad[p]] == p)
            m_rson[m_dad[p]] = q;
        else
            m_lson[m_dad[p]] = q;
        m_dad[p] = kNil;
    }

    BitWriter m_bits;
    AdaptiveHuffman m_huff;
    // The ring, its first kLookAhead - 1 bytes mirrored behind it, and 8 bytes of
    // padding for the word-wise comparison.
    std::array<uchar, kRingSize + kLookAhead - 1 + 8> m_text;
    // Nodes 0..N-1 are ring positions, N is nil; rson[N+1+b] roots the strings starting with byte b.
    std::array<int, kRingSize + 1> m_lson{};
    std::array<int, kRingSize + 257> m_rson{};
    std::array<int, kRingSize + 1> m_dad{};
    int m_matchPosition = 0;
    int m_matchLength = 0;
};

void writeHeader(QByteArray& out, qint32 size) {
    char header[kHeaderSize];
    qToLittleEndian(size, header);
    out.append(header, kHeaderSize);
}

void replaceContent(QBuffer& stream, QByteArray content) {
    if (!stream.isOpen()) stream.open(QIODevice::ReadWrite);
    const qsizetype size = content.size();
    stream.buffer() = std::move(content);
    stream.seek(size);
}

} // namespace

QByteArray LZHCompress(QByteArrayView data) {
    if (data.size() > std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Stream write error"));
    QByteArray out;
    out.reserve(kHeaderSize + data.size() / 2 + 64);
    writeHeader(out, qint32(data.size()));
    if (data.isEmpty()) return out;
    auto encoder = std::make_unique<Encoder>(out);
    encoder->run(data);
    return out;
}

QByteArray LZHDecompress(QByteArrayView packed) {
    if (packed.size() < kHeaderSize) throwReadError();
    const qint32 size = qFromLittleEndian<qint32>(packed.data());
    if (size < 0) throwReadError();
    if (size == 0) return {};
    const auto* code = reinterpret_cast<const uchar*>(packed.data()) + kHeaderSize;
    const qsizetype codeSize = packed.size() - kHeaderSize;
    // Every symbol takes at least one bit and yields at most kLookAhead bytes: a
    // larger stated size cannot be met, so it is refused before allocating it.
    if (qint64(size) > qint64(codeSize) * 8 * kLookAhead) throwReadError();

    QByteArray out(size, Qt::Uninitialized);
    auto* dst = reinterpret_cast<uchar*>(out.data());
    std::array<uchar, kRingSize> ring;
    std::fill(ring.begin(), ring.begin() + kRingStart, uchar(' '));
    std::fill(ring.begin() + kRingStart, ring.end(), uchar(0));
    BitReader in(code, codeSize);
    AdaptiveHuffman huff;
    int r = kRingStart;
    qint32 count = 0;
    while (count < size) {
        const int symbol = huff.decode([&in] { return in.bit(); });
        huff.update(symbol);
        if (symbol < 256) {
            dst[count++] = uchar(symbol);
            ring[r] = uchar(symbol);
            r = (r + 1) & kRingMask;
            continue;
        }
        // A position is its upper 6 bits' code (3 to 8 bits) and 6 plain bits:
        // read 8, look the code up, then read the rest.
        const unsigned head = in.bits(8);
        const int extra = kPositionCode.lengthOf[head] + 6 - 8;
        const unsigned tail = (head << extra | in.bits(extra)) & 0x3F;
        const int distance = int(kPositionCode.upper[head]) << 6 | int(tail);
        const int from = (r - distance - 1) & kRingMask;
        const int length = std::min(symbol - 255 + kThreshold, size - count);
        for (int k = 0; k < length; ++k) {
            const uchar c = ring[(from + k) & kRingMask];
            dst[count++] = c;
            ring[r] = c;
            r = (r + 1) & kRingMask;
        }
    }
    return out;
}

void LZHCompressStream(QBuffer& stream) {
    replaceContent(stream, LZHCompress(stream.data()));
}

void LZHDecompressStream(QBuffer& stream) {
    replaceContent(stream, LZHDecompress(stream.data()));
}

} // namespace kv

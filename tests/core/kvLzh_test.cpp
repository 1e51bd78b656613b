/*
 * Checks an LZH packer and unpacker whose packed form is a four-byte little-endian size followed
 * by the code stream. Seeded generators supply noise and word text, and samples() joins them with
 * hand-made inputs for the round trip and, if KV_HAVE_LHASA is defined, for a comparison with
 * liblhasa. Other tests spoil a packed array by changing its size, cutting it short or flipping
 * bits, and expect an exception or exactly the stated number of bytes. The routines that work in
 * place on a stream must give the same bytes as the array functions.
 */
#include "core/util/kvLzh.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QtEndian>
#include <random>

#ifdef KV_HAVE_LHASA
extern "C" {
#include <lha_decoder.h>
}
#endif

namespace {

QByteArray randomBytes(qsizetype size, unsigned seed) {
    // The output of mt19937 for a given seed is fixed by the C++ standard, so the same seed gives
    // the same bytes on every platform.
    std::mt19937 rng(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(rng());
    return b;
}

// Words and numbers: compressible, with many distinct symbols.
QByteArray sampleText(qsizetype size, unsigned seed) {
    static const char* words[] = {"pump",   "valve", "motor",       "bearing",   "inspection",
                                  "order",  "shift", "maintenance", "lubricate", "replace",
                                  "filter", "  ",    "\r\n",        "<row id=\""};
    std::mt19937 rng(seed);
    QByteArray b;
    while (b.size() < size) {
        b += words[rng() % std::size(words)];
        b += ' ';
        // About every fourth word is followed by a number of up to five digits, which adds symbols
        // and breaks up long repeats.
        if (rng() % 4 == 0) b += QByteArray::number(int(rng() % 100000));
    }
    // The last word or number can run past the limit; the cut makes the length exactly size.
    b.truncate(size);
    return b;
}

qint32 headerOf(const QByteArray& packed) {
    // Reads four bytes without a length check, so the caller must pass at least a complete header.
    return qFromLittleEndian<qint32>(packed.constData());
}

struct Sample {
    const char* name;
    QByteArray data;
};

// Inputs that reach the coder's corners: matches into the initial blanks, the
// longest match, the ring wrap, incompressible data and the tree rebuild
// (more than 0x8000 symbols).
std::vector<Sample> samples() {
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    // The 70000 random bytes contain hardly any repeats, so nearly each byte is coded as a symbol
    // of its own. That is well above 0x8000 (32768) and forces the tree rebuild.
    return {
        {"one byte", "x"},
        {"blanks", QByteArray(5000, ' ')},
        {"leading blanks", QByteArray(70, ' ') + "text after blanks" + QByteArray(3, ' ')},
        {"run", QByteArray(100000, 'a')},
        {"all bytes", allBytes.repeated(3)},
        {"zeros", QByteArray(10000, '\0')},
        {"random", randomBytes(70000, 1)},
        {"text", sampleText(300000, 2)},
        {"short text", "The quick brown fox jumps over the lazy dog. The quick brown fox."},
    };
}

TEST(LzhTest, EmptyStreamIsTheZeroHeaderAlone) {
    const QByteArray packed = kv::LZHCompress({});
    EXPECT_EQ(packed, QByteArray(4, '\0'));
    EXPECT_TRUE(kv::LZHDecompress(packed).isEmpty());
    // Stated size 0: whatever follows is not read.
    EXPECT_TRUE(kv::LZHDecompress(QByteArray(4, '\0') + "\xFF\x13garbage").isEmpty());
}

TEST(LzhTest, RoundTripKeepsEveryByteAndStatesTheSize) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        const QByteArray packed = kv::LZHCompress(s.data);
        EXPECT_EQ(headerOf(packed), s.data.size());
        EXPECT_EQ(kv::LZHDecompress(packed), s.data);
    }
}

TEST(LzhTest, CompressesRedundantData) {
    // Loose upper limits, 3 % and half of the input, instead of exact sizes: they catch a packer
    // that stops finding matches.
    EXPECT_LT(kv::LZHCompress(QByteArray(100000, 'a')).size(), 3000);
    EXPECT_LT(kv::LZHCompress(sampleText(100000, 3)).size(), 50000);
}

TEST(LzhTest, StreamRoutinesReplaceTheContentAndLeaveThePositionAtTheEnd) {
    const QByteArray data = sampleText(20000, 4);
    QBuffer stream;
    stream.setData(data);
    // Opened for both directions, because the routines read the content and then write the result
    // back into the same buffer.
    stream.open(QIODevice::ReadWrite);
    stream.seek(123); // the routines start from position 0 anyway
    kv::LZHCompressStream(stream);
    EXPECT_EQ(stream.data(), kv::LZHCompress(data));
    EXPECT_EQ(stream.pos(), stream.size());
    // The position is at the end after packing, so this call also shows that unpacking goes back
    // to the start by itself.
    kv::LZHDecompressStream(stream);
    EXPECT_EQ(stream.data(), data);
    EXPECT_EQ(stream.pos(), qint64(data.size()));
}

TEST(LzhTest, StreamRoutinesOpenAClosedBuffer) {
    QBuffer stream;
    stream.setData("abcabcabcabc");
    kv::LZHCompressStream(stream);
    kv::LZHDecompressStream(stream);
    EXPECT_EQ(stream.data(), QByteArray("abcabcabcabc"));
}

TEST(LzhTest, SmallerStatedSizeDecodesThatManyBytes) {
    const QByteArray data = sampleText(5000, 5);
    QByteArray packed = kv::LZHCompress(data);
    for (qint32 size : {1, 2, 61, 4000}) {
        // Overwrites only the four header bytes; the code stream still holds all 5000 bytes. The
        // decoder must stop at the stated size, even if that falls inside a match.
        qToLittleEndian(size, packed.data());
        EXPECT_EQ(kv::LZHDecompress(packed), data.left(size)) << size;
    }
}

TEST(LzhTest, BadHeadersRaiseReadError) {
    const QByteArray packed = kv::LZHCompress(sampleText(5000, 6));
    const auto withSize = [&](qint32 size) {
        // Works on a copy, so packed keeps its true size of 5000 for the next case.
        QByteArray p = packed;
        qToLittleEndian(size, p.data());
        return p;
    };
    // Literals with zero bytes need the explicit length: without it "\x05\x00\x00" would end at
    // the first zero and become a single byte.
    const QByteArray cases[] = {
        {},                            // no header
        QByteArray("\x05\x00\x00", 3), // short header
        withSize(-1),
        withSize(5001),                    // the data ends before the stated size
        withSize(0x7FFFFFFF),              // refused before any allocation
        QByteArray("\x01\x00\x00\x00", 4), // a byte stated, no data
    };
    for (const QByteArray& c : cases) {
        try {
            kv::LZHDecompress(c);
            // Does not end the test, so the remaining cases still run. The bytes are shown as hex
            // because they may be unprintable.
            ADD_FAILURE() << "no error for " << c.left(8).toHex().constData();
        } catch (const kv::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Stream read error"));
        }
    }
}

TEST(LzhTest, EveryTruncationIsAnError) {
    const QByteArray packed = kv::LZHCompress(sampleText(3000, 7));
    // Lengths 0 to 3 cut the header, the others the code stream. Since losing just the last byte
    // must already fail, the packer may not write a spare byte at the end.
    for (qsizetype n = 0; n < packed.size(); ++n)
        EXPECT_THROW(kv::LZHDecompress(packed.left(n)), kv::Exception) << n;
}

// Random and damaged streams end with an error or exactly the stated size:
// no crash, no write past the size, no endless loop.
TEST(LzhTest, DamagedStreamsGiveAnErrorOrTheStatedSize) {
    std::mt19937 rng(8);
    const QByteArray good = kv::LZHCompress(sampleText(20000, 9));
    for (int round = 0; round < 400; ++round) {
        QByteArray p;
        // Even rounds take 4 to 2003 bytes of noise with a stated size below 50000; odd rounds
        // take a good stream with one to four bits flipped.
        if (round % 2 == 0) {
            p = randomBytes(4 + rng() % 2000, rng());
            qToLittleEndian(qint32(rng() % 50000), p.data());
        } else {
            p = good;
            // The flips start at byte 4, so the header keeps stating 20000 and only the code
            // stream is damaged.
            for (int flips = 1 + rng() % 4; flips > 0; --flips)
                p[4 + rng() % (p.size() - 4)] ^= char(1 << (rng() % 8));
        }
        try {
            // Damage may go unnoticed and give wrong content, so only the length is compared. An
            // exception of another type is not caught below and fails the test.
            EXPECT_EQ(kv::LZHDecompress(p).size(), headerOf(p));
        } catch (const kv::Exception&) {
        }
    }
}

#ifdef KV_HAVE_LHASA
// An independent -lh1- decoder (liblhasa) must read our streams: proof that the
// code stream is the standard LZHUF one.
QByteArray decodeWithLhasa(const QByteArray& packed) {
    // Reading position handed to the C library. It starts behind the size header, which is not
    // part of the -lh1- stream, and points into packed, which must outlive the decoder.
    struct Source {
        const char* p;
        size_t left;
    } src{packed.constData() + 4, size_t(packed.size() - 4)};
    // Captures nothing, so that it converts to a C function pointer; its state comes in through
    // user. At the end of the data it returns 0.
    const auto read = [](void* buf, size_t len, void* user) -> size_t {
        auto* s = static_cast<Source*>(user);
        const size_t n = std::min(len, s->left);
        memcpy(buf, s->p, n);
        s->p += n;
        s->left -= n;
        return n;
    };
    char name[] = "-lh1-";
    LHADecoderType* type = lha_decoder_for_name(name);
    // This text equals none of the samples, so the comparison fails and shows the reason.
    if (!type) return "no -lh1- decoder";
    const size_t size = size_t(headerOf(packed));
    LHADecoder* decoder = lha_decoder_new(type, read, &src, size);
    QByteArray out;
    uint8_t buf[8192];
    while (size_t(out.size()) < size) {
        const size_t n = lha_decoder_read(decoder, buf, sizeof buf);
        // Ends the loop when the decoder gives nothing more; a stream that is too short then shows
        // as a length difference instead of an endless loop.
        if (n == 0) break;
        out.append(reinterpret_cast<const char*>(buf), qsizetype(n));
    }
    lha_decoder_free(decoder);
    return out;
}

TEST(LzhTest, IndependentLh1DecoderReadsOurStreams) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(decodeWithLhasa(kv::LZHCompress(s.data)), s.data);
    }
}
#endif

} // namespace

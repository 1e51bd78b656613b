/*
 * Decodes Base64 text through a lookup table and computes MD5 digests, raw or as hexadecimal text.
 * The hexadecimal path for text runs in steps: the code page conversion gives the bytes,
 * MD5OfString digests them and BytesToHex writes the result. For data that comes in pieces, the
 * running hash lives in the caller's MD5Context.
 */
#include "core/util/kvCoding.h"
#include "core/util/kvCodePage.h"

namespace kv {
namespace {

constexpr char16_t kFirstTableChar = 33;

constexpr Base64Table makeStandardTable() {
    Base64Table t{};
    // Entries start as padding, so whatever the alphabet loop does not overwrite is treated as
    // padding. The index is the character minus 33: "A" (65) fills entry 32 with 0.
    t.fill(kBase64Pad);
    constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int v = 0; v < 64; ++v)
        t[alphabet[v] - kFirstTableChar] = quint8(v);
    return t;
}

constexpr Base64Table kStandardTable = makeStandardTable();

} // namespace

const Base64Table& StandardBase64Table() {
    return kStandardTable;
}

QByteArray DecodeBase64WithTable(QStringView text, const Base64Table& table) {
    // The value of the character at i, or -1 for padding.
    const auto sextet = [&](qsizetype i) -> int {
        if (i >= text.size()) return -1;
        const char16_t c = text[i].unicode();
        // Keeps the index between 0 and 94, inside the 96 entries of the table.
        if (c < 33 || c > 127) return -1;
        const quint8 v = table[c - kFirstTableChar];
        return v == kBase64Pad ? -1 : (v & 0x3F);
    };
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    for (qsizetype i = 0; i + 1 < text.size(); i += 4) {
        const int a = sextet(i), b = sextet(i + 1), c = sextet(i + 2), d = sextet(i + 3);
        // Padding adds zero bits. "TWE=" gives 19, 22, 4 and -1, which pack into the bytes "M" and
        // "a".
        const int bits = std::max(a, 0) << 18 | std::max(b, 0) << 12 | std::max(c, 0) << 6 | std::max(d, 0);
        out.append(char(bits >> 16));
        if (c < 0) continue;
        out.append(char(bits >> 8));
        if (d < 0) continue;
        out.append(char(bits));
    }
    return out;
}

QByteArray Base64Decode(QStringView text) {
    return DecodeBase64WithTable(text, kStandardTable);
}

void MD5Init(MD5Context& context) {
    context.hash.reset();
}

void MD5Update(MD5Context& context, QByteArrayView data) {
    context.hash.addData(data);
}

QByteArray MD5Final(MD5Context& context) {
    QByteArray digest = context.hash.result();
    context.hash.reset();
    return digest;
}

QByteArray MD5OfString(QByteArrayView data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QString BytesToHex(QByteArrayView data, qsizetype count) {
    // first() needs a count within the data, so a negative count gives an empty text and a large
    // one the whole data.
    count = std::clamp<qsizetype>(count, 0, data.size());
    return QString::fromLatin1(data.first(count).toByteArray().toHex().toUpper());
}

QString MD5Hex(QByteArrayView data) {
    const QByteArray digest = MD5OfString(data);
    return BytesToHex(digest, digest.size());
}

QString MD5Hex(const QString& text, int codePage) {
    return MD5Hex(WideToAnsiCP(text, codePage));
}

} // namespace kv

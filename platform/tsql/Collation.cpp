// KV_CI: case-insensitive (Unicode simple case folding, per code point) and blind
// to trailing blanks, ordered by the folded code points. ASCII runs take a fast path.
#include "platform/tsql/Runtime.h"
#include "platform/tsql/RuntimeSupport.h"
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tsql {

namespace {

int compareFoldedUtf8(const char* a, int na, const char* b, int nb) {
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    // Keys mostly share long equal runs (ids, codes): skip the equal bytes, backing up
    // to the start of a character when the first difference falls inside one.
    int same = 0;
    const int shorter = na < nb ? na : nb;
    while (same < shorter && a[same] == b[same])
        ++same;
    while (same > 0 && same < shorter && (static_cast<unsigned char>(a[same]) & 0xC0) == 0x80)
        --same;
    int i = same, j = same;
    while (i < na && j < nb) {
        const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if ((ca | cb) < 0x80) {
            const int fa = rt::asciiLower(char(ca)), fb = rt::asciiLower(char(cb));
            if (fa != fb) return fa < fb ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        UChar32 x, y;
        U8_NEXT(reinterpret_cast<const uint8_t*>(a), i, na, x);
        U8_NEXT(reinterpret_cast<const uint8_t*>(b), j, nb, y);
        x = x < 0 ? 0xFFFD : u_foldCase(x, U_FOLD_CASE_DEFAULT);
        y = y < 0 ? 0xFFFD : u_foldCase(y, U_FOLD_CASE_DEFAULT);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

int kvCiCompare(void*, int na, const void* a, int nb, const void* b) {
    return compareFoldedUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

int compareCi(const QString& a, const QString& b) {
    qsizetype na = a.size(), nb = b.size();
    while (na > 0 && a[na - 1] == QLatin1Char(' '))
        --na;
    while (nb > 0 && b[nb - 1] == QLatin1Char(' '))
        --nb;
    const char16_t* pa = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* pb = reinterpret_cast<const char16_t*>(b.constData());
    qsizetype i = 0, j = 0;
    auto next = [](const char16_t* s, qsizetype& k, qsizetype n) -> UChar32 {
        UChar32 c = s[k++];
        if (QChar::isHighSurrogate(char16_t(c)) && k < n && QChar::isLowSurrogate(s[k]))
            c = QChar::surrogateToUcs4(char16_t(c), s[k++]);
        return c;
    };
    while (i < na && j < nb) {
        const UChar32 x = u_foldCase(next(pa, i, na), U_FOLD_CASE_DEFAULT);
        const UChar32 y = u_foldCase(next(pb, j, nb), U_FOLD_CASE_DEFAULT);
        if (x != y) return x < y ? -1 : 1;
    }
    if (i < na) return 1;
    if (j < nb) return -1;
    return 0;
}

namespace rt {

int compareCiUtf8(std::string_view a, std::string_view b) {
    return compareFoldedUtf8(a.data(), int(a.size()), b.data(), int(b.size()));
}

void registerCollation(sqlite3* db) {
    sqlite3_create_collation_v2(db, "KV_CI", SQLITE_UTF8, nullptr, kvCiCompare, nullptr);
}

} // namespace rt
} // namespace tsql

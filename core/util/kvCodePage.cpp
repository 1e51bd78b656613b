// Conversions between text and Windows code pages, through glibc iconv.
#include "core/util/kvCodePage.h"

#include <iconv.h>

#include <cerrno>

namespace kv {

namespace {

// Converts between QString and the bytes of a numbered code page, with UTF-8 as the form in
// between. The number is turned into an iconv name, where 1251 becomes CP1251 by the default rule.
// Iconv owns the conversion descriptor, and its run method works through the input and leaves
// sequences it cannot convert to a callback of the calling direction. Where iconv does not know
// the code page, both directions fall back to Latin-1.
QByteArray iconvName(int ACodePage) {
    switch (ACodePage) {
    case 65001:
        return QByteArrayLiteral("UTF-8");
    case 20127:
        return QByteArrayLiteral("ASCII");
    case 28591:
        return QByteArrayLiteral("ISO-8859-1");
    case 28592:
        return QByteArrayLiteral("ISO-8859-2");
    case 28595:
        return QByteArrayLiteral("ISO-8859-5");
    case 20866:
        return QByteArrayLiteral("KOI8-R");
    case 21866:
        return QByteArrayLiteral("KOI8-U");
    default:
        return "CP" + QByteArray::number(ACodePage);
    }
}

// Owns one iconv descriptor. Copying is ruled out because two destructors would close the same
// descriptor. Callers must test ok before run.
class Iconv {
public:
    Iconv(const QByteArray& to, const QByteArray& from)
        : m_cd(iconv_open(to.constData(), from.constData())) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != iconv_t(-1); }

    // Converts In; an input sequence that cannot be converted is handled by
    // onBad(in, left, out) which must consume input. Returns the output.
    template <class OnBad> QByteArray run(const QByteArray& AInput, OnBad AOnBad) {
        QByteArray out;
        out.reserve(AInput.size() * 2 + 16);
        char buffer[4096];
        // iconv takes a non-const pointer but only moves it forward; the input bytes are not
        // written.
        char* in = const_cast<char*>(AInput.constData());
        size_t inLeft = size_t(AInput.size());
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof(buffer);
            const size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            // Appended before the error is looked at, as iconv has already converted everything
            // ahead of the bad sequence.
            out.append(buffer, qsizetype(o - buffer));
            // E2BIG just means the buffer is full, and the next round goes on with an empty one.
            // For other errors the callback must consume at least one byte, or the loop would not
            // end.
            if (r == size_t(-1) && errno != E2BIG) AOnBad(in, inLeft, out);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence starting with Lead.
size_t utf8Length(unsigned char ALead) {
    // Continuation bytes, 0x80 to 0xBF, also count as length 1, so a caller still moves forward.
    if (ALead < 0xC0) return 1;
    if (ALead < 0xE0) return 2;
    if (ALead < 0xF0) return 3;
    return 4;
}

} // namespace

QByteArray WideToAnsiCP(const QString& AText, int ACodePage) {
    if (AText.isEmpty()) return QByteArray();
    // Composed first, so "e" + combining acute becomes one character the code page has.
    const QByteArray utf8 = AText.normalized(QString::NormalizationForm_C).toUtf8();
    Iconv cd(iconvName(ACodePage), QByteArrayLiteral("UTF-8"));
    if (!cd.ok()) return AText.toLatin1();
    return cd.run(utf8, [](char*& in, size_t& left, QByteArray& out) {
        // Skips the whole character, so the three bytes of a euro sign give one question mark. The
        // minimum with left keeps a cut-off sequence within the input.
        const size_t n = std::min(left, utf8Length(static_cast<unsigned char>(*in)));
        in += n;
        left -= n;
        out.append('?');
    });
}

QString AnsiToWideCP(const QByteArray& AText, int ACodePage) {
    if (AText.isEmpty()) return QString();
    Iconv cd(QByteArrayLiteral("UTF-8"), iconvName(ACodePage));
    if (!cd.ok()) return QString::fromLatin1(AText);
    const QByteArray utf8 = cd.run(AText, [](char*& in, size_t& left, QByteArray& out) {
        // The byte is kept as the character of the same number: 0x98 becomes U+0098, written as C2
        // 98 because the output is UTF-8.
        out.append(QString(QChar(static_cast<unsigned char>(*in))).toUtf8());
        ++in;
        --left;
    });
    return QString::fromUtf8(utf8);
}

} // namespace kv

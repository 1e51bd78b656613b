// Text routines: identifiers, tokens, trimming, padding, quoting and yes/no texts.
#include "core/util/kvStrings.h"

#include <algorithm>
#include <cstring>
#include <QUuid>

namespace kv {

namespace {

// Delphi's Trim: every character up to the blank counts as blank.
QString trimControl(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).unicode() <= ' ')
        ++start;
    while (end > start && text.at(end - 1).unicode() <= ' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString QuoteString(const QString& text, bool doubleInner, bool quoteEmpty, const QString& quote,
                    bool addQuotes) {
    QString result = text;
    if (doubleInner && quote.size() == 1) result.replace(quote, quote + quote);
    if (addQuotes && (quoteEmpty || !text.isEmpty())) result = quote + result + quote;
    return result;
}

// --- Identifiers ---

QString GuidWithoutDashes() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString StrToIdentifier(const QString& text) {
    QString result;
    result.reserve(text.size() + 1);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
            result += c;
    }
    if (result.isEmpty()) return QStringLiteral("_");
    if (result.at(0).unicode() <= '9' && result.at(0).unicode() >= '0') result.prepend(QLatin1Char('_'));
    return result;
}

QString WideToIdentifier(const QString& text) {
    return StrToIdentifier(text);
}

// --- Strings and tokens ---

QString GetToken(const QString& text, int index, QChar separator) {
    if (index < 0) return QString();
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.indexOf(separator, start);
        if (start < 0) return QString();
        ++start;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int TokenCount(const QString& text, QChar separator) {
    return text.isEmpty() ? 0 : int(text.count(separator)) + 1;
}

QString TakeCharsInSet(const QString& text, int& pos, const QString& chars) {
    const int start = std::max(pos, 1);
    int p = start;
    while (p <= text.size() && chars.contains(text.at(p - 1)))
        ++p;
    pos = std::max(pos, p);
    return text.mid(start - 1, p - start);
}

QString TrimLeftSet(const QString& text, const QString& chars) {
    qsizetype i = 0;
    while (i < text.size() && chars.contains(text.at(i)))
        ++i;
    return text.mid(i);
}

QString TrimRightSet(const QString& text, const QString& chars) {
    qsizetype n = text.size();
    while (n > 0 && chars.contains(text.at(n - 1)))
        --n;
    return text.left(n);
}

QString TrimSet(const QString& text, const QString& chars) {
    return TrimRightSet(TrimLeftSet(text, chars), chars);
}

QString CommonTextPrefix(const QString& text, const QString& other) {
    qsizetype n = std::min(text.size(), other.size());
    while (n > 0 && QStringView(text).left(n).compare(QStringView(other).left(n), Qt::CaseInsensitive) != 0)
        --n;
    return text.left(n);
}

QString FillString(QChar ch, int count) {
    return count <= 0 ? QString() : QString(count, ch);
}

QString PadString(const QString& text, int length, QChar padChar, bool padLeft) {
    if (length <= 0) return QString();
    const QChar pad = padChar.isNull() ? QLatin1Char(' ') : padChar;
    const QString cut = text.left(length);
    return padLeft ? cut.rightJustified(length, pad) : cut.leftJustified(length, pad);
}

bool TextToBool(const char* text) {
    if (!text) return false;
    return !(text[0] && std::strchr("0FNfn", text[0]));
}

bool TextToBool(const QString& text) {
    if (text.isNull()) return false;
    if (text.isEmpty()) return true;
    const char16_t c = text.at(0).unicode();
    return !(c == '0' || c == 'F' || c == 'N' || c == 'f' || c == 'n');
}

QString IncludeTrailingChar(const QString& text, QChar ch) {
    return text.endsWith(ch) ? text : text + ch;
}

QString ToFileName(const QString& text) {
    QString result = trimControl(text);
    for (QChar& c : result) {
        switch (c.unicode()) {
        case '"':
        case '/':
        case ':':
        case '<':
        case '>':
        case '\\':
        case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace kv

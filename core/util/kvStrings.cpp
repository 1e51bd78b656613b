// Text routines: identifiers, tokens, trimming, padding, quoting and yes/no texts.
#include "core/util/kvStrings.h"

#include <algorithm>
#include <cstring>
#include <QUuid>

namespace kv {

namespace {

// Delphi's Trim: every character up to the blank counts as blank.
QString trimControl(const QString& AText) {
    // start and end bound a half-open range; for text that is all blanks they meet and the result
    // is empty.
    qsizetype start = 0;
    qsizetype end = AText.size();
    while (start < end && AText.at(start).unicode() <= ' ')
        ++start;
    while (end > start && AText.at(end - 1).unicode() <= ' ')
        --end;
    return AText.mid(start, end - start);
}

} // namespace

QString QuoteString(const QString& AText, bool ADoubleInner, bool AQuoteEmpty, const QString& AQuote,
                    bool AAddQuotes) {
    QString result = AText;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too. A quote of several characters is not doubled.
    if (ADoubleInner && AQuote.size() == 1) result.replace(AQuote, AQuote + AQuote);
    // The emptiness test looks at the original text: with AQuoteEmpty off, an empty text stays
    // without quotes.
    if (AAddQuotes && (AQuoteEmpty || !AText.isEmpty())) result = AQuote + result + AQuote;
    return result;
}

// --- Identifiers ---

QString GuidWithoutDashes() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// Keeps ASCII letters, digits and underscores and drops the rest, so "1 a-b" gives "_1ab".
// Different texts can give the same identifier: "a-b" and "ab" both become "ab".
QString StrToIdentifier(const QString& AText) {
    QString result;
    result.reserve(AText.size() + 1);
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_')
            result += c;
    }
    if (result.isEmpty()) return QStringLiteral("_");
    if (result.at(0).unicode() <= '9' && result.at(0).unicode() >= '0') result.prepend(QLatin1Char('_'));
    return result;
}

QString WideToIdentifier(const QString& AText) {
    return StrToIdentifier(AText);
}

// --- Strings and tokens ---

QString GetToken(const QString& AText, int AIndex, QChar ASeparator) {
    // AIndex counts from 0. In "a;b;;c" index 1 gives "b", while index 2 (an empty token) and
    // index 4 (past the end) both give empty text; TokenCount tells them apart.
    if (AIndex < 0) return QString();
    qsizetype start = 0;
    for (int i = 0; i < AIndex; ++i) {
        start = AText.indexOf(ASeparator, start);
        if (start < 0) return QString();
        ++start;
    }
    const qsizetype end = AText.indexOf(ASeparator, start);
    return end < 0 ? AText.mid(start) : AText.mid(start, end - start);
}

int TokenCount(const QString& AText, QChar ASeparator) {
    // A trailing separator counts one more, empty token: "a;b;" has 3.
    return AText.isEmpty() ? 0 : int(AText.count(ASeparator)) + 1;
}

// APos is 1-based and moves to the first character not taken. With the digits as AChars, "12ab" at
// position 1 returns "12" and leaves APos at 3. A position below 1 is read as 1; one past the end
// returns empty text and stays.
QString TakeCharsInSet(const QString& AText, int& APos, const QString& AChars) {
    const int start = std::max(APos, 1);
    int p = start;
    while (p <= AText.size() && AChars.contains(AText.at(p - 1)))
        ++p;
    APos = std::max(APos, p);
    return AText.mid(start - 1, p - start);
}

QString TrimLeftSet(const QString& AText, const QString& AChars) {
    qsizetype i = 0;
    while (i < AText.size() && AChars.contains(AText.at(i)))
        ++i;
    return AText.mid(i);
}

QString TrimRightSet(const QString& AText, const QString& AChars) {
    qsizetype n = AText.size();
    while (n > 0 && AChars.contains(AText.at(n - 1)))
        --n;
    return AText.left(n);
}

QString TrimSet(const QString& AText, const QString& AChars) {
    return TrimRightSet(TrimLeftSet(AText, AChars), AChars);
}

// Starts at the shorter length and drops one character at a time until the beginnings match
// without regard to case. The result has AText's spelling: "OrderId" and "ORDERDate" give "Order".
QString CommonTextPrefix(const QString& AText, const QString& AOther) {
    qsizetype n = std::min(AText.size(), AOther.size());
    while (n > 0 && QStringView(AText).left(n).compare(QStringView(AOther).left(n), Qt::CaseInsensitive) != 0)
        --n;
    return AText.left(n);
}

QString FillString(QChar ACh, int ACount) {
    return ACount <= 0 ? QString() : QString(ACount, ACh);
}

// The result has exactly ALength characters: "7" padded left with '0' to 3 gives "007", and
// "abcdef" at 4 gives "abcd". Longer text loses its end on either padding side, and a null pad
// character means a blank.
QString PadString(const QString& AText, int ALength, QChar APadChar, bool APadLeft) {
    if (ALength <= 0) return QString();
    const QChar pad = APadChar.isNull() ? QLatin1Char(' ') : APadChar;
    const QString cut = AText.left(ALength);
    return APadLeft ? cut.rightJustified(ALength, pad) : cut.leftJustified(ALength, pad);
}

bool TextToBool(const char* AText) {
    if (!AText) return false;
    // The check of AText[0] is needed because strchr also finds the terminating zero; without it
    // the empty text would be false instead of true. Only the first character decides: "No" is
    // false, "1" is true.
    return !(AText[0] && std::strchr("0FNfn", AText[0]));
}

bool TextToBool(const QString& AText) {
    // Must precede the isEmpty test, since a null QString is empty as well. Null gives false and
    // empty gives true, as in the char* overload.
    if (AText.isNull()) return false;
    if (AText.isEmpty()) return true;
    const char16_t c = AText.at(0).unicode();
    return !(c == '0' || c == 'F' || c == 'N' || c == 'f' || c == 'n');
}

// An empty text becomes ACh alone.
QString IncludeTrailingChar(const QString& AText, QChar ACh) {
    return AText.endsWith(ACh) ? AText : AText + ACh;
}

QString ToFileName(const QString& AText) {
    // Blanks and control characters are trimmed from the ends only; those inside the name stay.
    QString result = trimControl(AText);
    for (QChar& c : result) {
        switch (c.unicode()) {
        case '"':
        case '/':
        case ':':
        case '<':
        case '>':
        case '\\':
        case '|':
            // One character replaces one, so the length holds: "a/b:c" becomes "a_b_c".
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return result;
}

} // namespace kv

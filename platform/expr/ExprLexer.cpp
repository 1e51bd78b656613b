/*
 * Cuts a clause into tokens in one pass. run chooses a reader by the first character of each
 * token, and the reader moves the shared position m_i past what it takes; one that returned
 * without moving it would keep the loop going for ever. Errors end the scan with a LexError. A
 * sign is not part of a number, so -5 gives a symbol and then a number.
 */
#include "platform/expr/ExprLexer.h"

namespace kvexpr {
namespace {

// Only ASCII letters and the underscore count, so an accented letter outside a string ends up in
// symbol() as an unexpected character.
bool isNameStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isNamePart(QChar c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
int hexDigit(QChar c) {
    if (isDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

class Lexer {
public:
    Lexer(const QString& s, bool dottedNames) : m_s(s), m_dotted(dottedNames) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        while (true) {
            while (m_i < m_s.size() && m_s[m_i].isSpace())
                ++m_i;
            Token t;
            // Places are 1-based for messages. fail adds the 1 itself, so the readers pass it
            // plain indexes.
            t.position = int(m_i) + 1;
            if (m_i >= m_s.size()) {
                // The list ends with a token of the default kind placed just past the text; a
                // blank clause gives this token alone.
                out.push_back(t);
                return out;
            }
            const QChar c = m_s[m_i];
            if (isDigit(c) || c == u'$') {
                t.kind = TokenKind::Number;
                t.value = c == u'$' ? hexNumber() : decimalNumber();
            } else if (c == u'\'' || c == u'#') {
                t.kind = TokenKind::String;
                t.value = string();
            } else if (isNameStart(c)) {
                const qsizetype start = m_i;
                while (m_i < m_s.size() && isNamePart(m_s[m_i]))
                    ++m_i;
                // A dot joins only when a name start follows it, so "Orders.Amount" is one name.
                // In "Orders.5" the name ends before the dot, which symbol() then rejects.
                while (m_dotted && m_i + 1 < m_s.size() && m_s[m_i] == u'.' && isNameStart(m_s[m_i + 1])) {
                    m_i += 2;
                    while (m_i < m_s.size() && isNamePart(m_s[m_i]))
                        ++m_i;
                }
                t.kind = TokenKind::Name;
                t.spelled = m_s.mid(start, m_i - start);
                // Lower-cased so names can be compared regardless of case, while spelled keeps
                // them as written.
                t.text = t.spelled.toLower();
            } else {
                t.kind = TokenKind::Symbol;
                t.text = symbol();
            }
            out.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void fail(qsizetype at, const QString& message) { throw LexError{int(at) + 1, message}; }

    QVariant hexNumber() {
        const qsizetype start = m_i++;
        quint64 v = 0;
        int digits = 0;
        for (int d; m_i < m_s.size() && (d = hexDigit(m_s[m_i])) >= 0; ++m_i, ++digits) {
            // Tested before the shift, so the result stays within a signed 64-bit integer:
            // $7FFFFFFFFFFFFFFF passes and $8000000000000000 fails at its last digit.
            if (v > (quint64(INT64_MAX) >> 4)) fail(start, QStringLiteral("Number too large"));
            v = (v << 4) | quint64(d);
        }
        if (digits == 0) fail(start, QStringLiteral("Hexadecimal digits expected after \"$\""));
        return QVariant(qint64(v));
    }

    QVariant decimalNumber() {
        const qsizetype start = m_i;
        bool isFloat = false;
        skipDigits();
        if (m_i < m_s.size() && m_s[m_i] == u'.') {
            ++m_i;
            if (m_i >= m_s.size() || !isDigit(m_s[m_i]))
                fail(m_i, QStringLiteral("Digits expected after \".\""));
            skipDigits();
            isFloat = true;
        }
        if (m_i < m_s.size() && (m_s[m_i] == u'e' || m_s[m_i] == u'E')) {
            ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == u'+' || m_s[m_i] == u'-')) ++m_i;
            if (m_i >= m_s.size() || !isDigit(m_s[m_i]))
                fail(m_i, QStringLiteral("Digits expected in exponent"));
            skipDigits();
            isFloat = true;
        }
        // Makes "12abc" an error instead of a number followed by a name.
        if (m_i < m_s.size() && isNameStart(m_s[m_i]))
            fail(m_i, QStringLiteral("Unexpected letter in number"));
        const QString text = m_s.mid(start, m_i - start);
        bool ok = false;
        if (!isFloat) {
            const qint64 n = text.toLongLong(&ok);
            // An integer too large for 64 bits falls through to a double: 9223372036854775808 is
            // accepted, with a double's precision.
            if (ok) return QVariant(n);
        }
        const double d = text.toDouble(&ok);
        // Reached for a value beyond a double's range, such as 1e999.
        if (!ok) fail(start, QStringLiteral("Number out of range"));
        return QVariant(d);
    }

    void skipDigits() {
        while (m_i < m_s.size() && isDigit(m_s[m_i]))
            ++m_i;
    }

    // Quoted parts and #code characters written next to each other form one string.
    QString string() {
        QString out;
        while (m_i < m_s.size()) {
            // 'a'#13'b' gives one string of three characters. A blank between the parts ends the
            // string, and the next part becomes a token of its own.
            if (m_s[m_i] == u'\'') {
                const qsizetype open = m_i++;
                while (true) {
                    // Reports the place of the opening quote, as the end of the text would not
                    // show which string was left open.
                    if (m_i >= m_s.size()) fail(open, QStringLiteral("Unterminated string"));
                    if (m_s[m_i] == u'\'') {
                        // A doubled quote stands for one quote and must be tested before the
                        // closing one: 'it''s' reads as it's, and '''' as a single quote.
                        if (m_i + 1 < m_s.size() && m_s[m_i + 1] == u'\'') {
                            out += u'\'';
                            m_i += 2;
                            continue;
                        }
                        ++m_i;
                        break;
                    }
                    out += m_s[m_i++];
                }
            } else if (m_s[m_i] == u'#') {
                out += charCode();
            } else {
                break;
            }
        }
        return out;
    }

    QChar charCode() {
        const qsizetype start = m_i++;
        const bool hex = m_i < m_s.size() && m_s[m_i] == u'$';
        if (hex) ++m_i;
        uint code = 0;
        int digits = 0;
        while (m_i < m_s.size()) {
            const int d = hex ? hexDigit(m_s[m_i]) : (isDigit(m_s[m_i]) ? m_s[m_i].unicode() - u'0' : -1);
            if (d < 0) break;
            code = code * (hex ? 16 : 10) + uint(d);
            // Checked at each digit, so code stays small enough that the next multiplication
            // cannot wrap. One code makes one UTF-16 unit; a character above $FFFF takes two codes
            // side by side.
            if (code > 0xFFFF) fail(start, QStringLiteral("Character code out of range"));
            ++m_i;
            ++digits;
        }
        if (digits == 0) fail(start, QStringLiteral("Character code expected after \"#\""));
        return QChar(char16_t(code));
    }

    QString symbol() {
        // Tried before the single characters, otherwise "<=" would come out as "<" and "=".
        static const QString twoChar[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>")};
        for (const QString& s : twoChar) {
            if (QStringView(m_s).mid(m_i, 2) == s) {
                m_i += 2;
                return s;
            }
        }
        const QChar c = m_s[m_i];
        if (QStringLiteral("=<>+-*/(),").contains(c)) {
            ++m_i;
            return QString(c);
        }
        fail(m_i, QStringLiteral("Unexpected character \"%1\"").arg(c));
    }

    // Held by reference, so the clause must outlive the Lexer; tokenize builds and runs it within
    // one expression.
    const QString& m_s;
    const bool m_dotted;
    qsizetype m_i = 0;
};

} // namespace

std::vector<Token> tokenize(const QString& clause, bool dottedNames) {
    return Lexer(clause, dottedNames).run();
}

} // namespace kvexpr

#pragma once
// Text routines: record identifiers, tokens, trimming, padding, quoting and yes/no texts.
// Positions in texts are 1-based where a routine takes one.
#include <QChar>
#include <QString>
#include <QVariant>

namespace kv {

// A new GUID as 32 upper-case hexadecimal digits: the form of every record key.
QString GuidWithoutDashes();
// Only "0"-"9", "A"-"Z", "a"-"z" and "_" kept; "_" for an empty result and in front
// of a leading digit.
QString StrToIdentifier(const QString& text);
QString WideToIdentifier(const QString& text);

// Doubles a one-character Quote inside Text when DoubleInner, then encloses the
// text in Quote when AddQuotes and (QuoteEmpty or the text is not empty).
QString QuoteString(const QString& text, bool doubleInner = true, bool quoteEmpty = true,
                    const QString& quote = QStringLiteral("'"), bool addQuotes = true);
// Token Index (0-based) between separators; empty when there is none.
QString GetToken(const QString& text, int index, QChar separator);
// 0 for an empty text, else the number of separators + 1.
int TokenCount(const QString& text, QChar separator);
// The run of characters in Chars from Pos (1-based); Pos moves behind the run.
QString TakeCharsInSet(const QString& text, int& pos, const QString& chars);
QString TrimLeftSet(const QString& text, const QString& chars);
QString TrimRightSet(const QString& text, const QString& chars);
QString TrimSet(const QString& text, const QString& chars);
// Text cut from the right until Other starts with it (case-insensitive).
QString CommonTextPrefix(const QString& text, const QString& other);
QString FillString(QChar ch, int count);
// Text cut to Length, then filled with PadChar (a blank for QChar()) up to Length.
QString PadString(const QString& text, int length, QChar padChar, bool padLeft);
inline QString IfThenStr(bool condition, const QString& trueText, const QString& falseText = QString()) {
    return condition ? trueText : falseText;
}
inline QVariant IfThenVar(bool condition, const QVariant& trueValue,
                          const QVariant& falseValue = QVariant()) {
    return condition ? trueValue : falseValue;
}
// False for a missing text (nullptr, a null QString) and for a first character
// "0", "F", "N", "f" or "n"; True otherwise, the empty text included.
bool TextToBool(const char* text);
bool TextToBool(const QString& text);
// Text with Ch appended unless it already ends with Ch; an empty text gives Ch.
QString IncludeTrailingChar(const QString& text, QChar ch);
// The trimmed text with each of  " / : < > \ |  replaced by "_".
QString ToFileName(const QString& text);

} // namespace kv

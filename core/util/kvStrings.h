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
QString StrToIdentifier(const QString& AText);
QString WideToIdentifier(const QString& AText);

// Doubles a one-character Quote inside Text when DoubleInner, then encloses the
// text in Quote when AddQuotes and (QuoteEmpty or the text is not empty).
QString QuoteString(const QString& AText, bool ADoubleInner = true, bool AQuoteEmpty = true,
                    const QString& AQuote = QStringLiteral("'"), bool AAddQuotes = true);
// Token Index (0-based) between separators; empty when there is none.
QString GetToken(const QString& AText, int AIndex, QChar ASeparator);
// 0 for an empty text, else the number of separators + 1.
int TokenCount(const QString& AText, QChar ASeparator);
// The run of characters in Chars from Pos (1-based); Pos moves behind the run.
QString TakeCharsInSet(const QString& AText, int& APos, const QString& AChars);
QString TrimLeftSet(const QString& AText, const QString& AChars);
QString TrimRightSet(const QString& AText, const QString& AChars);
QString TrimSet(const QString& AText, const QString& AChars);
// Text cut from the right until Other starts with it (case-insensitive).
QString CommonTextPrefix(const QString& AText, const QString& AOther);
QString FillString(QChar ACh, int ACount);
// Text cut to Length, then filled with PadChar (a blank for QChar()) up to Length.
QString PadString(const QString& AText, int ALength, QChar APadChar, bool APadLeft);
inline QString IfThenStr(bool ACondition, const QString& ATrueText, const QString& AFalseText = QString()) {
    return ACondition ? ATrueText : AFalseText;
}
inline QVariant IfThenVar(bool ACondition, const QVariant& ATrueValue,
                          const QVariant& AFalseValue = QVariant()) {
    return ACondition ? ATrueValue : AFalseValue;
}
// False for a missing text (nullptr, a null QString) and for a first character
// "0", "F", "N", "f" or "n"; True otherwise, the empty text included.
bool TextToBool(const char* AText);
bool TextToBool(const QString& AText);
// Text with Ch appended unless it already ends with Ch; an empty text gives Ch.
QString IncludeTrailingChar(const QString& AText, QChar ACh);
// The trimmed text with each of  " / : < > \ |  replaced by "_".
QString ToFileName(const QString& AText);

} // namespace kv

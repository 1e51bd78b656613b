#pragma once
// SQL Server's errors for values that do not fit their type: the texts the
// runtime's functions raise through SQLite, and the numbers the client gets
// for them, so that callers can tell a truncation from a bad date by number.
#include <QString>
#include <string_view>

namespace tsql {

namespace err {
inline constexpr int kConvertToInt = 245;      // Conversion failed when converting the varchar value ...
inline constexpr int kDateSyntax = 241;        // Conversion failed when converting date and/or time ...
inline constexpr int kDateOutOfRange = 242;    // ... resulted in an out-of-range value.
inline constexpr int kConvertToNumeric = 8114; // Error converting data type varchar to numeric.
inline constexpr int kArithmeticOverflow = 8115;
inline constexpr int kTruncated = 8152; // String or binary data would be truncated.
inline constexpr int kDivideByZero = 8134;
inline constexpr int kMoneySyntax = 235;       // Cannot convert a char value to money ...
inline constexpr int kUniqueIdentifier = 8169; // ... from a character string to uniqueidentifier.
} // namespace err

struct ValueFault {
    int number = 0;
    QString message;
};

namespace fault {
// A text that is no date (241), or one shaped as a date whose fields leave the
// calendar or the clock (242 for datetime and smalldatetime; the newer date
// types answer 241 for both). `type`: the target type's lower-case name.
ValueFault badDate(std::string_view text, std::string_view type);
ValueFault dateOutOfRange(std::string_view type);                      // 242: outside the type's years
ValueFault textToNumber(std::string_view text, std::string_view type); // 245, 8114 or 235
ValueFault overflow(std::string_view from, std::string_view type);     // 8115
ValueFault truncated();                                                // 8152
ValueFault divideByZero();                                             // 8134
ValueFault notUniqueIdentifier();                                      // 8169
} // namespace fault

// The number SQL Server gives a message raised by the runtime (0 when the text
// is none of the above).
int numberOfValueMessage(const QString& message);

// SQL Server's reading of a text as a uniqueidentifier: 36 characters in
// 8-4-4-4-12 hex groups, optionally in braces; a longer text is cut to that.
bool isUniqueIdentifierText(std::string_view text);

// The text of `value` fits `size` characters: what lies beyond is blanks only,
// which SQL Server drops without a word.
bool fitsLength(std::string_view utf8, int size);

} // namespace tsql

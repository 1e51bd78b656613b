/*
 * Builds SQL Server's errors for values that do not fit their type, and finds the number again
 * when only the message text is left. The two directions are tied by wording: numberOfValueMessage
 * recognises the texts of the fault functions by how they begin, so a text changed in one place
 * must be changed in the other. Two separate checks decide whether a text is a uniqueidentifier
 * and whether it fits a length.
 */
#include "platform/tsql/ValueErrors.h"
#include "platform/tsql/DateMath.h"
#include <cctype>

namespace tsql {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString str(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

bool isDateTimeType(std::string_view type) {
    return type == "datetime" || type == "smalldatetime";
}

bool isInteger(std::string_view type) {
    return type == "int" || type == "integer" || type == "bigint" || type == "smallint" ||
           type == "tinyint" || type == "bit";
}

} // namespace

namespace fault {

// Parses the text again just to learn why it failed; the parsed fields are not used. An empty type
// counts as datetime, so it can also give the out-of-range error, while a type such as date gets
// the syntax error in both cases.
ValueFault badDate(std::string_view text, std::string_view type) {
    datemath::DateParts p;
    bool outOfRange = false;
    datemath::parseDateText(text.data(), int(text.size()), p, &outOfRange);
    if (outOfRange && (isDateTimeType(type) || type.empty())) return dateOutOfRange(type);
    return {err::kDateSyntax,
            QStringLiteral("Conversion failed when converting date and/or time from character string.")};
}

ValueFault dateOutOfRange(std::string_view type) {
    return {err::kDateOutOfRange,
            QStringLiteral("The conversion of a varchar data type to a %1 data type resulted in an "
                           "out-of-range value.")
                .arg(type.empty() ? QStringLiteral("datetime") : str(type))};
}

// The source type is given as varchar whatever the caller had. Type names are normalised for the
// message: integer is reported as int, and a type that is not an integer, money, float or real is
// reported as numeric.
ValueFault textToNumber(std::string_view text, std::string_view type) {
    if (isInteger(type))
        return {err::kConvertToInt,
                QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                    .arg(str(text), str(type == "integer" ? "int" : type))};
    if (type == "money" || type == "smallmoney")
        return {err::kMoneySyntax,
                QStringLiteral("Cannot convert a char value to money. The char value has incorrect syntax.")};
    const bool approximate = type == "float" || type == "real";
    return {err::kConvertToNumeric, QStringLiteral("Error converting data type varchar to %1.")
                                        .arg(approximate ? str(type) : QStringLiteral("numeric"))};
}

// Two synonyms are replaced, decimal by numeric and integer by int; other names appear as passed.
ValueFault overflow(std::string_view from, std::string_view type) {
    const QString to = type == "decimal" ? QStringLiteral("numeric") : str(type == "integer" ? "int" : type);
    return {err::kArithmeticOverflow,
            QStringLiteral("Arithmetic overflow error converting %1 to data type %2.").arg(str(from), to)};
}

ValueFault truncated() {
    return {err::kTruncated, QStringLiteral("String or binary data would be truncated.")};
}

ValueFault divideByZero() {
    return {err::kDivideByZero, QStringLiteral("Divide by zero error encountered.")};
}

ValueFault notUniqueIdentifier() {
    return {err::kUniqueIdentifier,
            QStringLiteral("Conversion failed when converting from a character string to uniqueidentifier.")};
}

} // namespace fault

int numberOfValueMessage(const QString& m) {
    struct Known {
        const char* prefix;
        int number;
    };
    static const Known known[] = {
        {"Conversion failed when converting date and/or time", err::kDateSyntax},
        {"Conversion failed when converting from a character string to uniqueidentifier",
         err::kUniqueIdentifier},
        {"Conversion failed when converting the ", err::kConvertToInt},
        {"Error converting data type ", err::kConvertToNumeric},
        {"Arithmetic overflow error", err::kArithmeticOverflow},
        {"String or binary data would be truncated", err::kTruncated},
        {"Divide by zero error encountered", err::kDivideByZero},
        {"Cannot convert a char value to money", err::kMoneySyntax},
        {"Adding a value to a ", 517},                          // DATEADD beyond year 9999
        {"Invalid length parameter passed to the ", 537},       // LEFT, SUBSTRING with a negative length
        {"An invalid floating point operation occurred", 3623}, // SQRT(-1), LOG(0)
        {"Cannot construct data type ", 289},                   // DATEFROMPARTS(2024, 2, 30)
        {"A TOP or FETCH clause contains an invalid value", 1014},
        {"The number of rows provided for a TOP or FETCH", 1060},
        {"Percent values must be between 0 and 100", 1031},
    };
    // No prefix in the table is the beginning of another, so the order does not matter now. A
    // shorter prefix that covers an existing one would have to come after it.
    for (const Known& k : known)
        if (m.startsWith(QLatin1String(k.prefix))) return k.number;
    // The target type stands in the middle of this message, so it is recognised by its beginning
    // and a later part together.
    if (m.startsWith(QLatin1String("The conversion of a ")) &&
        m.contains(QLatin1String("out-of-range value")))
        return err::kDateOutOfRange;
    // This message begins with the unknown word itself, in quotes, which leaves no fixed prefix to
    // put in the table.
    if (m.startsWith(u'\'') && m.contains(QLatin1String("' is not a recognized ")) &&
        m.endsWith(QLatin1String(" option.")))
        return 155; // DATEADD(dy2, ...): an unknown date part
    return 0;
}

bool isUniqueIdentifierText(std::string_view s) {
    if (!s.empty() && s.front() == '{') {
        // With braces the closing one must be at index 37, after the 36 characters that start at
        // index 1. Whatever follows it is ignored.
        if (s.size() < 38 || s[37] != '}') return false;
        s = s.substr(1, 36);
    } else if (s.size() < 36) {
        return false;
    } else {
        s = s.substr(0, 36);
    }
    for (size_t i = 0; i < 36; ++i) {
        // The dashes follow groups of 8, 4, 4 and 4 digits: index 8, then 8 + 1 + 4 = 13, 18 and
        // 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for negative values, which bytes
        // outside ASCII can be where char is signed.
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

bool fitsLength(std::string_view s, int size) {
    // A negative size means no limit.
    if (size < 0 || s.size() <= size_t(size)) return true; // bytes >= characters
    int chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a character of
        // several bytes counts once.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // For size 3, "abé" followed by two blanks is 6 bytes, so it gets past the early return.
        // The three letters reach the limit, the blanks exceed it but are allowed, and the text
        // fits; another letter at the end would make it fail.
        if (++chars > size && s[i] != ' ') return false;
    }
    return true;
}

} // namespace tsql

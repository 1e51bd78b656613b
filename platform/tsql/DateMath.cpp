/*
 * Converts dates through a count of days or milliseconds from 1900-01-01, and reads and writes
 * them as text by hand, character by character. The two parsers collect numbers with readNumber,
 * check them with validDate, hand a time of day to readTime, and write their result only on
 * success. Sums on days and smaller units pass through toMsec and fromMsec, while month sums work
 * on a running month count. Nothing is kept between calls, and moments before 1900 are negative,
 * which is why divisions that may meet them round down through floorDiv.
 */
#include "platform/tsql/DateMath.h"
#include <cmath>
#include <cstring>

namespace tsql::datemath {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// Days from 0000-03-01 (proleptic Gregorian) to 1900-01-01.
constexpr int64_t kEpochShift = 693901;

// Rounds toward minus infinity, where C++ division rounds toward zero. floorDiv(-1, 7) is -1: the
// quotient 0 has a remainder and the signs differ, so 1 is taken off. Without this, days before
// 1900 would fall into the wrong week, day or era.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits digits at text[i]; advances i.
bool readNumber(const char* text, int len, int& i, int minDigits, int maxDigits, int& value) {
    // Digits beyond maxDigits stay unread, so the caller's check of the next character rejects
    // "123:00" as an hour. The index moves even when the result is false. Callers here ask for at
    // most 8 digits, which fits an int.
    int n = 0;
    value = 0;
    while (i < len && n < maxDigits && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        ++i;
        ++n;
    }
    return n >= minDigits;
}

bool validDate(int y, int m, int d) {
    // The month is tested before daysInMonth, which uses it as an array index.
    return y >= 1 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(y, m);
}

// "h:m[:s[.f]]" starting at text[i] up to len; the fraction rounds to milliseconds.
bool readTime(const char* text, int len, int& i, DateParts& p, bool* outOfRange) {
    // The caller fills the date fields of p first, because a fraction that rounds up may carry
    // into the next day.
    int h, mi, s = 0;
    if (!readNumber(text, len, i, 1, 2, h) || i >= len || text[i] != ':') return false;
    ++i;
    if (!readNumber(text, len, i, 1, 2, mi)) return false;
    int ms = 0;
    if (i < len && text[i] == ':') {
        ++i;
        if (!readNumber(text, len, i, 1, 2, s)) return false;
        if (i < len && (text[i] == '.' || text[i] == ',')) {
            ++i;
            int digits = 0;
            int64_t frac = 0;
            while (i < len && isDigit(text[i])) {
                // Four digits are enough to round to milliseconds; later ones are read and
                // dropped, so ".12349" counts as ".1234" and gives 123.
                if (digits < 4) {
                    frac = frac * 10 + (text[i] - '0');
                    ++digits;
                }
                ++i;
            }
            if (digits == 0) return false;
            // A short fraction is padded on the right: ".5" becomes 5000, then (5000 + 5) / 10 =
            // 500 ms.
            while (digits < 4) {
                frac *= 10;
                ++digits;
            }
            ms = int((frac + 5) / 10); // four digits -> milliseconds, rounded
        }
    }
    // Tested after the whole time has been read, so malformed text returns false without raising
    // the flag, and "10:61" raises it.
    if (h > 23 || mi > 59 || s > 59) {
        if (outOfRange) *outOfRange = true;
        return false;
    }
    p.hour = h;
    p.minute = mi;
    p.second = s;
    p.msec = ms;
    if (ms == 1000) { // ".9999" rounds into the next second
        p.msec = 0;
        // Going through milliseconds carries as far as needed: 23:59:59.9999 becomes 00:00:00.000
        // of the following day.
        const int64_t t = toMsec(p) + 1000;
        p = fromMsec(t);
    }
    return true;
}

} // namespace

bool isLeapYear(int y) {
    // 2000 is a leap year, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table directly.
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

int64_t dayNumber(int y, int m, int d) {
    // Howard Hinnant's days_from_civil, shifted to 1900-01-01.
    const int64_t yy = int64_t(y) - (m <= 2);
    // Years are counted from March, so that the leap day ends the year and January and February
    // belong to the year before. 1900-01-01 has yy 1899, era 4, yoe 299, doy 306 and doe 109513; 4
    // * 146097 + 109513 - 693901 gives day 0.
    const int64_t era = floorDiv(yy, 400);
    const int64_t yoe = yy - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - kEpochShift;
}

void civilFromDayNumber(int64_t dayNo, int& year, int& month, int& day) {
    // Undoes dayNumber step by step. Day 0 gives z 693901, era 4, doe 109513, yoe 299 and doy 306;
    // mp is then 10, counted from March, which is January, and the year becomes 299 + 1600 + 1 =
    // 1900.
    const int64_t z = dayNo + kEpochShift;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days passed so far in the 400-year era, so that dividing
    // by 365 gives the year without running over at its end.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(yoe + era * 400 + (month <= 2));
}

int64_t toMsec(const DateParts& p) {
    // The time part stays below 86,400,000 and fits an int; the day part is 64-bit before it is
    // multiplied.
    return dayNumber(p.year, p.month, p.day) * kMsPerDay + ((p.hour * 60 + p.minute) * 60 + p.second) * 1000 +
           p.msec;
}

DateParts fromMsec(int64_t ms) {
    DateParts p;
    // Rounding down keeps the rest between 0 and 86399999 for moments before 1900 as well: -1 is
    // day -1 with rest 86399999, which is 1899-12-31 23:59:59.999.
    const int64_t dayNo = floorDiv(ms, kMsPerDay);
    int64_t rest = ms - dayNo * kMsPerDay;
    civilFromDayNumber(dayNo, p.year, p.month, p.day);
    p.msec = int(rest % 1000);
    rest /= 1000;
    p.second = int(rest % 60);
    rest /= 60;
    p.minute = int(rest % 60);
    p.hour = int(rest / 60);
    return p;
}

double toDays(const DateParts& p) {
    return double(toMsec(p)) / double(kMsPerDay);
}

DateParts fromDays(double days) {
    // Rounded rather than cut off, because a binary fraction of a day may lie just below the
    // millisecond it stands for. 1.5 gives 1900-01-02 12:00.
    return fromMsec(int64_t(std::llround(days * double(kMsPerDay))));
}

bool isStoredForm(const char* t, int len) {
    if (len != 23) return false;
    // Compares the shape alone, a '0' standing for any digit. Month 13 passes here, so
    // parseDateText still checks the ranges on this path.
    static const char shape[] = "0000-00-00 00:00:00.000";
    for (int i = 0; i < 23; ++i) {
        if (shape[i] == '0') {
            if (!isDigit(t[i])) return false;
        } else if (t[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

bool parseDateText(const char* text, int len, DateParts& out, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    // Trim blanks around the literal.
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t'))
        --len;
    int i = 0;
    while (i < len && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (i >= len) return false;
    DateParts p;
    // The fixed layout lets the fields be taken by position, without the general scan below.
    if (isStoredForm(text + i, len - i)) {
        auto n = [&](int at, int count) {
            int v = 0;
            for (int k = 0; k < count; ++k)
                v = v * 10 + (text[i + at + k] - '0');
            return v;
        };
        p.year = n(0, 4);
        p.month = n(5, 2);
        p.day = n(8, 2);
        p.hour = n(11, 2);
        p.minute = n(14, 2);
        p.second = n(17, 2);
        p.msec = n(20, 3);
        if (!validDate(p.year, p.month, p.day) || p.hour > 23 || p.minute > 59 || p.second > 59) {
            if (outOfRange) *outOfRange = true;
            return false;
        }
        out = p;
        return true;
    }
    // Date part: YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD; or no date at all (a bare time).
    int start = i;
    int y = 0;
    if (!readNumber(text, len, i, 1, 8, y)) return false;
    // The length of the first run of digits, together with the character after it, chooses between
    // a bare time, YYYYMMDD and a date with separators.
    const int digits = i - start;
    if (i < len && text[i] == ':') {
        // A bare time: the date is 1900-01-01.
        i = start;
        // The first number is read again as the hour; p still holds its default date.
        if (!readTime(text, len, i, p, outOfRange)) return false;
    } else {
        int m, d;
        if (digits == 8) {
            // 20240229 splits into day 29, month 202402 % 100 = 2 and year 2024.
            d = y % 100;
            m = (y / 100) % 100;
            y /= 10000;
        } else {
            // A date with separators needs a four-digit year, and the second separator must equal
            // the first: "2024-02/01" is refused.
            if (digits != 4 || i >= len || (text[i] != '-' && text[i] != '/')) return false;
            const char sep = text[i++];
            if (!readNumber(text, len, i, 1, 2, m) || i >= len || text[i] != sep) return false;
            ++i;
            if (!readNumber(text, len, i, 1, 2, d)) return false;
        }
        if (!validDate(y, m, d)) {
            // Shaped as a date, but no day of the calendar: the caller's "out of range".
            if (outOfRange) *outOfRange = i == len || text[i] == ' ' || text[i] == 'T';
            return false;
        }
        p.year = y;
        p.month = m;
        p.day = d;
        if (i < len) {
            if (text[i] != ' ' && text[i] != 'T') return false;
            // A run of blanks and T's is skipped, but a time must follow: "2024-01-01T" fails in
            // readTime.
            while (i < len && (text[i] == ' ' || text[i] == 'T'))
                ++i;
            if (!readTime(text, len, i, p, outOfRange)) return false;
        }
    }
    // A closing Z is accepted and dropped; the clock fields are not shifted.
    if (i < len && text[i] == 'Z') ++i;
    if (i != len) return false;
    out = p;
    return true;
}

int formatStored(const DateParts& p, char* b) {
    auto put = [&](int at, int v, int count) {
        // Fills from the right, which gives the leading zeros. A value wider than its field loses
        // its high digits.
        for (int k = count - 1; k >= 0; --k) {
            b[at + k] = char('0' + v % 10);
            v /= 10;
        }
    };
    // Copies the separators and the closing NUL, so the buffer must hold 24 bytes.
    std::memcpy(b, "0000-00-00 00:00:00.000", 24);
    put(0, p.year, 4);
    put(5, p.month, 2);
    put(8, p.day, 2);
    put(11, p.hour, 2);
    put(14, p.minute, 2);
    put(17, p.second, 2);
    put(20, p.msec, 3);
    return 23;
}

DatePart datePartFromName(const char* s, int len) {
    char buf[16];
    // Leaves room for the NUL; the longest name in the table has 11 letters, so a longer text can
    // be refused without a look.
    if (len <= 0 || len >= int(sizeof buf)) return DatePart::Invalid;
    for (int i = 0; i < len; ++i)
        buf[i] = (s[i] >= 'A' && s[i] <= 'Z') ? char(s[i] + 32) : s[i];
    buf[len] = 0;
    struct Name {
        const char* name;
        DatePart part;
    };
    // Near-alike names differ in meaning: "m" is month while "mi" and "n" are minute, and "y" is
    // the day of the year while "yy" is the year.
    static const Name names[] = {
        {"year", DatePart::Year},       {"yy", DatePart::Year},
        {"yyyy", DatePart::Year},       {"quarter", DatePart::Quarter},
        {"qq", DatePart::Quarter},      {"q", DatePart::Quarter},
        {"month", DatePart::Month},     {"mm", DatePart::Month},
        {"m", DatePart::Month},         {"dayofyear", DatePart::DayOfYear},
        {"dy", DatePart::DayOfYear},    {"y", DatePart::DayOfYear},
        {"day", DatePart::Day},         {"dd", DatePart::Day},
        {"d", DatePart::Day},           {"week", DatePart::Week},
        {"wk", DatePart::Week},         {"ww", DatePart::Week},
        {"weekday", DatePart::Weekday}, {"dw", DatePart::Weekday},
        {"w", DatePart::Weekday},       {"hour", DatePart::Hour},
        {"hh", DatePart::Hour},         {"minute", DatePart::Minute},
        {"mi", DatePart::Minute},       {"n", DatePart::Minute},
        {"second", DatePart::Second},   {"ss", DatePart::Second},
        {"s", DatePart::Second},        {"millisecond", DatePart::Millisecond},
        {"ms", DatePart::Millisecond},
    };
    for (const Name& n : names)
        if (std::strcmp(buf, n.name) == 0) return n.part;
    return DatePart::Invalid;
}

bool addToDate(DatePart part, int64_t n, DateParts& p) {
    auto addMonths = [&](int64_t months) {
        // Months are counted from year 0 with January as 0. 2024-01-31 plus one month is 24288 + 0
        // + 1 = 24289, so year 2024 and month 2, and the day is cut from 31 to 29.
        const int64_t total = int64_t(p.year) * 12 + (p.month - 1) + months;
        const int64_t y = floorDiv(total, 12);
        // Tested before any field is written, so p is unchanged on failure.
        if (y < 1 || y > 9999) return false;
        p.year = int(y);
        p.month = int(total - y * 12) + 1;
        const int dim = daysInMonth(p.year, p.month);
        if (p.day > dim) p.day = dim;
        return true;
    };
    int64_t ms = 0;
    switch (part) {
    case DatePart::Year:
        return addMonths(n * 12);
    case DatePart::Quarter:
        return addMonths(n * 3);
    case DatePart::Month:
        return addMonths(n);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        // The three day-like units all add whole days.
        ms = n * kMsPerDay;
        break;
    case DatePart::Week:
        ms = n * 7 * kMsPerDay;
        break;
    case DatePart::Hour:
        ms = n * 3600000;
        break;
    case DatePart::Minute:
        ms = n * 60000;
        break;
    case DatePart::Second:
        ms = n * 1000;
        break;
    case DatePart::Millisecond:
        ms = n;
        break;
    case DatePart::Invalid:
        return false;
    }
    const DateParts r = fromMsec(toMsec(p) + ms);
    if (r.year < 1 || r.year > 9999) return false;
    p = r;
    return true;
}

int64_t dateDiff(DatePart part, const DateParts& a, const DateParts& b) {
    const int64_t da = dayNumber(a.year, a.month, a.day), db = dayNumber(b.year, b.month, b.day);
    switch (part) {
    case DatePart::Year:
        // Counts boundaries, not elapsed time: from December 31 to the next January 1 is 1 year.
        // The result is negative when b lies before a.
        return b.year - a.year;
    case DatePart::Quarter:
        return (int64_t(b.year) * 4 + (b.month - 1) / 3) - (int64_t(a.year) * 4 + (a.month - 1) / 3);
    case DatePart::Month:
        return (int64_t(b.year) * 12 + b.month) - (int64_t(a.year) * 12 + a.month);
    case DatePart::DayOfYear:
    case DatePart::Day:
    case DatePart::Weekday:
        return db - da;
    // Weeks begin on Sunday whatever DATEFIRST says; 1899-12-31 was a Sunday.
    case DatePart::Week:
        // The shift by one puts the week's edge on Sunday: Saturday 1900-01-06 is day 5 and gives
        // 6 / 7 = 0, Sunday is day 6 and gives 1.
        return floorDiv(db + 1, 7) - floorDiv(da + 1, 7);
    case DatePart::Hour:
        return (db * 24 + b.hour) - (da * 24 + a.hour);
    case DatePart::Minute:
        return (db * 1440 + b.hour * 60 + b.minute) - (da * 1440 + a.hour * 60 + a.minute);
    case DatePart::Second:
        // Half a second before 1900 is -500 ms and belongs to second -1; plain division would put
        // it in second 0.
        return floorDiv(toMsec(b), 1000) - floorDiv(toMsec(a), 1000);
    case DatePart::Millisecond:
        return toMsec(b) - toMsec(a);
    case DatePart::Invalid:
        break;
    }
    return 0;
}

int64_t datePart(DatePart part, const DateParts& p, int dateFirst) {
    const int64_t dn = dayNumber(p.year, p.month, p.day);
    // 0 for the first day of the week (DATEFIRST 7: Sunday; 1 Monday); 1900-01-01 was a Monday.
    auto sundayBasedWeekday = [dateFirst](int64_t dayNo) {
        // The second remainder lifts negative days into 0 to 6. Day 0, a Monday, gives 1 with
        // DATEFIRST 7 and 0 with DATEFIRST 1.
        return int(((dayNo + 1 - dateFirst % 7) % 7 + 7) % 7);
    };
    switch (part) {
    case DatePart::Year:
        return p.year;
    case DatePart::Quarter:
        return (p.month - 1) / 3 + 1;
    case DatePart::Month:
        return p.month;
    case DatePart::DayOfYear:
        return dn - dayNumber(p.year, 1, 1) + 1;
    case DatePart::Day:
        return p.day;
    case DatePart::Week: {
        const int64_t jan1 = dayNumber(p.year, 1, 1);
        // Adds the days of the first week that lie before January 1. 2024 began on a Monday, so
        // with DATEFIRST 7 January 6 gives (5 + 1) / 7 + 1 = 1 and January 7 gives 2.
        return (dn - jan1 + sundayBasedWeekday(jan1)) / 7 + 1;
    }
    case DatePart::Weekday:
        return sundayBasedWeekday(dn) + 1;
    case DatePart::Hour:
        return p.hour;
    case DatePart::Minute:
        return p.minute;
    case DatePart::Second:
        return p.second;
    case DatePart::Millisecond:
        return p.msec;
    case DatePart::Invalid:
        break;
    }
    return 0;
}

bool parseOrderedDate(const char* text, int len, const char* order, DateParts& out, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\t'))
        --len;
    int i = 0;
    while (i < len && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    int n[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    char sep = 0;
    // Reads the three numbers in the order written; their meaning is given afterwards by order.
    for (int k = 0; k < 3; ++k) {
        const int start = i;
        if (!readNumber(text, len, i, 1, 4, n[k])) return false;
        digits[k] = i - start;
        if (k == 2) break;
        if (i >= len || (text[i] != '/' && text[i] != '-' && text[i] != '.')) return false;
        // Both separators must be the same: "1/2-2024" is refused.
        if (sep && text[i] != sep) return false;
        sep = text[i++];
    }
    int y = 0, m = 0, d = 0, yearDigits = 0;
    for (int k = 0; k < 3; ++k) {
        switch (order[k]) {
        case 'y':
            y = n[k], yearDigits = digits[k];
            break;
        case 'm':
            m = n[k];
            break;
        default:
            d = n[k];
            break;
        }
    }
    // A four-digit first number is a year whatever the order says (yyyy-mm-dd).
    if (digits[0] == 4 && order[0] != 'y') return false;
    // 49 becomes 2049 and 50 becomes 1950; a year of three or four digits is taken as written.
    if (yearDigits <= 2) y += y < 50 ? 2000 : 1900;
    DateParts p;
    if (!validDate(y, m, d)) {
        if (outOfRange) *outOfRange = true;
        return false;
    }
    p.year = y;
    p.month = m;
    p.day = d;
    if (i < len) {
        if (text[i] != ' ') return false;
        while (i < len && text[i] == ' ')
            ++i;
        // The time has to use up the rest of the text; unlike parseDateText, neither T nor Z is
        // accepted here.
        if (!readTime(text, len, i, p, outOfRange) || i != len) return false;
    }
    out = p;
    return true;
}

} // namespace tsql::datemath

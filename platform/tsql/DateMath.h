#pragma once
// Calendar arithmetic on broken-down date-times, without QDateTime, for the
// per-row date functions. Day numbers count from 1900-01-01 (day 0), the base
// SQL Server uses for datetime <-> number conversions.
#include <cstdint>

namespace tsql::datemath {

struct DateParts {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Days since 1900-01-01 of a civil date (negative before it).
int64_t dayNumber(int year, int month, int day);
void civilFromDayNumber(int64_t dayNo, int& year, int& month, int& day);
int daysInMonth(int year, int month);
bool isLeapYear(int year);

// Milliseconds since 1900-01-01 00:00:00.000.
int64_t toMsec(const DateParts& p);
DateParts fromMsec(int64_t ms);
// Days since 1900-01-01 with the time as the fraction of a day.
double toDays(const DateParts& p);
DateParts fromDays(double days); // rounded to the millisecond

// Reads every date literal form the program writes (see normalizeDateText):
// "YYYY-MM-DD", "YYYY-MM-DD h:m[:s[.f]]", "YYYY-MM-DDTh:m:s[.f][Z]", "YYYYMMDD[ h:m:s]",
// and a bare time "h:m[:s[.f]]" (on 1900-01-01, as the server reads it). The fraction
// is rounded to milliseconds. False when the text is no valid date-time; then
// `outOfRange` tells a text shaped as a date-time whose fields leave the calendar
// or the clock ("2024-02-30", "2024-13-01", "10:61") from a text that is no date.
bool parseDateText(const char* text, int len, DateParts& out, bool* outOfRange = nullptr);
// Fast check for the stored form "YYYY-MM-DD HH:MM:SS.mmm" (digits in place).
bool isStoredForm(const char* text, int len);
// Writes the stored form into buf (24 bytes: 23 characters and a NUL); returns 23.
int formatStored(const DateParts& p, char* buf);

// Unit of DATEADD/DATEDIFF/DATEPART by any of SQL Server's names and abbreviations.
enum class DatePart {
    Invalid,
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond
};
DatePart datePartFromName(const char* name, int len);

// DATEADD: `n` units added; months and years clamp the day to the month's end.
// False when the result leaves years 1..9999.
bool addToDate(DatePart part, int64_t n, DateParts& p);
// DATEDIFF: unit boundaries crossed from a to b.
int64_t dateDiff(DatePart part, const DateParts& a, const DateParts& b);
// DATEPART; weeks start on the day SET DATEFIRST names (7: Sunday, weekday 1 = Sunday).
int64_t datePart(DatePart part, const DateParts& p, int dateFirst = 7);
// "a/b/c", "a-b-c" or "a.b.c" (and a time) read in the order SET DATEFORMAT gives
// ("mdy", "dmy", "ymd", "ydm", "myd", "dym"); a two-digit year is 1950-2049.
bool parseOrderedDate(const char* text, int len, const char* order, DateParts& out,
                      bool* outOfRange = nullptr);

} // namespace tsql::datemath

#pragma once
// Partial date patterns of date and time column filters (15.3.2006, *.3.2006, 15.*.2006, 10:30):
// a leading run of known parts from the year becomes a date range, any other mix a LIKE over
// the column's text in the form yyyy-mm-dd hh:mi:ss.mmm. Read with the system's date and time
// separators and the order of its short date format.
#include "core/interfaces/kvDataInterfaces.h"

#include <QString>

namespace kv {

struct TkvDatePatternFilter {
    QString Condition; // in parentheses
    QString Caption;
};

// AText: the pattern as entered; AColumn: the column expression; ACaption: the column caption
// in brackets. Negated: no match, or empty. Raises "Wrong datetime filter format." for a text
// that is neither a date nor a time, "Wrong datetime filter values." for no known part or parts
// that make no valid date and time.
TkvDatePatternFilter MakeDatePatternFilter(const QString& AText, const QString& AColumn,
                                           const QString& ACaption, bool ANegated,
                                           IkvSQLFormatter* AFormatter);

} // namespace kv

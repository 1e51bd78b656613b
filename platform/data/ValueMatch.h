#pragma once
// How Locate and Lookup compare a record's value with a searched value.
#include "platform/data/Value.h"

#include <QFlags>
#include <QString>

namespace kvdata {

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Null matches only Null. Numbers (and Booleans) compare by value, dates by
// instant; otherwise both sides compare as text, honouring the options. A
// searched text that does not convert to the record's kind does not match.
bool valuesMatch(const QVariant& recordValue, const QVariant& searched, LocateOptions options);

// A text that two matching values (exact, case-sensitive) share: the key of
// the lookup index.
QString matchKeyText(const QVariant& v);

} // namespace kvdata

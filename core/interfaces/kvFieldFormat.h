#pragma once
// A display format of the item repository, read from a format row ("NUMBER", "DATETIME",
// "CHECK", "IMAGE" with its ";"-separated Name=Value settings), as the localizer hands it to the
// grid and tree-list columns bound to the item.
#include "core/util/kvTypes.h"

#include <QHash>
#include <QString>

namespace kv {

struct TkvFieldFormat {
    // The editor properties class the column takes ("TkvNumberEditProperties", ...); empty when
    // the format changes nothing.
    QString PropertiesClass;
    QString DisplayFormat;     // NUMBER
    int DecimalPlaces = 0;     // NUMBER: the digit places after the first "." of DisplayFormat
    QString FooterFormat;      // NUMBER
    QString GroupFooterFormat; // NUMBER
    bool WithTime = false;     // DATETIME 1: date and time
    bool WithSeconds = false;  // DATETIME 3
    bool ShowDate = false;     // DATETIME 4: hours and minutes with the date shown
    QString ValueChecked;      // CHECK
    QString ValueUnchecked;    // CHECK
    QString GraphicClass;      // IMAGE
};

// Implemented by the columns that take a field format.
class IkvFieldFormatTarget : public virtual IInterface {
public:
    virtual void ApplyFieldFormat(const TkvFieldFormat& AFormat) = 0;
};

} // namespace kv

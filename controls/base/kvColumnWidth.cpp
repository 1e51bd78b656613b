/*
 * Picks a column's starting width from its field's metadata.
 */
#include "controls/base/kvColumnWidth.h"

#include "platform/data/Field.h"

#include <QtGlobal>

namespace kv {

int DefaultColumnWidth(const kvdata::Field& AField, int ADefault, int ACharWidth) {
    constexpr int kTextLimit = 24;
    if (AField.displayWidth() > 0) return AField.displayWidth() * ACharWidth + 8;
    // With ACharWidth 7 and ADefault 64, size 50 gives 24*7+8=176; size 5 gives 43, so 64 stays.
    if (kvdata::isTextType(AField.dataType()) && AField.dataType() != kvdata::FieldType::Memo)
        return qMax(ADefault, qMin(AField.size(), kTextLimit) * ACharWidth + 8);
    return ADefault;
}

} // namespace kv

/*
 * Reads the project's lock and day from the master record at each call and keeps no copy, so a
 * change in the master takes effect at the next call.
 */
#include "domain/assets/kvProjectPath.h"

#include "core/util/kvTypes.h"
#include "forms/service/kvFormCall.h"

namespace kv {

bool TfrmProjectPath::IsLocked() const {
    const QVariant locked = MasterValue(QStringLiteral("Locked"));
    return !VarIsBlank(locked) && locked.toBool();
}

// The lock can only take rights away: an unlocked project still needs the base grid's consent.
bool TfrmProjectPath::CanEditRecords() const {
    return !IsLocked() && TfrmNodePathGrid::CanEditRecords();
}

bool TfrmProjectPath::MayPick() {
    return !IsLocked() && TfrmNodePathGrid::MayPick();
}

QDateTime TfrmProjectPath::PathDate() {
    // The path as it stood on the project's day; today without one.
    const QVariant date = MasterValue(QStringLiteral("trADate"));
    // A value that converts to no valid date also falls back to today at midnight.
    if (VarIsBlank(date) || !date.toDateTime().isValid()) return QDateTime(QDate::currentDate(), QTime(0, 0));
    return date.toDateTime();
}

void TfrmProjectPath::SetPickerValues(IkvFormParamsHandler* AHandler) {
    const QVariant date = MasterValue(QStringLiteral("trADate"));
    AHandler->SetMasterValue(QStringLiteral("ReturnValueFilter"), 1);
    AHandler->SetMasterValue(QStringLiteral("LocateID"), RowValue(QStringLiteral("e2e_eitID")));
    AHandler->SetMasterValue(QStringLiteral("TranType"), QStringLiteral("307010"));
    AHandler->SetMasterValue(QStringLiteral("MultiReturnAllowed"), false);
    // Only a blank date is replaced here, by the current moment rather than PathDate's midnight.
    AHandler->SetMasterValue(QStringLiteral("ValidityDate"),
                             VarIsBlank(date) ? QVariant(QDateTime::currentDateTime()) : date);
}

} // namespace kv

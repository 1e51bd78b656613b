#pragma once
// A metadata viewer whose grid pop-up offers actMassUpdate: one field of every selected record
// set at once. The base decides, when the pop-up opens, which field lies under the mouse and
// whether the command is shown and enabled; when the command runs it collects the keys of the
// selected records. Descendants say which fields they update and write them, normally through
// UpdateRecords (one transaction for all records).
#include "forms/viewer/kvViewer.h"

#include <QStringList>

namespace kv {

// Sets AField of the records of ATable whose AKeyField is one of AKeys (SQL literals) to
// AValue in one transaction, a few hundred keys per statement: every record or none. False
// (AError: why) when a statement failed; the transaction was rolled back.
bool UpdateRecordsByKeys(const QString& ATable, const QString& AKeyField, const QString& AField,
                         const QVariant& AValue, const QStringList& AKeys, QString* AError = nullptr);

class TfrmBaseMassUpdateViewer : public TkvViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmBaseMassUpdateViewer(QWidget* AParent = nullptr);

    // "can_BeforePopup": the field under the mouse and the state of actMassUpdate;
    // "actMassUpdate": the keys of the selected records, then MassUpdate.
    void Notify(const QString& AEvent, QObject* AParam) override;

    // The field chosen when the pop-up opened (empty: no column bound to a field was there).
    QString MassUpdateField() const { return m_field; }
    // The selected records' keys as SQL literals joined by "," (set when the command runs).
    QString MassUpdateKeys() const { return m_keys.join(QLatin1Char(',')); }
    const QStringList& MassUpdateKeyList() const { return m_keys; }

    // Sets AField of the records of ATable whose AKeyField is one of AKeys (SQL literals) to
    // AValue: every record or none (one transaction; a failure is reported and rolled back).
    // The viewer reads its data again after a successful update. True when all were written.
    bool UpdateRecords(const QString& ATable, const QString& AKeyField, const QString& AField,
                       const QVariant& AValue, const QStringList& AKeys);

protected:
    // Updates AFieldName of the records whose keys are AKeys; nothing here.
    virtual void MassUpdate(const QString& AFieldName, const QString& AKeys) {}
    // Whether the command is offered for the field; no field here.
    virtual bool IsMassUpdateField(const QString& AFieldName) { return false; }
    // Whether a field offered may be updated now; always here.
    virtual bool CanMassUpdateField(const QString& AFieldName) { return true; }

private:
    // The field of the grid column or tree column under the mouse; empty when none.
    QString FieldUnderMouse() const;

    QString m_field;
    QStringList m_keys;
};

} // namespace kv

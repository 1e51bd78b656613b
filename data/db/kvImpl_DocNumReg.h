#pragma once
// Document number registers: the open registers of the current language, the
// default register of a new record and the next free number of a register.
//
// The next number follows the greatest stored counter (taken as a number).
// Reading that maximum and writing the new record must happen in one
// transaction that holds the register's lock, or two sessions take the same
// number: TakeNumber does both; NextNumber takes the lock inside the caller's
// transaction, which a dataset's post opens around its before-post handlers.
#include "core/interfaces/kvDataInterfaces.h"

#include <functional>
#include <memory>
#include <QHash>

namespace kv {

class TkvDNRItem : public IkvDocNumRegItem {
public:
    QString RegisterID;
    QString PrefixTemplate; // as stored, macros unexpanded
    QString Prefix;         // the expansion of the last NextNumber (the template before)
    QString NumberFieldName;
    QString FKFieldName;
    QString TableName;
    int Length = 0;
    int MinValue = 0;
    bool ReadOnly = false;
    QString ValidCondition; // " AND <prefix>Valid<>0" or empty

    QString GetFKFieldName() override { return FKFieldName; }
    QString GetNumberFieldName() override { return NumberFieldName; }
    QString GetRegisterID() override { return RegisterID; }
    int GetLength() override { return Length; }
    QString GetPrefix() override { return Prefix; }
    QString GetTableName() override { return TableName; }
    int GetMinValue() override { return MinValue; }
    bool GetReadOnly() override { return ReadOnly; }
};

// The number that follows AMaximum (the greatest stored number, empty when
// there is none) in a register: prefix, zeros up to ALength, counter. A counter
// longer than its room is not cut. Raises when the stored number's counter is
// not an integer.
QString FollowingNumber(const QString& AMaximum, const QString& APrefix, int ALength, int AMinValue);

class TkvDocNumReg : public IkvDocNumReg {
public:
    // ADB: the database service or a factory; it outlives the register object.
    explicit TkvDocNumReg(IkvDBBase* ADB);
    ~TkvDocNumReg() override;

    kvdata::DataSet* GetRegisters() override;
    // "UNK" for an empty or unknown register. Runs in a transaction that holds
    // the register row's lock (joining the caller's transaction when one is
    // open, so the lock lasts until the caller has written the number).
    QString NextNumber(const QString& RegisterID) override;
    IkvDocNumRegItem* GetRegister(const QString& RegisterID) override;
    bool IsRegisterReadOnly(const QString& RegisterID) override;
    QString GetDefaultRegister(const QString& TableName, const QVariant& DecompValue,
                               const QString& ExtInfo) override;
    QString GetDefaultRegisterForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                        const QString& ExtInfo) override;
    void FilterRegisters(const QString& TableName, const QVariant& DecompValue,
                         const QString& ExtInfo) override;
    void FilterRegistersForRecord(const QString& TableName, kvdata::DataSet* DataSet,
                                  const QString& ExtInfo) override;
    void ResetRegisters() override;
    QString GetExtInfo(const QString& RegisterID) override;
    void ClearCache() override;

    // Takes the next number and hands it to AWrite (which stores the record that
    // carries it) inside one transaction: no other session can take the same
    // number. Errors of AWrite roll everything back and pass on. "UNK" (and no
    // call of AWrite) for an unknown register.
    QString TakeNumber(const QString& RegisterID, const std::function<void(const QString& ANumber)>& AWrite);

    // The statement of the registers that a filter call shows (DataSet given:
    // the split value is its field's; else DecompValue).
    QString FilterStatement(const QString& TableName, kvdata::DataSet* DataSet, const QVariant& DecompValue,
                            const QString& ExtInfo);

private:
    QString RegistersStatement();
    void SetRegistersSQL(const QString& ASQL);
    TkvDNRItem* LoadItem(const QString& RegisterID);
    QString MaxNumberQuery(const TkvDNRItem& AItem, const QString& APrefix);

    IkvDBBase* m_db;
    QHash<QString, std::shared_ptr<TkvDNRItem>> m_items;
    std::unique_ptr<kvdata::DataSet> m_registers;
};

} // namespace kv

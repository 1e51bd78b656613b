#pragma once
// Default field values of one form view: the current record of a dataset taken as the default
// for its new records. A shared set per form view (_FormView.frvDefValues, written by default
// editors) and a personal set per user (_UserDefValues), which replaces the shared one. Values
// are kept locale-independent (ISO dates, C-locale numbers); sets written as locale text are
// still read.
#include "forms/stores/kvStoreFormat.h"

#include <QStringList>

namespace kvdata {
class DataSet;
class Field;
} // namespace kvdata

namespace kv {

class IkvSqlParamProvider;

class TkvDefValuesStore {
public:
    // Remembers the form view and reads its sets; false when the reading failed.
    bool Load(const QString& AFormViewID);
    bool LoadFromDatabase();
    // Replaces the sets with those of a blob; false (sets emptied) when it cannot be read.
    bool LoadFromBlob(const QByteArray& ABlob);
    QByteArray SaveToBlob() const;
    bool IsLoaded() const { return m_loaded; }
    QString FormViewID() const { return m_formViewID; }

    // The value lines ("Field=value") of a set; false (AList unchanged) when there is none.
    bool GetValues(QStringList& AList, const QString& AID, const QString& ACond) const;
    void PutValues(const QStringList& AList, const QString& AID, const QString& ACond);

    // Puts the set of ADataSet (in edit or insert state) into its fields. Fields listed in
    // AExceptFields ("/name/" items) and, with AOnlyEmpty, fields holding a value are left
    // alone. A "#name#" value of a known macro is replaced by its value. Returns the values
    // that could not be applied, which are also reported in one message.
    QStringList ApplyDefaultValues(kvdata::DataSet* ADataSet, bool AOnlyEmpty, const QString& ACondition,
                                   const QString& AExceptFields, IkvSqlParamProvider* AProvider = nullptr);
    // Takes the current record of ADataSet as its set and writes the sets: personal row for a
    // user, the form view's shared set for a default editor. False on failure (reported).
    bool StoreDefaultValues(kvdata::DataSet* ADataSet, const QString& ACondition, const QString& AOnlyFields,
                            const QString& AExceptFields);
    QString LastError() const { return m_lastError; }

    // The administration's editing table: one row per value with the fields "ID" (dataset),
    // "Cond", "Field" and "Value". Import builds the sets from ATable (grouped by ID and Cond)
    // and writes their blob into ABlobField, whose dataset is in edit or insert state; a set
    // that was stored as locale text keeps that reading. Export fills ATable from the blob in
    // ABlobField, replacing its rows; false (reported) when the blob cannot be read.
    void ImportFieldTable(kvdata::DataSet* ATable, kvdata::Field* ABlobField);
    bool ExportFieldTable(kvdata::DataSet* ATable, kvdata::Field* ABlobField);

private:
    struct ValueSet {
        QString ID;
        QString Cond;
        QStringList Lines;
        int Form = 2; // 1 locale text, 2 locale-independent
    };
    const ValueSet* Find(const QString& AID, const QString& ACond) const;
    void Fail(const QString& AMessage);

    QString m_formViewID;
    bool m_loaded = false;
    QList<ValueSet> m_sets;
    QString m_lastError;
};

// "/" + name + "/" in a field list, ignoring case.
bool FieldListed(const QString& AList, const QString& AFieldName);

} // namespace kv

#pragma once
// One stored SQL command (_SqlCommands) as its owner edits it: loaded for the owner's record,
// saved with it, and deleted only after the owner no longer points to it. Writes raise their
// database error and leave nothing half written.
#include <memory>
#include <QString>
#include <QVariant>

class QWidget;

namespace kv {
class IkvDB;
}
namespace kvdata {
class DataSet;
}

namespace kv {

class TkvQueryDefHelper {
public:
    explicit TkvQueryDefHelper(IkvDB* ADB);

    QString Statement;
    QVariant CommandID;    // Null: none
    QVariant ConnectionID; // Null: the main database
    QString DefaultParams;
    QString KeyField;
    QString MasterPart;
    QString DetailPart;
    bool New = true;
    bool MarkedDeleted = false;
    QString PendingDeleteID;
    QVariant OwnerKey;
    bool Modified = false;

    void Clear(bool AFull);
    void Load(const QVariant& ACommandID, const QVariant& AOwnerKey);
    // Gives a command without id its id (the one it had before it was cleared, else a new one).
    void Define(const QString& AStatement, const QString& AKeyField);
    void Save();
    void MarkDeleted(bool AValue);
    // Deletes the cleared command: physically, or marked invalid when the database deletes softly.
    void ApplyDelete();
    // Edits the command in the definition dialog (options of TfrmQueryDefinition); true when it
    // ended with Save or Clear.
    bool Execute(quint8 AOptions, QWidget* AParent = nullptr);

    // Runs the statement as the test page does ("#MDPART#" replaced by the master part, the test
    // values set); the caller owns the open dataset. Raises the database error.
    std::unique_ptr<kvdata::DataSet> RunTest();
    // The first value of the first row of a stored command (a default-value command); Null when
    // the command has no statement or no row.
    static QVariant FirstValue(IkvDB* ADB, const QString& ACommandID);

private:
    IkvDB* m_db;
};

// Deletes a named list command with its names after the user confirmed it (physically or marked
// invalid); a command still used by filters, parameters or extenders is refused with AError.
bool DeleteListCommand(IkvDB* ADB, const QString& ACommandID, QString* AError);

} // namespace kv

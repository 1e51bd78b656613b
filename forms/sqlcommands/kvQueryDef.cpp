/*
 * Holds one stored command in memory between its owner's load and save and turns it into SQL at
 * the end. Load or Define fills the fields, MarkDeleted only notes a removal, and Save and
 * ApplyDelete then write to the database; New decides between insert and update. A cleared command
 * keeps its old id in PendingDeleteID until ApplyDelete runs, so that defining it anew beforehand
 * reuses the row. DeleteListCommand works apart from this state and removes a shared list
 * directly, after a usage check and a question to the user.
 */
#include "forms/sqlcommands/kvQueryDef.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

namespace kv {

namespace {

QString TextOrNull(const QString& AText) {
    return AText.trimmed().isEmpty() ? QStringLiteral("NULL") : QuoteString(AText.trimmed());
}
// Unlike TextOrNull it does not trim; a null, invalid or empty id becomes the unquoted word NULL.
QString IdOrNull(const QVariant& AID) {
    return AID.isNull() || !AID.isValid() || AID.toString().isEmpty() ? QStringLiteral("NULL")
                                                                      : QuoteString(AID.toString());
}

} // namespace

TkvQueryDefHelper::TkvQueryDefHelper(IkvDB* ADB) : m_db(ADB) {
    Clear(true);
}

// A partial clear empties the content only. CommandID, New, MarkedDeleted and PendingDeleteID
// survive it, and MarkDeleted and Load depend on that.
void TkvQueryDefHelper::Clear(bool AFull) {
    Statement.clear();
    DefaultParams.clear();
    KeyField.clear();
    MasterPart.clear();
    DetailPart.clear();
    ConnectionID = QVariant();
    if (!AFull) return;
    New = true;
    MarkedDeleted = false;
    PendingDeleteID.clear();
    CommandID = QVariant();
    OwnerKey = QVariant();
}

void TkvQueryDefHelper::Load(const QVariant& ACommandID, const QVariant& AOwnerKey) {
    // Reloading for the same owner keeps the pending deletion; another owner or a null key resets
    // everything. The test has to come before OwnerKey is overwritten.
    Clear(!(AOwnerKey.isValid() && !AOwnerKey.isNull() && AOwnerKey == OwnerKey));
    OwnerKey = AOwnerKey;
    CommandID = ACommandID;
    if (CommandID.isNull() || !CommandID.isValid()) return;
    std::unique_ptr<kvdata::DataSet> ds(
        m_db->CreateDataSet(Format(QStringLiteral("SELECT * FROM [_SqlCommands] WHERE sqcID=%s"),
                                   {QuoteString(CommandID.toString())}),
                            false, true));
    ds->open();
    // The id is kept although no row was found, so Save inserts a row under it.
    if (ds->isEmpty()) {
        New = true;
        return;
    }
    ds->first();
    New = false;
    auto text = [&](const char* AName) { return ds->fieldByName(QString::fromLatin1(AName)).asString(); };
    const QVariant connection = ds->fieldByName(QStringLiteral("sqc_conID")).value();
    ConnectionID = connection.isNull() ? QVariant() : QVariant(connection.toString().trimmed());
    KeyField = text("sqcKeyField");
    DefaultParams = text("sqcDefParams");
    Statement = text("sqcCommand");
    MasterPart = text("sqcMasterPart");
    DetailPart = text("sqcDetailPart");
}

// After MarkDeleted(true) on a loaded command A, CommandID is null and PendingDeleteID is A.
// Define then takes A again and New is still false, so Save updates row A, and ApplyDelete returns
// at once because the mark is gone.
void TkvQueryDefHelper::Define(const QString& AStatement, const QString& AKeyField) {
    if (CommandID.isNull() || !CommandID.isValid())
        CommandID = PendingDeleteID.isEmpty() ? GuidWithoutDashes() : PendingDeleteID;
    MarkDeleted(false);
    Statement = AStatement.trimmed();
    KeyField = AKeyField.trimmed();
    Modified = true;
}

void TkvQueryDefHelper::Save() {
    if (CommandID.isNull() || !CommandID.isValid() || MarkedDeleted || !Modified) return;
    m_db->RunInTransaction([&] {
        if (New) {
            m_db->ExecSQL(
                Format(
                    QStringLiteral("INSERT INTO _SqlCommands(sqcID,sqcCommand,sqc_conID,sqcDefParams,"
                                   "sqcKeyField,sqcMasterPart,sqcDetailPart,sqcLastUpdated,sqcValid,sqcList) "
                                   "VALUES (%s,%s,%s,%s,%s,%s,%s,GETDATE(),1,0)"),
                    {QuoteString(CommandID.toString()), TextOrNull(Statement), IdOrNull(ConnectionID),
                     TextOrNull(DefaultParams), TextOrNull(KeyField), TextOrNull(MasterPart),
                     TextOrNull(DetailPart)}),
                true, true);
        } else {
            // An update passes blank key field, parts and parameters through QuoteString, whereas
            // the insert writes them as NULL.
            m_db->ExecSQL(
                Format(QStringLiteral("UPDATE _SqlCommands SET sqc_conID=%s,sqcCommand=%s,sqcKeyField=%s,"
                                      "sqcMasterPart=%s,sqcDetailPart=%s,sqcDefParams=%s,sqcValid=1,"
                                      "sqcLastUpdated=GETDATE() WHERE sqcID=%s"),
                       {IdOrNull(ConnectionID), TextOrNull(Statement), QuoteString(KeyField),
                        QuoteString(MasterPart), QuoteString(DetailPart), QuoteString(DefaultParams),
                        QuoteString(CommandID.toString())}),
                true, true);
        }
        return true;
    });
    // Reached only when the transaction did not throw; the next Save then updates instead of
    // inserting.
    New = false;
}

void TkvQueryDefHelper::MarkDeleted(bool AValue) {
    if (AValue) {
        Clear(false);
        // Clear(false) left CommandID in place, so it can still be read here. A command never
        // saved has no row to delete, and a second call keeps the id noted by the first.
        if (PendingDeleteID.isEmpty() && !New) PendingDeleteID = CommandID.toString();
        CommandID = QVariant();
    }
    MarkedDeleted = AValue;
}

void TkvQueryDefHelper::ApplyDelete() {
    if (!MarkedDeleted) return;
    if (!PendingDeleteID.isEmpty()) {
        const QString id = QuoteString(PendingDeleteID);
        m_db->ExecSQL(
            m_db->GetPhysicalDelete()
                ? QStringLiteral("DELETE FROM [_SqlCommands] WHERE sqcID=") + id
                : QStringLiteral(
                      "UPDATE [_SqlCommands] SET sqcValid=0,sqcLastUpdated=GETDATE() WHERE sqcID=") +
                      id,
            true, true);
    }
    // A failed statement throws before this, so the mark stays and the call can be repeated.
    MarkedDeleted = false;
    PendingDeleteID.clear();
}

std::unique_ptr<kvdata::DataSet> TkvQueryDefHelper::RunTest() {
    QString text = Statement;
    text.replace(QStringLiteral("#MDPART#"), MasterPart, Qt::CaseInsensitive);
    if (Tools()) text = Tools()->ExpandMacros(text, nullptr, true);
    IkvDBBase* factory = m_db;
    std::unique_ptr<kvdata::DataSet> ds(factory->CreateDataSet(text, false, true));
    ds->open();
    return ds;
}

QVariant TkvQueryDefHelper::FirstValue(IkvDB* ADB, const QString& ACommandID) {
    TkvQueryDefHelper command(ADB);
    command.Load(ACommandID, QVariant());
    if (command.Statement.trimmed().isEmpty()) return QVariant();
    std::unique_ptr<kvdata::DataSet> ds = command.RunTest();
    if (ds->isEmpty() || ds->fieldCount() == 0) return QVariant();
    ds->first();
    return ds->fields().at(0)->value();
}

bool DeleteListCommand(IkvDB* ADB, const QString& ACommandID, QString* AError) {
    const QString id = QuoteString(ACommandID);
    const int uses = ADB->QueryInteger(Format(
        QStringLiteral("SELECT (SELECT COUNT(*) FROM _DataSetParams WHERE dsp_sqcID=%s OR dspDV_sqcID=%s) + "
                       "(SELECT COUNT(*) FROM _FiltersColumn WHERE flc_sqcID=%s OR flcDV_sqcID=%s) + "
                       "(SELECT COUNT(*) FROM EntityExtenderItems WHERE eei_sqcID=%s)"),
        {id, id, id, id, id}));
    // The sum adds the uses in three tables; with 2 parameters and 1 filter column it is 3, and
    // the question to the user is never reached.
    if (uses > 0) {
        if (AError)
            *AError = QStringLiteral("The list is still used %1 times; it cannot be deleted.").arg(uses);
        return false;
    }
    // A refusal returns false with AError untouched, which lets the caller tell it from a failure.
    if (Prompt(QStringLiteral("Do you want to delete this record?"), mtWarning, {mbYes, mbNo}, mbNo) != mrYes)
        return false;
    try {
        ADB->RunInTransaction([&] {
            if (ADB->GetPhysicalDelete()) {
                // The names go with the command in one transaction. The soft delete below leaves
                // them in place.
                ADB->ExecSQL(QStringLiteral("DELETE FROM [_LangText] WHERE lnt_obtID=24 AND lntObjectID=") +
                                 id,
                             true, true);
                ADB->ExecSQL(QStringLiteral("DELETE FROM [_SqlCommands] WHERE sqcID=") + id, true, true);
            } else {
                ADB->ExecSQL(
                    QStringLiteral(
                        "UPDATE [_SqlCommands] SET sqcValid=0,sqcLastUpdated=GETDATE() WHERE sqcID=") +
                        id,
                    true, true);
            }
            return true;
        });
    } catch (const std::exception& e) {
        if (AError) *AError = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace kv

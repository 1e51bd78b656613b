/*
 * Turns dataset fields into the columns a filter can name, and opens the filter editor over a
 * report's default dataset. One function takes the fields as they stand, another keeps those with
 * a control row and sorts them by caption; both send look-up fields through the same helper. The
 * report function reads the statement and form view of the report, opens the statement with an
 * empty result so that the fields are known, and takes the columns and the final SQL from it. The
 * editor starts after that dataset is gone and works on these two results.
 */
#include "forms/filters/kvFilterObject.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvWaitCursor.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterEditor.h"
#include "forms/filters/kvFilterValueEditors.h"
#include "platform/data/DataSet.h"

namespace kv::filters {

namespace {

// A look-up field is filtered by its key field, of the key's type; its list goes to ALookups.
void ApplyLookup(FilterColumn& AColumn, const TkvLookupInfo* ALookup, kvdata::DataSet* AData,
                 QHash<QString, FilterLookupList>* ALookups) {
    // A plain field keeps an empty LookupKeyField, which AskedRowsOf later tests to tell look-up
    // columns apart.
    if (!ALookup) return;
    AColumn.LookupKeyField = ALookup->KeyField;
    // The condition compares the key, not the shown text, so the key's type counts. If the dataset
    // has no such key field, the type of the field itself stays.
    if (kvdata::Field* key = AData->findField(ALookup->KeyField)) AColumn.Type = key->dataType();
    if (ALookups && ALookup->LookupDataSet)
        ALookups->insert(AColumn.FieldName.toLower(),
                         {ALookup->LookupDataSet, ALookup->LookupKeyField, ALookup->ResultField});
}

} // namespace

QList<FilterColumn> DataSetColumns(kvdata::DataSet* ADataSet, QHash<QString, FilterLookupList>* ALookups) {
    QList<FilterColumn> out;
    if (!ADataSet) return out;
    // When no DEO comes back, the fields are still listed, but without look-up handling.
    IkvDEO* deo = AsDEO(ADataSet, true);
    for (kvdata::Field* field : ADataSet->fields()) {
        FilterColumn column{field->fieldName(), field->displayLabel(), field->dataType(), {}};
        ApplyLookup(column, deo ? deo->FindLookupInfo(field->fieldName()) : nullptr, ADataSet, ALookups);
        out << column;
    }
    return out;
}

QList<FilterColumn> AllowedColumns(TkvDataSet* ADataSet, const QString& AFormViewID,
                                   const QString& ARecordType, QHash<QString, FilterLookupList>* ALookups) {
    QList<FilterColumn> out;
    kvdata::DataSet* data = ADataSet ? ADataSet->GetDataSet() : nullptr;
    if (!data) return out;
    // The caption is the control's own text, or the repository item's text when the control has an
    // item code; among items of that code the one with the lowest otgLevel wins. The left joins
    // keep controls without a text. The slashes around the record type make it match as a whole:
    // type 12 gives the pattern "%/12/%", which finds "/12/15/" but not "/112/".
    std::unique_ptr<kvdata::DataSet> controls(DB()->CreateDataSet(
        Format(
            QStringLiteral(
                "SELECT FC.frcFieldName,(CASE WHEN FC.frcIryCode IS NULL THEN LC.lntShortText ELSE "
                "LI.lntShortText "
                "END) AS lntShortText,FC.frcVisible FROM [_FormControls] FC LEFT JOIN _LangText LC ON "
                "FC.frcID=LC.lntObjectID AND LC.lnt_lngID=%1:d AND LC.lnt_obtID=4 LEFT JOIN _LangText LI ON "
                "LI.lntObjectID=(SELECT TOP 1 iryID FROM _ItemRepository INNER JOIN _ObjectGroup ON "
                "iry_otgID=otgID "
                "WHERE iryValid = 1 AND iryCode=FC.frcIryCode AND (otgID=(SELECT TOP 1 sogID FROM "
                "_Organization) OR "
                "otgLevel>1) ORDER BY otgLevel) AND LI.lnt_lngID=%1:d AND LI.lnt_obtID=17 WHERE "
                "FC.frc_frvID=%0:s "
                "AND FC.frcValid<>0 AND (FC.frcDefault<>0 OR FC.frcRecordType LIKE %2:s)"),
            {QuoteString(AFormViewID), App() ? App()->GetLangID() : 0,
             QuoteString(QStringLiteral("%/") + ARecordType + QStringLiteral("/%"))}),
        false, true));
    controls->open();
    QHash<QString, QString> captions; // field name (lower case) -> caption
    for (controls->first(); !controls->eof(); controls->next()) {
        const QString field = controls->fieldByName(QStringLiteral("frcFieldName")).asString().trimmed();
        // A field may have several control rows; the caption read first is kept.
        if (!captions.contains(field.toLower()))
            captions.insert(field.toLower(),
                            controls->fieldByName(QStringLiteral("lntShortText")).asString());
    }
    for (kvdata::Field* field : data->fields()) {
        // Running over the dataset's fields rather than the controls also drops controls that name
        // no field of this dataset.
        if (!captions.contains(field->fieldName().toLower())) continue;
        FilterColumn column{
            field->fieldName(), captions.value(field->fieldName().toLower()), field->dataType(), {}};
        ApplyLookup(column, ADataSet->FindLookupInfo(field->fieldName()), data, ALookups);
        // Must come before the sort, so that a column without a control text is ordered by the
        // name the user sees.
        if (column.Caption.isEmpty()) column.Caption = column.FieldName;
        out << column;
    }
    std::sort(out.begin(), out.end(), [](const FilterColumn& A, const FilterColumn& B) {
        return A.Caption.localeAwareCompare(B.Caption) < 0;
    });
    return out;
}

} // namespace kv::filters

namespace kv {

bool ShowReportFilterAgenda(const QString& AReportID, const QString& AFilterID, QWidget* AParent) {
    QString statement, defParams, connection, formView;
    {
        // Lives to the end of this block, so the wait cursor is gone before a message or the
        // editor appears.
        TkvWaitCursor wait;
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
            QStringLiteral(
                "SELECT S.sqcCommand,S.sqcDefParams,D.dstName,S.sqc_conID FROM [_DataSets] D INNER JOIN "
                "[_Reports2DataSets] R ON R.rep2dst_dstID=D.dstID INNER JOIN [_SqlCommands] S ON "
                "S.sqcID=D.dst_sqcID WHERE D.dstType=2 AND R.rep2dst_repID=%1 AND D.dstValid<>0 AND "
                "R.rep2dstValid=1 AND R.rep2dstDefault<>0")
                .arg(QuoteString(AReportID)),
            false, true));
        ds->open();
        // Without a row the statement stays empty and the check below reports it, just as for a
        // blank command. Of several rows the first is used.
        if (!ds->isEmpty()) {
            ds->first();
            statement = ds->fieldByName(QStringLiteral("sqcCommand")).asString();
            defParams = ds->fieldByName(QStringLiteral("sqcDefParams")).asString();
            connection = ds->fieldByName(QStringLiteral("sqc_conID")).asString().trimmed();
        }
        DB()->QueryString(
            QStringLiteral("SELECT rep_frmID FROM _Reports WHERE repID=") + QuoteString(AReportID), formView);
    }
    if (statement.trimmed().isEmpty()) {
        Prompt(QObject::tr("Default SQL query for report dataset wasn't defined."), mtInformation, {mbOK});
        return false;
    }
    QList<filters::FilterColumn> columns;
    QString finalStatement;
    try {
        // The dataset gets a bare pointer to the factory, so the factory is declared first and
        // outlives it. It stays null when the report's command names no connection.
        std::shared_ptr<IkvDSFactory> factory;
        if (!connection.isEmpty()) factory = DB()->CreateConnectionFactory(connection);
        if (Tools()) statement = Tools()->ExpandMacros(statement, nullptr, true);
        TkvDataSet data(statement, QString(), false, 0, QString(), true, factory.get());
        // Parameters have to be in place before open, which runs the statement with them.
        if (!defParams.trimmed().isEmpty()) data.DS()->SetParams(defParams);
        // Only the fields are needed.
        if (IkvSQL* sql = data.DEO() ? data.DEO()->GetSQLObject() : nullptr) sql->SetEmptyResult(true);
        data.GetDataSet()->open();
        // The empty record type turns the control pattern into "%//%", so in effect the default
        // controls supply the columns. No look-up lists are requested here.
        columns = filters::AllowedColumns(&data, formView.trimmed(), QString());
        // This text still carries the empty-result setting if there is a SQL object. In that case
        // the setting is switched off and the text read again, so the editor gets a statement that
        // can return rows.
        finalStatement = data.DS()->GetFinalSQL();
        if (IkvSQL* sql = data.DEO() ? data.DEO()->GetSQLObject() : nullptr) {
            sql->SetEmptyResult(false);
            finalStatement = data.DS()->GetFinalSQL();
        }
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error in filter: ") + QString::fromUtf8(e.what()));
        return false;
    }
    TfrmFilterAgend editor(2, AReportID, finalStatement, columns, AParent);
    if (!AFilterID.isEmpty()) editor.SelectFilter(AFilterID);
    editor.exec();
    // The result of exec is ignored, since a filter may have been saved before the editor was
    // closed by either way.
    return editor.Changed();
}

} // namespace kv

/*
 * Turns the rows of stored commands and look-up data sets into (key, text) choices and prepares
 * asked values with them. FillAskedFromCommands pairs an asked value with a filter row by
 * placeholder name, then takes choices from ListCommandChoices and a proposal from the row's
 * default command. Both choice builders trim the keys but leave the texts as they are.
 */
#include "forms/filters/kvFilterListValues.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvStrings.h"
#include "forms/sqlcommands/kvQueryDef.h"
#include "platform/data/DataSet.h"

#include <QRegularExpression>

namespace kv::filters {

QList<QPair<QVariant, QString>> ListCommandChoices(const QString& ACommandID) {
    QList<QPair<QVariant, QString>> out;
    if (ACommandID.isEmpty()) return out;
    TkvQueryDefHelper list(DB());
    list.Load(ACommandID, QVariant());
    if (list.Statement.trimmed().isEmpty()) return out;
    QString listFields;
    DB()->QueryString(QStringLiteral("SELECT sqcListFields FROM _SqlCommands WHERE sqcID=") +
                          QuoteString(ACommandID),
                      listFields);
    // Only the first name counts: "Name; City" gives "Name". An empty field list gives an empty
    // name, and the key then serves as the text too.
    const QString shown = listFields.split(QRegularExpression(QStringLiteral("[;,]"))).value(0).trimmed();
    std::unique_ptr<kvdata::DataSet> ds = list.RunTest();
    kvdata::Field* key = ds->findField(list.KeyField.trimmed());
    // Without a matching key field the first column stands in; with no columns key stays null and
    // the loop never starts.
    if (!key && ds->fieldCount() > 0) key = ds->fields().at(0);
    kvdata::Field* caption = shown.isEmpty() ? nullptr : ds->findField(shown);
    for (ds->first(); key && !ds->eof(); ds->next())
        out << qMakePair(QVariant(key->asString().trimmed()),
                         caption ? caption->asString() : key->asString());
    return out;
}

QList<QPair<QVariant, QString>> LookupChoices(const FilterLookupList& AList) {
    QList<QPair<QVariant, QString>> out;
    if (!AList.List) return out;
    // A list opened here stays open, and the loop below moves its cursor to the end.
    if (!AList.List->isActive()) AList.List->open();
    kvdata::Field* key = AList.List->findField(AList.KeyField);
    kvdata::Field* shown = AList.List->findField(AList.ShownField);
    for (AList.List->first(); key && !AList.List->eof(); AList.List->next())
        out << qMakePair(QVariant(key->asString().trimmed()), shown ? shown->asString() : key->asString());
    return out;
}

void FillAskedFromCommands(QList<AskedValue>& AValues, const QList<FilterRow>& ARows) {
    for (AskedValue& value : AValues) {
        for (const FilterRow& row : ARows) {
            if (!row.Ask || AskedPlaceholder(row.Row).compare(value.Name, Qt::CaseInsensitive) != 0) continue;
            if (row.ValueType == int(FilterValueKind::List))
                value.Choices = ListCommandChoices(row.ListCommandID);
            if (!row.DefaultCommandID.isEmpty()) {
                const QVariant first = TkvQueryDefHelper::FirstValue(DB(), row.DefaultCommandID);
                // A null result keeps the present value; for numeric types the text "12" becomes
                // 12.0.
                if (first.isValid() && !first.isNull())
                    value.Value = kvdata::isNumericType(value.Type) ? QVariant(first.toDouble()) : first;
            }
            // The first matching row decides; later rows with the same placeholder are ignored.
            break;
        }
    }
}

} // namespace kv::filters

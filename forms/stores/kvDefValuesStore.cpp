/*
 * Keeps the default field values of one form as sets of "field=value" lines, each set keyed by a
 * dataset name and a condition text. Load reads the sets from a database blob, ApplyDefaultValues
 * writes a set into a dataset being edited, and StoreDefaultValues turns the current field values
 * into a set and saves the blob. Both work on m_sets and do nothing until a load has set m_loaded.
 * Each set carries a Form number that decides how its texts convert back to values.
 * ExportFieldTable and ImportFieldTable move the same sets to and from an editable table, in that
 * order on one object.
 */
#include "forms/stores/kvDefValuesStore.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <QRegularExpression>

namespace kv {

namespace {

using kvdata::FieldType;

// Stands for a line break inside a stored memo value, so each value stays on one line.
// StoreDefaultValues puts it in and ApplyDefaultValues turns it back into CR LF.
const QString kLineBreak = QStringLiteral("/nr/");
const QString kStoreUnreadable = QStringLiteral(
    "The stored default values of this form cannot be read: %1. They are ignored until new default "
    "values are saved.");

bool IsMemo(const kvdata::Field& AField) {
    return AField.dataType() == FieldType::Memo;
}

// Blobs and pictures are left out because a set holds only text lines.
bool IsStorableType(FieldType AType) {
    switch (AType) {
    case FieldType::Blob:
    case FieldType::Graphic:
        return false;
    default:
        return true;
    }
}

// The locale-independent text of a field's value.
QString InvariantText(const kvdata::Field& AField) {
    const QVariant v = AField.value();
    switch (AField.dataType()) {
    case FieldType::Date:
        return v.toDate().isValid() ? v.toDate().toString(Qt::ISODate)
                                    : v.toDateTime().date().toString(Qt::ISODate);
    case FieldType::Time:
        // The variant may hold a plain time or a full date and time; only the time part is kept.
        return (v.typeId() == QMetaType::QTime ? v.toTime() : v.toDateTime().time())
            .toString(Qt::ISODateWithMs);
    case FieldType::DateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        // 17 significant digits bring back exactly the same double, and the decimal separator is a
        // point in every locale: 0.1 is stored as 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 17);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
        return QString::number(v.toLongLong());
    default:
        return AField.asString();
    }
}

// The value of a locale-independent text for a field; invalid when the text does not convert.
QVariant InvariantValue(const kvdata::Field& AField, const QString& AText) {
    // Must mirror InvariantText: a type that gets its own text format there needs the matching
    // parser here, or its stored values fail to apply.
    bool ok = true;
    QVariant v;
    switch (AField.dataType()) {
    case FieldType::Date:
        v = QDate::fromString(AText, Qt::ISODate);
        ok = v.toDate().isValid();
        break;
    case FieldType::Time:
        v = QTime::fromString(AText, Qt::ISODateWithMs);
        ok = v.toTime().isValid();
        break;
    case FieldType::DateTime:
        v = QDateTime::fromString(AText, Qt::ISODateWithMs);
        ok = v.toDateTime().isValid();
        break;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::Bcd:
        v = AText.toDouble(&ok);
        break;
    case FieldType::Boolean:
        // Only the two exact spellings written by InvariantText are accepted; "true" or "1" counts
        // as not convertible.
        ok = AText == QLatin1String("True") || AText == QLatin1String("False");
        v = AText == QLatin1String("True");
        break;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
        v = AText.toLongLong(&ok);
        break;
    default:
        // Other types take the text as it is. Even an empty text gives a valid variant here, while
        // an empty text for a number or a date does not convert.
        v = AText;
    }
    return ok ? v : QVariant();
}

// "#name#" of a macro the macro service knows; false for other texts between two "#".
bool ExpandKnownMacro(const QString& AValue, IkvSqlParamProvider* AProvider, QString& AResult) {
    // The whole value must be one macro, so "a #x# b" stays plain text. A leading colon is
    // captured with the name and passed on to the service.
    static const QRegularExpression name(QStringLiteral("^#(:?[A-Za-z0-9_%]+)#$"));
    const QRegularExpressionMatch m = name.match(AValue);
    IkvTools* tools = Tools();
    if (!m.hasMatch() || !tools) return false;
    const QString macro = m.captured(1);
    const QVariant value = tools->GetMacroValue(macro, AProvider);
    // The service answers an unknown name with the name between two "#".
    const QString unknown = u'#' + QString(macro).remove(QLatin1Char(':')) + u'#';
    // For "#:Abc#" the service is asked for ":Abc", and the answer "#Abc#" means unknown, which is
    // why the colon is removed before comparing. The caller then keeps the value as literal text.
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString() == unknown))
        return false;
    AResult = VarToStr(value);
    return true;
}

} // namespace

// The list needs a slash before and after each name, as in "/OrderID/Name/". The slashes prevent
// partial hits: "ID" is not found in that list, "orderid" is.
bool FieldListed(const QString& AList, const QString& AFieldName) {
    return AList.contains(u'/' + AFieldName + u'/', Qt::CaseInsensitive);
}

// Keeps the message for the caller and also shows it. Failures of single fields in
// ApplyDefaultValues do not pass through here and leave m_lastError alone.
void TkvDefValuesStore::Fail(const QString& AMessage) {
    m_lastError = AMessage;
    ShowFormsMessage(AMessage);
}

bool TkvDefValuesStore::Load(const QString& AFormViewID) {
    m_formViewID = AFormViewID;
    return LoadFromDatabase();
}

// Fills m_sets from the user's own blob or, without one, from the form's shared blob. The two are
// not merged: a personal blob hides all the shared sets.
bool TkvDefValuesStore::LoadFromDatabase() {
    m_sets.clear();
    m_loaded = false;
    try {
        // The user filter sits inside the joined subquery, so a form without a personal row still
        // returns its shared values; in the outer WHERE it would drop that row.
        const QString sql = Format(
            QStringLiteral("SELECT frvDefValues,udvDefValues FROM [_FormView] LEFT JOIN (SELECT * FROM "
                           "[_UserDefValues] WHERE udv_usgID=%s) UDV ON frvID=udv_frvID WHERE frvID=%s AND "
                           "frvValid<>0"),
            {VarToQuotedSQL(App()->GetUserID()), VarToQuotedSQL(m_formViewID)});
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
        ds->open();
        // Set as soon as the query has opened, so a form with no row or no blob counts as loaded
        // with no defaults. A failed query leaves it false.
        m_loaded = true;
        if (ds->isEmpty()) return true;
        ds->first();
        const QVariant personal = ds->fieldByName(QStringLiteral("udvDefValues")).value();
        const QVariant shared = ds->fieldByName(QStringLiteral("frvDefValues")).value();
        const QVariant blob = !VarIsClear(personal) ? personal : shared;
        if (VarIsClear(blob)) return true;
        return LoadFromBlob(blob.toByteArray());
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Error on restoring default values.\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool TkvDefValuesStore::LoadFromBlob(const QByteArray& ABlob) {
    m_sets.clear();
    // Set before the blob is read, so an unreadable blob leaves the store loaded but empty.
    m_loaded = true;
    TkvStoreTable table;
    const TkvBlobState state = ReadStoreTable(ABlob, TkvStoreKind::DefValues, table);
    if (state == TkvBlobState::Empty) return true;
    if (state != TkvBlobState::Ok) {
        Fail(kStoreUnreadable.arg(BlobStateText(state)));
        return false;
    }
    // A row without a "Form" entry counts as form 1, whose texts ApplyDefaultValues hands to the
    // field's own text conversion.
    for (const QVariantMap& row : table.Rows)
        m_sets << ValueSet{
            row.value(QStringLiteral("ID")).toString(), row.value(QStringLiteral("Cond")).toString(),
            row.value(QStringLiteral("Store")).toStringList(), row.value(QStringLiteral("Form"), 1).toInt()};
    return true;
}

QByteArray TkvDefValuesStore::SaveToBlob() const {
    TkvStoreTable table;
    table.Kind = TkvStoreKind::DefValues;
    for (const ValueSet& set : m_sets)
        table.Rows << QVariantMap{{QStringLiteral("ID"), set.ID},
                                  {QStringLiteral("Cond"), set.Cond},
                                  {QStringLiteral("Store"), set.Lines},
                                  {QStringLiteral("Form"), set.Form}};
    return WriteStoreTable(table);
}

// Both parts of the key must match exactly, including case. The pointer leads into m_sets and is
// valid only until the list changes.
const TkvDefValuesStore::ValueSet* TkvDefValuesStore::Find(const QString& AID, const QString& ACond) const {
    for (const ValueSet& set : m_sets)
        if (set.ID == AID && set.Cond == ACond) return &set;
    return nullptr;
}

bool TkvDefValuesStore::GetValues(QStringList& AList, const QString& AID, const QString& ACond) const {
    const ValueSet* set = Find(AID, ACond);
    if (!set) return false;
    AList = set->Lines;
    return true;
}

// Replaces the lines of an existing set or adds a new one. The set is marked as form 2, so the
// lines must hold locale-independent texts as InvariantText writes them.
void TkvDefValuesStore::PutValues(const QStringList& AList, const QString& AID, const QString& ACond) {
    for (ValueSet& set : m_sets)
        if (set.ID == AID && set.Cond == ACond) {
            set.Lines = AList;
            set.Form = 2;
            return;
        }
    m_sets << ValueSet{AID, ACond, AList, 2};
}

// Fills the record being edited from the set that matches the dataset's name and the condition.
// Returns one text per field that failed; an empty list also results when nothing is loaded, the
// dataset is not in edit or insert state, or no set matches.
QStringList TkvDefValuesStore::ApplyDefaultValues(kvdata::DataSet* ADataSet, bool AOnlyEmpty,
                                                  const QString& ACondition, const QString& AExceptFields,
                                                  IkvSqlParamProvider* AProvider) {
    QStringList failed;
    if (!m_loaded || !ADataSet || !ADataSet->isEditingOrInserting()) return failed;
    const ValueSet* set = Find(ADataSet->name, ACondition);
    if (!set) return failed;
    TkvWaitCursor wait;
    for (const QString& line : set->Lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" or without a name. Only the first "=" splits, so "Note=a=b"
        // gives the field Note the text "a=b".
        if (eq <= 0) continue;
        const QString name = line.left(eq);
        QString text = line.mid(eq + 1);
        kvdata::Field* field = ADataSet->findField(name);
        if (!field) {
            failed << QStringLiteral("%1: no such field").arg(name);
            continue;
        }
        // This check comes after the field lookup, so a missing field is reported even when it is
        // among the excepted ones.
        if ((AOnlyEmpty && !field->isNull()) || FieldListed(AExceptFields, name)) continue;
        try {
            QString expanded;
            const bool macro = ExpandKnownMacro(text, AProvider, expanded);
            if (macro) text = expanded;
            if (IsMemo(*field)) text.replace(kLineBreak, QStringLiteral("\r\n"), Qt::CaseInsensitive);
            // A macro result comes from VarToStr and not from InvariantText, so like the texts of
            // form 1 it goes through setAsString instead of the strict parser.
            if (set->Form >= 2 && !macro) {
                const QVariant value = InvariantValue(*field, text);
                if (!value.isValid())
                    throw Exception(QStringLiteral("the stored value does not fit the field"));
                field->setValue(value);
            } else {
                field->setAsString(text);
            }
        } catch (const std::exception& e) {
            // Caught per field, so one bad value does not stop the remaining lines.
            failed << QStringLiteral("%1 = \"%2\": %3").arg(name, text, QString::fromUtf8(e.what()));
        }
    }
    if (!failed.isEmpty())
        ShowFormsMessage(QStringLiteral("Some default values could not be applied:\r\n") +
                         failed.join(QStringLiteral("\r\n")));
    return failed;
}

// Builds a complete new set from the current record and saves the blob with all sets. The same
// dataset name and condition must be used later to apply it.
bool TkvDefValuesStore::StoreDefaultValues(kvdata::DataSet* ADataSet, const QString& ACondition,
                                           const QString& AOnlyFields, const QString& AExceptFields) {
    m_lastError.clear();
    if (!m_loaded || !ADataSet) return false;
    TkvWaitCursor wait;
    // Sets of other datasets written meanwhile survive.
    LoadFromDatabase();
    QStringList lines;
    for (kvdata::Field* field : ADataSet->fields()) {
        // Null fields write no line. Since the new lines replace the whole set, a field skipped in
        // this loop has no default afterwards.
        if (field->isNull() || !field->isDataField() || !IsStorableType(field->dataType())) continue;
        if (FieldListed(AExceptFields, field->fieldName())) continue;
        if (!AOnlyFields.isEmpty() && !FieldListed(AOnlyFields, field->fieldName())) continue;
        QString text = InvariantText(*field);
        // CR LF must be replaced first; otherwise its LF alone would be replaced and a stray CR
        // would stay in the text.
        if (IsMemo(*field)) text.replace(QStringLiteral("\r\n"), kLineBreak).replace(u'\n', kLineBreak);
        lines << field->fieldName() + u'=' + text;
    }
    PutValues(lines, ADataSet->name, ACondition);
    const QByteArray blob = SaveToBlob();
    try {
        IkvApp* app = App();
        // Users who are neither administrators nor allowed to edit default settings write to their
        // own row; the others write to the form's shared row.
        if (!app->IsAdmin() && !app->CanEditDefaultSettings()) {
            std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
                Format(QStringLiteral("SELECT * FROM [_UserDefValues] WHERE udv_frvID=%s AND udv_usgID=%s"),
                       {VarToQuotedSQL(m_formViewID), VarToQuotedSQL(app->GetUserID())}),
                true, true));
            ds->open();
            // The first save of a user creates the personal row, later ones update it.
            if (ds->isEmpty()) {
                ds->append();
                ds->fieldByName(QStringLiteral("udv_frvID")).setValue(m_formViewID);
                ds->fieldByName(QStringLiteral("udv_usgID")).setValue(app->GetUserID());
                if (kvdata::Field* valid = ds->findField(QStringLiteral("udvValid"))) valid->setValue(true);
            } else {
                ds->first();
                ds->edit();
            }
            ds->fieldByName(QStringLiteral("udvDefValues")).setValue(blob);
            ds->fieldByName(QStringLiteral("udvLastNodeID")).setValue(app->GetNodeID());
            ds->fieldByName(QStringLiteral("udvLastUpdated")).setValue(QDateTime::currentDateTime());
            ds->post();
        } else {
            std::unique_ptr<kvdata::DataSet> ds(
                DB()->CreateDataSet(Format(QStringLiteral("SELECT * FROM [_FormView] WHERE frvID=%s"),
                                           {VarToQuotedSQL(m_formViewID)}),
                                    true, true));
            ds->open();
            // The shared values live in the form's own row, which is not created here, so a
            // missing row ends the save with a message.
            if (ds->isEmpty()) {
                Fail(QStringLiteral("Current form hasn't record in the database. Settings cannot be saved."));
                return false;
            }
            ds->first();
            ds->edit();
            ds->fieldByName(QStringLiteral("frvDefValues")).setValue(blob);
            ds->fieldByName(QStringLiteral("frvLastUpdated")).setValue(QDateTime::currentDateTime());
            ds->post();
        }
        return true;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Save settings error.\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Rebuilds all sets from the table's rows and writes them to the blob field. Sets that have no row
// in the table are gone afterwards.
void TkvDefValuesStore::ImportFieldTable(kvdata::DataSet* ATable, kvdata::Field* ABlobField) {
    if (!ATable || !ABlobField) return;
    struct Entry {
        QString ID, Cond, Line;
    };
    QList<Entry> entries;
    kvdata::Field& id = ATable->fieldByName(QStringLiteral("ID"));
    kvdata::Field& cond = ATable->fieldByName(QStringLiteral("Cond"));
    kvdata::Field& field = ATable->fieldByName(QStringLiteral("Field"));
    kvdata::Field& value = ATable->fieldByName(QStringLiteral("Value"));
    ATable->fetchAll();
    for (ATable->first(); !ATable->eof(); ATable->next())
        entries << Entry{id.asString(), cond.asString(), field.asString() + u'=' + value.asString()};
    // Grouped by ID and Cond; the order of the lines within a set stays.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& A, const Entry& B) {
        // Rows of one set must stand next to each other, because the loop below compares each row
        // only with the last set it began.
        return A.ID != B.ID ? A.ID < B.ID : A.Cond < B.Cond;
    });
    QHash<QString, int> forms;
    // The table has no column for the form, so it is remembered from the sets loaded before,
    // normally by ExportFieldTable. Without this a form 1 set would come back as form 2 and its
    // texts would be parsed by the wrong rules. New keys get 2.
    for (const ValueSet& set : std::as_const(m_sets))
        forms.insert(set.ID + u'\n' + set.Cond, set.Form);
    m_sets.clear();
    m_loaded = true;
    for (const Entry& entry : std::as_const(entries)) {
        if (m_sets.isEmpty() || m_sets.last().ID != entry.ID || m_sets.last().Cond != entry.Cond)
            m_sets << ValueSet{entry.ID, entry.Cond, {}, forms.value(entry.ID + u'\n' + entry.Cond, 2)};
        m_sets.last().Lines << entry.Line;
    }
    ABlobField->setAsBytes(SaveToBlob());
}

// Loads the blob into m_sets and refills the table with one row per line. An unreadable blob
// returns before the table is touched, so its rows stay.
bool TkvDefValuesStore::ExportFieldTable(kvdata::DataSet* ATable, kvdata::Field* ABlobField) {
    if (!ATable || !ABlobField) return false;
    if (!LoadFromBlob(ABlobField->asBytes())) return false;
    try {
        ATable->fetchAll();
        ATable->first();
        while (!ATable->isEmpty())
            ATable->deleteRecord();
        for (const ValueSet& set : std::as_const(m_sets))
            for (const QString& line : set.Lines) {
                const qsizetype eq = line.indexOf(u'=');
                ATable->append();
                ATable->fieldByName(QStringLiteral("ID")).setAsString(set.ID);
                ATable->fieldByName(QStringLiteral("Cond")).setAsString(set.Cond);
                // A line without "=" goes whole into "Field" with an empty value; ImportFieldTable
                // would bring "abc" back as "abc=".
                ATable->fieldByName(QStringLiteral("Field")).setAsString(eq < 0 ? line : line.left(eq));
                ATable->fieldByName(QStringLiteral("Value"))
                    .setAsString(eq < 0 ? QString() : line.mid(eq + 1));
                ATable->post();
            }
    } catch (const std::exception& e) {
        // Drops the half-filled row; rows already posted remain in the table.
        if (ATable->isEditingOrInserting()) ATable->cancel();
        Fail(QStringLiteral("Error on restoring default values.\r\n") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace kv

// The database service's routines for records of any dataset.
#include "data/db/kvImpl_DB.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldType.h"

#include <QCoreApplication>

namespace kv {

namespace {

bool nameIn(const QString& AName, const QStringList& ANames) {
    return ANames.contains(AName, Qt::CaseInsensitive);
}

} // namespace

// A missing or closed dataset counts as empty. With an open one, bof and eof hold together when
// there is no row to stand on.
bool TkvDBImpl::IsDataSetEmpty(kvdata::DataSet* DataSet) {
    return !DataSet || !DataSet->isActive() || (DataSet->bof() && DataSet->eof());
}

// The result tells the caller whether it may go on: mrOk when nothing was pending, mrYes after a
// post, mrNo after the edits were dropped, mrCancel when the record is still being edited. With
// m_confirmSave off, pending changes are posted without a question and the result is mrYes.
int TkvDBImpl::QuerySaveChanges(kvdata::DataSet* DataSet, bool WithCancel) {
    if (!DataSet || !DataSet->isEditingOrInserting()) return mrOk;
    int answer = mrYes;
    if (m_confirmSave) {
        TMsgDlgButtons buttons =
            WithCancel ? TMsgDlgButtons{mbYes, mbNo, mbCancel} : TMsgDlgButtons{mbYes, mbNo};
        answer = Prompt(QCoreApplication::translate("kv::Messages", "Do you want to save changes?"),
                        mtConfirmation, buttons);
        // Any other answer, such as a closed box, becomes Cancel if that was offered; otherwise it
        // counts as No and the edits are discarded below.
        if (answer != mrYes && answer != mrNo) answer = WithCancel ? mrCancel : mrNo;
    }
    // mrCancel matches neither branch, which leaves the edit state as it is. An error raised by
    // post leaves the method, so mrYes is returned only after the post went through.
    if (answer == mrYes)
        DataSet->post();
    else if (answer == mrNo)
        DataSet->cancel();
    return answer;
}

// Decides and asks, but deletes nothing itself. The question needs both Ask and m_confirmDelete;
// without either, a dataset with a row gives True at once.
bool TkvDBImpl::CanDelete(kvdata::DataSet* DataSet, bool Ask) {
    if (!DataSet || IsDataSetEmpty(DataSet)) return false;
    if (Ask && m_confirmDelete)
        return Prompt(QCoreApplication::translate("kv::Messages", "Do you want to delete this record?"),
                      mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
    return true;
}

// False means either that no edit was open or that the user declined; in both cases the dataset is
// untouched. The question depends on Ask alone, not on the confirmation settings.
bool TkvDBImpl::CancelChanges(kvdata::DataSet* DataSet, bool Ask) {
    if (!DataSet || !DataSet->isEditingOrInserting()) return false;
    if (Ask && Prompt(QCoreApplication::translate("kv::Messages", "Do you want to cancel changes?"),
                      mtConfirmation, {mbYes, mbNo}) != mrYes)
        return false;
    DataSet->cancel();
    return true;
}

QString TkvDBImpl::FieldAsStringDef(kvdata::Field* Field, const QString& Default) {
    return Field->isNull() ? Default : Field->asString();
}

// An empty text is stored as Null, not as '', so clearing an edit box and never filling it leave
// the same value.
void TkvDBImpl::SetFieldValue(kvdata::Field* Field, const QVariant& Value) {
    if (VarIsClear(Value) || VarToStr(Value).isEmpty())
        Field->clear();
    else
        Field->setValue(Value);
}

bool TkvDBImpl::DeleteRecord(kvdata::DataSet* DataSet, const QString& FieldPrefix, bool Requery) {
    // Rows are always removed physically: the prefix and requery switches have no use.
    return AsDS(DataSet)->DeleteRecord(false, false);
}

void TkvDBImpl::CopyFieldValues(kvdata::DataSet* Source, kvdata::DataSet* Dest,
                                const QStringList& ExceptFields) {
    // The caller must have put Dest into edit or insert mode, and must post afterwards; this
    // method does neither. A field that Source lacks keeps its value in Dest.
    if (!Dest->isEditingOrInserting()) return;
    for (kvdata::Field* f : Dest->fields()) {
        if (!f->isDataField() || f->isReadOnly() || nameIn(f->fieldName(), ExceptFields)) continue;
        if (kvdata::Field* s = Source->findField(f->fieldName())) f->setValue(s->value());
    }
}

void TkvDBImpl::CollectFields(QList<kvdata::Field*>& List, kvdata::DataSet* DataSet,
                              const QStringList& ExceptFields, const QStringList& Fields) {
    // A non-empty Fields list wins: its order is kept, unknown names are dropped and ExceptFields
    // is not looked at. Otherwise the data fields come in dataset order, less the exceptions.
    List.clear();
    if (!Fields.isEmpty()) {
        for (const QString& name : Fields) {
            kvdata::Field* f = DataSet->findField(name);
            if (f && f->isDataField()) List << f;
        }
        return;
    }
    for (kvdata::Field* f : DataSet->fields())
        if (f->isDataField() && !nameIn(f->fieldName(), ExceptFields)) List << f;
}

// Builds the assignment list of an UPDATE: if Qty went from 4 to 5 and Rank from 1 to 2, S becomes
// "Qty=5,Rank=2". S stays empty when nothing relevant changed, and the caller has to test for that
// before putting it into a statement.
void TkvDBImpl::GetChangedFieldsSQL(QString& S, kvdata::DataSet* DataSet, const QStringList& ExceptFields,
                                    const QStringList& OnlyFields) {
    S.clear();
    for (kvdata::Field* f : DataSet->fields()) {
        if (!f->isDataField()) continue;
        const QVariant value = f->value();
        if (VarSameValue(value, f->oldValue())) continue;
        if (!OnlyFields.isEmpty() && !nameIn(f->fieldName(), OnlyFields)) continue;
        if (nameIn(f->fieldName(), ExceptFields)) continue;
        if (!S.isEmpty()) S += QLatin1Char(',');
        S += f->fieldName() + QLatin1Char('=') + Factory()->VarToSQL(value);
    }
}

// Copies from the current row of Source to its end, so an open Source must be positioned by the
// caller beforehand; it is left at eof. Failing to open gives False, while an error during the
// copy is raised and the rows posted before it stay in Dest.
bool TkvDBImpl::AppendRecords(kvdata::DataSet* Source, kvdata::DataSet* Dest) {
    if (!Source || !Dest) return false;
    try {
        if (!Source->isActive()) Source->open();
        if (!Dest->isActive()) Dest->open();
    } catch (const std::exception&) {
        return false;
    }
    while (!Source->eof()) {
        Dest->append();
        for (kvdata::Field* s : Source->fields())
            if (kvdata::Field* d = Dest->findField(s->fieldName())) d->setValue(s->value());
        Dest->post();
        Source->next();
    }
    return true;
}

// "AB*?" becomes "AB%_". A "%" or "_" already in the text passes through and keeps its LIKE
// meaning.
QString TkvDBImpl::WildcardsToLike(const QString& S) {
    QString r = S;
    return r.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
}

bool TkvDBImpl::RecordsExist(const QString& SQL) {
    // The select is counted as a derived table, which SQL Server requires to have an alias (X). No
    // ordering is carried over, because the server rejects ORDER BY in there without TOP; the head
    // has to stay in front of the outer SELECT.
    const std::shared_ptr<IkvSelectParser> p = CreateSelectParser(SQL);
    const QString sql = p->GetHead() + QStringLiteral("SELECT COUNT(*) FROM (") + p->GetSelectPart() +
                        p->GetFrom() + p->GetWhere() + p->GetGroupBy() + QStringLiteral(") X") + p->GetTail();
    return QueryBoolean(sql);
}

QVariant TkvDBImpl::DefaultIfNull(const QVariant& Value, kvdata::FieldType AType) {
    using kvdata::FieldType;
    if (!VarIsNull(Value)) return Value;
    switch (AType) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
        return 0;
    case FieldType::Boolean:
        return false;
    case FieldType::Date:
        // A date gets today at midnight, so that no time of day slips into it; times and
        // timestamps below get the current moment.
        return QDateTime(QDate::currentDate(), QTime(0, 0));
    case FieldType::Time:
    case FieldType::DateTime:
        return QDateTime::currentDateTime();
    default:
        return QVariant(QStringLiteral(""));
    }
}

} // namespace kv

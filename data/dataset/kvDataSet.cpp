/*
 * Wraps one kvdata::DataSet made by the factory and hooks its events, so that field creation,
 * default values, numbering, stamps and checks happen as the dataset opens, inserts, posts and
 * deletes. Callers first register rules (key, numbering, fill, lookups, delete statements), and
 * the event handlers apply them later. An open first opens the lookup datasets and builds the
 * fields, then sets visibility; an insert fills defaults; a post numbers, fills, stamps and
 * finally checks the record. Lookup definitions, default values and mandatory fields are kept in
 * the lists of m_deo, while the other rules are members of the component.
 */
#include "data/dataset/kvDataSet.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvAutoSetEntityItem.h"
#include "data/dataset/kvDataSetFields.h"
#include "data/dataset/kvEntityExtender.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFactory.h"

#include <QDate>
#include <QDateTime>

namespace kv {

namespace {

const QString kLookupOpenError = QStringLiteral("Error on openning lookup field '%s'. Error:\r\n%s");

// Opens or requeries a lookup dataset; a failure is raised again naming the lookup field.
void RequeryLookupDataSet(const QString& ALookupFieldName, kvdata::DataSet* ADataSet, bool AKeepPosition) {
    try {
        AsDS(ADataSet)->Requery(AKeepPosition, false);
    } catch (const kvdata::DataSetError& e) {
        // Raised again as a DataSetError, so code that catches that type still gets it. Other
        // errors become a kvp::Exception, except an abort, which passes on unchanged.
        throw kvdata::DataSetError(Format(kLookupOpenError, {ALookupFieldName, e.message()}));
    } catch (const kvp::Exception& e) {
        kvp::RethrowIfAbort(e);
        throw kvp::Exception(Format(kLookupOpenError, {ALookupFieldName, e.message()}));
    } catch (const std::exception& e) {
        throw kvp::Exception(Format(kLookupOpenError, {ALookupFieldName, QString::fromUtf8(e.what())}));
    }
}

bool SameText(const QString& A, const QString& B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Every program that uses the component makes its fields of the program's own
// string and small-integer classes, from the start.
[[maybe_unused]] const bool g_fieldClassesRegistered = (RegisterDataSetFieldClasses(), true);

} // namespace

// --- creation ---------------------------------------------------------------------------

TkvDataSet::TkvDataSet(const QString& ASQL, const QString& AKeyFieldName, bool AEditable, quint8 AKeyMode,
                       const QString& ATableName, bool AClientSide, IkvDSFactory* AFactory)
    : QObject(nullptr), m_lastValues(std::make_unique<TkvStringList>()), m_clientSide(AClientSide),
      m_editable(AEditable) {
    // A factory passed in takes precedence over the one of the database service. It also makes the
    // delete statements and the structure dataset later, so it has to outlive this component.
    m_factory = AFactory ? AFactory : DBSys()->GetFactory();
    if (!m_factory) throw Exception(QStringLiteral("There is no database connection."));
    m_dataSet.reset(m_factory->CreateDataSet(ASQL, AEditable, AClientSide));
    m_deo = AsDEO(m_dataSet.get());
    // The handlers are in place before the constructor returns, so the first open by a caller
    // already runs through them.
    InstallHandlers();
    m_entityItem = std::make_unique<TkvAutoSetEntityItem>(m_dataSet.get());
    SetKey(AKeyFieldName, AKeyMode, ATableName);
}

TkvDataSet::~TkvDataSet() {
    // The dataset may still fire events while it closes: nothing of this
    // component must hear them any more.
    RemoveHandlers();
    m_extenders.clear();
    m_entityItem.reset();
    try {
        m_dataSet.reset();
    } catch (...) {
    }
    m_deleteStatements.clear();
    m_lastValues.reset();
}

// The callbacks capture this, so RemoveHandlers has to clear each one set here before the
// component goes away. An event added here needs its line there.
void TkvDataSet::InstallHandlers() {
    IkvDEO& deo = *m_deo;
    deo.SetOnBeforeOpenLate([this](kvdata::DataSet*) { BeforeOpenLate(); });
    deo.SetOnAfterOpenEarly([this](kvdata::DataSet*) { AfterOpenEarly(); });
    deo.SetOnBeforeInsertLate([this](kvdata::DataSet*) { BeforeInsertLate(); });
    deo.SetOnAfterInsertEarly([this](kvdata::DataSet*) { AfterInsertEarly(); });
    deo.SetOnAfterInsertLate([this](kvdata::DataSet*) { AfterInsertLate(); });
    deo.SetOnBeforePostEarly([this](kvdata::DataSet*) { BeforePostEarly(); });
    deo.SetOnAfterPostEarly([this](kvdata::DataSet*) { AfterPostEarly(); });
    deo.SetOnBeforeDeleteLate([this](kvdata::DataSet*) { BeforeDeleteLate(); });
    deo.SetOnAfterDeleteEarly([this](kvdata::DataSet*) { AfterDeleteEarly(); });
    deo.SetOnAfterDeleteLate([this](kvdata::DataSet*) { AfterDeleteLate(); });
    deo.SetOnAfterCancelEarly([this](kvdata::DataSet*) { AfterCancelEarly(); });
    deo.SetOnAfterCloseEarly([this](kvdata::DataSet*) { AfterCloseEarly(); });
    deo.SetOnAfterScrollEarly([this](kvdata::DataSet*) { AfterScrollEarly(); });
    deo.SetOnFieldChange([this](kvdata::Field* AField) { FieldChange(AField); });
    // The way back from a plain dataset to its component: FindOwningDataSet reads this pointer.
    deo.SetOwnerObject(this);

    // The MAX read of a numbered key and the insert of the row run in one
    // transaction, whatever the back end does around its posts.
    auto inner = m_dataSet->postTransaction;
    // The hook set before is copied into the new one, because the assignment replaces it. The new
    // hook calls it for the real work, or runs the body directly when there was none.
    m_dataSet->postTransaction = [this, inner](const std::function<void()>& ABody) {
        auto body = [&] { inner ? inner(ABody) : ABody(); };
        // Edits, and inserts without a numbering rule, need no number and so get no transaction
        // from here.
        if (m_autoInc.empty() || !m_dataSet->isInserting()) {
            body();
            return;
        }
        m_factory->BeginTransaction();
        // If the post raises, for instance because CheckMandatory aborts it, the guard undoes what
        // was done since BeginTransaction.
        kvp::ScopeExit rollback([&] { m_factory->RollbackTransaction(); });
        body();
        rollback.release();
        m_factory->CommitTransaction();
    };
}

void TkvDataSet::RemoveHandlers() {
    if (!m_deo) return;
    IkvDEO& deo = *m_deo;
    const TDataSetNotifyEvent none;
    deo.SetOnBeforeOpenLate(none);
    deo.SetOnAfterOpenEarly(none);
    deo.SetOnBeforeInsertLate(none);
    deo.SetOnAfterInsertEarly(none);
    deo.SetOnAfterInsertLate(none);
    deo.SetOnBeforePostEarly(none);
    deo.SetOnAfterPostEarly(none);
    deo.SetOnBeforeDeleteLate(none);
    deo.SetOnAfterDeleteEarly(none);
    deo.SetOnAfterDeleteLate(none);
    deo.SetOnAfterCancelEarly(none);
    deo.SetOnAfterCloseEarly(none);
    deo.SetOnAfterScrollEarly(none);
    deo.SetOnFieldChange(TFieldNotifyEvent());
    // Cleared just while it still points here, so an owner set later by someone else is kept.
    if (deo.GetOwnerObject() == this) deo.SetOwnerObject(nullptr);
    // The hook captured this as well. It is emptied, not set back to the earlier hook.
    m_dataSet->postTransaction = nullptr;
}

// --- the extension's operations ---------------------------------------------------------

IkvDS* TkvDataSet::DS() const {
    return AsDS(m_dataSet.get());
}

void TkvDataSet::SetSQL(const QString& ASQL) {
    // Changes the text but leaves m_fieldsCreated set: after a change of columns, CreateFields
    // does nothing until ClearFields has been called.
    m_deo->GetSQLObject()->SetSQLText(ASQL);
}

void TkvDataSet::Requery(bool AKeepPosition) {
    DS()->Requery(AKeepPosition, false);
}

bool TkvDataSet::TryRequery(bool AKeepPosition) {
    return DS()->TryRequery(AKeepPosition);
}

void TkvDataSet::Close() {
    m_dataSet->close();
}

bool TkvDataSet::IsEmpty() {
    return DS()->IsEmpty();
}

void TkvDataSet::LockEvents(bool ALock) {
    m_deo->LockEvents(ALock);
}

bool TkvDataSet::IsEndingInsert() {
    return m_deo->IsEndingInsert();
}

// --- key --------------------------------------------------------------------------------

void TkvDataSet::SetKey(const QString& AKeyFieldName, quint8 AKeyMode, const QString& ATableName) {
    // Mode 2 numbers the key as MAX plus 1, by a rule that ApplyAutoIncrement carries out on a
    // post.
    if (AKeyMode == 2) {
        // Recognizes a rule that SetKey could have made: step 1, and the number goes into the same
        // field that MAX reads. A rule with another step or target is not matched and stays.
        auto numbers = [](const TkvAutoIncParams& r, const QString& table, const QString& field) {
            return r.Increment == 1 && SameText(r.TableName, table) && SameText(r.FieldName, field) &&
                   (r.TargetField.isEmpty() || SameText(r.TargetField, field));
        };
        // Removes the old key's rule and a duplicate of the new one, so repeated calls leave a
        // single rule: changing the key of one table from "ID" to "No" leaves just "No" numbered.
        // It must run before the members below are overwritten, since they still hold the old key.
        std::erase_if(m_autoInc, [&](const TkvAutoIncParams& r) {
            return numbers(r, m_tableName, m_keyFieldName) || numbers(r, ATableName, AKeyFieldName);
        });
        m_autoInc.push_back({ATableName, AKeyFieldName, QString(), 1});
    }
    m_keyFieldName = AKeyFieldName;
    m_keyMode = AKeyMode;
    m_tableName = ATableName;
    ApplyKeyVisibility();
}

void TkvDataSet::AddAutoInc(const TkvAutoIncParams& ARule) {
    // Duplicates are not checked. A second rule for the same target has no effect on a post,
    // because the first has already filled the field.
    m_autoInc.push_back(ARule);
}

void TkvDataSet::ApplyKeyVisibility() {
    // Before the fields exist there is nothing to set; CreateFields and AfterOpenEarly call this
    // again once they do.
    if (m_keyFieldName.isEmpty() || !(m_fieldsCreated || m_dataSet->isActive())) return;
    if (kvdata::Field* key = m_dataSet->findField(m_keyFieldName)) key->setVisible(!HideKeyField);
}

void TkvDataSet::ApplyFieldVisibility() {
    // The order decides who wins: the fill rules may show a field, then lookup keys are hidden,
    // and HiddenFields comes last, so a name listed there stays hidden even if its rule says
    // visible.
    for (const TkvAutoFillParams& rule : m_autoFill)
        if (kvdata::Field* f = m_dataSet->findField(rule.FieldName)) f->setVisible(rule.Visible);
    TkvStringList* lookups = m_deo->GetLookupInfos();
    for (int i = 0; i < lookups->Count(); ++i)
        if (auto* info = dynamic_cast<TkvLookupInfo*>(lookups->GetObject(i)))
            if (kvdata::Field* key = m_dataSet->findField(info->KeyField)) key->setVisible(false);
    // Spaces and empty parts are tolerated: "Code; Note;" hides Code and Note.
    for (const QString& name : HiddenFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (kvdata::Field* f = m_dataSet->findField(name.trimmed())) f->setVisible(false);
}

// --- fields -----------------------------------------------------------------------------

void TkvDataSet::CreateFields() {
    // Repeated calls are harmless, and an open dataset keeps the fields it has.
    if (m_fieldsCreated || m_dataSet->isActive()) return;
    {
        // A second dataset with the same SQL, parameters and statements is opened just to learn
        // the columns. The main dataset stays closed meanwhile, as its fields are added before it
        // opens.
        std::unique_ptr<kvdata::DataSet> structure(m_factory->CreateDataSet(QString(), false, true));
        IkvDS* structureDS = AsDS(structure.get());
        IkvDS* ds = DS();
        structureDS->SetSQL(m_deo->GetSQLObject()->ComposeSQL());
        structureDS->CopyParams(m_dataSet.get());
        if (TkvStatementList* statements = ds->GetStatementList())
            if (TkvStatementList* target = structureDS->GetStatementList())
                target->SetText(statements->GetText());
        AsDEO(structure.get())->GetSQLObject()->SetEmptyResult(true);
        structure->open();
        for (const kvdata::FieldDef& def : structure->fieldDefs()) {
            std::unique_ptr<kvdata::Field> field;
            // Small integers are built by hand as the program's own class; a size of 0 leaves the
            // class's default size in place.
            if (def.type == kvdata::FieldType::SmallInt) {
                field = std::make_unique<TkvSmallIntField>();
                field->setFieldName(def.name);
                if (def.size > 0) field->setSize(def.size);
                field->setRequired(def.required);
            } else {
                field = kvdata::FieldFactory::create(def);
            }
            m_dataSet->addField(std::move(field));
        }
        structure->close();
    }
    for (kvdata::Field* f : m_dataSet->fields()) {
        // A column of the query can bear the name of a lookup. CreateLookupField then adds no
        // second field, so the key is hidden here.
        if (TkvLookupInfo* info = FindLookupInfo(f->fieldName()))
            if (kvdata::Field* key = m_dataSet->findField(info->KeyField)) key->setVisible(false);
        if (f->fieldName().startsWith(QStringLiteral("VudodIrudi_"), Qt::CaseInsensitive))
            f->setVisible(false);
    }
    // Must be set before ApplyKeyVisibility, which returns at once while the dataset is closed and
    // this flag is false.
    m_fieldsCreated = true;
    ApplyKeyVisibility();
    ApplyFieldVisibility();
    // Lookup fields come after the data fields, because CreateLookupField searches those for a
    // field of the same name and for the key to hide.
    TkvStringList* lookups = m_deo->GetLookupInfos();
    for (int i = 0; i < lookups->Count(); ++i)
        if (auto* info = dynamic_cast<TkvLookupInfo*>(lookups->GetObject(i))) CreateLookupField(info);
}

void TkvDataSet::ClearFields() {
    m_dataSet->clearFields();
    // The next CreateFields, or the next open of a dataset with lookups, builds the fields anew.
    m_fieldsCreated = false;
}

kvdata::Field* TkvDataSet::AddCalculatedField(kvdata::FieldType AFieldType, const QString& AFieldName,
                                              int ASize) {
    // The data fields are made first, so the calculated field joins a full set and is not the only
    // one. The dataset owns the returned field, and ClearFields drops it with the others.
    CreateFields();
    std::unique_ptr<kvdata::Field> field = kvdata::FieldFactory::create(AFieldType);
    if (ASize > 0) field->setSize(ASize);
    return &m_dataSet->addCalculatedField(std::move(field), AFieldName);
}

// --- lookups ----------------------------------------------------------------------------

void TkvDataSet::AddLookup(const QString& ALookupFieldName, const QString& AKeyFieldName,
                           TkvDataSet* ALookupDataSet, const QString& AResultFields,
                           const QString& ALookupKeyField, quint8 AOption) {
    // Null as the default means that no fill rule is made for the key field.
    AddLookupWithDefault(ALookupFieldName, AKeyFieldName, ALookupDataSet, AResultFields, Null(),
                         ALookupKeyField, AOption);
}

void TkvDataSet::AddLookupWithDefault(const QString& ALookupFieldName, const QString& AKeyFieldName,
                                      TkvDataSet* ALookupDataSet, const QString& AResultFields,
                                      const QVariant& ADefault, const QString& ALookupKeyField,
                                      quint8 AOption) {
    // Without an explicit key the lookup component's own key field is used, as it is at this
    // moment; a later SetKey on that component does not change the definition.
    AddLookupOn(ALookupFieldName, AKeyFieldName, ALookupDataSet->GetDataSet(),
                ALookupKeyField.isEmpty() ? ALookupDataSet->KeyFieldName() : ALookupKeyField, AResultFields,
                ADefault);
    // Option 0 leaves the flag of the definition as it was created.
    if (AOption) FindLookupInfo(ALookupFieldName)->Flag = AOption;
}

void TkvDataSet::AddLookupOn(const QString& ALookupFieldName, const QString& AKeyFieldName,
                             kvdata::DataSet* ALookupDataSet, const QString& ALookupKeyField,
                             const QString& AResultFields, const QVariant& ADefault) {
    auto* info = new TkvLookupInfo;
    info->LookupFieldName = ALookupFieldName;
    info->KeyField = AKeyFieldName;
    info->LookupDataSet = ALookupDataSet;
    info->ResultFields = AResultFields;
    // The first name is the one displayed: "Name;City" shows Name, while ResultFields keeps the
    // whole list.
    info->ResultField = AResultFields.section(QLatin1Char(';'), 0, 0);
    info->LookupKeyField = ALookupKeyField;
    // The list owns the definition from here on, even when making its field fails.
    m_deo->GetLookupInfos()->AddObject(ALookupFieldName, info);
    // If the fields are not created yet, CreateFields makes this one later from the list. On an
    // open dataset the definition is just stored.
    if (m_fieldsCreated && !m_dataSet->isActive()) CreateLookupField(info);
    // The default goes to the key field as a kind 1 rule, filling it when it is Null. It replaces
    // an earlier fill rule of that field and keeps the field hidden.
    if (!VarIsClear(ADefault)) SetAutoFill(AKeyFieldName, 1, ADefault, false);
}

TkvLookupInfo* TkvDataSet::FindLookupInfo(const QString& AFieldName) const {
    return m_deo->FindLookupInfo(AFieldName);
}

void TkvDataSet::CreateLookupField(TkvLookupInfo* AInfo) {
    // An existing field of that name is kept, which lets this be called again for the same
    // definition.
    if (m_dataSet->findField(AInfo->LookupFieldName)) return;
    kvdata::DataSet* lookup = AInfo->LookupDataSet;
    // The lookup dataset has to be open, because the new field takes its type and size from the
    // result field there.
    if (!lookup->isActive()) RequeryLookupDataSet(AInfo->LookupFieldName, lookup, false);
    const kvdata::Field& result = lookup->fieldByName(AInfo->ResultField);
    std::unique_ptr<kvdata::Field> field = kvdata::FieldFactory::create(result.dataType());
    field->setSize(result.size());
    m_dataSet->addLookupField(std::move(field), AInfo->LookupFieldName, AInfo->KeyField, lookup,
                              AInfo->LookupKeyField, AInfo->ResultField);
    // The user sees the looked-up value in place of the raw key.
    if (kvdata::Field* key = m_dataSet->findField(AInfo->KeyField)) key->setVisible(false);
}

void TkvDataSet::RequeryLookups(bool AKeepPosition) {
    QList<kvdata::DataSet*> done;
    for (kvdata::Field* f : m_dataSet->fields()) {
        // Several lookup fields can share one dataset, which is requeried once: three fields over
        // two datasets make two requeries. An error names the first field that uses the dataset.
        if (!f->isLookup() || !f->lookupDataSet || done.contains(f->lookupDataSet)) continue;
        done << f->lookupDataSet;
        RequeryLookupDataSet(f->fieldName(), f->lookupDataSet, AKeepPosition);
    }
}

void TkvDataSet::DoLookup(const QString& AName, const QString& AFieldName, bool AOpening) {
    if (OnLookup) OnLookup(this, AName, AFieldName, AOpening);
}

// --- rules ------------------------------------------------------------------------------

void TkvDataSet::SetAutoFill(const QString& AFieldName, quint8 AKind, const QVariant& AValue, bool AVisible) {
    // One rule per field name, compared with case. A new rule takes the place of the old one in
    // the list, so the order in which ApplyAutoFill works stays the same.
    for (TkvAutoFillParams& rule : m_autoFill)
        if (rule.FieldName == AFieldName) {
            rule = {AFieldName, AKind, AValue, AVisible};
            return;
        }
    m_autoFill.push_back({AFieldName, AKind, AValue, AVisible});
}

// Runs after an insert and again before each post, edits included. Kinds that test for Null keep
// what the first pass or the user entered; kinds 2 and 5 write their value on both passes.
void TkvDataSet::ApplyAutoFill() {
    for (const TkvAutoFillParams& rule : m_autoFill) {
        kvdata::Field* f = m_dataSet->findField(rule.FieldName);
        if (!f) continue;
        switch (rule.Kind) {
        case 0:
            if (f->isNull()) f->setValue(GuidWithoutDashes());
            break;
        case 1:
            if (f->isNull()) f->setValue(rule.Value);
            break;
        case 2:
            // For kind 2 the rule's value is the name of another field, whose current value is
            // copied. If that field is filled by a rule too, its rule has to come earlier in the
            // list.
            f->setValue(m_dataSet->fieldByName(VarToText(rule.Value)).value());
            break;
        case 3:
            if (f->isNull()) f->setValue(App()->GetLangID());
            break;
        case 4:
            if (f->isNull()) f->setValue(QDateTime::currentDateTime());
            break;
        case 5:
            // Unlike kind 4, which keeps the first time written, this one is renewed on each post
            // and so shows the last change.
            f->setValue(QDateTime::currentDateTime());
            break;
        default:
            break;
        }
    }
}

// Called for new records just before the post, inside the transaction set up in InstallHandlers,
// so that the MAX read and the insert belong together.
void TkvDataSet::ApplyAutoIncrement() {
    for (const TkvAutoIncParams& rule : m_autoInc) {
        // An empty target means that the number goes into the same field that MAX reads.
        const QString target = rule.TargetField.isEmpty() ? rule.FieldName : rule.TargetField;
        kvdata::Field* f = m_dataSet->findField(target);
        // A number the user typed (where the form lets the key be edited) is kept; the database's
        // key refuses it if it is taken.
        if (!f || !f->isNull()) continue;
        const QString sql =
            Format(QStringLiteral("SELECT MAX(%s) FROM %s"),
                   {m_factory->QuoteName(rule.FieldName), m_factory->QuoteName(rule.TableName)});
        int value = 0;
        bool isNull = false;
        // A failed read must not number the record 0: the post stops instead.
        if (!m_factory->QueryIntegerEx(sql, value, isNull))
            throw Exception(
                Format(QStringLiteral("The next number of field '%s' could not be read."), {target}));
        // A MAX of 41 with a step of 1 gives 42. For an empty table QueryIntegerEx returns 0, so
        // the first number equals the step.
        f->setValue(value + rule.Increment);
    }
}

void TkvDataSet::ApplyWhoWhen() {
    if (m_whoWhen.empty()) return;
    // Taken once, so the stamps of one post carry the same time. It is this machine's clock, not
    // the server's.
    const QDateTime now = QDateTime::currentDateTime();
    const QString user = App()->GetUserName();
    for (const TkvAutoCreateUpdateUser& rule : m_whoWhen) {
        // The insert stamps are written without a test for an empty name, so a rule must name both
        // fields; the update names may be left empty. A new record gets the update stamps as well.
        if (m_dataSet->isInserting()) {
            m_dataSet->fieldByName(rule.WhenInserted).setValue(now);
            m_dataSet->fieldByName(rule.WhoInserted).setValue(user);
        }
        if (!rule.WhenUpdated.isEmpty()) m_dataSet->fieldByName(rule.WhenUpdated).setValue(now);
        if (!rule.WhoUpdated.isEmpty()) m_dataSet->fieldByName(rule.WhoUpdated).setValue(user);
    }
}

void TkvDataSet::ApplyDefaultValues(bool AOverwrite) {
    TkvStringList* defaults = m_deo->GetDefaultValues();
    for (int i = 0; i < defaults->Count(); ++i) {
        auto* def = dynamic_cast<TkvDefValue*>(defaults->GetObject(i));
        if (!def) continue;
        kvdata::Field& f = m_dataSet->fieldByName(def->FieldName);
        if (!AOverwrite && !f.isNull()) continue;
        // Just text can be one of the special words. A value of another type leaves this empty and
        // is stored unchanged by the last branch, as is text that differs in case, such as
        // "now()".
        const QString text = def->Value.typeId() == QMetaType::QString ? def->Value.toString() : QString();
        if (text == QStringLiteral("Date()"))
            f.setValue(QDate::currentDate());
        else if (text == QStringLiteral("Now()"))
            f.setValue(QDateTime::currentDateTime());
        else if (text == QStringLiteral("Year()"))
            f.setValue(QDate::currentDate().year());
        else if (text == QStringLiteral("Copy()"))
            f.setValue(m_copyValues.value(def->FieldName.toLower(), Null()));
        else
            f.setValue(def->Value);
    }
}

void TkvDataSet::CheckMandatory() {
    // Captions are collected over the whole list, so the user gets one message naming everything
    // that is missing.
    QString missing;
    TkvStringList* mandatory = m_deo->GetMandatoryValues();
    for (int i = 0; i < mandatory->Count(); ++i) {
        auto* item = dynamic_cast<TkvMandatoryValue*>(mandatory->GetObject(i));
        // An entry without an object is a plain field name, which then serves as the caption too.
        const QString fieldName = item ? item->FieldName : mandatory->Get(i);
        const QString caption = item ? item->Caption : fieldName;
        bool check = true;
        // The handler can set check to false to excuse a field for this record.
        if (OnCheckMandatory) OnCheckMandatory(fieldName, check);
        if (!check) continue;
        QString testName = fieldName;
        // The value of a lookup lives in its key field, so that is tested, while the message still
        // shows the lookup's caption.
        if (TkvLookupInfo* info = FindLookupInfo(fieldName)) testName = info->KeyField;
        kvdata::Field* f = m_dataSet->findField(testName);
        if (!f) continue;
        // Text made of blanks counts as missing. A field that the dataset does not have is skipped
        // above.
        if (f->isNull() || f->asString().trimmed().isEmpty()) missing += QStringLiteral("\r\n") + caption;
    }
    for (IkvEntityExtender* extender : m_extenders)
        missing += extender->GetMissingMandatory();
    if (missing.isEmpty()) return;
    kv::ShowError(QStringLiteral("These database fields must be filled:") + missing);
    // The user has already seen the message, so the post is stopped by the silent abort, which the
    // error handlers pass on without showing it again.
    throw kvp::Abort();
}

// --- delete statements and master link ----------------------------------------------------

void TkvDataSet::AddDeleteStatement(bool ARunAfterDelete, const QString& ASQL) {
    DeleteStatement statement;
    statement.RunAfterDelete = ARunAfterDelete;
    // The statement is prepared now but gets its parameter values at the time of a delete, so each
    // parameter must bear the name of a field of this dataset.
    statement.DataSet.reset(m_factory->CreateDataSet(ASQL, false, true));
    m_deleteStatements.push_back(std::move(statement));
}

// Called twice for a delete, first with false and then with true. The first call must come before
// the record goes, as the second one reuses the values set there.
void TkvDataSet::RunDeleteStatements(bool ARunAfterDelete) {
    if (!ARunAfterDelete) {
        // Every statement takes its values now, while the record is still there.
        for (DeleteStatement& statement : m_deleteStatements) {
            IkvDS* ds = AsDS(statement.DataSet.get());
            for (int i = 0; i < ds->GetParamCount(); ++i) {
                const QString name = ds->GetParamName(i);
                // The value goes in as an SQL literal of the factory's dialect, not as a raw
                // value.
                ds->SetParam(name, m_factory->VarToSQL(m_dataSet->fieldByName(name).value()));
            }
        }
    }
    for (DeleteStatement& statement : m_deleteStatements)
        if (statement.RunAfterDelete == ARunAfterDelete) AsDS(statement.DataSet.get())->ExecSQL();
}

void TkvDataSet::SetMaster(TkvDataSet* AMaster, const QString& ADetailFields) {
    // Without a master the link is cleared. The master's key name is read now, so a later SetKey
    // on the master needs a new call here.
    DS()->SetMasterLink(AMaster ? AMaster->GetDataSet() : nullptr, ADetailFields,
                        AMaster ? AMaster->KeyFieldName() : QString(), false);
}

// --- event handlers -----------------------------------------------------------------------

void TkvDataSet::BeforeOpenLate() {
    TkvStringList* lookups = m_deo->GetLookupInfos();
    // Without lookups no fields are made here; the open itself supplies them, and AfterOpenEarly
    // then sets their visibility.
    if (lookups->Count() == 0) return;
    // Lookups closed since the fields were made are opened again here, which CreateFields would
    // not do as it returns early once the fields exist.
    for (int i = 0; i < lookups->Count(); ++i)
        if (auto* info = dynamic_cast<TkvLookupInfo*>(lookups->GetObject(i)))
            if (info->LookupDataSet && !info->LookupDataSet->isActive())
                RequeryLookupDataSet(info->LookupFieldName, info->LookupDataSet, false);
    CreateFields();
}

void TkvDataSet::AfterOpenEarly() {
    // Repeated after each open, because the fields may have just been made by the open and not by
    // CreateFields.
    ApplyKeyVisibility();
    ApplyFieldVisibility();
}

void TkvDataSet::AfterInsertEarly() {
    // Existing values are kept. Defaults come before the extenders append and before the fill
    // rules of AfterInsertLate, so a default wins over a rule that fills just Null fields.
    ApplyDefaultValues(false);
    for (IkvEntityExtender* extender : m_extenders)
        extender->Append();
}

void TkvDataSet::AfterInsertLate() {
    ApplyAutoFill();
}

void TkvDataSet::BeforePostEarly() {
    // The order matters: a number set first can be copied by a kind 2 rule, and the check comes
    // last so that automatically filled fields are not reported as missing.
    if (m_dataSet->isInserting()) ApplyAutoIncrement();
    ApplyAutoFill();
    ApplyWhoWhen();
    // A required Boolean that was left untouched is stored as false and does not fail as Null.
    for (kvdata::Field* f : m_dataSet->fields())
        if (f->dataType() == kvdata::FieldType::Boolean && f->isRequired() && f->isNull()) f->setValue(false);
    // The handler sees the filled record and can still supply values before the mandatory check.
    if (OnBeforePost) OnBeforePost(m_dataSet.get());
    CheckMandatory();
}

void TkvDataSet::BeforeDeleteLate() {
    // This call also loads the parameters of the statements that AfterDeleteEarly runs once the
    // record is gone.
    RunDeleteStatements(false);
    m_entityItem->DeleteBeforeDelete();
}

void TkvDataSet::AfterDeleteEarly() {
    RunDeleteStatements(true);
}

// --- owner --------------------------------------------------------------------------------

TkvDataSet* FindOwningDataSet(kvdata::DataSet* ADataSet) {
    IkvDEO* deo = AsDEO(ADataSet, true);
    // The owner may be unset or an object of another class; both give nullptr, so callers must
    // test the result.
    return deo ? dynamic_cast<TkvDataSet*>(deo->GetOwnerObject()) : nullptr;
}

} // namespace kv

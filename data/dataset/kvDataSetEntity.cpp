// The dataset component's ties to the shared tables and to extenders: EntityItem
// rows, _LangText rows in every language, and the entity extenders that follow
// the record.
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
#include "data/dataset/kvAutoSetEntityItem.h"
#include "data/dataset/kvDataSet.h"
#include "data/dataset/kvEntityExtender.h"
#include "platform/data/DataSet.h"

namespace kv {

// Chooses how eitID is filled. A given AKeyFieldName wins, then the dataset's own key field; both
// use rule kind 2, which copies that field's value even over one already there. When the key field
// is eitID itself, in any letter case, or no key is set, there is no other field to copy from, so
// kind 0 makes a new identifier, and only while eitID is Null.
void TkvDataSet::SetupEntityItem(const QString& AEntityID, const QString& AKeyFieldName) {
    if (!AKeyFieldName.isEmpty())
        SetAutoFill(QStringLiteral("eitID"), 2, AKeyFieldName, false);
    else if (!m_keyFieldName.isEmpty() &&
             m_keyFieldName.compare(QStringLiteral("eitID"), Qt::CaseInsensitive) != 0)
        SetAutoFill(QStringLiteral("eitID"), 2, m_keyFieldName, false);
    else
        SetAutoFill(QStringLiteral("eitID"), 0, QVariant(), false);
    SetAutoFill(QStringLiteral("eit_entID"), 1, AEntityID, false);
    AddWhoWhen({QStringLiteral("eitWhenInserted"), QStringLiteral("eitWhoInserted"),
                QStringLiteral("eitWhenUpdated"), QStringLiteral("eitWhoUpdated")});
    // Runs after the record itself is gone; #eitID# still gets its value from the record that was
    // deleted.
    AddDeleteStatement(true, QStringLiteral("DELETE EntityItem WHERE eitID=#eitID#"));
}

void TkvDataSet::SetEntityItemWriter(const QString& AEntityID, const QString& AKeyFieldName) {
    m_entityItem->SetEntity(AEntityID, AKeyFieldName);
}

// Marks the dataset as one of language texts. Rule kind 3 puts the current language id into a Null
// lnt_lngID, so an insert normally posts the text of the current language, and AfterPostEarly adds
// the other languages if AAddOtherLanguages is set. The delete statement has no condition on the
// language, so it removes the object's texts in every language, before the record's own delete.
void TkvDataSet::SetupLangText(const QString& AObjectTypeID, const QString& AObjectIDFieldName,
                               bool ADeleteWithRecord, bool AAddOtherLanguages) {
    m_langTextMode = true;
    m_addOtherLanguages = AAddOtherLanguages;
    SetAutoFill(QStringLiteral("lnt_obtID"), 1, AObjectTypeID, false);
    SetAutoFill(QStringLiteral("lnt_lngID"), 3, QVariant(), false);
    SetAutoFill(QStringLiteral("lntLastUpdated"), 5, QVariant(), false);
    SetAutoFill(QStringLiteral("lntObjectID"), 2, AObjectIDFieldName, false);
    if (ADeleteWithRecord)
        AddDeleteStatement(
            false, QStringLiteral(
                       "DELETE FROM [_LangText] WHERE lnt_obtID=#lnt_obtID# AND lntObjectID=#lntObjectID#"));
}

void TkvDataSet::AddExtender(IkvEntityExtender* AExtender) {
    // Null is ignored. The handlers call the extenders in the order they were added.
    if (AExtender) m_extenders.push_back(AExtender);
}

void TkvDataSet::RemoveExtender(IkvEntityExtender* AExtender) {
    // Takes out every entry of this pointer and does nothing if there is none. The handlers call
    // the listed pointers without a check, so an extender must be removed before it is freed.
    std::erase(m_extenders, AExtender);
}

// Gives an empty text when no key field is set, when the dataset has no such field, or when there
// is no record; the extenders are then opened with that empty text.
QString TkvDataSet::KeyText() const {
    kvdata::Field* key = m_keyFieldName.isEmpty() ? nullptr : m_dataSet->findField(m_keyFieldName);
    return key && !m_dataSet->isEmpty() ? key->asString() : QString();
}

// --- event handlers -----------------------------------------------------------------------

void TkvDataSet::BeforeInsertLate() {
    const bool hasRecord = !m_dataSet->isEmpty();
    // "Copy()" defaults take the value of the record current when the insert starts.
    TkvStringList* defaults = m_deo->GetDefaultValues();
    for (int i = 0; i < defaults->Count(); ++i) {
        auto* def = dynamic_cast<TkvDefValue*>(defaults->GetObject(i));
        if (!def || def->Value.typeId() != QMetaType::QString ||
            def->Value.toString() != QStringLiteral("Copy()"))
            continue;
        kvdata::Field* f = m_dataSet->findField(def->FieldName);
        // Null is stored when the field or the record is missing, so that a value kept from an
        // earlier insert is not used again. The name is lower-cased because CopyValue looks it up
        // that way.
        m_copyValues.insert(def->FieldName.toLower(), f && hasRecord ? f->value() : Null());
    }
    // Keeps one TkvLastValue for each field name and updates it in place on later inserts; a new
    // object is made only where the line or its object is missing. With no record, every value
    // becomes Null.
    for (kvdata::Field* f : m_dataSet->fields()) {
        const QVariant value = hasRecord ? f->value() : Null();
        const int index = m_lastValues->IndexOf(f->fieldName());
        auto* last = index >= 0 ? dynamic_cast<TkvLastValue*>(m_lastValues->GetObject(index)) : nullptr;
        if (!last) {
            last = new TkvLastValue;
            if (index >= 0)
                m_lastValues->PutObject(index, last); // the line had no value object
            else
                m_lastValues->AddObject(f->fieldName(), last);
        }
        last->Value = value;
    }
    for (IkvEntityExtender* extender : m_extenders)
        extender->RememberValues();
}

void TkvDataSet::AfterPostEarly() {
    m_entityItem->WriteAfterPost();
    // Only the post that ends an insert adds the other languages; a post after an edit leaves
    // their rows alone.
    if (m_addOtherLanguages && IsEndingInsert()) AddOtherLanguageTexts();
    for (IkvEntityExtender* extender : m_extenders)
        extender->Post();
}

// The lists hold one entry each and belong together by position: one language id with its
// shortcut, short text and long text. lntShortcut and lntLongText may be absent from the dataset
// and then count as empty. The last argument skips the current language, whose row has just been
// posted.
void TkvDataSet::AddOtherLanguageTexts() {
    auto text = [this](const QString& AName) {
        kvdata::Field* f = m_dataSet->findField(AName);
        return f ? f->asString() : QString();
    };
    DB()->AddLangTextAllLanguages(m_dataSet->fieldByName(QStringLiteral("lnt_obtID")).asString(),
                                  m_dataSet->fieldByName(QStringLiteral("lntObjectID")).asString(),
                                  {App()->GetLangID()}, {text(QStringLiteral("lntShortcut"))},
                                  {m_dataSet->fieldByName(QStringLiteral("lntShortText")).asString()},
                                  {text(QStringLiteral("lntLongText"))}, true);
}

void TkvDataSet::AfterDeleteLate() {
    for (IkvEntityExtender* extender : m_extenders)
        extender->Delete();
}

void TkvDataSet::AfterCancelEarly() {
    if (m_extenders.empty()) return;
    // After a cancel another record may be current, so the extenders are opened again with the key
    // as it now stands.
    const QString key = KeyText();
    for (IkvEntityExtender* extender : m_extenders)
        extender->Open(key);
}

void TkvDataSet::AfterCloseEarly() {
    for (IkvEntityExtender* extender : m_extenders)
        extender->Close();
}

void TkvDataSet::AfterScrollEarly() {
    // A record being inserted is left out, so the extenders are not reopened for a key that is not
    // posted yet.
    if (m_extenders.empty() || m_dataSet->isInserting()) return;
    const QString key = KeyText();
    for (IkvEntityExtender* extender : m_extenders)
        extender->Open(key);
}

void TkvDataSet::FieldChange(kvdata::Field* AField) {
    // Changes outside an edit or insert are not passed on to the extenders.
    if (!m_dataSet->isEditingOrInserting()) return;
    for (IkvEntityExtender* extender : m_extenders)
        extender->MasterFieldChanged(AField);
}

} // namespace kv

// The catalogue item editor's checks before saving (register and user code, producer and mark
// label, a changed default component, duplicate codes), the notice after it, and the delete.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemStatements.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QLabel>

namespace kv {

namespace {

// Compares the field's current value with the one it had before editing. Two blanks count as equal
// and a single blank as a change; otherwise the values are compared as text, so a number 10 and
// the text "10" do not differ.
bool Differs(const kvdata::Field& AField) {
    const QVariant now = AField.value(), old = AField.oldValue();
    if (VarIsBlank(now) || VarIsBlank(old)) return VarIsBlank(now) != VarIsBlank(old);
    return VarToStr(now) != VarToStr(old);
}

// Without the domain globals this yields false, which switches off both the mark label check
// before saving and the producer notice after it.
bool UniqueProducerMarkLabel() {
    return DomainGlobals() && DomainGlobals()->UniqueProducerMarkLabel();
}

} // namespace

// Shows the reason, then leaves by exception, so callers need no return after it and nothing below
// the call runs.
void TfrmCatItemBaseEdit::Refuse(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
    throw kvp::Abort();
}

// Runs the checks in an order that matters: register and user code are filled in first, then come
// the checks that can refuse or ask, and the update of the nodes is last. Each refusal leaves by
// kvp::Abort.
void TfrmCatItemBaseEdit::CheckBeforePost() {
    kvdata::DataSet* ds = EditData();
    // Remembered now because the insert state is gone once the record is posted; AfterPostNotice
    // reads it then.
    m_postingInsert = ds->isInserting();
    IkvDocNumReg* registers = DB()->GetDocNumReg();
    const QString registerMissing = QStringLiteral("Number registry not defined properly.");
    // A register and a user code from it.
    if (VarIsBlank(FieldValue(QStringLiteral("cat_nrgId"))) && registers)
        SetField(QStringLiteral("cat_nrgId"),
                 registers->GetDefaultRegisterForRecord(QStringLiteral("CatalogueItem"), ds, QString()));
    // Catches both a missing registry service and a default lookup that gave nothing, before a
    // number is drawn from the register.
    if (VarToStr(FieldValue(QStringLiteral("cat_nrgId"))).trimmed().isEmpty()) Refuse(registerMissing);
    // A number is drawn only for an empty code, so a code entered by the user stays.
    if (VarToStr(FieldValue(QStringLiteral("catUserCode"))).isEmpty())
        SetField(QStringLiteral("catUserCode"),
                 registers->NextNumber(VarToStr(FieldValue(QStringLiteral("cat_nrgId")))));

    const QString key = DB()->VarToSQL(FieldValue(QStringLiteral("catId")));
    // One default producer and mark label per item.
    if (UniqueProducerMarkLabel() &&
        (ds->isInserting() || Differs(ds->fieldByName(QStringLiteral("catMarkLabel")))) &&
        DB()->QueryBoolean(Format(catitemsql::MarkLabelTakenSql,
                                  {key, DB()->VarToSQL(FieldValue(QStringLiteral("catMarkLabel")))}))) {
        // The producer's name is needed only for the message, so it is read only after the
        // combination is found taken.
        QString producer;
        DB()->QueryString(Format(catitemsql::ProducerNameSql, {key}), producer);
        Refuse(Format(QStringLiteral("Combination of Default Producer '%s' and Type Mark value '%s' already "
                                     "exists. Unable to save changes."),
                      {producer, VarToStr(FieldValue(QStringLiteral("catMarkLabel")))}));
    }

    // Uses the label as the user sees it: "&Code:" loses its accelerator mark and one trailing
    // colon and becomes "Code". A missing label, or one with no text left, gives the fallback.
    auto caption = [this](const char* ALabel, const char* AFallback) {
        const QLabel* label = findChild<QLabel*>(QString::fromLatin1(ALabel));
        QString text = label ? label->text() : QString();
        text.remove(QLatin1Char('&'));
        if (text.endsWith(QLatin1Char(':'))) text.chop(1);
        return text.isEmpty() ? QString::fromLatin1(AFallback) : text;
    };
    AskDuplicateCode(QStringLiteral("catCode"), caption("lblscbCatItemCatCode", "SAP Code"));
    AskDuplicateCode(QStringLiteral("catCode2"), caption("lblscbCatItemCatCode2", "Code"));

    // A new default component: perhaps another register, and the item's nodes follow. Last, once
    // nothing can refuse the record any more: the nodes' update runs in the post's transaction
    // and goes back with it when the post fails.
    if (ds->isEditing() && Differs(ds->fieldByName(QStringLiteral("catDefault_ccId")))) {
        // Asked again because the record already carries the new component, which may lead to
        // another default register. New records skip this block.
        const QString reg =
            registers ? registers->GetDefaultRegisterForRecord(QStringLiteral("CatalogueItem"), ds, QString())
                      : QString();
        // Without a registry service reg stays empty, so this also guarantees that registers can
        // be used below.
        if (reg.isEmpty()) Refuse(registerMissing);
        // A changed register replaces the user code too, even one that was already filled in,
        // since the number has to come from the new register.
        if (reg != VarToStr(FieldValue(QStringLiteral("cat_nrgId"))).trimmed()) {
            SetField(QStringLiteral("cat_nrgId"), reg);
            SetField(QStringLiteral("catUserCode"), registers->NextNumber(reg));
        }
        // The database service shows why the nodes could not follow; the item is not saved
        // with a component its nodes do not have.
        if (!DB()->ExecSQL(Format(catitemsql::MoveNodesSql,
                                  {DB()->VarToSQL(FieldValue(QStringLiteral("catDefault_ccId"))), key}),
                           false, false))
            throw kvp::Abort();
    }
}

// Asks only about a code that is new or changed and not blank; a field the dataset lacks is
// skipped.
void TfrmCatItemBaseEdit::AskDuplicateCode(const QString& AField, const QString& ALabel) {
    kvdata::DataSet* ds = EditData();
    kvdata::Field* f = ds->findField(AField);
    if (!f || !(ds->isInserting() || Differs(*f))) return;
    const QString code = VarToStr(f->value());
    if (code.trimmed().isEmpty()) return;
    // The item's own key is not passed: only new records and changed codes get here, and the
    // stored row of a changed item still holds its earlier code.
    if (DB()->QueryInteger(Format(catitemsql::CountCodeSql, {AField, VarToQuotedSQL(code)})) <= 0) return;
    // Any answer other than Yes stops the save.
    if (Prompt(Format(QStringLiteral("Given %s already exists. Save anyway?"), {ALabel}), mtConfirmation,
               {mbYes, mbNo}) != mrYes)
        throw kvp::Abort();
}

// Only informs, as the record is already posted. A new item gets the notice without a query; an
// existing one only when its producer count is 0.
void TfrmCatItemBaseEdit::AfterPostNotice() {
    if (!UniqueProducerMarkLabel()) return;
    if (m_postingInsert ||
        DB()->QueryInteger(
            Format(catitemsql::ProducerCountSql, {DB()->VarToSQL(FieldValue(QStringLiteral("catId")))})) == 0)
        Prompt(QStringLiteral(
                   "Define Default Producer for this Catalogue item in \"Catalogue Item Contacts\" tab."),
               mtInformation, {mbOK});
}

bool TfrmCatItemBaseEdit::CheckDelete(TkvParams* AParams) {
    const QString key = DB()->VarToSQL(AParams->GetValue(QStringLiteral("ID")));
    const std::pair<const QString&, const char*> uses[] = {
        {catitemsql::RelatedTasksSql, "Related tasks"},
        {catitemsql::UsedInStructureSql, "Machinery structure"},
        {catitemsql::UsedInDocumentsSql, "Transactions"},
    };
    // Stops at the first use found, so an item with both related tasks and transactions is
    // reported only for its tasks.
    for (const auto& [sql, what] : uses)
        if (DB()->QueryInteger(Format(sql, {key})) > 0) {
            Prompt(Format(QStringLiteral("Record is used in %s and cannot be deleted."),
                          {QString::fromLatin1(what)}),
                   mtWarning, {mbOK});
            return false;
        }
    return true;
}

// Runs the delete statements in their array order, each with the same key. A kvp::Exception ends
// the loop, so later statements are not run; its message is shown and the caller gets false.
bool TfrmCatItemBaseEdit::DeleteRecord(TkvParams* AParams) {
    const QString key = DB()->VarToSQL(AParams->GetValue(QStringLiteral("ID")));
    try {
        for (const char* sql : catitemsql::DeleteSql)
            DB()->ExecSQL(Format(QString::fromLatin1(sql), {key}), false, true);
    } catch (const kvp::Exception& e) {
        Prompt(e.message(), mtWarning, {mbOK});
        return false;
    }
    return true;
}

} // namespace kv

// The resource editor's checks and saving, and the deletion of a node with its whole subtree.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvResourceEdit.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>

namespace kv {

namespace {

// The message is already on screen when Abort is thrown, so SaveRecord can catch it and mark the
// save as failed without a second prompt. Being noreturn, it needs no return or throw after it in
// the checks.
[[noreturn]] void Refuse(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
    throw kvp::Abort();
}

bool IsTrue(const QVariant& AValue) {
    return !VarIsBlank(AValue) && AValue.toBool();
}

// Compares the field with its value before the edit. A field missing from the dataset counts as
// unchanged, so the caller needs no check of its own.
bool Changed(kvdata::DataSet* ADataSet, const char* AField) {
    kvdata::Field* f = ADataSet->findField(QString::fromLatin1(AField));
    return f && !VarSameValue(f->value(), f->oldValue());
}

// The positions of a resource in every resource structure but APosition.
const char* const kOtherPositionsSql =
    "SELECT E.e2eID FROM EI2EI E INNER JOIN EntityStruct S ON E.e2e_esuID=S.esuID WHERE S.esuGroup=460 AND "
    "E.e2e_eitID=%0:s AND E.e2eID<>%1:s";

} // namespace

// Stops the post by throwing Abort; a normal return lets it go on. The duplicate checks apply to
// new and edited records alike, after which an edit leaves early and the remaining steps serve a
// new record.
void TfrmResourceEdit::BeforePost() {
    kvdata::DataSet* ds = EditData();
    // The key has to exist before anything else runs: both duplicate queries exclude the record
    // itself by resId, and the name rows further down are written under it.
    if (VarIsBlank(Value(QStringLiteral("resId")))) SetValue(QStringLiteral("resId"), GuidWithoutDashes());
    const QVariant resource = Value(QStringLiteral("resId"));
    const QVariant barCode = Value(QStringLiteral("resBarCode"));
    // A duplicate bar code is a question, not a ban. The conditions run in order, so a blank code
    // costs no query and the user is asked just when another resource holds the same code.
    if (!VarIsBlank(barCode) &&
        DB()->QueryBoolean(
            Format(QStringLiteral("SELECT COUNT(*) FROM [Resources] WHERE resId<>%s AND resBarCode=%s"),
                   {DB()->VarToSQL(resource), DB()->VarToSQL(barCode)})) &&
        Prompt(Format(QStringLiteral("Given %s already exists. Save anyway?"),
                      {LabelOf(QStringLiteral("resBarCode"), QStringLiteral("Bar code"))}),
               mtConfirmation, {mbYes, mbNo}) != mrYes)
        throw kvp::Abort();
    // Unlike the bar code, a login held by another resource can't be confirmed away. A blank login
    // is skipped, so many resources may have none.
    const QVariant login = Value(QStringLiteral("res_usgID"));
    if (!VarIsBlank(login) &&
        DB()->QueryBoolean(
            Format(QStringLiteral("SELECT COUNT(*) FROM [Resources] WHERE resId<>%s AND res_usgID=%s"),
                   {DB()->VarToSQL(resource), DB()->VarToSQL(login)})))
        Refuse(QStringLiteral("Login already associated."));
    const int lang = App()->GetLangID();
    const QVariant subject = Value(QStringLiteral("res_subId"));
    // The partner's names are copied to the other languages when the binding has just been
    // switched on: going from false to true runs the UPDATE, while true before and after skips it.
    // The current language is left out by lnt_lngID<>%0:d. OUTER APPLY keeps the name rows even if
    // no subject matches, which sets their names to NULL.
    if (ds->isEditing()) {
        if (!VarIsBlank(subject) && IsTrue(Value(QStringLiteral("resSubBinding"))) &&
            !VarSameValue(Value(QStringLiteral("resSubBinding")), m_oldBinding) &&
            !DB()->ExecSQL(
                Format(QStringLiteral("UPDATE _LangText SET lntShortcut=subShortName,lntShortText=subName,"
                                      "lntLastUpdated=GETDATE() FROM _LangText OUTER APPLY(SELECT "
                                      "subShortName,subName FROM Subjects WHERE subId=%2:s) S WHERE "
                                      "lnt_obtID=123 AND lnt_lngID<>%0:d AND lntObjectID=%1:s"),
                       {lang, VarToQuotedSQL(resource), VarToQuotedSQL(subject)}),
                false, false))
            throw kvp::Abort();
        return;
    }
    // The label shown comes from the lookup editor r_rcLOOK, while the value tested is the key
    // field res_rcId.
    if (VarIsBlank(Value(QStringLiteral("res_rcId"))))
        Refuse(Format(QStringLiteral("Item '%s' must be filled!"),
                      {LabelOf(QStringLiteral("r_rcLOOK"), QStringLiteral("Component"))}));
    // A blank binding is stored as false, so a new record is saved with a definite value.
    if (VarIsBlank(Value(QStringLiteral("resSubBinding")))) SetValue(QStringLiteral("resSubBinding"), false);
    if (!VarIsBlank(subject) && IsTrue(Value(QStringLiteral("resSubBinding")))) {
        // Subjects,_Language is a cross join: the one subject row is paired with each language
        // except the current one. With three languages in _Language this inserts two rows, both
        // carrying the partner's names.
        if (!DB()->ExecSQL(
                Format(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,"
                                      "lntShortText,lntLastUpdated) SELECT %0:s,lngID,%1:s,subShortName,"
                                      "subName,GETDATE() FROM Subjects,_Language WHERE lngID<>%2:d AND "
                                      "subId=%3:s"),
                       {QStringLiteral("123"), VarToQuotedSQL(resource), lang, VarToQuotedSQL(subject)}),
                false, false))
            throw kvp::Abort();
    } else {
        // Without a binding there is no partner to copy from, so the names come from the record's
        // own lntShortCut and lntShortText fields.
        DB()->AddLangTextAllLanguages(QStringLiteral("123"), VarToStr(resource), {lang},
                                      {VarToStr(Value(QStringLiteral("lntShortCut")))},
                                      {VarToStr(Value(QStringLiteral("lntShortText")))}, {QString()}, true);
    }
}

void TfrmResourceEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    kvdata::DataSet* ds = EditData();
    if (!ds || !ds->isEditingOrInserting()) return;
    ds->updateRecord();
    // This must be read before the post, because a successful post ends the edit state that
    // isEditing() tests. A new record doesn't set the flag.
    if (ds->isEditing() && (Changed(ds, "e2eFrom") || Changed(ds, "e2eTo")))
        ASaveInfo->ValidityChanged = true;
    try {
        // There are two signs of failure: PostChanges returns false, or the dataset is still in an
        // edit state afterwards. Exceptions other than Abort pass through to the caller.
        if (!m_edit->DS()->PostChanges() || ds->isEditingOrInserting()) ASaveInfo->Failed = true;
    } catch (const kvp::Abort&) {
        // The check said why (or the user declined); the record stays in its edit state.
        ASaveInfo->Failed = true;
    }
    // BeforePost compares with this value, so it moves on only after a successful save. After a
    // failed one the switched binding still counts as a change, and the next attempt copies the
    // names again.
    if (!ASaveInfo->Failed) m_oldBinding = Value(QStringLiteral("resSubBinding"));
    UpdateComponentReadOnly();
}

// The two tables are asked in turn and the first hit ends the check, so the user sees one reason
// even if both apply.
bool TfrmResourceEdit::CanDeleteResource(const QVariant& AResID, bool ASilent) {
    const QString id = DB()->VarToSQL(AResID);
    const QString used = QStringLiteral("Record is used in %s and cannot be deleted.");
    if (DB()->QueryBoolean(Format(
            QStringLiteral(
                "SELECT COUNT(*) FROM Transactions WHERE trA_resId=%0:s OR trB_resId=%0:s OR trC_resId=%0:s"),
            {id}))) {
        if (!ASilent) Prompt(Format(used, {QStringLiteral("Transactions")}), mtWarning, {mbOK});
        return false;
    }
    if (DB()->QueryBoolean(
            Format(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_resId=%0:s"), {id}))) {
        if (!ASilent) Prompt(Format(used, {QStringLiteral("Machinery structure")}), mtWarning, {mbOK});
        return false;
    }
    return true;
}

bool TfrmResourceEdit::CheckDelete(TkvParams* AParams) {
    return CheckDeleteNode(AParams);
}

// Walks the subtree depth first and only reads the database. Along the way it stores in the params
// what DeleteNode relies on, ResID and TreeChildren, so it has to succeed on the same params
// before DeleteRecord is called. One refusal anywhere below refuses the whole deletion.
bool TfrmResourceEdit::CheckDeleteNode(TkvParams* AParams) {
    const QVariant position = AParams->GetValue(QStringLiteral("ID"));
    std::unique_ptr<kvdata::DataSet> children(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT e2eID FROM EI2EI INNER JOIN EntityStruct ON e2e_esuID=esuID WHERE "
                              "e2eParent_e2eID=%s AND esuGroup=460"),
               {VarToQuotedSQL(position)}),
        false, true));
    children->open();
    // The keys are copied out and the dataset freed before the recursion starts, so no query stays
    // open while the deeper levels run theirs.
    QStringList keys;
    for (; !children->eof(); children->next())
        keys << children->field(0)->asString();
    children.reset();
    // Cleared first because the params may still hold a list from an earlier check, which
    // DeleteNode would otherwise follow for a node that now has no children.
    AParams->SetObject(QStringLiteral("TreeChildren"), nullptr);
    if (!keys.isEmpty()) {
        // m_childLists owns the lists and the child params, and the tree links them by raw
        // pointer. Growth of the vector during the recursion moves the unique_ptrs but not the
        // objects, so list stays valid. For A with children B and C, and D under C, the vector
        // receives A's list, B, C's list, D and C.
        m_childLists.push_back(std::make_unique<TkvParams>());
        TkvParams* list = m_childLists.back().get();
        for (const QString& key : keys) {
            auto child = std::make_unique<TkvParams>();
            // The child starts with the parent's parameters and differs by its own ID; ResID and
            // TreeChildren are then set for it by the recursive call.
            child->Assign(AParams);
            child->SetValue(QStringLiteral("ID"), key);
            if (!CheckDeleteNode(child.get())) return false;
            list->SetObject(key, child.get());
            m_childLists.push_back(std::move(child));
        }
        AParams->SetObject(QStringLiteral("TreeChildren"), list);
    }
    QVariant resource;
    if (!DB()->QueryVariant(
            Format(QStringLiteral("SELECT resId FROM EI2EI INNER JOIN [Resources] ON e2e_eitID=resId "
                                  "WHERE e2eID=%s"),
                   {VarToQuotedSQL(position)}),
            resource))
        resource = Null();
    AParams->SetValue(QStringLiteral("ResID"), resource);
    if (!CanDeleteResource(resource, false)) return false;
    // The resource goes with its positions in the other resource structures; one that has
    // resources below it there would leave them without a parent.
    if (DB()->QueryBoolean(Format(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eParent_e2eID IN (") +
                                      QString::fromLatin1(kOtherPositionsSql) + QStringLiteral(")"),
                                  {VarToQuotedSQL(VarToStr(resource)), VarToQuotedSQL(position)}))) {
        Prompt(Format(QStringLiteral("Record is used in %s and cannot be deleted."),
                      {QStringLiteral("another resource structure")}),
               mtWarning, {mbOK});
        return false;
    }
    return true;
}

bool TfrmResourceEdit::DeleteRecord(TkvParams* AParams) {
    return DeleteNode(AParams);
}

// Works from the bottom up, so a parent is removed only after its children. A child that fails
// returns false through all levels and leaves its ancestors in place.
bool TfrmResourceEdit::DeleteNode(TkvParams* AParams) {
    // For a leaf TreeChildren is null, the cast gives nullptr and the loop is skipped.
    if (auto* list = dynamic_cast<TkvParams*>(AParams->GetObject(QStringLiteral("TreeChildren"))))
        for (int i = 0; i < list->Count(); ++i)
            if (auto* child = dynamic_cast<TkvParams*>(list->GetObject(list->GetName(i)));
                child && !DeleteNode(child))
                return false;
    const QString position = VarToQuotedSQL(AParams->GetValue(QStringLiteral("ID")));
    const QString resource = VarToQuotedSQL(VarToStr(AParams->GetValue(QStringLiteral("ResID"))));
    try {
        // The order matters: the first statement looks up the entity through the position's own
        // row, so it must run before the second one deletes that row. The positions in other
        // structures follow, then the resource's own records and its names.
        for (const QString& sql :
             {Format(
                  QStringLiteral("DELETE FROM EI2EI WHERE e2eParent_eitID=(SELECT e2e_eitID FROM EI2EI WHERE "
                                 "e2eID=%s) AND e2e_esuId=1901"),
                  {position}),
              Format(QStringLiteral("DELETE FROM EI2EI WHERE e2eId=%s"), {position}),
              Format(QStringLiteral("DELETE FROM EI2EI WHERE e2eID IN (") +
                         QString::fromLatin1(kOtherPositionsSql) + QStringLiteral(")"),
                     {resource, position}),
              Format(QStringLiteral("DELETE FROM EntityItem WHERE eitId=%s"), {resource}),
              Format(QStringLiteral("DELETE FROM ResRate WHERE rr_resId=%s"), {resource}),
              Format(QStringLiteral("DELETE FROM Resources WHERE resId=%s"), {resource}),
              Format(QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=123 AND lntObjectID=%s"),
                     {resource})})
            DB()->ExecSQL(sql, true, true);
    } catch (const kvp::Exception& AError) {
        // The first statement that throws ends the loop, so the ones after it don't run.
        Prompt(AError.message(), mtWarning, {mbOK});
        return false;
    }
    return true;
}

} // namespace kv

// The node editor's layout per component, its narrowed look-up lists and its catalogue binding.
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvComponentChoice.h"
#include "domain/assets/kvFieldChangeHook.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineEditStatements.h"
#include "domain/assets/kvRecordTypeLayout.h"
#include "domain/common/kvDomainGlobals.h"
#include "domain/common/kvStack.h"
#include "forms/service/kvFormCall.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QLabel>

namespace kv {

namespace {

// Editors whose rule is that of the item (shown with a known component of the primary structure,
// or when editing a link in another structure).
const char* const kItemFields[] = {
    "cir_cocLook",        "cir_catId",       "CatalogCodeLook",   "CatalogCode2Look", "CatalogNameLook",
    "CatalogNameSAPLook", "CatalogDescLook", "CatalogParam1Look", "DefaultProducer",  "GroupPath",
    "StandTypeLook",      "UserTypeLook",    "cirNote",           "cirCode",          "NumRegLook",
    "cirUserCode",        "cirNormQty",      "NormUomLook",       "cirAutoGen"};
// Editors of the position and of the node's names: shown once the component is known.
const char* const kKnownFields[] = {"lntShortCut", "lntShortText",    "cirCatBinding", "e2eRowNo",
                                    "e2eFrom",     "e2eTo",           "cirDesc",       "e2eNote",
                                    "cirDownTime", "cirLimitDownTime"};
// These fields exist only for a saved node, so ArrangeControls hides them while inserting, and the
// user can never write to them.
const char* const kWhoWhen[] = {"eitWhoInserted", "eitWhenInserted", "eitWhoUpdated", "eitWhenUpdated"};

// The lists a dropped-down combo narrows; the shared ones are the module's and are set back.
enum class TList { None, Component, NumReg, Catalogue, Unit, NormUnit };

// Cuts as many characters as "scbMaster" has off the object name without checking the prefix, then
// compares in lower case. For example, "scbMasterUomLook" becomes "uomlook" and gives Unit, while
// a name with no match gives None, which HookLookupLists and LookupStateChanged pass over.
TList ListOf(const QString& AName) {
    const QString field = AName.mid(QStringLiteral("scbMaster").size()).toLower();
    if (field == QStringLiteral("componentlook")) return TList::Component;
    if (field == QStringLiteral("numreglook")) return TList::NumReg;
    if (field == QStringLiteral("cir_catid")) return TList::Catalogue;
    if (field == QStringLiteral("uomlook")) return TList::Unit;
    if (field == QStringLiteral("normuomlook")) return TList::NormUnit;
    return TList::None;
}

// Points a shared list at ASql and reads it; when that fails (the data layer shows why) the list
// takes its full statement back, so no other form is left with a narrowed or closed list.
void Repoint(kvdata::DataSet* AList, const QString& ASql, const QString& AFullSql) {
    // A null list, or one that offers no IkvDS, is skipped, so callers may pass what the domain
    // globals gave them without testing it.
    IkvDS* list = AList ? AsDS(AList, true) : nullptr;
    if (!list) return;
    list->SetSQL(ASql);
    // When the statement that failed is already the full one there is nothing to fall back on, and
    // a second read would only repeat the failure.
    if (list->TryRequery(false) || ASql == AFullSql) return;
    list->SetSQL(AFullSql);
    list->TryRequery(false);
}

// A blank value counts as false, so a field that was never filled and a lookup that found nothing
// both read as "not set".
bool IsTrue(const QVariant& AValue) {
    return !VarIsBlank(AValue) && AValue.toBool();
}

} // namespace

// Does nothing when the form has no editor for the field or the editor is not a TkvCustomEdit, so
// callers may name fields that a layout lacks.
void TfrmProdLineEdit::SetEditorReadOnly(const QString& AFieldName, bool AReadOnly) {
    if (auto* editor = qobject_cast<TkvCustomEdit*>(EditorOf(AFieldName))) editor->KitSetReadOnly(AReadOnly);
}

// Asks the database on each call, by the component now in the record, so the answer follows a
// component that is changed but not yet saved. Without a component there is no quantity.
bool TfrmProdLineEdit::HasQuantity() {
    const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
    if (VarIsBlank(component)) return false;
    return DB()->RecordsExist(Format(prodlinesql::HasQuantitySql, {DB()->VarToSQL(component)}));
}

// The arrangement comes first and the two binding passes last, so that the read-only state of the
// names, the unit and the binding check is decided by the record's current values, whatever the
// arrangement did to them.
void TfrmProdLineEdit::UpdateLayout() {
    ArrangeControls();
    ApplyBindingReadOnly();
    ApplyBindingCheckReadOnly();
}

// Works by narrowing: all rows are hidden, LocalizeForRecordType lays out those of the component's
// record type, and the rules below then hide what does not suit the mode, the structure or a
// missing component. Run it again after a change of component or mode, because nothing here is
// remembered between calls.
void TfrmProdLineEdit::ArrangeControls() {
    if (!PositionData() || !PositionData()->isActive()) return;
    const TkvMainFormUpdate update;
    HideEditorRows(m_editors, m_labels);
    // Lifts the lock left by an earlier pass. Any read-only state found on this combo further down
    // therefore comes from this pass, and is respected there.
    SetEditorReadOnly(QStringLiteral("ComponentLook"), false);

    const bool inserting = IsInserting();
    const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
    const bool hasComponent = !VarIsBlank(component);
    LocalizeForRecordType(*this, component, inserting);
    // Items picked in the catalogue list stay locked until they are saved or dropped.
    SetEditorReadOnly(QStringLiteral("cir_catId"), m_catalogueLocked);

    // A combo that is already read-only at this point stays so. The rule below can lock the combo
    // but does not open one that the record type closed.
    auto* componentCombo = qobject_cast<TkvCustomEdit*>(EditorOf(QStringLiteral("ComponentLook")));
    if (componentCombo && !componentCombo->KitIsReadOnly()) {
        // Writable while inserting into the primary structure, and while editing a node there
        // that no catalogue item is bound to.
        const bool writable =
            IsPrimary() &&
            (inserting ||
             DB()->QueryInteger(Format(prodlinesql::CatalogueBoundSql,
                                       {DB()->VarToSQL(m_bag->GetValue(QStringLiteral("CirID")))})) == 0);
        // With a new node in the primary structure the combo is open without a query. With an
        // existing node there the count decides: 0 bound items leaves it open, 1 locks it. In
        // another structure it is locked in either case.
        componentCombo->KitSetReadOnly(!writable);
    }

    // Decides whether the item fields follow the primary rule. A new link in another structure
    // takes that rule too when the count for its component and structure type is 0. With a count
    // of 2 it stays a plain link, and the item fields remain hidden while inserting.
    bool primaryKind = IsPrimary();
    if (inserting && !IsPrimary() && hasComponent)
        primaryKind =
            DB()->QueryInteger(Format(prodlinesql::PrimaryBindsSql,
                                      {DB()->VarToSQL(component),
                                       DB()->VarToSQL(m_bag->GetValue(QStringLiteral("StructType")))})) == 0;
    // An existing node counts as known even if its component is blank; a new one only after the
    // component has been picked.
    const bool known = !inserting || hasComponent;
    // Can only hide, never bring a row back: the row must still be shown after the record type's
    // layout and the rule must hold as well. The label follows its editor, so neither stands
    // alone.
    auto keep = [this](const char* AField, bool ARule) {
        const QString field = QString::fromLatin1(AField);
        QWidget* editor = EditorOf(field);
        QLabel* label = m_labels.value(field.toLower());
        if (!editor) return;
        // isHidden tells whether the widget itself was hidden. isVisible would also be false while
        // the form is not on screen yet, and a layout made before showing would then hide each
        // row.
        const bool shown = !editor->isHidden() && ARule;
        editor->setVisible(shown);
        if (label) label->setVisible(shown);
    };
    // Worked through: a new primary node without a component gives false, and true once the
    // component is picked. An existing link in another structure gives true, and a new link there
    // gives false unless primaryKind was raised above.
    const bool itemRule = (primaryKind && known) || (!primaryKind && !inserting);
    for (const char* field : kItemFields)
        keep(field, itemRule);
    for (const char* field : kKnownFields)
        keep(field, known);
    // The rule is always true, so the editor keeps the state the layout gave it; the call only
    // brings the label in line with it.
    keep("ComponentLook", true);
    keep("cirGeoLatitude", itemRule);
    keep("cirGeoLongitude", itemRule);
    // The document and recurrence rows are kept only for a node that is already stored.
    for (const char* field : {"RepDocNo", "RepLastDate", "OrdDocNo", "OrdLastDate", "Recurrence"})
        keep(field, !inserting);

    // Unlike keep, the loop below sets visibility outright, so the unit and quantity rows appear
    // or vanish by HasQuantity alone, whatever the record type's layout said. Both fields need an
    // editor and a label on the form.
    const bool quantity = HasQuantity();
    for (const char* field : {"UomLook", "cirQty"}) {
        EditorOf(QString::fromLatin1(field))->setVisible(quantity);
        m_labels.value(QString::fromLatin1(field).toLower())->setVisible(quantity);
    }
    // Also set outright, not narrowed. Read-only is applied on each pass, in case the layout step
    // has opened these editors.
    for (const char* field : kWhoWhen) {
        EditorOf(QString::fromLatin1(field))->setVisible(!inserting);
        m_labels.value(QString::fromLatin1(field).toLower())->setVisible(!inserting);
        SetEditorReadOnly(QString::fromLatin1(field), true);
    }
    // HideEditorRows and the record type's layout are followed by these explicit settings, so the
    // bevel, the lock mark and the path do not depend on which rows survived.
    m_bevel->setVisible(hasComponent);
    m_locked->setVisible(m_readOnly);
    m_path->setVisible(true);
    ShowParentPath();
}

// Starts from an empty text, so a node without a parent clears a path shown earlier instead of
// keeping it.
void TfrmProdLineEdit::ShowParentPath() {
    QString path;
    const QVariant parent = m_bag->GetValue(QStringLiteral("ParentID"));
    if (!VarIsBlank(parent))
        DB()->QueryString(Format(prodlinesql::ParentPathSql, {DB()->VarToSQL(parent), App()->GetLangID()}),
                          path);
    m_path->setText(path);
}

// While the binding is on, the names and the unit are taken from the catalogue item, so typing
// over them is barred. The lock for several picked items has the same effect, because each node
// will receive the values of its own item on save.
void TfrmProdLineEdit::ApplyBindingReadOnly() {
    const bool bound = IsTrue(FieldValue(QStringLiteral("cirCatBinding"))) || m_catalogueLocked;
    for (const char* field : {"lntShortCut", "lntShortText", "UomLook"})
        SetEditorReadOnly(QString::fromLatin1(field), bound);
}

// The check can be changed only while there is an item to bind to. With several picked items it is
// fixed as well, since they are all saved as bound.
void TfrmProdLineEdit::ApplyBindingCheckReadOnly() {
    SetEditorReadOnly(QStringLiteral("cirCatBinding"),
                      VarIsBlank(FieldValue(QStringLiteral("cir_catId"))) || m_catalogueLocked);
}

// Passing false runs the closed branch of the catalogue case, which narrows the list to the
// record's own item and reads its detail. The structures list is read only if nobody has opened it
// yet.
void TfrmProdLineEdit::RefreshCatalogueState() {
    LookupStateChanged(m_catalogueCombo, false);
    if (IkvDomainGlobals* globals = DomainGlobals())
        if (kvdata::DataSet* structures = globals->StructuresLookup(); structures && !structures->isActive())
            if (IkvDS* ds = AsDS(structures, true)) ds->TryRequery(false);
}

// Every combo with a list of its own in ListOf is narrowed just before it drops down and set back
// when it closes. The other editors are left without handlers.
void TfrmProdLineEdit::HookLookupLists() {
    for (QWidget* widget : std::as_const(m_editors)) {
        if (ListOf(widget->objectName()) == TList::None) continue;
        auto* editor = qobject_cast<TkvCustomEdit*>(widget);
        if (!editor) continue;
        editor->Properties()->OnInitPopup = [this, widget](QObject*) { LookupStateChanged(widget, true); };
        editor->Properties()->OnCloseUp = [this, widget](QObject*) { LookupStateChanged(widget, false); };
    }
}

void TfrmProdLineEdit::HookCallButtons() {
    // The second button of these combos opens the form registered for the field (the catalogue
    // list of the component's stand type for the catalogue code).
    for (const char* field :
         {"ComponentLook", "UomLook", "NumRegLook", "NormUomLook", "cir_cocLook", "cir_catId"}) {
        auto* editor = qobject_cast<TkvCustomEdit*>(EditorOf(QString::fromLatin1(field)));
        if (!editor) continue;
        // The added button is expected at index 1, behind the drop-down button at index 0, and the
        // handler below reacts to that index alone. Adding another button before it would break
        // the call.
        editor->Properties()->Buttons().Add(TkvEditButton::bkEllipsis);
        editor->Properties()->OnButtonClick = [this, editor](QObject*, int AIndex) {
            if (AIndex == 1 && Forms()) Forms()->CallFormFromControl(this, editor, true);
        };
    }
}

// AActive is true while a list is about to drop down and false once it has closed. Shared lists go
// through Repoint, which can fall back on the full statement; the catalogue lists belong to this
// form and are simply closed, given a new statement and opened.
void TfrmProdLineEdit::LookupStateChanged(QWidget* AControl, bool AActive) {
    if (!AControl || !PositionData() || !PositionData()->isActive()) return;
    const int lang = App()->GetLangID();
    IkvDomainGlobals* globals = DomainGlobals();
    switch (ListOf(AControl->objectName())) {
    case TList::Component: {
        kvdata::DataSet* list = globals ? globals->ComponentListFormsLookup() : nullptr;
        const QString full = Format(prodlinesql::ComponentListSql, {lang});
        if (!AActive) {
            Repoint(list, full, full);
            return;
        }
        if (!IsInserting()) {
            // A node may change to the types the rules allow where it stands (its own type at least).
            const QVariant type = FieldValue(QStringLiteral("cir_ccId"));
            // With a blank type there is nothing to start the rules from, so the full list is
            // offered.
            Repoint(
                list,
                VarIsBlank(type)
                    ? full
                    : ComponentChoiceSQL(VarToQuotedSQL(m_bag->GetValue(QStringLiteral("ID"))), type.toInt()),
                full);
            return;
        }
        // A root node has no parent component, and SQL does not match NULL with "=". The text
        // placed in the statement is therefore "IS NULL" for a blank parent and "=" followed by
        // the literal otherwise.
        const QVariant parent = m_bag->GetValue(QStringLiteral("ParentCompValue"));
        const QString superior =
            VarIsBlank(parent) ? QStringLiteral("IS NULL") : QStringLiteral("=") + DB()->VarToSQL(parent);
        const QString structure = DB()->VarToSQL(m_bag->GetValue(QStringLiteral("StructID")));
        Repoint(list, Format(prodlinesql::ComponentChoiceSql, {superior, structure, structure, lang}), full);
        return;
    }
    case TList::NumReg:
        // This list is narrowed by the number registry service and not by a statement from here,
        // so the same service has to reset it when the combo closes.
        if (IkvDocNumReg* registers = DB()->GetDocNumReg()) {
            if (AActive)
                registers->FilterRegistersForRecord(QStringLiteral("CatItemRole"), PositionData(), QString());
            else
                registers->ResetRegisters();
        }
        return;
    case TList::Unit:
    case TList::NormUnit: {
        // Both unit combos drop down the same shared list, and only the number handed to the
        // statement differs, 3 for UomLook and 6 for NormUomLook. That is why it has to be
        // complete again before the other combo is used.
        kvdata::DataSet* list = globals ? globals->UnitLookup() : nullptr;
        const QString full = Format(prodlinesql::UnitListSql, {lang});
        const int standType = ListOf(AControl->objectName()) == TList::Unit ? 3 : 6;
        Repoint(list, AActive ? Format(prodlinesql::UnitChoiceSql, {lang, standType}) : full, full);
        return;
    }
    case TList::Catalogue: {
        const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
        if (AActive) {
            QString sql = Format(prodlinesql::CatalogueChoiceSql,
                                 {lang, DB()->VarToSQL(component), VarToQuotedSQL(App()->GetUserID())});
            kvdata::DataSet* components = globals ? globals->ComponentListFormsLookup() : nullptr;
            // If the component is blank or not found in the list, the variant stays empty and
            // IsTrue gives false, so the narrower choice below applies.
            const QVariant variant =
                components && !VarIsBlank(component)
                    ? components->lookup(QStringLiteral("ccId"), {component}, QStringLiteral("ccIsVariant"))
                    : QVariant();
            // Only a component flagged as variant may choose among items whose default component
            // is a different one. The text is appended, so the base statement must end where a
            // further AND condition can follow.
            if (!IsTrue(variant)) sql += QStringLiteral(" AND catDefault_ccId=CC2.ccId");
            m_catalogueList->close();
            if (IkvDS* ds = AsDS(m_catalogueList.get())) ds->SetSQL(sql);
            m_catalogueList->open();
            return;
        }
        // Once closed, the list holds just the record's own item, so the combo can still show its
        // text, and the detail list is read for the same item.
        const QString item = DB()->VarToSQL(FieldValue(QStringLiteral("cir_catId")));
        m_catalogueList->close();
        if (IkvDS* ds = AsDS(m_catalogueList.get()))
            ds->SetSQL(Format(prodlinesql::CatalogueItemSql, {lang, item}));
        m_catalogueList->open();
        m_catalogueDetail->close();
        if (IkvDS* ds = AsDS(m_catalogueDetail.get()))
            ds->SetSQL(Format(prodlinesql::CatalogueDetailSql, {lang, item}));
        m_catalogueDetail->open();
        return;
    }
    case TList::None:
        return;
    }
}

void TfrmProdLineEdit::RestoreSharedLists() {
    IkvDomainGlobals* globals = DomainGlobals();
    // Without the globals or the application object there is nothing to set back, and the language
    // needed for the full statements cannot be read.
    if (!globals || !App()) return;
    const int lang = App()->GetLangID();
    // Whatever happened while a list was dropped down, the module's lists leave complete.
    for (auto [list, sql] :
         {std::pair{globals->ComponentListFormsLookup(), Format(prodlinesql::ComponentListSql, {lang})},
          std::pair{globals->UnitLookup(), Format(prodlinesql::UnitListSql, {lang})}}) {
        IkvDS* ds = list ? AsDS(list, true) : nullptr;
        // A list that already has its full statement is not read again, which spares a query in
        // the usual case.
        if (!ds || ds->GetSQL() == sql) continue;
        // A failure with one list is swallowed here, so that the loop still reaches the next one.
        try {
            ds->SetSQL(sql);
            ds->TryRequery(false);
        } catch (...) {
        }
    }
}

// ChainFieldChange ties the handlers to the dataset's fields, so they also run when code sets a
// field through SetField. The handlers rely on this among themselves, and m_stackSaving and
// m_componentChanging exist to stop it where it is unwanted.
void TfrmProdLineEdit::HookFieldChanges() {
    kvdata::DataSet* ds = PositionData();
    auto hook = [ds](const char* AField, std::function<void()> AHandler) {
        ChainFieldChange(ds, QString::fromLatin1(AField), std::move(AHandler));
    };
    hook("cir_catId", [this] { CatalogueItemChanged(); });
    hook("cir_ccId", [this] { ComponentChanged(); });
    hook("cirCatBinding", [this] { CatalogueBindingChanged(); });
    if (kvdata::Field* limit = ds->findField(QStringLiteral("cirLimitDownTime")))
        limit->setDisplayFormat(QStringLiteral("t"));
}

// Leaves m_catalogueList standing on the asked item when it returns true; callers then read the
// current row directly. It tries the current row, then the rows already loaded, and only then the
// database.
bool TfrmProdLineEdit::LocateCatalogueItem(const QVariant& ACatID) {
    if (m_catalogueList->isActive() && !m_catalogueList->isEmpty() &&
        VarToStr(m_catalogueList->fieldByName(QStringLiteral("catId")).value()) == VarToStr(ACatID))
        return true;
    if (m_catalogueList->isActive() && m_catalogueList->locate(QStringLiteral("catId"), {ACatID}))
        return true;
    // The list may be narrowed to another item: read the one asked for.
    m_catalogueList->close();
    if (IkvDS* ds = AsDS(m_catalogueList.get()))
        ds->SetSQL(Format(prodlinesql::CatalogueItemSql, {App()->GetLangID(), DB()->VarToSQL(ACatID)}));
    m_catalogueList->open();
    return !m_catalogueList->isEmpty();
}

// The list must already stand on the item, see LocateCatalogueItem. With AOnlyWhenSet, blanks in
// the catalogue leave the node's values alone: an item with a unit but no quantity changes the
// unit only. Without it the blank quantity is copied too and clears the node's.
void TfrmProdLineEdit::CopyFromCatalogue(bool AOnlyWhenSet) {
    auto item = [this](const char* AField) {
        return m_catalogueList->fieldByName(QString::fromLatin1(AField)).value();
    };
    // The two flags are independent, so an item marked as both puts the same unit and quantity
    // into the plain and the norm fields.
    const bool isQty = IsTrue(item("IsQty"));
    const bool isNorm = IsTrue(item("IsNorm"));
    const QVariant unit = item("catDefault_uomId");
    const QVariant quantity = item("catDefaultQty");
    if (!AOnlyWhenSet || !VarIsBlank(unit)) {
        if (isQty) SetField(QStringLiteral("cir_uomId"), unit);
        if (isNorm) SetField(QStringLiteral("cirNorm_uomId"), unit);
    }
    if (!AOnlyWhenSet || !VarIsBlank(quantity)) {
        if (isQty) SetField(QStringLiteral("cirQty"), quantity);
        if (isNorm) SetField(QStringLiteral("cirNormQty"), quantity);
    }
}

void TfrmProdLineEdit::CatalogueItemChanged() {
    // During a stack save the values are set field by field by SetCatalogueFromStackItem, and this
    // handler would write over them.
    if (m_stackSaving || !PositionData()->isEditingOrInserting()) return;
    const QVariant catalogue = FieldValue(QStringLiteral("cir_catId"));
    if (!VarIsBlank(catalogue)) {
        if (!LocateCatalogueItem(catalogue)) return;
        // Only a blank binding is switched on; one the user has set to false stays false. Setting
        // it runs CatalogueBindingChanged, which finds the item already in the record and copies
        // its values as well.
        if (VarIsBlank(FieldValue(QStringLiteral("cirCatBinding"))))
            SetField(QStringLiteral("cirCatBinding"), true);
        if (IsTrue(FieldValue(QStringLiteral("cirCatBinding")))) {
            SetField(QStringLiteral("lntShortCut"),
                     m_catalogueList->fieldByName(QStringLiteral("lntShortCut")).value());
            SetField(QStringLiteral("lntShortText"),
                     m_catalogueList->fieldByName(QStringLiteral("lntShortText")).value());
        }
        // Runs whether or not the binding is on, so an unbound node still receives the item's
        // default unit and quantity, where the item has them.
        CopyFromCatalogue(true);
    } else {
        // Without an item the binding has no meaning. Setting the field also runs
        // CatalogueBindingChanged, which makes the names and the unit writable again.
        SetField(QStringLiteral("cirCatBinding"), false);
    }
    ApplyBindingCheckReadOnly();
}

void TfrmProdLineEdit::CatalogueBindingChanged() {
    if (m_stackSaving || !PositionData()->isEditingOrInserting()) return;
    // Comes before the checks below, because switching the binding off must unlock the editors
    // even though nothing is copied then.
    ApplyBindingReadOnly();
    const QVariant catalogue = FieldValue(QStringLiteral("cir_catId"));
    if (!IsTrue(FieldValue(QStringLiteral("cirCatBinding"))) || VarIsBlank(catalogue)) return;
    if (!LocateCatalogueItem(catalogue)) return;
    SetField(QStringLiteral("lntShortCut"),
             m_catalogueList->fieldByName(QStringLiteral("lntShortCut")).value());
    SetField(QStringLiteral("lntShortText"),
             m_catalogueList->fieldByName(QStringLiteral("lntShortText")).value());
    // Switching the binding on takes the catalogue's unit and quantity as they are, blanks
    // included, unlike a mere change of item.
    CopyFromCatalogue(false);
}

void TfrmProdLineEdit::ComponentChanged() {
    // m_componentChanging stops the handler from entering itself when the steps below write the
    // component field again, as applying defaults may do.
    if (m_stackSaving || !PositionData()->isEditingOrInserting() || m_componentChanging) return;
    m_componentChanging = true;
    kvp::ScopeExit done([this] { m_componentChanging = false; });
    if (IsEditing()) {
        const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
        const QVariant catalogue = FieldValue(QStringLiteral("cir_catId"));
        if (VarIsBlank(component)) {
            // Clearing the item also runs CatalogueItemChanged, which takes the binding off, so no
            // binding is left without an item.
            SetField(QStringLiteral("cir_catId"), Null());
        } else if (!VarIsBlank(catalogue) &&
                   DB()->QueryInteger(Format(prodlinesql::CatalogueFitsSql,
                                             {DB()->VarToSQL(catalogue), DB()->VarToSQL(component)})) < 1) {
            SetField(QStringLiteral("cir_catId"), Null());
        }
        // The layout is renewed after the item has been settled, since the binding passes read
        // cir_catId and cirCatBinding.
        UpdateLayout();
    } else {
        UpdateLayout();
        m_position->ApplyDefaultValues(true);
    }
}

// Answers only for the catalogue combo. It looks up the list form named for the component and
// returns its place in AForms, ignoring case: with forms "A" and "B" and the name "b" the index is
// 1. Without a component or a form name the question stays handled with index -1.
void TfrmProdLineEdit::ChooseFormToCall(QWidget* AControl, const QStringList& AForms, bool& AHandled,
                                        int& AIndex) {
    if (AControl != m_catalogueCombo) return;
    const int registryChoice = AIndex;
    AHandled = true;
    AIndex = -1;
    const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
    IkvDomainGlobals* globals = DomainGlobals();
    kvdata::DataSet* components = globals ? globals->ComponentListFormsLookup() : nullptr;
    if (VarIsBlank(component) || !components) return;
    const QString listForm =
        VarToStr(components->lookup(QStringLiteral("ccId"), {component}, QStringLiteral("cistListFormName")));
    if (listForm.isEmpty()) return;
    for (int i = 0; i < AForms.size(); ++i)
        if (AForms[i].compare(listForm, Qt::CaseInsensitive) == 0) {
            AIndex = i;
            return;
        }
    // A list form name that names no registered form leaves the choice to the registry.
    AHandled = false;
    AIndex = registryChoice;
}

// Hands the catalogue list form the stack to fill, so that several items can be picked. This is
// offered only for a new node, and not when the form was given a stack of parents, because a save
// works through one stack only.
bool TfrmProdLineEdit::BeforeCallForm(const QString&, quint8, bool& AHandled, IkvFormParamsHandler* AHandler,
                                      TkvParams*, QWidget* AControl, kvdata::Field*) {
    if (AControl != m_catalogueCombo) return true;
    AHandled = true;
    if (m_prodLineStack || !IsInserting() || !AHandler) return true;
    AHandler->SetMasterObject(QStringLiteral("LinkContainer"), m_catalogueStack.get());
    const QVariant component = FieldValue(QStringLiteral("cir_ccId"));
    AHandler->SetMasterValue(QStringLiteral("CcId"), component);
    IkvDomainGlobals* globals = DomainGlobals();
    kvdata::DataSet* components = globals ? globals->ComponentListFormsLookup() : nullptr;
    const QVariant variant =
        components && !VarIsBlank(component)
            ? components->lookup(QStringLiteral("ccId"), {component}, QStringLiteral("ccIsVariant"))
            : QVariant();
    // For a variant component the second restriction is left out, matching the wider choice its
    // drop-down list gets in LookupStateChanged.
    if (!IsTrue(variant))
        AHandler->SetMasterValue(QStringLiteral("CistId"), FieldValue(QStringLiteral("cc_cistId")));
    return true;
}

bool TfrmProdLineEdit::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    if (GetCallingControl() == m_catalogueCombo && m_catalogueStack && m_catalogueStack->Count() > 0) {
        // Several items picked: one node per item on save, each bound to its catalogue item.
        m_catalogueLocked = true;
        // The lock flag is set first because both binding passes below read it. They do not touch
        // cir_catId itself, so that editor is locked here.
        SetEditorReadOnly(QStringLiteral("cir_catId"), true);
        SetField(QStringLiteral("cirCatBinding"), true);
        ApplyBindingReadOnly();
        ApplyBindingCheckReadOnly();
        m_catalogueStack->SetModalOwner(this);
        return true;
    }
    return TkvEditForm::ReturnValue(ASource, AFieldName, ACheck);
}

} // namespace kv

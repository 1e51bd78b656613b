/*
 * Adds the fields of components to the catalogue item editor and blocks editing of the values that
 * belong to an import. The constructor hands one table of rows to the base form, and the overrides
 * then wrap the base methods with a step of their own. The import lock is set again after a record
 * is located and after a save, and the location hint is renewed together with the paths. The class
 * keeps no state for this: the lock is worked out from catImport at each call.
 */
#include "domain/assets/kvCatItemComponentEdit.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvCatItemStatements.h"

namespace kv {

TfrmCatItemComponentEdit::TfrmCatItemComponentEdit(QWidget* AHost) : TfrmCatItemBaseEdit(AHost) {
    static const TEditorDef component[] = {
        {"CatCategory", "catCategory", TEditorKind::Combo, "Category"},
        {"CatDimension", "catDimension", TEditorKind::Text, "Dimension"},
        {"CatTechParam1", "catTechParam1", TEditorKind::Text, "Parametr 1"},
        {"CatTechParam2", "catTechParam2", TEditorKind::Text, "Parametr 2"},
        {"CatTechParam3", "catTechParam3", TEditorKind::Text, "Parametr 3"},
        {"CatTechParam4", "catTechParam4", TEditorKind::Text, "Parametr 4"},
        {"CatTechParam5", "catTechParam5", TEditorKind::Text, "Parametr 5"},
        {"CatDrawingNumber", "catDrawingNumber", TEditorKind::Text, "Drawing no."},
        {"catName3", "catName3", TEditorKind::Text, "Name3"},
        {"CatCode", "catCode", TEditorKind::Text, "SAP Code"},
        {"CatCode2", "catCode2", TEditorKind::Text, "Code"},
        {"catPrice", "catPrice", TEditorKind::Number, "Price", "0.00"},
        {"catWeight", "catWeight", TEditorKind::Number, "Weight", "0.####"},
        {"catBalance", "catBalance", TEditorKind::Text, "Balance"},
        {"catMinBalance", "catMinBalance", TEditorKind::Text, "Min Balance"},
        {"cat_catlLook", "cat_catlLook", TEditorKind::Button, "Store location"},
        {"catMarkLabel", "catMarkLabel", TEditorKind::Text, "Mark label"},
        {"catSerialNo", "catSerialNo", TEditorKind::Text, "Serial number"},
        {"catYearManufacture", "catYearManufacture", TEditorKind::Text, "Year of manufacture"},
        {"catControlSystem", "catControlSystem", TEditorKind::Text, "Control system"},
        {"catPower", "catPower", TEditorKind::Text, "Power"},
        {"catProtection", "catProtection", TEditorKind::Text, "Protection"},
        {"catInput", "catInput", TEditorKind::Text, "Input"},
        {"catExcludedDate", "catExcludedDate", TEditorKind::Date, "Excluded date"},
        {"catWarrantyDate", "catWarrantyDate", TEditorKind::Date, "Warranty date"},
        {"catImport", "catImport", TEditorKind::Check, "Import"},
        {"CatHasSerialNo", "catHasSerialNo", TEditorKind::Check, "Has Serial No"},
        {"catRepas", "catRepas", TEditorKind::Check, "Repas"},
        {"catChangeLocation", "catChangeLocation", TEditorKind::Check, "Can change location"},
    };
    // The count is taken from the table itself, so a row can be added or removed above without
    // touching this call.
    AddEditors(component, std::size(component));
}

// The calling control is tested for null before the comparison. EditorOf can return null, and two
// nulls would compare equal and switch the check off for a return that has nothing to do with the
// location.
bool TfrmCatItemComponentEdit::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    // The form's own location list holds only the current location: any location picked in the
    // location list form is taken.
    const bool location =
        GetCallingControl() && GetCallingControl() == EditorOf(QStringLiteral("cat_catlLook"));
    return TfrmCatItemBaseEdit::ReturnValue(ASource, AFieldName, location ? false : ACheck);
}

void TfrmCatItemComponentEdit::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    // The base goes first, so the lock is laid over the state it leaves for the located record.
    // The event name is compared with its case.
    TfrmCatItemBaseEdit::HandleNotify(AEvent, AParam, AHandled);
    if (AEvent == QStringLiteral("can_AfterLocalize")) {
        ApplyImportLock();
        AHandled = true;
    }
}

void TfrmCatItemComponentEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    TfrmCatItemBaseEdit::SaveRecord(ASaveInfo);
    // catImport may have been changed in the record just saved, so the lock is worked out again
    // from its present value.
    ApplyImportLock();
}

void TfrmCatItemComponentEdit::RefreshPaths() {
    TfrmCatItemBaseEdit::RefreshPaths();
    // The editor may be absent, and then there is no hint to set. The key is read at each call, so
    // the hint follows the item's current location.
    if (QWidget* location = EditorOf(QStringLiteral("cat_catlLook")))
        location->setToolTip(PathHint(catitemsql::LocationHintSql, FieldValue(QStringLiteral("cat_catlId"))));
}

void TfrmCatItemComponentEdit::ApplyImportLock() {
    const QVariant import = FieldValue(QStringLiteral("catImport"));
    // A blank catImport counts as not imported, so such a record stays editable.
    const bool imported = !VarIsBlank(import) && import.toBool();
    // The flag is passed in both directions: moving from an imported item to another one unlocks
    // the same fields again.
    for (const char* field :
         {"catName3", "catCode2", "catCode", "catDefaultUOMLook", "catPrice", "catBalance", "catMinBalance"})
        SetEditorReadOnly(QString::fromLatin1(field), imported);
    // Shown only where the layout shows it and the item is imported.
    if (!imported) SetEditorShown(QStringLiteral("catBalance"), false);
}

} // namespace kv

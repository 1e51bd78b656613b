/*
 * Supplies the storage-location part of a generic tree-node form: the statements, the use checks
 * and the handling of the number. The constructor hands LocationDef to the base class and adds the
 * editors. A new row is first tied to the location register in FillNewRecord, and its number is
 * drawn from that register only in BeforePost.
 */
#include "domain/assets/kvCatLocationsEdit.h"

#include "controls/editors/kvEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvVariants.h"

namespace kv {

const QString TfrmCatLocationsEdit::LocationRegister = QStringLiteral("37B714A8CE0549F7A2C70FF7405B52F0");

namespace {

const QString kUserCode = QStringLiteral("catlUserCode");

// EditSql takes the language as %0 and the id as %1; ChildrenSql, the deletes and the use counts
// take the id alone. The inner join means that a location without a text in the requested language
// gives no row.
TkvCatTreeNodeDef LocationDef() {
    TkvCatTreeNodeDef def;
    def.KeyField = QStringLiteral("catlId");
    def.ParentField = QStringLiteral("catlParent_catlId");
    def.LangTextType = QStringLiteral("115");
    def.EditSql = QStringLiteral("SELECT * FROM CatLocation INNER JOIN _LangText ON catlId=lntObjectID WHERE "
                                 "lnt_obtID=115 AND lnt_lngID=%0:d AND catlId=%1:s");
    def.ChildrenSql = QStringLiteral("SELECT catlId FROM CatLocation WHERE catlParent_catlId=%s");
    def.DeleteSql = {QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=115 AND lntObjectID=%0:s"),
                     QStringLiteral("DELETE FROM CatLocation WHERE catlId=%0:s")};
    // A document that took its parts from a location keeps pointing at it: that is use too.
    def.Uses = {{QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE cat_catlId=%0:s"),
                 QStringLiteral("Catalogue")},
                {QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE tr_catlId=%0:s"),
                 QStringLiteral("Documents")}};
    return def;
}

} // namespace

TfrmCatLocationsEdit::TfrmCatLocationsEdit(QWidget* AHost) : TkvCatTreeNodeEdit(AHost, LocationDef()) {
    setObjectName(QStringLiteral("frmCatLocationsEdit"));
    AddNameEditors();
    AddEditor(QStringLiteral("scbMaincatlUserCode"), kUserCode, QStringLiteral("Doc. no."), false);
}

bool TfrmCatLocationsEdit::Initialize() {
    const bool result = TkvCatTreeNodeEdit::Initialize();
    // The number comes from the register only: without metadata, too, the user cannot type one.
    DisableUserCode();
    return result;
}

void TfrmCatLocationsEdit::DisableUserCode() {
    if (QWidget* editor = EditorOf(kUserCode)) editor->setEnabled(false);
}

// The editor is disabled again once localizing is over, so the state set in Initialize holds
// whatever localizing does to it. Other events leave AHandled as it came.
void TfrmCatLocationsEdit::HandleNotify(const QString& AEvent, QObject*, bool& AHandled) {
    if (AEvent != kvnAfterLocalize) return;
    DisableUserCode();
    AHandled = true;
}

void TfrmCatLocationsEdit::FillNewRecord(TkvParams*) {
    SetField(QStringLiteral("catl_nrgID"), LocationRegister);
}

// A number already present is kept, so saving an old location again draws nothing. Drawing here
// rather than in FillNewRecord means that a new location abandoned before saving takes no number.
void TfrmCatLocationsEdit::BeforePost() {
    if (!VarIsBlank(GetFieldValue(kUserCode))) return;
    if (IkvDocNumReg* registers = DB()->GetDocNumReg())
        SetField(kUserCode, registers->NextNumber(LocationRegister));
}

} // namespace kv

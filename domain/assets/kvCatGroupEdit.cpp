#include "domain/assets/kvCatGroupEdit.h"

#include "core/util/kvProperties.h"

namespace kv {

namespace {

TkvCatTreeNodeDef GroupDef() {
    TkvCatTreeNodeDef def;
    def.KeyField = QStringLiteral("catgId");
    def.ParentField = QStringLiteral("catgParent_catgId");
    def.LangTextType = QStringLiteral("108");
    def.EditSql = QStringLiteral("SELECT * FROM CatGroup INNER JOIN _LangText ON catgId=lntObjectID WHERE "
                                 "lnt_obtID=108 AND lnt_lngID=%0:d AND catgId=%1:s");
    def.ChildrenSql = QStringLiteral("SELECT catgId FROM CatGroup WHERE catgParent_catgId=%s");
    def.DeleteSql = {QStringLiteral("DELETE FROM Catg2Usg WHERE c2u_catgId=%0:s"),
                     QStringLiteral("DELETE FROM WorkType2Catg WHERE wt2catg_catgID=%0:s"),
                     QStringLiteral("DELETE FROM WorkTypeReason2Catg WHERE wor2catg_catgID=%0:s"),
                     QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=108 AND lntObjectID=%0:s"),
                     QStringLiteral("DELETE FROM CatGroup WHERE catgId=%0:s")};
    // An item listed under the group as one of its alternative groups uses it as much as an item
    // of the group itself: deleting the group would leave that row pointing nowhere.
    def.Uses = {
        {QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE cat_catgId=%0:s"),
         QStringLiteral("Catalogue")},
        {QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catgId=%0:s"), QStringLiteral("Catalogue")}};
    return def;
}

} // namespace

TfrmCatGroupEdit::TfrmCatGroupEdit(QWidget* AHost) : TkvCatTreeNodeEdit(AHost, GroupDef()) {
    setObjectName(QStringLiteral("frmCatGroupEdit"));
    AddNameEditors();
}

void TfrmCatGroupEdit::FillNewRecord(TkvParams* AParams) {
    SetField(QStringLiteral("catg_cistId"), AParams->GetValue(QStringLiteral("CistID")));
}

} // namespace kv

/*
 * Edits one node of a self-referencing table through a single dataset whose SQL is re-pointed by
 * key: opening puts an existing key into it, a new record puts in a fresh GUID and appends. The
 * definition passed to the constructor supplies the statements and field names. Descendants add
 * their editors before Initialize, which binds them to the dataset. Deleting takes two passes over
 * the same parameter bag: the check walks the subtree and hangs lists of child bags on it, and the
 * delete follows those lists, so the check has to run first.
 */
#include "domain/assets/kvCatGroupLocationEdit.h"

#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "core/util/kvStrings.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace kv {

namespace {

const QString kTreeChildren = QStringLiteral("TreeChildren");

// The "TreeChildren" entry of a checked node: the bags of its children in order. The form's
// check list owns the bags and this list.
class TChildBags : public QObject {
public:
    std::vector<TkvParams*> Bags;
};

void Warn(const QString& AText) {
    Prompt(AText, mtWarning, {mbOK});
}

} // namespace

TkvCatTreeNodeEdit::TkvCatTreeNodeEdit(QWidget* AHost, TkvCatTreeNodeDef ADef)
    : TkvEditForm(AHost), m_def(std::move(ADef)),
      m_editorBox(CreateEditorBox(this, QStringLiteral("scbMain"), false)) {}

// m_source and m_data are destroyed right after this body, while child widgets would only go
// later, in the base destructor. Hence the explicit delete.
TkvCatTreeNodeEdit::~TkvCatTreeNodeEdit() {
    // The editors read the dataset: they go first.
    delete m_editorBox.Scroll;
    m_editorBox.Scroll = nullptr;
}

// Each editor takes the row equal to the number already held, so field names must differ: a
// repeated one would not grow the hash, and the next editor would land on the same row. The empty
// row below takes the spare height. With two editors present the third goes to row 2, whose
// stretch returns to 0, and row 3 gets 1.
void TkvCatTreeNodeEdit::AddEditor(const QString& AName, const QString& AFieldName, const QString& ACaption,
                                   bool AMemo) {
    QGridLayout* grid = m_editorBox.Grid;
    const int row = int(m_editors.size());
    TkvCustomEdit* editor = AMemo ? static_cast<TkvCustomEdit*>(new TkvDBMemo(m_editorBox.Client))
                                  : static_cast<TkvCustomEdit*>(new TkvDBMaskEdit(m_editorBox.Client));
    editor->setObjectName(AName);
    if (AMemo) editor->setMaximumHeight(5 * editor->fontMetrics().height() + 8);
    m_editorBox.AddRow(row, editor, ACaption);
    grid->setRowStretch(row, 0);
    grid->setRowStretch(row + 1, 1);
    m_editors.insert(AFieldName.toLower(), editor);
}

void TkvCatTreeNodeEdit::AddNameEditors() {
    AddEditor(QStringLiteral("ScbMainlntShortCut"), QStringLiteral("lntShortCut"),
              QStringLiteral("Short name"), false);
    AddEditor(QStringLiteral("ScbMainlntShortText"), QStringLiteral("lntShortText"), QStringLiteral("Name"),
              false);
    AddEditor(QStringLiteral("scbMainlntLongText"), QStringLiteral("lntLongText"), QStringLiteral("Desc"),
              true);
}

QWidget* TkvCatTreeNodeEdit::EditorOf(const QString& AFieldName) const {
    return m_editors.value(AFieldName.toLower());
}

kvdata::DataSet* TkvCatTreeNodeEdit::EditData() const {
    return m_data ? m_data->GetDataSet() : nullptr;
}

bool TkvCatTreeNodeEdit::Initialize() {
    m_checkBags.clear();
    // The key starts as NULL, which an SQL equality test never matches, so no node is loaded until
    // PointTo supplies a real key.
    m_data = std::make_unique<TkvDataSet>(Format(m_def.EditSql, {App()->GetLangID(), QStringLiteral("NULL")}),
                                          m_def.KeyField, true, 0, QString(), true);
    m_data->CreateFields();
    m_data->SetupLangText(m_def.LangTextType, m_def.KeyField, true, false);
    m_data->DEO()->SetOnBeforePostLate([this](kvdata::DataSet*) { BeforePost(); });
    m_source = std::make_unique<kvdata::DataSource>(m_data->GetDataSet());
    m_source->setObjectName(QStringLiteral("srcEditDst"));
    WatchEditState(m_source.get());
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        static_cast<TkvCustomEdit*>(it.value())->SetDataBinding(m_source.get(), it.key());
    return TkvEditForm::Initialize();
}

void TkvCatTreeNodeEdit::PointTo(const QVariant& AKey) {
    m_key = AKey;
    m_data->SetSQL(Format(m_def.EditSql, {App()->GetLangID(), DB()->VarToSQL(AKey)}));
    m_data->Requery(false);
}

bool TkvCatTreeNodeEdit::OpenRecord(TkvParams* AParams) {
    PointTo(AParams->GetValue(QStringLiteral("ID")));
    if (EditData()->isEmpty()) {
        Prompt(QStringLiteral("Editing record not found."), mtInformation, {mbOK});
        return false;
    }
    return true;
}

void TkvCatTreeNodeEdit::CloseRecord() {
    if (m_data) m_data->Close();
}

void TkvCatTreeNodeEdit::SetReadOnly(bool AReadOnly) {
    if (m_source) Tools()->SetDataSourceReadOnly(m_source.get(), AReadOnly);
}

bool TkvCatTreeNodeEdit::IsInserting() {
    return EditData() && EditData()->isInserting();
}

bool TkvCatTreeNodeEdit::IsEditing() {
    return EditData() && EditData()->isEditing();
}

void TkvCatTreeNodeEdit::HandleNotify(const QString&, QObject*, bool&) {}

// The fresh GUID matches no row, so the append starts on an empty result. The parent is the ID
// node for a child and ParentID for a sibling: with ID=B and ParentID=A, ChildNew true puts the
// row under B, otherwise under A. A blank parent becomes Null, which makes a top node.
bool TkvCatTreeNodeEdit::NewRecord(TkvParams* AParams) {
    PointTo(GuidWithoutDashes());
    const QVariant childNew = AParams->GetValue(QStringLiteral("ChildNew"));
    QVariant parent = !VarIsNull(childNew) && childNew.toBool()
                          ? AParams->GetValue(QStringLiteral("ID"))
                          : AParams->GetValue(QStringLiteral("ParentID"));
    if (VarIsBlank(parent)) parent = Null();
    m_data->DS()->AppendRecord();
    SetField(m_def.KeyField, m_key);
    SetField(m_def.ParentField, parent);
    FillNewRecord(AParams);
    return true;
}

void TkvCatTreeNodeEdit::SetField(const QString& AName, const QVariant& AValue) {
    if (kvdata::Field* f = EditData() ? EditData()->findField(AName) : nullptr) f->setValue(AValue);
}

void TkvCatTreeNodeEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    if (!m_data->DS()->PostChanges() && ASaveInfo) ASaveInfo->Failed = true;
}

void TkvCatTreeNodeEdit::CancelRecord() {
    if (m_data) m_data->DS()->CancelChanges(false);
}

// Answers from the key last pointed to, not from the row, so it is still there after CloseRecord.
QVariant TkvCatTreeNodeEdit::GetKeyValue() {
    return m_key;
}

QVariant TkvCatTreeNodeEdit::GetFieldValue(const QString& AFieldName) {
    kvdata::Field* f = EditData() ? EditData()->findField(AFieldName) : nullptr;
    return f ? f->value() : Null();
}

bool TkvCatTreeNodeEdit::FieldExists(const QString& AFieldName) {
    return EditData() && EditData()->findField(AFieldName);
}

bool TkvCatTreeNodeEdit::CheckDelete(TkvParams* AParams) {
    return CheckNode(AParams);
}

bool TkvCatTreeNodeEdit::DeleteRecord(TkvParams* AParams) {
    return DeleteNode(AParams);
}

// Works depth first: for A with children B and C it checks B, then C, then counts the uses of A
// itself, and the first used node stops the whole check with one message. Parent links must form
// no loop, since the recursion ends only at nodes without children.
bool TkvCatTreeNodeEdit::CheckNode(TkvParams* AParams) {
    const QVariant key = AParams->GetValue(QStringLiteral("ID"));
    std::unique_ptr<kvdata::DataSet> children(
        DB()->CreateDataSet(Format(m_def.ChildrenSql, {DB()->VarToSQL(key)}), false, true));
    children->open();
    TChildBags* list = nullptr;
    if (!children->isEmpty()) {
        auto holder = std::make_unique<TkvParams>();
        list = new TChildBags;
        // The list is a child object of the holder, which m_checkBags owns, so the pointer left in
        // the bag stays valid until the form goes or is initialized again.
        list->setParent(holder.get());
        m_checkBags.push_back(std::move(holder));
        for (; !children->eof(); children->next()) {
            auto bag = std::make_unique<TkvParams>();
            bag->SetValue(QStringLiteral("ID"), children->field(0)->value());
            if (!CheckNode(bag.get())) return false;
            list->Bags.push_back(bag.get());
            m_checkBags.push_back(std::move(bag));
        }
    }
    // Set for a leaf too, as null, which replaces a list an earlier check left in the same bag.
    AParams->SetObject(kTreeChildren, list);
    const QString literal = DB()->VarToSQL(key);
    for (const TkvCatTreeNodeDef::Use& use : m_def.Uses)
        if (DB()->QueryInteger(Format(use.Sql, {literal})) > 0) {
            Warn(Format(QStringLiteral("Record is used in %s and cannot be deleted."), {use.Where}));
            return false;
        }
    return true;
}

// Children go before their parent, so no remaining child points to a deleted node: A with B and C
// runs as B, C, A. Without a list in the bag only the node's own rows are deleted. The first
// failure ends the walk.
bool TkvCatTreeNodeEdit::DeleteNode(TkvParams* AParams) {
    if (auto* list = dynamic_cast<TChildBags*>(AParams->GetObject(kTreeChildren)))
        for (TkvParams* child : list->Bags)
            if (!DeleteNode(child)) return false;
    const QString literal = DB()->VarToSQL(AParams->GetValue(QStringLiteral("ID")));
    try {
        for (const QString& sql : m_def.DeleteSql)
            DB()->ExecSQL(Format(sql, {literal}), true, true);
        return true;
    } catch (const kvp::Abort&) {
        // Abort travels on without a message; other errors are shown and turned into false.
        throw;
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace kv

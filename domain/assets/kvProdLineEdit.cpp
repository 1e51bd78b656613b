// The node editor's data: its controls, datasets, call parameters, opening and new records.
#include "domain/assets/kvProdLineEdit.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/assets/kvEditorBox.h"
#include "domain/assets/kvProdLineEditStatements.h"
#include "domain/common/kvCatalogueLookView.h"
#include "domain/common/kvDomainGlobals.h"
#include "domain/common/kvStack.h"
#include "forms/viewer/kvViewer.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

namespace kv {

namespace {

// Stands in as the parent item of a position that has no parent: LoadParameters puts it into
// ParentEitID and asks for the user's right on it.
const QString kRootItem = QStringLiteral("E68277CAD2BC47DEBF75ED65E2C7C73A");
// Also the prefix of the editors' object names: the editor of cirCode is called
// "scbMastercirCode".
const QString kBox = QStringLiteral("scbMaster");

using TEditorKind = TkvBoxEditorKind;

// One row of the box: the field it is bound to, the kind of editor and its first caption. The
// field name is also the key under which the editor is found, so it must be unique in the table;
// captions may repeat, as "Note" and "When" do.
struct TEditorDef {
    const char* Field;
    TEditorKind Kind;
    const char* Caption;
    bool Catalogue = false; // bound to the catalogue detail row
};

// The editors of the scroll box in their order, with the captions the form keeps until the
// metadata gives its own.
const TEditorDef kEditors[] = {
    {"ComponentLook", TEditorKind::Lookup, "Component"},
    {"e2eRowNo", TEditorKind::Text, "Row number"},
    {"lntShortCut", TEditorKind::Text, "Short name"},
    {"lntShortText", TEditorKind::Text, "Name"},
    {"cirCode", TEditorKind::Text, "Code"},
    {"NumRegLook", TEditorKind::Lookup, "Number registry"},
    {"UomLook", TEditorKind::Lookup, "Item Uom"},
    {"cirQty", TEditorKind::Number, "Quantity"},
    {"UserTypeLook", TEditorKind::Display, "User type"},
    {"StandTypeLook", TEditorKind::Display, "Standard type"},
    {"e2eFrom", TEditorKind::Date, "Validity date from"},
    {"e2eTo", TEditorKind::Date, "Validity date to"},
    {"cirNormQty", TEditorKind::Number, "Norm"},
    {"NormUomLook", TEditorKind::Lookup, "Uom"},
    {"cirDownTime", TEditorKind::Check, "Downtime"},
    {"cirLimitDownTime", TEditorKind::Time, "Limit DownTime"},
    {"cir_cocLook", TEditorKind::Lookup, "Cost center"},
    {"cirUserCode", TEditorKind::Text, "Labelling"},
    {"cir_catId", TEditorKind::ExtLookup, "Catalogue code"},
    {"cirCatBinding", TEditorKind::Check, "Copy from catalogue"},
    {"cirAutoGen", TEditorKind::Check, "Automatic Order"},
    {"CatalogCodeLook", TEditorKind::Display, "SAP kód", true},
    {"CatalogCode2Look", TEditorKind::Display, "KC kód", true},
    {"CatalogNameLook", TEditorKind::Display, "Název v katalogu", true},
    {"CatalogNameSAPLook", TEditorKind::Display, "Catalogue name (SAP)", true},
    {"CatalogDescLook", TEditorKind::Display, "Catalog Description", true},
    {"CatalogParam1Look", TEditorKind::Display, "Mark", true},
    {"DefaultProducer", TEditorKind::Display, "Default Producer", true},
    {"GroupPath", TEditorKind::Display, "Group path", true},
    {"cirNote", TEditorKind::Memo, "Note"},
    {"cirDesc", TEditorKind::Memo, "Desc"},
    {"e2eNote", TEditorKind::Memo, "Note"},
    {"RepDocNo", TEditorKind::Display, "Last report"},
    {"RepLastDate", TEditorKind::Display, "Report date"},
    {"OrdDocNo", TEditorKind::Display, "Last order"},
    {"OrdLastDate", TEditorKind::Display, "Order date"},
    {"Recurrence", TEditorKind::Display, "Recurrence"},
    {"cirGeoLatitude", TEditorKind::Number, "Latitude"},
    {"cirGeoLongitude", TEditorKind::Number, "Longitude"},
    {"eitWhoInserted", TEditorKind::Display, "Created"},
    {"eitWhenInserted", TEditorKind::Display, "When"},
    {"eitWhoUpdated", TEditorKind::Display, "Updated"},
    {"eitWhenUpdated", TEditorKind::Display, "When"},
};

// A missing dataset or field gives a null variant, the same as an empty database value, so one
// null test covers all three.
QVariant ValueOf(kvdata::DataSet* ADataSet, const QString& AField) {
    kvdata::Field* f = ADataSet ? ADataSet->findField(AField) : nullptr;
    return f ? f->value() : QVariant::fromValue(nullptr);
}

} // namespace

// Only the controls are built here. The datasets and their bindings wait for Initialize, so
// methods that may run earlier test for a missing dataset.
TfrmProdLineEdit::TfrmProdLineEdit(QWidget* AHost)
    : TkvEditForm(AHost), m_bag(std::make_unique<TkvParams>()) {
    BuildControls();
}

TfrmProdLineEdit::~TfrmProdLineEdit() {
    // The look view and the editors read the datasets: they go first.
    m_catalogueView.reset();
    // Left to its parent, the box would go only after this class's members, and the editors would
    // outlive the datasets they are bound to.
    delete m_scroll;
    m_scroll = nullptr;
    RestoreSharedLists();
}

void TfrmProdLineEdit::BuildControls() {
    const TkvEditorBox box = CreateEditorBox(this, kBox);
    m_scroll = box.Scroll;
    m_box = box.Client;
    QGridLayout* form = box.Grid;
    m_path = new QLabel(m_box);
    m_path->setObjectName(QStringLiteral("lblPath"));
    m_path->setWordWrap(true);
    m_locked = new QLabel(QStringLiteral("\U0001F512"), m_box);
    m_locked->setObjectName(QStringLiteral("imgLocked"));
    auto* head = new QHBoxLayout;
    head->addWidget(m_locked);
    head->addWidget(m_path, 1);
    form->addLayout(head, 0, 0, 1, 2);
    // The rule under the path, shown once the node's component is known.
    m_bevel = new QFrame(m_box);
    m_bevel->setObjectName(QStringLiteral("Bevel2"));
    m_bevel->setFrameShape(QFrame::HLine);
    m_bevel->setFrameShadow(QFrame::Sunken);
    form->addWidget(m_bevel, 1, 0, 1, 2);
    // Rows 0 and 1 hold the path and the rule below it, so ComponentLook gets row 2 and e2eRowNo
    // row 3.
    int row = 2;
    for (const TEditorDef& def : kEditors) {
        const QString field = QString::fromLatin1(def.Field);
        TkvCustomEdit* editor = CreateBoxEditor(def.Kind, m_box);
        editor->setObjectName(kBox + field);
        // Some captions have accented letters, so they are read as UTF-8; the field names are
        // plain ASCII.
        QLabel* label = box.AddRow(row++, editor, QString::fromUtf8(def.Caption));
        // Editors and labels are kept under the lower-case name, and EditorOf lowers its argument
        // too, so the case a caller uses does not matter.
        m_editors.insert(field.toLower(), editor);
        m_labels.insert(field.toLower(), label);
        if (def.Kind == TEditorKind::ExtLookup)
            m_catalogueCombo = static_cast<TkvDBExtLookupComboBox*>(editor);
        // Coordinates are shown with four fixed decimals, 49.2 as 49.2000; the test on the prefix
        // takes in latitude and longitude.
        if (def.Kind == TEditorKind::Number && field.startsWith(QStringLiteral("cirGeo")))
            static_cast<TkvDBNumberEdit*>(editor)->Properties()->setProperty("DisplayFormat",
                                                                             QStringLiteral("0.0000"));
        // A norm can be a very small number: up to nine decimals are shown, without padding zeros.
        if (field == QStringLiteral("cirNormQty"))
            static_cast<TkvDBNumberEdit*>(editor)->Properties()->setProperty("DisplayFormat",
                                                                             QStringLiteral("0.#########"));
    }
    // The row counter is now one past the last editor. That empty row takes the spare height and
    // keeps the editors together at the top.
    form->setRowStretch(row, 1);
}

// Gives nullptr for a field that has no editor in the box.
QWidget* TfrmProdLineEdit::EditorOf(const QString& AFieldName) const {
    return m_editors.value(AFieldName.toLower());
}

kvdata::DataSet* TfrmProdLineEdit::PositionData() const {
    return m_position ? m_position->GetDataSet() : nullptr;
}

// Makes the datasets with NULL as their key, so that fields, look-ups and bindings can be set up
// before a record is known. PointPosition and PrepareNewKeys put the real keys in later. The order
// is fixed by use: fields before the look-ups that name them, sources before the editors that bind
// to them.
void TfrmProdLineEdit::CreateDataSets() {
    const int lang = App()->GetLangID();
    m_position =
        std::make_unique<TkvDataSet>(Format(prodlinesql::PositionSql, {QStringLiteral("NULL"), lang}),
                                     QStringLiteral("e2eID"), true, 0, QString(), true);
    m_position->setObjectName(QStringLiteral("dstProdLine"));
    m_position->CreateFields();
    // The arguments stand the other way round than in PositionSql: the language first, then the
    // key.
    m_node = std::make_unique<TkvDataSet>(Format(prodlinesql::NodeSql, {lang, QStringLiteral("NULL")}),
                                          QStringLiteral("cirId"), true, 0, QString(), true);
    m_node->CreateFields();
    m_catalogueList.reset(DB()->CreateDataSet(
        Format(prodlinesql::CatalogueItemSql, {lang, QStringLiteral("NULL")}), false, true));
    m_catalogueDetail.reset(DB()->CreateDataSet(
        Format(prodlinesql::CatalogueDetailSql, {lang, QStringLiteral("NULL")}), false, true));
    m_catalogueList->setKeyFields(QStringLiteral("catId"));

    // The look-ups of the position row; a shared list the module did not load is left out.
    IkvDomainGlobals* globals = DomainGlobals();
    auto lookup = [&](const char* ALookup, const char* AKey, kvdata::DataSet* AList, const char* AListKey,
                      const char* AShown, const QVariant& ADefault) {
        if (!AList) return;
        m_position->AddLookupOn(QString::fromLatin1(ALookup), QString::fromLatin1(AKey), AList,
                                QString::fromLatin1(AListKey), QString::fromLatin1(AShown), ADefault);
    };
    const char* both = "lntShortCut;lntShortText";
    if (globals) {
        lookup("ComponentLook", "cir_ccId", globals->ComponentListFormsLookup(), "ccId", both, QVariant());
        lookup("UomLook", "cir_uomId", globals->UnitLookup(), "uomId", both, 0);
        lookup("UserTypeLook", "cat_ciutID", globals->UserTypesLookup(), "ciutId", both, 0);
        lookup("StandTypeLook", "cc_cistId", globals->StandTypesLookup(), "cistId", both, 0);
        lookup("NormUomLook", "cirNorm_uomId", globals->UnitLookup(), "uomId", both, QVariant());
        // Shows the name before the short cut, the reverse of the other look-ups.
        lookup("CatalogUOMLook", "catDefault_uomId", globals->UnitLookup(), "uomId",
               "lntShortText;lntShortCut", QVariant());
        lookup("cir_cocLook", "cir_cocId", globals->CostCentreLookup(), "cocId", both, QVariant());
    }
    // The registers come from the database object and not from the globals, so this look-up is
    // tried even where the globals are missing.
    if (IkvDocNumReg* registers = DB()->GetDocNumReg())
        lookup("NumRegLook", "cir_nrgId", registers->GetRegisters(), "nrgID", "nrgPrefix", QVariant());

    m_position->SetAutoFill(QStringLiteral("e2eLastUpdated"), 5, QVariant(), false);
    m_position->SetAutoFill(QStringLiteral("lntLastUpdated"), 5, QVariant(), false);
    m_position->SetAutoFill(QStringLiteral("cirLimitDownTime"), 1, IkvDomainGlobals::TimeBaseDateTime(),
                            false);

    IkvDEO* deo = m_position->DEO();
    // These hooks run the form's own steps around the dataset's. The one after insert matters to
    // NewRecord, which only appends: the defaults are filled in during that append, and what
    // NewRecord sets afterwards replaces them.
    deo->SetOnBeforePostLate([this](kvdata::DataSet*) { DataSetBeforePost(); });
    deo->SetOnAfterPostLate([this](kvdata::DataSet*) { DataSetAfterPost(); });
    deo->SetOnAfterInsertLate([this](kvdata::DataSet*) { DataSetNewRecord(); });
    deo->SetOnAfterOpenLate([this](kvdata::DataSet*) { HookFieldChanges(); });

    m_source = std::make_unique<kvdata::DataSource>(m_position->GetDataSet());
    m_source->setObjectName(QStringLiteral("srcEditDst"));
    WatchEditState(m_source.get());
    m_catalogueSource = std::make_unique<kvdata::DataSource>(m_catalogueDetail.get());
    m_catalogueSource->setObjectName(QStringLiteral("srcCatalogueData"));
    // BuildControls made an editor for each entry of the same table, so the look-up by name finds
    // one each time. The catalogue entries show the separate detail row, the others the position
    // row.
    for (const TEditorDef& def : kEditors) {
        const QString field = QString::fromLatin1(def.Field);
        auto* editor = static_cast<TkvCustomEdit*>(EditorOf(field));
        editor->SetDataBinding(def.Catalogue ? m_catalogueSource.get() : m_source.get(), field);
    }
    if (m_catalogueCombo) {
        m_catalogueView = std::make_unique<TkvCatalogueLookView>(m_catalogueCombo, m_catalogueList.get());
        m_catalogueCombo->Properties()->setProperty("KeyFieldNames", QStringLiteral("catId"));
    }
    HookLookupLists();
    HookCallButtons();
}

// The catalogue stack and the datasets are made before the base class initializes, so that
// whatever it calls back in this form finds them.
bool TfrmProdLineEdit::Initialize() {
    m_checkDeleteBags.clear();
    m_catalogueStack = std::make_unique<TkvCatalogueStack>(this);
    CreateDataSets();
    return TkvEditForm::Initialize();
}

void TfrmProdLineEdit::Inform(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
}

void TfrmProdLineEdit::Warn(const QString& AText) {
    Prompt(AText, mtWarning, {mbOK});
}

QVariant TfrmProdLineEdit::FieldValue(const QString& AName) const {
    return ValueOf(PositionData(), AName);
}

bool TfrmProdLineEdit::HasField(const QString& AName) const {
    return PositionData() && PositionData()->findField(AName);
}

// A field the dataset does not have is passed over without a message, so a caller that must know
// asks HasField first. The record has to be in edit or insert state.
void TfrmProdLineEdit::SetField(const QString& AName, const QVariant& AValue) {
    if (kvdata::Field* f = PositionData() ? PositionData()->findField(AName) : nullptr) f->setValue(AValue);
}

// A null flag counts as not primary. The flag is read from the structure in LoadParameters, so the
// answer holds for the parameters loaded last.
bool TfrmProdLineEdit::IsPrimary() const {
    const QVariant primary = m_bag->GetValue(QStringLiteral("StructPrimary"));
    return !VarIsNull(primary) && primary.toBool();
}

// Fills the bag from which the other methods take the record's keys, and returns false once the
// user was told what is missing. The mode decides how far it goes: Delete copies the parameters as
// they are, CheckDelete stops when the item and its component are known, and Open and New go on to
// the parent.
bool TfrmProdLineEdit::LoadParameters(TkvParams* AParams, TLoadMode AMode) {
    m_bag->Clear();
    if (AMode == TLoadMode::Delete) {
        m_bag->Assign(AParams);
        return true;
    }
    QObject* container = AParams->GetObject(QStringLiteral("LinkContainer"));
    // Kept as a QObject, and only if it really is a stack; CancelRecord casts it again before use.
    // The viewer that passed it remains its owner.
    m_prodLineStack = dynamic_cast<IkvStack*>(container) ? container : nullptr;
    m_bag->SetValue(QStringLiteral("Platnost"), AParams->GetValue(QStringLiteral("Platnost")));
    // The parameter speaks for an existing record. The right for a new one is read further down,
    // from its parent or from the root.
    if (AMode != TLoadMode::New) {
        const QVariant readOnly = AParams->GetValue(QStringLiteral("ReadOnly"));
        m_readOnly = !VarIsNull(readOnly) && readOnly.toBool();
    }
    if (AMode == TLoadMode::CheckDelete)
        m_bag->SetValue(QStringLiteral("CascadeDelete"), AParams->GetValue(QStringLiteral("CascadeDelete")));
    const QString emptyParameter = QStringLiteral("Parameter '%s' cannot be empty.");
    m_bag->SetValue(QStringLiteral("ID"), AParams->GetValue(QStringLiteral("ID")));
    // A new record may come without an ID, for instance the first one at the top level.
    if (AMode != TLoadMode::New && VarIsBlank(m_bag->GetValue(QStringLiteral("ID")))) {
        Inform(Format(emptyParameter, {QStringLiteral("ID")}));
        return false;
    }
    const QVariant structure = AParams->GetValue(QStringLiteral("StructID"));
    m_bag->SetValue(QStringLiteral("StructID"), structure);
    if (VarIsBlank(structure)) {
        Inform(Format(emptyParameter, {QStringLiteral("StructID")}));
        return false;
    }
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(prodlinesql::StructureSql, {DB()->VarToSQL(structure)}), false, true));
    ds->open();
    if (ds->isEmpty()) {
        Inform(QStringLiteral("Structure given by parameter not found in database."));
        return false;
    }
    m_bag->SetValue(QStringLiteral("StructPrimary"), ValueOf(ds.get(), QStringLiteral("csPrimary")));
    m_bag->SetValue(QStringLiteral("StructType"), ValueOf(ds.get(), QStringLiteral("cs_cstId")));
    // A new record has no item yet; PrepareNewKeys makes up its key later.
    if (AMode != TLoadMode::New) {
        ds.reset(DB()->CreateDataSet(
            Format(prodlinesql::PositionItemSql, {DB()->VarToSQL(m_bag->GetValue(QStringLiteral("ID")))}),
            false, true));
        ds->open();
        m_bag->SetValue(QStringLiteral("CirID"), ValueOf(ds.get(), QStringLiteral("cirId")));
        m_bag->SetValue(QStringLiteral("CcID"), ValueOf(ds.get(), QStringLiteral("cir_ccId")));
    }
    if (AMode == TLoadMode::CheckDelete) return true;
    m_bag->SetValue(QStringLiteral("ParentID"), AParams->GetValue(QStringLiteral("ParentID")));
    if (AMode == TLoadMode::New) {
        // With ID A and ParentID P, ChildNew makes A the parent: the bag ends with ParentID A and
        // ID Null, and the new node goes below A. Without it ParentID stays P, and the new node
        // becomes a sibling of A.
        const QVariant childNew = AParams->GetValue(QStringLiteral("ChildNew"));
        if (!VarIsNull(childNew) && childNew.toBool()) {
            m_bag->SetValue(QStringLiteral("ParentID"), m_bag->GetValue(QStringLiteral("ID")));
            m_bag->SetValue(QStringLiteral("ID"), Null());
            return ReadParent(true);
        }
        m_bag->SetValue(QStringLiteral("ID"), Null());
    }
    // A blank parent key means the top level. It is stored as Null whatever form it came in, and
    // no parent record is read.
    if (VarIsBlank(m_bag->GetValue(QStringLiteral("ParentID")))) {
        m_bag->SetValue(QStringLiteral("ParentID"), Null());
        m_bag->SetValue(QStringLiteral("ParentCompValue"), Null());
        m_bag->SetValue(QStringLiteral("ParentEitID"), kRootItem);
        // A new top-level node takes the right of the top level itself, never the flag of the
        // record shown before: the user may insert there only where no right restricts the root.
        if (AMode == TLoadMode::New)
            m_readOnly =
                DB()->QueryBoolean(Format(QStringLiteral("SELECT dbo.IsCirReadOnly(%0:s,%1:s,%2:s)"),
                                          {VarToQuotedSQL(kRootItem), VarToQuotedSQL(App()->GetUserID()),
                                           DB()->DateVarToSQL(m_bag->GetValue(QStringLiteral("Platnost")))}));
        return true;
    }
    // An opened record keeps the right taken from the parameters; only a new one takes over its
    // parent's.
    return ReadParent(AMode == TLoadMode::New);
}

// Reads the parent named in the bag as this user sees it on the Platnost day, so ParentID and
// Platnost must be in the bag before the call. A parent that is not found stops the loading with a
// message.
bool TfrmProdLineEdit::ReadParent(bool ANewRecord) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(prodlinesql::ParentSql, {DB()->VarToSQL(m_bag->GetValue(QStringLiteral("ParentID"))),
                                        VarToQuotedSQL(App()->GetUserID()),
                                        DB()->DateVarToSQL(m_bag->GetValue(QStringLiteral("Platnost")))}),
        false, true));
    ds->open();
    if (ds->isEmpty()) {
        Inform(QStringLiteral("Parent record given by parameter not found in database."));
        return false;
    }
    m_bag->SetValue(QStringLiteral("ParentCompValue"), ValueOf(ds.get(), QStringLiteral("cir_ccId")));
    m_bag->SetValue(QStringLiteral("ParentEitID"), ValueOf(ds.get(), QStringLiteral("cirId")));
    if (ANewRecord) {
        const QVariant readOnly = ValueOf(ds.get(), QStringLiteral("IsReadOnly"));
        m_readOnly = !VarIsNull(readOnly) && readOnly.toBool();
    }
    return true;
}

// Moves the position dataset to another key by a new statement and a requery. With a key no row
// has yet, it comes up empty, which is what NewRecord needs to append to.
void TfrmProdLineEdit::PointPosition(const QVariant& AKey) {
    m_position->SetSQL(Format(prodlinesql::PositionSql, {DB()->VarToSQL(AKey), App()->GetLangID()}));
    m_position->Requery(false);
}

// The parameters come first because the key is taken from the bag. An empty result after the
// requery means that the position does not exist, and the form then reports failure without
// touching the layout.
bool TfrmProdLineEdit::OpenRecord(TkvParams* AParams) {
    if (!LoadParameters(AParams, TLoadMode::Open)) return false;
    PointPosition(m_bag->GetValue(QStringLiteral("ID")));
    if (PositionData()->isEmpty()) {
        Inform(QStringLiteral("Editing record not found."));
        return false;
    }
    RefreshCatalogueState();
    UpdateLayout();
    // The tool tips are taken from the values at opening, so text typed later does not show in
    // them until the record is opened again.
    for (const char* memo : {"cirNote", "cirDesc", "e2eNote"})
        if (QWidget* editor = EditorOf(QString::fromLatin1(memo)))
            editor->setToolTip(VarToStr(FieldValue(QString::fromLatin1(memo))));
    return true;
}

void TfrmProdLineEdit::CloseRecord() {
    if (m_position) m_position->Close();
}

// The host's lock and the user's missing right add up: either is enough. Only the editors are
// locked. The dataset stays writable and the source enabled, so that the form's own code can still
// set fields.
void TfrmProdLineEdit::SetReadOnly(bool AReadOnly) {
    m_hostReadOnly = AReadOnly;
    const bool readOnly = AReadOnly || m_readOnly;
    if (m_source) m_source->setEnabled(true);
    if (m_position) m_position->GetDataSet()->setReadOnly(false);
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (auto* editor = qobject_cast<TkvCustomEdit*>(it.value())) editor->KitSetLinkReadOnly(readOnly);
}

bool TfrmProdLineEdit::IsInserting() {
    return PositionData() && PositionData()->isInserting();
}

bool TfrmProdLineEdit::IsEditing() {
    return PositionData() && PositionData()->isEditing();
}

void TfrmProdLineEdit::HandleNotify(const QString& AEvent, QObject*, bool& AHandled) {
    if (AEvent == QStringLiteral("can_AfterLocalize")) {
        AHandled = true;
        // These fields are for display whatever right the user has, so they are locked one by one,
        // apart from the form-wide lock in SetReadOnly.
        for (const char* field : {"cirCode",          "eitWhoInserted",    "eitWhenInserted",
                                  "eitWhoUpdated",    "eitWhenUpdated",    "CatalogCodeLook",
                                  "CatalogCode2Look", "CatalogNameLook",   "CatalogNameSAPLook",
                                  "CatalogDescLook",  "CatalogParam1Look", "StandTypeLook",
                                  "UserTypeLook",     "DefaultProducer",   "GroupPath",
                                  "RepDocNo",         "RepLastDate",       "OrdDocNo",
                                  "OrdLastDate",      "Recurrence"})
            SetEditorReadOnly(QString::fromLatin1(field), true);
        m_path->clear();
    } else if (AEvent == QStringLiteral("canStackClosed")) {
        // The user closed a stack window: the picked records are gone, so is the edit.
        AHandled = true;
        // Under a host that is not a viewer there is no edit to cancel, yet the event still counts
        // as handled.
        if (auto* viewer = qobject_cast<TkvViewer*>(Host())) viewer->CancelEdit();
    }
}

// The steps build on each other. The keys come first, because making them requeries the dataset
// and would lose an appended record. The append then brings in the default dates, and only after
// that can the clamp compare them with the parent's.
bool TfrmProdLineEdit::NewRecord(TkvParams* AParams) {
    if (!LoadParameters(AParams, TLoadMode::New)) return false;
    // LoadParameters has set the flag from the parent, or from the root for a top-level node, so
    // the refusal comes before any key is made.
    if (m_readOnly) {
        Warn(QStringLiteral("You do not have edit rights to insert new item in current position."));
        return false;
    }
    PrepareNewKeys();
    m_position->DS()->AppendRecord();
    SetField(QStringLiteral("e2eID"), m_bag->GetValue(QStringLiteral("ID")));
    ClampValidityToParent();
    ArrangeControls();
    RefreshCatalogueState();
    return true;
}

// A node needs two keys: one for the item, which keeps its identity, and one for its position in
// the structure. Both are made here rather than by the database, so the bag knows them before
// anything is saved. The position key replaces the Null that LoadParameters left in ID.
void TfrmProdLineEdit::PrepareNewKeys() {
    const QString item = GuidWithoutDashes();
    m_bag->SetValue(QStringLiteral("CirID"), item);
    m_node->SetSQL(Format(prodlinesql::NodeSql, {App()->GetLangID(), VarToQuotedSQL(item)}));
    m_node->Requery(false);
    const QString position = GuidWithoutDashes();
    m_bag->SetValue(QStringLiteral("ID"), position);
    PointPosition(position);
}

// Runs out of the append through the insert hook. The general defaults go in first, so that the
// structure and the validity dates set below win over them.
void TfrmProdLineEdit::DataSetNewRecord() {
    m_position->ApplyDefaultValues(false);
    SetField(QStringLiteral("e2e_esuID"), m_bag->GetValue(QStringLiteral("StructID")));
    QVariant from = DomainGlobals() ? DomainGlobals()->DefaultValidityFrom() : QVariant();
    // Without globals or a configured default, the validity starts at midnight today.
    if (VarIsBlank(from)) from = QDateTime(QDate::currentDate(), QTime(0, 0));
    SetField(QStringLiteral("e2eFrom"), from);
    // A far end to begin with; ClampValidityToParent brings it back to the parent's end where that
    // is earlier.
    SetField(QStringLiteral("e2eTo"), QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
}

// Keeps a new position within its parent's validity. If the parent runs from 1 March 2020 to 31
// December 2030 and the new record from 15 January 2020 to 1 January 2100, both ends move to the
// parent's. A start of 1 June 2020 would stay, being later than the parent's. Existing records and
// top-level nodes are left alone.
void TfrmProdLineEdit::ClampValidityToParent() {
    if (!IsInserting() || VarIsBlank(m_bag->GetValue(QStringLiteral("ParentID")))) return;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(prodlinesql::ParentValiditySql, {DB()->VarToSQL(m_bag->GetValue(QStringLiteral("ParentID")))}),
        false, true));
    ds->open();
    if (ds->isEmpty()) return;
    const QDateTime parentFrom = ds->fieldByName(QStringLiteral("e2eFrom")).asDateTime();
    const QDateTime parentTo = ds->fieldByName(QStringLiteral("e2eTo")).asDateTime();
    const QDateTime from = PositionData()->fieldByName(QStringLiteral("e2eFrom")).asDateTime();
    const QDateTime to = PositionData()->fieldByName(QStringLiteral("e2eTo")).asDateTime();
    // A parent date that is not set limits nothing, while a missing date of the record's own is
    // filled from the parent.
    if (parentFrom.isValid() && (!from.isValid() || parentFrom > from))
        SetField(QStringLiteral("e2eFrom"), parentFrom);
    if (parentTo.isValid() && !(to.isValid() && parentTo >= to)) SetField(QStringLiteral("e2eTo"), parentTo);
}

// Gives up the edit and the nodes gathered for it, in the viewer's stack as well as in the form's
// own. The cast gives nullptr when there is no viewer stack, and a stack without items is left as
// it is.
void TfrmProdLineEdit::CancelRecord() {
    if (PositionData() && PositionData()->isEditingOrInserting()) PositionData()->cancel();
    if (auto* stack = dynamic_cast<IkvStack*>(m_prodLineStack.data()); stack && stack->Count() > 0)
        stack->Close();
    if (m_catalogueStack && m_catalogueStack->Count() > 0) m_catalogueStack->Close();
    // The lock belongs to the edit given up and must not carry over to the next record.
    m_catalogueLocked = false;
}

// Read from the bag and not from the dataset, so a new record has its key as soon as
// PrepareNewKeys has run.
QVariant TfrmProdLineEdit::GetKeyValue() {
    return m_bag->GetValue(QStringLiteral("ID"));
}

QVariant TfrmProdLineEdit::GetFieldValue(const QString& AFieldName) {
    return FieldValue(AFieldName);
}

bool TfrmProdLineEdit::FieldExists(const QString& AFieldName) {
    return HasField(AFieldName);
}

// The list field is synchronized after the base class has loaded the layout, so that it follows
// what was loaded. Before Initialize there is no look view to synchronize.
void TfrmProdLineEdit::LoadLayout() {
    TkvEditForm::LoadLayout();
    if (m_catalogueView) m_catalogueView->SyncListField();
}

} // namespace kv

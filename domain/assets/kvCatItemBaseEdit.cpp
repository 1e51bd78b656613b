// The catalogue item editor's controls, datasets, opening, new records, copies and creation from
// a source row, the layout per default component and the narrowed look-up lists.
#include "domain/assets/kvCatItemBaseEdit.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvEditProperties.h"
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
#include "domain/assets/kvAllowedComponents.h"
#include "domain/assets/kvCatItemStatements.h"
#include "domain/assets/kvLookupListButton.h"
#include "domain/assets/kvRecordTypeLayout.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/common/Exception.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace kv {

namespace {

// Serves both as the name of the scroll box and as the prefix of each editor's object name, for
// example "scbCatItemcat_catgLook". The event filter recognizes editors by that combined name.
const QString kBox = QStringLiteral("scbCatItem");

// The flags a new item starts with as False.
const char* const kFalseFlags[] = {
    "catIsVariant", "catIsBalance", "catIsFailure",   "catIsStockReceive", "catIsStockMove",
    "catImport",    "catRepas",     "catHasSerialNo", "catChangeLocation", "catIsMetricsReadings"};
// Fields a copy takes a new value for (the default component goes first, by itself).
const char* const kNotCopied[] = {"catDefault_ccId",   "DefaultProducer", "catId",
                                  "catUserCode",       "eitID",           "eit_entID",
                                  "eitWhoUpdated",     "eitWhenUpdated",  "eitWhoInserted",
                                  "eitWhenInserted",   "eitValid",        "catValidityDateFrom",
                                  "catValidityDateTo", "lntObjectID",     "lnt_lngID",
                                  "lnt_obtID",         "lntLastUpdated"};

// Null stands for a missing dataset, a missing field and an empty value alike; FieldExists tells a
// missing field apart.
QVariant ValueOf(kvdata::DataSet* ADataSet, const QString& AField) {
    kvdata::Field* f = ADataSet ? ADataSet->findField(AField) : nullptr;
    return f ? f->value() : Null();
}

} // namespace

// Lays out the rows common to the item editors. A descendant's further AddEditors calls continue
// below them, and they have to come before Initialize, which binds what m_defs holds at that
// moment. The "Look" entries name lookup fields that CreateDataSets adds to the dataset, not the
// key columns behind them.
TfrmCatItemBaseEdit::TfrmCatItemBaseEdit(QWidget* AHost)
    : TkvEditForm(AHost), m_editorBox(CreateEditorBox(this, kBox)) {
    static const TEditorDef base[] = {
        {"lntShortCut", "lntShortCut", TEditorKind::Text, "Short name"},
        {"lntShortText", "lntShortText", TEditorKind::Text, "Name"},
        {"CatUserCode", "catUserCode", TEditorKind::Text, "Code"},
        {"cat_catsLook", "cat_catsLook", TEditorKind::Lookup, "Status"},
        {"catDefaultCCLook", "catDefaultCCLook", TEditorKind::Lookup, "Def. compon."},
        {"CatDefaultUOMLook", "catDefaultUOMLook", TEditorKind::Lookup, "UOM"},
        {"CatDefaultUserTypeLook", "catDefaultUserTypeLook", TEditorKind::Lookup, "Type"},
        {"cat_catgLook", "cat_catgLook", TEditorKind::Button, "Group"},
        {"DefaultProducer", "DefaultProducer", TEditorKind::Display, "Default Producer"},
        {"CatValidityDateFrom", "catValidityDateFrom", TEditorKind::Date, "Valid from"},
        {"CatValidityDateTo", "catValidityDateTo", TEditorKind::Date, "Valid till"},
        {"catDefaultQty", "catDefaultQty", TEditorKind::Number, "Qty"},
        {"catNote", "catNote", TEditorKind::Memo, "Note"},
        {"lntLongText", "lntLongText", TEditorKind::Memo, "Desc"},
        {"eitWhoInserted", "eitWhoInserted", TEditorKind::Display, "Created"},
        {"eitWhenInserted", "eitWhenInserted", TEditorKind::Display, "When"},
        {"eitWhoUpdated", "eitWhoUpdated", TEditorKind::Display, "Updated"},
        {"eitWhenUpdated", "eitWhenUpdated", TEditorKind::Display, "When"},
    };
    AddEditors(base, std::size(base));
}

TfrmCatItemBaseEdit::~TfrmCatItemBaseEdit() {
    // The editors read the datasets: they go first.
    delete m_editorBox.Scroll;
    m_editorBox.Scroll = nullptr;
    // The hash still holds pointers to editors deleted with the scroll box.
    m_editors.clear();
    // Comes after the editors are gone, so none of this form's drop-downs reads a shared list
    // while its statement is put back.
    RestoreSharedLists();
}

// May be called several times. The row just after the last editor carries the stretch and takes
// the spare height; the next call first resets it to 0 because its own first editor goes there. If
// the 18 base entries start at row 0 they fill rows 0 to 17 and row 18 stretches, until a second
// call places an editor in row 18.
void TfrmCatItemBaseEdit::AddEditors(const TEditorDef* ADefs, size_t ACount) {
    m_editorBox.Grid->setRowStretch(m_nextRow, 0);
    for (size_t i = 0; i < ACount; ++i) {
        const TEditorDef& def = ADefs[i];
        const QString name = QString::fromLatin1(def.Name);
        const QString field = QString::fromLatin1(def.Field);
        TkvCustomEdit* editor = CreateBoxEditor(def.Kind, m_editorBox.Client);
        if (def.Kind == TEditorKind::Lookup) editor->Properties()->setProperty("DropDownWidth", 250);
        // An editor has two identities: its object name comes from Name, while the editor and
        // label hashes use the lower-cased Field. The two may differ in case, as CatUserCode and
        // catUserCode do.
        editor->setObjectName(kBox + name);
        if (def.DisplayFormat)
            editor->Properties()->setProperty("DisplayFormat", QString::fromLatin1(def.DisplayFormat));
        QLabel* label = m_editorBox.AddRow(m_nextRow++, editor, QString::fromUtf8(def.Caption));
        m_editors.insert(field.toLower(), editor);
        m_labels.insert(field.toLower(), label);
        m_defs.push_back(def);
    }
    m_editorBox.Grid->setRowStretch(m_nextRow, 1);
}

QWidget* TfrmCatItemBaseEdit::EditorOf(const QString& AFieldName) const {
    return m_editors.value(AFieldName.toLower());
}

QLabel* TfrmCatItemBaseEdit::LabelOf(const QString& AFieldName) const {
    return m_labels.value(AFieldName.toLower());
}

kvdata::DataSet* TfrmCatItemBaseEdit::EditData() const {
    return m_edit ? m_edit->GetDataSet() : nullptr;
}

QVariant TfrmCatItemBaseEdit::FieldValue(const QString& AName) const {
    return ValueOf(EditData(), AName);
}

// A field the record lacks is skipped without error. NewRecord depends on this when it pours in a
// source row that has other columns too.
void TfrmCatItemBaseEdit::SetField(const QString& AName, const QVariant& AValue) {
    if (kvdata::Field* f = EditData() ? EditData()->findField(AName) : nullptr) f->setValue(AValue);
}

bool TfrmCatItemBaseEdit::IsEditingOrInserting() const {
    return EditData() && EditData()->isEditingOrInserting();
}

// Locks a single editor through KitSetReadOnly. The form-wide SetReadOnly uses another switch,
// KitSetLinkReadOnly, so neither call overwrites what the other one set.
void TfrmCatItemBaseEdit::SetEditorReadOnly(const QString& AFieldName, bool AReadOnly) {
    if (auto* editor = qobject_cast<TkvCustomEdit*>(EditorOf(AFieldName))) editor->KitSetReadOnly(AReadOnly);
}

void TfrmCatItemBaseEdit::SetEditorShown(const QString& AFieldName, bool AShown) {
    if (QWidget* editor = EditorOf(AFieldName)) editor->setVisible(AShown);
    if (QLabel* label = LabelOf(AFieldName)) label->setVisible(AShown);
}

// The order matters: fields are created first, then the lists are opened and the lookup fields
// built on them, and only then are the editors bound, because several of them bind to those lookup
// fields. The record's key is still NULL here; PointEditRecord fills it in later.
void TfrmCatItemBaseEdit::CreateDataSets() {
    const int lang = App()->GetLangID();
    m_edit = std::make_unique<TkvDataSet>(Format(catitemsql::EditSql, {lang, QStringLiteral("NULL")}),
                                          QStringLiteral("catId"), true, 0, QString(), true);
    m_edit->setObjectName(QStringLiteral("dstCatItem"));
    m_edit->CreateFields();
    for (const char* flag : kFalseFlags)
        m_edit->SetAutoFill(QString::fromLatin1(flag), 1, false, false);
    m_edit->SetAutoFill(QStringLiteral("cat_ciutId"), 1, 0, false);
    m_edit->SetAutoFill(QStringLiteral("catDefault_uomId"), 1, 0, false);
    m_edit->SetupLangText(QStringLiteral("101"), QStringLiteral("catId"), true, false);
    m_edit->SetupEntityItem(QStringLiteral("440"), QStringLiteral("catId"));

    // Without the domain globals the path forms fall back to the defaults, and the type, unit and
    // component lookups are not added.
    IkvDomainGlobals* globals = DomainGlobals();
    const int groupForm = globals ? globals->GroupPathType() : kvDefaultGroupPathType;
    const int locationForm = globals ? globals->LocationPathType() : kvDefaultLocationPathType;
    // Opens the list at once and hands over ownership; the result has to be kept in a member,
    // since the lookups added below go on reading it.
    auto list = [](const QString& ASql, const char* AKey) {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
        ds->setKeyFields(QString::fromLatin1(AKey));
        ds->open();
        return ds;
    };
    // Both path lists start on a NULL key. RefreshPaths later re-points each to the key held by
    // the current record, so they follow the record instead of holding one fixed content.
    m_groupPaths =
        list(Format(catitemsql::GroupPathSql, {QStringLiteral("NULL"), lang, groupForm}), "catgId");
    m_locationPaths =
        list(Format(catitemsql::LocationPathSql, {QStringLiteral("NULL"), lang, locationForm}), "catlId");
    m_meteringUnits = list(Format(catitemsql::MeteringUnitsSql, {lang, 7}), "uomId");
    m_statuses = list(Format(catitemsql::StatusSql, {lang}), "catsId");

    const QString both = QStringLiteral("lntShortCut;lntShortText");
    // Ties a key column of the item to a list and shows a text from it. For cat_catgLook the value
    // of cat_catgId is searched in catgId of m_groupPaths and catgPath is shown. A missing list
    // means no lookup field at all.
    auto lookup = [&](const char* ALookup, const char* AKey, kvdata::DataSet* AList, const char* AListKey,
                      const QString& AShown) {
        if (!AList) return;
        m_edit->AddLookupOn(QString::fromLatin1(ALookup), QString::fromLatin1(AKey), AList,
                            QString::fromLatin1(AListKey), AShown, QVariant());
    };
    // These three lists belong to the domain globals and are shared with other users of the
    // module. Narrowing one of them affects everybody, which is why it is widened again on
    // close-up and in the destructor.
    if (globals) {
        lookup("catDefaultUserTypeLook", "cat_ciutId", globals->UserTypesLookup(), "ciutId", both);
        lookup("catDefaultUOMLook", "catDefault_uomId", globals->UnitLookup(), "uomId", both);
        lookup("catDefaultCCLook", "catDefault_ccId", globals->ComponentsLookup(), "ccId", both);
    }
    lookup("catMetricsReadings_uomLook", "catMetricsReadings_uomId", m_meteringUnits.get(), "uomId", both);
    lookup("cat_catsLook", "cat_catsId", m_statuses.get(), "catsId", QStringLiteral("lntShortText"));
    lookup("cat_catgLook", "cat_catgId", m_groupPaths.get(), "catgId", QStringLiteral("catgPath"));
    lookup("cat_catlLook", "cat_catlId", m_locationPaths.get(), "catlId", QStringLiteral("catlPath"));

    IkvDEO* deo = m_edit->DEO();
    deo->SetOnBeforePostLate([this](kvdata::DataSet*) { CheckBeforePost(); });
    deo->SetOnAfterPostLate([this](kvdata::DataSet*) { AfterPostNotice(); });
    // Appending in NewRecord leads to AfterInsertDefaults, so m_standType has to be set before the
    // append.
    deo->SetOnAfterInsertLate([this](kvdata::DataSet*) { AfterInsertDefaults(); });
    // The change handlers sit on the field objects, so they are assigned again after an open.
    deo->SetOnAfterOpenLate([this](kvdata::DataSet*) { HookFieldChanges(); });

    m_source = std::make_unique<kvdata::DataSource>(m_edit->GetDataSet());
    m_source->setObjectName(QStringLiteral("srcEditDst"));
    WatchEditState(m_source.get());
    for (const TEditorDef& def : m_defs)
        if (auto* editor = qobject_cast<TkvCustomEdit*>(EditorOf(QString::fromLatin1(def.Field))))
            editor->SetDataBinding(m_source.get(), QString::fromLatin1(def.Field));
    HookEditorEvents();
}

bool TfrmCatItemBaseEdit::Initialize() {
    CreateDataSets();
    return TkvEditForm::Initialize();
}

void TfrmCatItemBaseEdit::HookEditorEvents() {
    for (QWidget* widget : std::as_const(m_editors)) {
        auto* editor = qobject_cast<TkvCustomEdit*>(widget);
        if (!editor) continue;
        const QString field = widget->objectName().mid(kBox.size()).toLower();
        if (qobject_cast<TkvDBButtonEdit*>(widget)) {
            // Group and storage location: the button picks from the list form, Delete clears.
            editor->Properties()->OnButtonClick = [this, widget](QObject*, int) {
                if (Forms()) Forms()->CallFormFromControl(this, widget, true);
            };
            // Key presses arrive at the inner line edit when it has the focus, so the filter goes
            // on it as well as on the editor around it.
            if (auto* line = widget->findChild<QLineEdit*>()) line->installEventFilter(this);
            widget->installEventFilter(this);
        } else if (qobject_cast<TkvDBLookupComboBox*>(widget)) {
            // Status, default component, unit, type and metering unit: the first button drops the
            // list down, the second ("...") opens the form registered for the field.
            AddLookupListButton(this, editor);
            // The list is narrowed just before it drops down and put back when it closes;
            // LookupStateChanged decides by editor which list that is.
            editor->Properties()->OnInitPopup = [this, widget](QObject*) {
                LookupStateChanged(widget, true);
            };
            editor->Properties()->OnCloseUp = [this, widget](QObject*) { LookupStateChanged(widget, false); };
        }
    }
}

// Climbs from the watched widget to the nearest button editor, since the key may have reached the
// line edit inside it. For the group and the storage location, Delete clears the key column and
// the event is swallowed, so the path text is not edited character by character. A read-only
// editor or another button editor lets the key pass.
bool TfrmCatItemBaseEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->key() == Qt::Key_Delete) {
        for (QWidget* w = qobject_cast<QWidget*>(AWatched); w; w = w->parentWidget()) {
            if (!qobject_cast<TkvDBButtonEdit*>(w)) continue;
            if (auto* editor = qobject_cast<TkvCustomEdit*>(w); editor && editor->KitIsReadOnly())
                return false;
            const QString name = w->objectName();
            if (name == kBox + QStringLiteral("cat_catgLook"))
                ClearPickedField(QStringLiteral("cat_catgId"));
            else if (name == kBox + QStringLiteral("cat_catlLook"))
                ClearPickedField(QStringLiteral("cat_catlId"));
            else
                return false;
            return true;
        }
    }
    return TkvEditForm::eventFilter(AWatched, AEvent);
}

// Clears the key column, not the looked-up path, and starts an edit first if the record is only
// being shown. Does nothing without an open record. RefreshPaths then brings the path editors and
// the hint in line with the empty key.
void TfrmCatItemBaseEdit::ClearPickedField(const QString& AKeyField) {
    kvdata::DataSet* ds = EditData();
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    if (!ds->isEditingOrInserting()) ds->edit();
    SetField(AKeyField, Null());
    RefreshPaths();
}

// One dataset serves opened and new records alike; only the key in its statement changes. Whatever
// is needed from the current row has to be taken before this call.
void TfrmCatItemBaseEdit::PointEditRecord(const QVariant& AKey) {
    m_edit->SetSQL(Format(catitemsql::EditSql, {App()->GetLangID(), DB()->VarToSQL(AKey)}));
    m_edit->Requery(true);
}

// A copy first loads the source record, takes its values into m_copyBuffer and then continues as a
// new record, which re-points the dataset away from the source. That is why the snapshot holds
// values and not fields.
bool TfrmCatItemBaseEdit::OpenRecord(TkvParams* AParams) {
    PointEditRecord(AParams->GetValue(QStringLiteral("ID")));
    if (EditData()->isEmpty()) {
        Prompt(QStringLiteral("Editing record not found."), mtInformation, {mbOK});
        return false;
    }
    const QVariant copy = AParams->GetValue(QStringLiteral("CopyInsert"));
    if (!VarIsBlank(copy) && copy.toBool()) {
        // Empties the buffer on each way out, exceptions included. Otherwise the next ordinary new
        // record would receive the values of this copy.
        kvp::ScopeExit emptyBuffer([this] { m_copyBuffer.clear(); });
        TakeCopySnapshot();
        return NewRecord(AParams);
    }
    m_standType = AParams->GetValue(QStringLiteral("CistID"));
    ShowControlsForComponent();
    RefreshPaths();
    return true;
}

// Takes the stored columns only; lookup fields follow from their keys.
void TfrmCatItemBaseEdit::TakeCopySnapshot() {
    m_copyBuffer.clear();
    QList<kvdata::Field*> fields;
    QStringList skipped;
    for (const char* name : kNotCopied)
        skipped << QString::fromLatin1(name);
    for (kvdata::Field* f : EditData()->fields()) {
        if (f->fieldKind() != kvdata::FieldKind::Data) continue;
        if (skipped.contains(f->fieldName(), Qt::CaseInsensitive)) continue;
        m_copyBuffer.append({f->fieldName(), f->value()});
    }
    // The default component goes to the front because setting it on a new record fires
    // DefaultComponentChange, which applies default values. The copied values set after it then
    // replace those defaults; set last, the component could overwrite what was copied.
    m_copyBuffer.prepend({QStringLiteral("catDefault_ccId"), FieldValue(QStringLiteral("catDefault_ccId"))});
}

// Values are laid in layers and the later one wins: insert defaults, then the AddFromSource row,
// then the copy buffer, then the new key. If the source row has a column catValidityDateFrom, its
// value replaces the server date set on insert, while a catId in it is replaced by m_newKey.
bool TfrmCatItemBaseEdit::NewRecord(TkvParams* AParams) {
    m_standType = AParams->GetValue(QStringLiteral("CistID"));
    m_newKey = GuidWithoutDashes();
    PointEditRecord(m_newKey);
    m_edit->DS()->AppendRecord();
    const QVariant source = AParams->GetValue(QStringLiteral("AddFromSource"));
    if (!VarIsBlank(source)) {
        std::unique_ptr<kvdata::DataSet> row(
            DB()->CreateDataSet(Format(catitemsql::SourceRowSql, {DB()->VarToSQL(source)}), false, true));
        row->open();
        // Only the columns the item has; the new key is set last and always wins.
        if (!row->isEmpty())
            for (kvdata::Field* f : row->fields())
                SetField(f->fieldName(), f->value());
    }
    // Holds values only while OpenRecord is making a copy; for a plain new record the loop does
    // nothing.
    for (const auto& [name, value] : std::as_const(m_copyBuffer))
        SetField(name, value);
    SetField(QStringLiteral("catId"), m_newKey);
    ShowControlsForComponent();
    RefreshPaths();
    return true;
}

// The validity runs from the server's date, not the workstation's, to 1 January 2100. Both dates
// are on the kNotCopied list, so a copy starts with these values and not with those of its
// original.
void TfrmCatItemBaseEdit::AfterInsertDefaults() {
    SetField(QStringLiteral("cat_cistId"), m_standType);
    SetField(QStringLiteral("catValidityDateFrom"), DB()->GetServerDate());
    SetField(QStringLiteral("catValidityDateTo"), QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
}

void TfrmCatItemBaseEdit::HookFieldChanges() {
    kvdata::DataSet* ds = EditData();
    auto hook = [ds](const char* AField, std::function<void()> AHandler) {
        kvdata::Field* f = ds->findField(QString::fromLatin1(AField));
        if (!f) return;
        // An assignment replaces the previous handler, so repeated opens do not pile up calls.
        // Fields missing from the dataset are passed over.
        f->onChange = [AHandler](kvdata::Field&) { AHandler(); };
    };
    hook("catIsMetricsReadings", [this] { UpdateMeteringControls(); });
    hook("catIsMeasurement", [this] { UpdateMeteringControls(); });
    hook("catIsBalance", [this] { UpdateStockControls(); });
    hook("catIsStockReceive", [this] { UpdateStockControls(); });
    hook("catIsStockMove", [this] { UpdateStockControls(); });
    hook("catDefault_ccId", [this] { DefaultComponentChange(); });
}

// Starts from a clean state: all rows hidden and the component editor unlocked, so nothing of the
// previous component's layout remains. LocalizeForRecordType then sets up the layout for the
// present component.
void TfrmCatItemBaseEdit::ShowControlsForComponent() {
    const TkvMainFormUpdate update;
    HideEditorRows(m_editors, m_labels);
    SetEditorReadOnly(QStringLiteral("catDefaultCCLook"), false);
    const QVariant component = FieldValue(QStringLiteral("catDefault_ccId"));
    LocalizeForRecordType(*this, component, IsInserting());
    // Comes after the layout so that it has the last word: these fields stay locked whatever the
    // component's layout did.
    for (const char* field :
         {"eitWhoInserted", "eitWhenInserted", "eitWhoUpdated", "eitWhenUpdated", "DefaultProducer"})
        SetEditorReadOnly(QString::fromLatin1(field), true);
}

// Applying defaults can set fields, the component among them, and so fire this handler again; the
// flag cuts that short, and the scope guard resets it even after an exception. Defaults are
// applied only while inserting, so changing the component of an existing item changes the layout
// but does not refill its values.
void TfrmCatItemBaseEdit::DefaultComponentChange() {
    if (m_componentChanging) return;
    m_componentChanging = true;
    kvp::ScopeExit done([this] { m_componentChanging = false; });
    ShowControlsForComponent();
    if (IsInserting()) m_edit->ApplyDefaultValues(true);
}

// Returns the text in the second column of the first row. A blank key, no row or fewer than two
// columns all give an empty hint.
QString TfrmCatItemBaseEdit::PathHint(const QString& ASql, const QVariant& AKey) {
    if (VarIsBlank(AKey)) return QString();
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(ASql, {App()->GetLangID(), DB()->VarToSQL(AKey)}), false, true));
    ds->open();
    return ds->isEmpty() || ds->fields().size() < 2 ? QString() : VarToStr(ds->fields().at(1)->value());
}

// Closes the list before changing its statement and opens it again afterwards. On a shared list
// the change is seen by its other users too.
void TfrmCatItemBaseEdit::RepointList(kvdata::DataSet* AList, const QString& ASql) {
    if (!AList) return;
    AList->close();
    if (IkvDS* ds = AsDS(AList, true)) ds->SetSQL(ASql);
    AList->open();
}

// Has to follow whatever may change the group or location key: opening, a new record, clearing and
// a value returned from a list form. The path lists are re-pointed first, because the editors told
// to refresh afterwards read their text from them.
void TfrmCatItemBaseEdit::RefreshPaths() {
    if (!EditData() || !EditData()->isActive()) return;
    IkvDomainGlobals* globals = DomainGlobals();
    const int lang = App()->GetLangID();
    RepointList(m_groupPaths.get(), Format(catitemsql::GroupPathSql,
                                           {DB()->VarToSQL(FieldValue(QStringLiteral("cat_catgId"))), lang,
                                            globals ? globals->GroupPathType() : kvDefaultGroupPathType}));
    RepointList(m_locationPaths.get(),
                Format(catitemsql::LocationPathSql,
                       {DB()->VarToSQL(FieldValue(QStringLiteral("cat_catlId"))), lang,
                        globals ? globals->LocationPathType() : kvDefaultLocationPathType}));
    // The path texts are looked up again: their editors show them.
    for (const char* lookup : {"cat_catgLook", "cat_catlLook"})
        if (kvdata::Field* f = EditData()->findField(QString::fromLatin1(lookup)))
            emit m_source->dataChanged(f);
    m_groupHint = PathHint(catitemsql::GroupHintSql, FieldValue(QStringLiteral("cat_catgId")));
    if (QWidget* group = EditorOf(QStringLiteral("cat_catgLook"))) group->setToolTip(m_groupHint);
    // Field handlers run on a change of value, so a record that was merely opened gets its
    // metering and stock controls set here.
    UpdateMeteringControls();
    UpdateStockControls();
}

void TfrmCatItemBaseEdit::CloseRecord() {
    if (m_edit) m_edit->Close();
}

void TfrmCatItemBaseEdit::SetReadOnly(bool AReadOnly) {
    m_hostReadOnly = AReadOnly;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (auto* editor = qobject_cast<TkvCustomEdit*>(it.value())) editor->KitSetLinkReadOnly(AReadOnly);
}

bool TfrmCatItemBaseEdit::IsInserting() {
    return EditData() && EditData()->isInserting();
}

bool TfrmCatItemBaseEdit::IsEditing() {
    return EditData() && EditData()->isEditing();
}

void TfrmCatItemBaseEdit::HandleNotify(const QString&, QObject*, bool&) {}

// Leaves quietly, without marking a failure, when nothing is being edited. Abort is absorbed here,
// while other exceptions go on to the caller.
void TfrmCatItemBaseEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    if (!IsEditingOrInserting()) return;
    // What the focused editor still holds goes into the record first.
    EditData()->updateRecord();
    bool posted = false;
    try {
        posted = m_edit->DS()->PostChanges();
    } catch (const kvp::Abort&) {
        // A check refused the record and said why; the user's values stay in the editors.
    }
    // A post that returned true but left the record in edit or insert mode also counts as failed.
    if ((!posted || IsEditingOrInserting()) && ASaveInfo) ASaveInfo->Failed = true;
}

void TfrmCatItemBaseEdit::CancelRecord() {
    if (IsEditingOrInserting()) m_edit->DS()->CancelChanges(false);
}

// Reads the key from the loaded record, so it is Null when no dataset or key field is there.
QVariant TfrmCatItemBaseEdit::GetKeyValue() {
    return FieldValue(QStringLiteral("catId"));
}

QVariant TfrmCatItemBaseEdit::GetFieldValue(const QString& AFieldName) {
    return FieldValue(AFieldName);
}

bool TfrmCatItemBaseEdit::FieldExists(const QString& AFieldName) {
    return EditData() && EditData()->findField(AFieldName);
}

// Only the group editor is handled; for other controls the registry's choice stands. The default
// component names the list form to open, compared without regard to case: with forms "frmA" and
// "frmB" and the name "FRMB", AIndex becomes 1.
void TfrmCatItemBaseEdit::ChooseFormToCall(QWidget* AControl, const QStringList& AForms, bool& AHandled,
                                           int& AIndex) {
    if (AControl != EditorOf(QStringLiteral("cat_catgLook"))) return;
    const int registryChoice = AIndex;
    AHandled = true;
    // Stays the answer when there is no component, no component list or no list form name: the
    // call counts as handled with no form picked.
    AIndex = -1;
    const QVariant component = FieldValue(QStringLiteral("catDefault_ccId"));
    kvdata::DataSet* components = DomainGlobals() ? DomainGlobals()->ComponentsLookup() : nullptr;
    if (VarIsBlank(component) || !components) return;
    const QString listForm = VarToStr(
        components->lookup(QStringLiteral("ccId"), {component}, QStringLiteral("cistCatgListFormName")));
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

// Narrows a list while it is dropped down and restores it afterwards. The argument order follows
// each statement's placeholders and differs between them: groups take the stand type before the
// language, components and units after it.
void TfrmCatItemBaseEdit::LookupStateChanged(QWidget* AControl, bool AActive) {
    if (!AControl || !EditData() || !EditData()->isActive()) return;
    const int lang = App()->GetLangID();
    IkvDomainGlobals* globals = DomainGlobals();
    const int standType = m_standType.toInt();
    if (AControl == EditorOf(QStringLiteral("catDefaultCCLook"))) {
        kvdata::DataSet* list = globals ? globals->ComponentsLookup() : nullptr;
        // Once closed, the list has to be complete again, since the component's text and its list
        // form name are looked up in it.
        if (!AActive) {
            RepointList(list, Format(catitemsql::AllComponentsSql, {lang}));
        } else if (IsInserting()) {
            // A new item is limited by its stand type alone; for an existing one
            // AllowedComponentsForItems also gets the item's key and supplies the statement.
            RepointList(list, Format(catitemsql::ItemComponentsSql, {lang, standType}));
        } else {
            bool restricted = false;
            QString statement;
            AllowedComponentsForItems(DB()->VarToSQL(FieldValue(QStringLiteral("catId"))),
                                      QString::number(standType), restricted, statement);
            RepointList(list, statement);
        }
    } else if (AControl == EditorOf(QStringLiteral("cat_catgLook"))) {
        // On closing, the list returns to the path of the record's present group, the same
        // statement RefreshPaths uses.
        const int form = globals ? globals->GroupPathType() : kvDefaultGroupPathType;
        RepointList(m_groupPaths.get(),
                    AActive ? Format(catitemsql::StandTypeGroupsSql, {standType, lang, form})
                            : Format(catitemsql::GroupPathSql,
                                     {DB()->VarToSQL(FieldValue(QStringLiteral("cat_catgId"))), lang, form}));
    } else if (AControl == EditorOf(QStringLiteral("catDefaultUOMLook"))) {
        RepointList(globals ? globals->UnitLookup() : nullptr,
                    AActive ? Format(catitemsql::StandTypeUnitsSql, {lang, standType})
                            : Format(catitemsql::AllUnitsSql, {lang}));
    }
}

// Called from the destructor, possibly when the application or database is already gone; then
// there is nothing left to restore.
void TfrmCatItemBaseEdit::RestoreSharedLists() {
    IkvDomainGlobals* globals = DomainGlobals();
    if (!globals || !App() || !HasDB()) return;
    const int lang = App()->GetLangID();
    // Whatever happened while a list was dropped down, the module's lists leave complete.
    for (auto [list, sql] :
         {std::pair{globals->ComponentsLookup(), Format(catitemsql::AllComponentsSql, {lang})},
          std::pair{globals->UnitLookup(), Format(catitemsql::AllUnitsSql, {lang})}}) {
        IkvDS* ds = list ? AsDS(list, true) : nullptr;
        // A list that already has the full statement is not read again. This compares text, so
        // both places must build it from the same constant and language.
        if (!ds || ds->GetSQL() == sql) continue;
        // An exception leaving a destructor would end the program, so errors stop here and the
        // loop goes on to the next list.
        try {
            ds->SetSQL(sql);
            ds->TryRequery(false);
        } catch (...) {
        }
    }
}

// The accepted value may be a new group or location key, so the path texts and hint are read
// again. A refused value changes nothing here.
bool TfrmCatItemBaseEdit::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    const bool accepted = TkvEditForm::ReturnValue(ASource, AFieldName, ACheck);
    if (accepted) RefreshPaths();
    return accepted;
}

} // namespace kv

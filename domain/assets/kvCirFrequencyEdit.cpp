/*
 * Edits one frequency row of a task, with editors whose visibility follows the frequency type.
 * Initialize creates the datasets and bindings, then OpenRecord or NewRecord points the frequency
 * dataset at one key. From there, field-change hooks rearrange the editors, clear values that no
 * longer fit and refresh the meter's unit, comparing against m_lastType and m_lastMeter to ignore
 * repeats. DataSetBeforePost refuses invalid rows by an Abort that SaveRecord turns into a failed
 * save. The unit list is shared with other forms, so LookupStateChanged narrows it only while its
 * popup is open.
 */
#include "domain/assets/kvCirFrequencyEdit.h"

#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvImageComboEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvCirFrequencyStatements.h"
#include "domain/assets/kvEditorBox.h"
#include "domain/assets/kvFieldChangeHook.h"
#include "domain/assets/kvRecordTypeLayout.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/service/kvFormCall.h"
#include "platform/common/Exception.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace kv {

namespace {

const QString kBox = QStringLiteral("scbMain");
const QString kUnitLook = QStringLiteral("cirf_uomLook");
const QString kMeterLook = QStringLiteral("cirfMetricsReadings_cirLook");
const QString kMeterField = QStringLiteral("cirfMetricsReadings_cirId");

using TKind = TkvBoxEditorKind;

struct TEditorDef {
    const char* Field;
    TKind Kind;
    const char* Caption;
};

// The order here is the order of the rows in the box. CreateDataSets walks the same table to bind
// each editor to the field of that name, so a look-up editor is bound to its look-up field and not
// to the key behind it.
const TEditorDef kEditors[] = {
    {"cirfType", TKind::ImageCombo, "Type"},
    {"cirfFrequency", TKind::Number, "Frequency"},
    {"cirfFrequency2", TKind::Number, "Frequency"},
    {"cirf_uomLook", TKind::Lookup, "Period UOM"},
    {"cirfTolerance", TKind::Number, "Tolerance"},
    {"cirfPriority", TKind::Number, "Priority"},
    {"cirfMetricsReadings_cirLook", TKind::Lookup, "Metrics Readings"},
};

struct TTypeDef {
    int Value;
    const char* Text;
};

// In the order the type list offers them.
const TTypeDef kTypes[] = {
    {1, "Time from the last Report"},
    {2, "Time from the last Report without Downtimes"},
    {4, "Time from the last Order"},
    {3, "Meter Reading Value from the last Report"},
    {5, "Meter Reading Value from the last Order"},
    {6, "Measurement Value from the last Report"},
    {7, "Measurement Value from the last Order"},
};

// A blank type reaches this as 0 and is neither calendar nor meter, so it shows neither unit
// editor and passes the checks before posting.
bool IsCalendar(int AType) {
    return AType == 1 || AType == 2 || AType == 4;
}

bool IsMeter(int AType) {
    return AType == 3 || AType == 5 || AType == 6 || AType == 7;
}

} // namespace

// The filter is joined on after formatting, so a percent sign in it is not taken for a
// placeholder. The tail receives the start of tomorrow first and the start of today second: on 10
// March these are 11 March 00:00 and 10 March 00:00. Both are fixed when the text is built, so a
// statement kept past midnight still holds the old day.
QString CirFrequencyMeterListSql(int ALangID, int APathType, const QString& ATaskSql,
                                 const QString& AFilter) {
    const QDate today = QDate::currentDate();
    return Format(cirfsql::MeterListHead, {ALangID, APathType, ATaskSql}) + AFilter +
           Format(cirfsql::MeterListTail, {DB()->DateToSQL(QDateTime(today.addDays(1), QTime(0, 0))),
                                           DB()->DateToSQL(QDateTime(today, QTime(0, 0)))});
}

TfrmCirFrequencyEdit::TfrmCirFrequencyEdit(QWidget* AHost) : TkvEditForm(AHost) {
    BuildControls();
}

TfrmCirFrequencyEdit::~TfrmCirFrequencyEdit() {
    // The editors read the datasets: they go first; the shared unit list leaves complete.
    delete m_scroll;
    m_scroll = nullptr;
    // A null control selects the unit branch of LookupStateChanged and asks for the full list,
    // which covers a form destroyed while its popup is still open.
    LookupStateChanged(nullptr, false);
}

void TfrmCirFrequencyEdit::BuildControls() {
    const TkvEditorBox editorBox = CreateEditorBox(this, kBox);
    m_scroll = editorBox.Scroll;
    QWidget* box = editorBox.Client;
    int row = 0;
    // Both maps are keyed in lower case, and EditorOf and Caption lower the name they look for, so
    // field names match in any case.
    auto add = [&](const QString& AField, QWidget* AEditor, const QString& ACaption) {
        m_editors.insert(AField.toLower(), AEditor);
        m_labels.insert(AField.toLower(), editorBox.AddRow(row++, AEditor, ACaption));
    };
    for (const TEditorDef& def : kEditors) {
        const QString field = QString::fromLatin1(def.Field);
        TkvCustomEdit* editor = CreateBoxEditor(def.Kind, box);
        // The prefix test catches both cirfFrequency and cirfFrequency2. The format shows up to
        // nine decimals without padding, so 2.5 stays 2.5.
        if (def.Kind == TKind::Number && field.startsWith(QStringLiteral("cirfFrequency")))
            editor->Properties()->setProperty("DisplayFormat", QStringLiteral("0.#########"));
        if (def.Kind == TKind::Lookup) {
            // Button 1 calls the form registered for the field (the unit list, the machinery tree).
            editor->Properties()->Buttons().Add(TkvEditButton::bkEllipsis);
            editor->Properties()->OnButtonClick = [this](QObject* AEditor, int AIndex) {
                ButtonClick(AEditor, AIndex);
            };
            // Opening the popup narrows the list to what may be chosen now, and closing it brings
            // the wider list back.
            editor->Properties()->OnInitPopup = [this, editor](QObject*) {
                LookupStateChanged(editor, true);
            };
            editor->Properties()->OnCloseUp = [this, editor](QObject*) { LookupStateChanged(editor, false); };
        }
        editor->setObjectName(kBox + field);
        add(field, editor, QString::fromLatin1(def.Caption));
    }
    // This editor is not in kEditors, so it is never bound to the data: ShowMeterUnit writes its
    // text, and nothing in it is saved with the row.
    m_catUom = new TkvMaskEdit(box);
    m_catUom->setObjectName(QStringLiteral("edCatUom"));
    add(QStringLiteral("edCatUom"), m_catUom, QString());
    editorBox.Grid->setRowStretch(row, 1);
}

QWidget* TfrmCirFrequencyEdit::EditorOf(const QString& AFieldName) const {
    return m_editors.value(AFieldName.toLower());
}

kvdata::DataSet* TfrmCirFrequencyEdit::FrequencyData() const {
    return m_frequency ? m_frequency->GetDataSet() : nullptr;
}

// The meter list is created first because a look-up field of the frequency dataset refers to it.
// The frequency statement starts with NULL for its key, and PointAt puts the real one in.
void TfrmCirFrequencyEdit::CreateDataSets() {
    m_meters.reset(DB()->CreateDataSet(MeterListSql(cirfsql::MeterListAny), false, true));
    m_meters->setKeyFields(QStringLiteral("cirId"));
    m_frequency = std::make_unique<TkvDataSet>(Format(cirfsql::FrequencySql, {QStringLiteral("NULL")}),
                                               QStringLiteral("cirfId"), true, 0, QString(), true);
    m_frequency->setObjectName(QStringLiteral("dstFrequency"));
    m_frequency->CreateFields();
    if (IkvDomainGlobals* globals = DomainGlobals(); globals && globals->UnitLookup())
        m_frequency->AddLookupOn(kUnitLook, QStringLiteral("cirf_uomId"), globals->UnitLookup(),
                                 QStringLiteral("uomId"), QStringLiteral("lntShortCut;lntShortText"),
                                 QVariant());
    m_frequency->AddLookupOn(kMeterLook, kMeterField, m_meters.get(), QStringLiteral("cirId"),
                             QStringLiteral("CirPath"), QVariant());
    IkvDEO* deo = m_frequency->DEO();
    deo->SetOnAfterInsertLate([this](kvdata::DataSet*) { DataSetAfterInsert(); });
    deo->SetOnBeforePostLate([this](kvdata::DataSet*) { DataSetBeforePost(); });
    deo->SetOnBeforeOpenLate([this](kvdata::DataSet*) {
        // The list follows the task on every opening.
        m_meters->close();
        // The statement has the task written into it, so it must be built anew and cannot just be
        // run again. OpenRecord therefore settles m_ownTask before it calls PointAt.
        if (IkvDS* ds = AsDS(m_meters.get())) ds->SetSQL(MeterListSql(cirfsql::MeterListAny));
        m_meters->open();
    });
    deo->SetOnAfterOpenLate([this](kvdata::DataSet*) { HookFieldChanges(); });
    m_source = std::make_unique<kvdata::DataSource>(m_frequency->GetDataSet());
    m_source->setObjectName(QStringLiteral("srcEditDst"));
    WatchEditState(m_source.get());
    for (const TEditorDef& def : kEditors) {
        const QString field = QString::fromLatin1(def.Field);
        static_cast<TkvCustomEdit*>(EditorOf(field))->SetDataBinding(m_source.get(), field);
    }
}

bool TfrmCirFrequencyEdit::Initialize() {
    CreateDataSets();
    QWidget* typeCombo = EditorOf(QStringLiteral("cirfType"));
    // The combo stores the type's value and not its position: the fourth entry, the meter reading
    // from the last report, stores 3.
    for (const TTypeDef& type : kTypes)
        Tools()->AddImageComboItem(typeCombo, type.Value, QString::fromLatin1(type.Text), 0);
    return TkvEditForm::Initialize();
}

// True only when the host sits in a container under another form. MasterValue relies on this test
// before it follows Host() and Container() without checking them again.
bool TfrmCirFrequencyEdit::IsContainerDetail() const {
    TkvMDIForm* host = Host();
    TkvFormContainer* container = host ? host->Container() : nullptr;
    return container && !container->IsMasterForm(host);
}

QVariant TfrmCirFrequencyEdit::MasterValue(const QString& AFieldName) const {
    if (!IsContainerDetail()) return Null();
    return Host()->Container()->GetMasterFieldValue(AFieldName);
}

// In a container the task is the master's current node, read afresh at each call; elsewhere it is
// the one OpenRecord found for the record, or null when none was found.
QVariant TfrmCirFrequencyEdit::TaskNode() const {
    return IsContainerDetail() ? MasterValue(QStringLiteral("cirId")) : m_ownTask;
}

QString TfrmCirFrequencyEdit::MeterListSql(const QString& AFilter) const {
    IkvDomainGlobals* globals = DomainGlobals();
    // A blank task becomes a SQL NULL, so the statement stays well formed before any task is
    // known. Without the domain globals the path type is 0.
    return CirFrequencyMeterListSql(App()->GetLangID(), globals ? globals->MachineryPathType() : 0,
                                    DB()->VarToSQL(VarIsBlank(TaskNode()) ? Null() : TaskNode()), AFilter);
}

QVariant TfrmCirFrequencyEdit::Value(const QString& AFieldName) const {
    kvdata::Field* f = FrequencyData() ? FrequencyData()->findField(AFieldName) : nullptr;
    return f ? f->value() : Null();
}

// Returns 0 for a blank type and when there is no dataset yet, so callers can test the kind
// without a null check.
int TfrmCirFrequencyEdit::Type() const {
    const QVariant type = Value(QStringLiteral("cirfType"));
    return VarIsBlank(type) ? 0 : type.toInt();
}

void TfrmCirFrequencyEdit::PointAt(const QVariant& AKey) {
    m_frequency->SetSQL(Format(cirfsql::FrequencySql, {DB()->VarToSQL(AKey)}));
    m_frequency->Requery(false);
}

bool TfrmCirFrequencyEdit::OpenRecord(TkvParams* AParams) {
    const QVariant key = AParams->GetValue(QStringLiteral("ID"));
    // Outside a container the record names its own task.
    m_ownTask = Null();
    if (!IsContainerDetail()) {
        QVariant task;
        if (DB()->QueryVariant(Format(cirfsql::TaskOfFrequencySql, {DB()->VarToSQL(key)}), task))
            m_ownTask = task;
    }
    PointAt(key);
    if (FrequencyData()->isEmpty()) {
        Prompt(QStringLiteral("Editing record not found."), mtInformation, {mbOK});
        return false;
    }
    // The stored values become the base for later comparisons: with type 1 on file, picking 3
    // counts as a change, while a repeated notice of 1 does not.
    m_lastType = Value(QStringLiteral("cirfType"));
    m_lastMeter = Value(kMeterField);
    ArrangeControls();
    ShowMeterUnit();
    return true;
}

bool TfrmCirFrequencyEdit::NewRecord(TkvParams*) {
    // Only a task has frequencies; outside a container there is no task to give the new row.
    if (!IsContainerDetail() || VarToStr(MasterValue(QStringLiteral("cc_cistId"))) != QStringLiteral("7")) {
        Prompt(QStringLiteral("Frequency setting is valid for tasks only."), mtInformation, {mbOK});
        return false;
    }
    // No stored row has a freshly made key, so PointAt gives an empty dataset and the appended row
    // is the only one in it. The key is then written into the row itself, and DataSetAfterInsert
    // supplies the task.
    const QString key = GuidWithoutDashes();
    PointAt(key);
    m_frequency->DS()->AppendRecord();
    if (kvdata::Field* f = FrequencyData()->findField(QStringLiteral("cirfId"))) f->setValue(key);
    ArrangeControls();
    ShowMeterUnit();
    return true;
}

void TfrmCirFrequencyEdit::DataSetAfterInsert() {
    if (IsContainerDetail())
        if (kvdata::Field* f = FrequencyData()->findField(QStringLiteral("cirf_cirId")))
            f->setValue(MasterValue(QStringLiteral("cirId")));
}

// Never returns: the Abort leaves DataSetBeforePost at once, so the first failed check is the only
// one reported.
void TfrmCirFrequencyEdit::Refuse(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
    throw kvp::Abort();
}

// Gives the label's present text for use in a message, so that the user reads the name shown on
// the form: "&Metrics Readings:" becomes "Metrics Readings". One closing colon is cut, and a field
// without a label gives an empty text.
QString TfrmCirFrequencyEdit::Caption(const QString& AFieldName) const {
    const QLabel* label = m_labels.value(AFieldName.toLower());
    QString text = label ? label->text() : QString();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text;
}

void TfrmCirFrequencyEdit::DataSetBeforePost() {
    const int type = Type();
    const QString missing = QStringLiteral("These database fields must be filled:") + QStringLiteral("\r\n");
    // One calendar-time frequency per task, whether the row is new or changes its type.
    if (IsCalendar(type)) {
        QVariant task = Value(QStringLiteral("cirf_cirId"));
        // A row that does not carry its task yet is counted against the task the form stands on.
        if (VarIsBlank(task)) task = TaskNode();
        if (DB()->QueryInteger(
                Format(cirfsql::CalendarCountSql,
                       {DB()->VarToSQL(task), DB()->VarToSQL(Value(QStringLiteral("cirfId")))})) > 0)
            Refuse(QStringLiteral("Unable to add more than one frequency of type Calendar Time."));
    }
    // The field named in the message is the look-up the user sees, although the test is on the key
    // behind it. A calendar row without a unit is told that "Period UOM" must be filled, or
    // whatever its label says at the time.
    if (IsMeter(type) && VarIsBlank(Value(kMeterField))) Refuse(missing + Caption(kMeterLook));
    if (IsCalendar(type) && VarIsBlank(Value(QStringLiteral("cirf_uomId"))))
        Refuse(missing + Caption(kUnitLook));
}

// A row that is not being edited counts as saved, with Failed left alone. A post that reports
// success but leaves the row in edit is still a failure. Errors other than Abort pass on to the
// caller.
void TfrmCirFrequencyEdit::SaveRecord(TkvSaveInfo* ASaveInfo) {
    kvdata::DataSet* ds = FrequencyData();
    if (!ds || !ds->isEditingOrInserting()) return;
    try {
        if (!m_frequency->DS()->PostChanges() || ds->isEditingOrInserting()) ASaveInfo->Failed = true;
    } catch (const kvp::Abort&) {
        // A refused check has said why; the record stays as the user left it.
        ASaveInfo->Failed = true;
    }
}

void TfrmCirFrequencyEdit::CancelRecord() {
    if (FrequencyData() && FrequencyData()->isEditingOrInserting()) FrequencyData()->cancel();
}

// Works from the key in AParams and not from the open row, so no record has to be loaded. A
// database error is shown as a warning and gives false; an Abort is passed on without a message.
bool TfrmCirFrequencyEdit::DeleteRecord(TkvParams* AParams) {
    try {
        DB()->ExecSQL(Format(cirfsql::DeleteSql, {DB()->VarToSQL(AParams->GetValue(QStringLiteral("ID")))}),
                      true, true);
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        Prompt(QString::fromUtf8(e.what()), mtWarning, {mbOK});
        return false;
    }
    return true;
}

void TfrmCirFrequencyEdit::CloseRecord() {
    if (m_frequency) m_frequency->Close();
}

// The switch is made on the data source, so it reaches the bound editors together. Before
// Initialize there is no source and the call does nothing.
void TfrmCirFrequencyEdit::SetReadOnly(bool AReadOnly) {
    if (m_source) Tools()->SetDataSourceReadOnly(m_source.get(), AReadOnly);
}

bool TfrmCirFrequencyEdit::IsInserting() {
    return FrequencyData() && FrequencyData()->isInserting();
}

bool TfrmCirFrequencyEdit::IsEditing() {
    return FrequencyData() && FrequencyData()->isEditing();
}

QVariant TfrmCirFrequencyEdit::GetKeyValue() {
    return Value(QStringLiteral("cirfId"));
}

QVariant TfrmCirFrequencyEdit::GetFieldValue(const QString& AFieldName) {
    return Value(AFieldName);
}

bool TfrmCirFrequencyEdit::FieldExists(const QString& AFieldName) {
    return FrequencyData() && FrequencyData()->findField(AFieldName);
}

// The unit text is made read-only because it only mirrors the chosen meter. For the two look-ups
// afStyled is added to the access flags they have, so rights set earlier are kept.
void TfrmCirFrequencyEdit::HandleNotify(const QString& AEvent, QObject*, bool& AHandled) {
    if (AEvent != QStringLiteral("can_AfterLocalize")) return;
    AHandled = true;
    m_catUom->KitSetReadOnly(true);
    for (const QString& look : {kUnitLook, kMeterLook})
        if (auto* access = dynamic_cast<IkvControlAccess*>(EditorOf(look)))
            access->SetAccess(access->GetAccess() | afStyled);
}

void TfrmCirFrequencyEdit::ArrangeControls() {
    // m_arranging stops a second pass when showing or localizing the editors leads back here.
    if (!FrequencyData() || !FrequencyData()->isActive() || m_arranging) return;
    m_arranging = true;
    kvp::ScopeExit arranged([this] { m_arranging = false; }); // after the main form's update ends
    const TkvMainFormUpdate update;
    // Rows are hidden first, so that an editor used only by the previous type does not stay on
    // screen; the layout of the present type is applied after that.
    HideEditorRows(m_editors, m_labels);
    LocalizeForRecordType(*this, Value(QStringLiteral("cirfType")), IsInserting());
    // The period unit belongs to calendar time, the reading unit to meters, whatever the layout says.
    const int kind = Type();
    // This must follow the layout call, as it overrides the layout for these two rows. Type 1
    // shows the period unit and hides the meter's, type 3 does the reverse, and a blank type hides
    // both.
    for (auto [field, shown] :
         {std::pair{kUnitLook, IsCalendar(kind)}, std::pair{QStringLiteral("edCatUom"), IsMeter(kind)}}) {
        EditorOf(field)->setVisible(shown);
        m_labels.value(field.toLower())->setVisible(shown);
    }
}

// The text starts empty and is always written, so a cleared meter or one without a unit does not
// leave the previous unit on show.
void TfrmCirFrequencyEdit::ShowMeterUnit() {
    const QVariant meter = Value(kMeterField);
    QString unit;
    if (!VarIsBlank(meter)) {
        QVariant value;
        if (DB()->QueryVariant(Format(cirfsql::MeterUnitSql, {DB()->VarToSQL(meter), App()->GetLangID()}),
                               value))
            unit = VarToStr(value);
    }
    m_catUom->SetEditValue(unit);
}

void TfrmCirFrequencyEdit::HookFieldChanges() {
    // The fields live as long as the dataset: hooked at the first opening only.
    if (m_hooked) return;
    m_hooked = true;
    kvdata::DataSet* ds = FrequencyData();
    auto hook = [ds](const QString& AField, std::function<void()> AHandler) {
        ChainFieldChange(ds, AField, std::move(AHandler));
    };
    hook(QStringLiteral("cirfType"), [this] { FrequencyTypeChanged(); });
    hook(kMeterField, [this] { MeterNodeChanged(); });
}

// A field that is null already is left alone, which avoids a needless change notice to the hooks.
void TfrmCirFrequencyEdit::ClearField(const QString& AFieldName) {
    if (kvdata::Field* f = FrequencyData()->findField(AFieldName); f && !f->isNull()) f->setValue(Null());
}

void TfrmCirFrequencyEdit::FrequencyTypeChanged() {
    // The layout is renewed for a change outside editing too; only the clearing below needs a row
    // in edit.
    ArrangeControls();
    if (!FrequencyData()->isEditingOrInserting()) return;
    const QVariant type = Value(QStringLiteral("cirfType"));
    // Values compare as text, so a number 3 and a text "3" are the same type. A change within one
    // kind, such as 1 to 2, still counts and clears the unit.
    if (VarToStr(type) == VarToStr(m_lastType)) return;
    // Remembered before the fields are cleared, because each clearing can fire handlers of its
    // own. Emptying the meter runs MeterNodeChanged, which sees a blank meter, asks nothing and
    // empties the unit text.
    m_lastType = type;
    // Another kind of frequency: the unit and the meter of the old one no longer apply.
    ClearField(kMeterField);
    ClearField(QStringLiteral("cirf_uomId"));
}

void TfrmCirFrequencyEdit::MeterNodeChanged() {
    const QVariant meter = Value(kMeterField);
    if (VarToStr(meter) == VarToStr(m_lastMeter)) return;
    m_lastMeter = meter;
    // The path question concerns a meter picked during editing. A cleared meter, or a change
    // outside editing, goes straight to refreshing the unit.
    if (FrequencyData()->isEditingOrInserting() && !VarIsBlank(meter)) {
        const bool onPath =
            DB()->QueryInteger(
                Format(cirfsql::MeterOnPathSql, {DB()->VarToSQL(meter), DB()->VarToSQL(TaskNode())})) > 0;
        // A count of 0 means off the path and brings up the question; 1 or more is accepted
        // silently. An answer other than Yes, closing the prompt included, drops the meter.
        if (!onPath &&
            Prompt(
                QStringLiteral("Selected Meter Readings is not on the path of current task. Do you want to "
                               "continue?"),
                mtConfirmation, {mbYes, mbNo}) != mrYes) {
            // Blanked before the field is cleared, so the nested change notice compares blank with
            // blank and stops there. Picking the same meter again later counts as a change and
            // asks again.
            m_lastMeter = QVariant();
            ClearField(kMeterField);
        }
    }
    ShowMeterUnit();
}

// Called with true when a popup opens, with false when it closes, and with a null control by the
// destructor. The unit branch works on the list shared through the domain globals, the meter
// branch on the form's own m_meters.
void TfrmCirFrequencyEdit::LookupStateChanged(QWidget* AControl, bool AActive) {
    IkvDomainGlobals* globals = DomainGlobals();
    // The language comes from the application object, so without one no statement can be built.
    // This matters for the call from the destructor.
    if (!App()) return;
    const int lang = App()->GetLangID();
    const QString name = AControl ? AControl->objectName() : QString();
    if (!AControl || name == kBox + kUnitLook) {
        kvdata::DataSet* list = globals ? globals->UnitLookup() : nullptr;
        IkvDS* ds = list ? AsDS(list, true) : nullptr;
        if (!ds) return;
        const QString full = Format(cirfsql::UnitListSql, {lang});
        const QString sql = AControl && AActive ? Format(cirfsql::UnitChoiceSql, {lang, 1}) : full;
        // The list is already in the wanted state, which spares a query when, for example, the
        // form closes without its popup ever having been opened.
        if (ds->GetSQL() == sql) return;
        ds->SetSQL(sql);
        // A narrowed list that cannot be read gives the full one back: no other form keeps it.
        if (!ds->TryRequery(false) && sql != full) {
            ds->SetSQL(full);
            ds->TryRequery(false);
        }
        return;
    }
    if (name == kBox + kMeterLook && m_meters) {
        const int type = Type();
        // While the popup is open, types 6 and 7 offer measurements and the other types offer
        // readings. Once it closes the filter is lifted again, so the text of a stored meter can
        // be found whatever the type is.
        const QString filter = !AActive                 ? cirfsql::MeterListAny
                               : type == 6 || type == 7 ? cirfsql::MeterListMeasurements
                                                        : cirfsql::MeterListReadings;
        m_meters->close();
        if (IkvDS* ds = AsDS(m_meters.get())) ds->SetSQL(MeterListSql(filter));
        m_meters->open();
    }
}

void TfrmCirFrequencyEdit::ButtonClick(QObject* AEditor, int AIndex) {
    // The look-up's other buttons are not form calls and end here.
    if (AIndex != 1) return;
    if (IkvForms* forms = Forms()) forms->CallFormFromControl(this, AEditor, true);
}

bool TfrmCirFrequencyEdit::BeforeCallForm(const QString&, quint8, bool& AHandled,
                                          IkvFormParamsHandler* AHandler, TkvParams*, QWidget* AControl,
                                          kvdata::Field* AField) {
    // The call of the meter node: from its look-up (whose key field ends in "_cirId").
    const bool meter = AField ? AField->fieldName().endsWith(QStringLiteral("_cirId"), Qt::CaseInsensitive)
                              : AControl && AControl == EditorOf(kMeterLook);
    if (!meter || !AHandler) return true;
    // A meter is read on any node (a component as often as a task): the tree returns every node, and
    // the meter list decides which may drive the frequency.
    AHandler->SetMasterValue(QStringLiteral("ReturnValueFilter"), 1);
    // The tree opens on the meter the row holds now, which is null for a row without one. The next
    // setting keeps the return to a single node, as the field takes one key.
    AHandler->SetMasterValue(QStringLiteral("LocateID"), Value(kMeterField));
    AHandler->SetMasterValue(QStringLiteral("MultiReturnAllowed"), false);
    AHandler->SetMasterValue(QStringLiteral("ValidityDate"), QDateTime::currentDateTime());
    AHandler->SetMasterObject(QStringLiteral("LinkContainer"), nullptr);
    AHandled = true;
    return true;
}

} // namespace kv

// The resource editor's controls, datasets, opening, new records, layout and look-up lists.
#include "domain/assets/kvResourceEdit.h"

#include "controls/editors/kvCheckComboBox.h"
#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvImageEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvEditorBox.h"
#include "domain/assets/kvFieldChangeHook.h"
#include "domain/assets/kvLookupListButton.h"
#include "domain/assets/kvRecordTypeLayout.h"
#include "domain/common/kvDomainGlobals.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>

namespace kv {

namespace {

// Object names of the editors are this prefix plus the name in kEditors.
const QString kBox = QStringLiteral("scbMain");
// Parent entity of a new record that has no parent position, or whose parent row is not found.
const char* const kRootEntity = "E68277CAD2BC47DEBF75ED65E2C7C73A";
// One row spans the position, its entity, the resource and its text. %0 is the language and %1 a
// finished SQL literal. The joins are inner, so a resource without a text in that language yields
// no row at all.
const char* const kEditSql =
    "SELECT * FROM EntityItem INNER JOIN EI2EI ON eitID=e2e_eitID INNER JOIN Resources ON resId=e2e_eitID "
    "INNER "
    "JOIN _LangText ON resId=lntObjectID AND lnt_obtID=123 AND lnt_lngID=%0:d WHERE e2eID=%1:s";
// LookupStateChanged appends its own WHERE to this text, so it must not end in a condition or an
// ORDER BY.
const char* const kSubjectsSql =
    "SELECT subId,subName,subShortName,subVatRegisterCode,subOrgCode FROM Subjects";
// The unfiltered component list, put back when the component popup closes.
const char* const kAllComponentsSql =
    "SELECT RC.*,[_LangText].* FROM ResComponent RC INNER JOIN _LangText ON RC.rcLangTextId = "
    "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=122 AND [_LangText].lnt_lngID=%d";

using TKind = TkvBoxEditorKind;

struct TEditorDef {
    const char* Name;  // after "scbMain"
    const char* Field; // bound field; empty: not bound
    TKind Kind;
    const char* Caption;
};

// The order here is the order of the rows on the form. BuildControls finds the places of the two
// bevels by the names lntShortCut and r_subLOOK, and other methods fetch editors by name, so
// renaming an entry means changing those places too.
const TEditorDef kEditors[] = {
    {"r_rcLOOK", "r_rcLOOK", TKind::Lookup, "Component"},
    {"lntShortCut", "lntShortCut", TKind::Text, "Shortcut"},
    {"lntShortText", "lntShortText", TKind::Text, "Name"},
    {"e2eFrom", "e2eFrom", TKind::Date, "Validity date from"},
    {"e2eTo", "e2eTo", TKind::Date, "Validity date till"},
    {"r_cocLook", "r_cocLook", TKind::Lookup, "Cost center"},
    {"e2eRowNo", "e2eRowNo", TKind::Text, "Row no"},
    {"r_subLOOK", "r_subLOOK", TKind::Lookup, "Subject name"},
    {"SubOrgCodeLook", "SubOrgCodeLook", TKind::Display, "Organization code"},
    {"subShortNameLook", "SubShortNameLook", TKind::Display, "Subject code"},
    {"SubVatRegisterCodeLook", "SubVatRegisterCodeLook", TKind::Display, "VAT register code"},
    {"resSubBinding", "resSubBinding", TKind::Check, "Copy from subjects"},
    {"resImage", "resImage", TKind::Image, "Photo"},
    {"resCode", "resCode", TKind::Text, "Code"},
    {"resBarCode", "resBarCode", TKind::Text, "Bar code"},
    {"r_usgLook", "r_usgLook", TKind::Lookup, "Login"},
    {"rKiosekBtns", "", TKind::CheckCombo, "Forbidden Kiosek buttons"},
};

// Null and blank count as false.
bool IsTrue(const QVariant& AValue) {
    return !VarIsBlank(AValue) && AValue.toBool();
}

} // namespace

TfrmResourceEdit::TfrmResourceEdit(QWidget* AHost) : TkvEditForm(AHost) {
    BuildControls();
}

// The body runs before the members are destroyed, so deleting the scroll box here takes the
// editors away while the datasets held by unique_ptr still exist.
TfrmResourceEdit::~TfrmResourceEdit() {
    // The editors read the datasets: they go first.
    delete m_scroll;
    m_scroll = nullptr;
}

// Runs in the constructor, when no dataset exists yet; the editors are bound later, in
// CreateDataSets.
void TfrmResourceEdit::BuildControls() {
    const TkvEditorBox box = CreateEditorBox(this, kBox);
    m_scroll = box.Scroll;
    m_box = box.Client;
    QGridLayout* grid = box.Grid;
    m_path = new QLabel(m_box);
    m_path->setObjectName(QStringLiteral("lblPath"));
    QFont bold(QStringLiteral("Calibri"));
    bold.setBold(true);
    m_path->setFont(bold);
    m_path->setWordWrap(true);
    grid->addWidget(m_path, 0, 0, 1, 2);
    // Row 0 belongs to the path label. Bevels and editors draw from this one counter, so a bevel
    // pushes the editors after it down by one.
    int row = 1;
    auto bevel = [&](const char* AName) {
        auto* line = new QFrame(m_box);
        line->setObjectName(QString::fromLatin1(AName));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        grid->addWidget(line, row++, 0, 1, 2);
        return line;
    };
    // Traced from the top: r_rcLOOK takes row 1, Bevel1 row 2, lntShortCut row 3, and so on to
    // e2eRowNo in row 8, Bevel2 in row 9 and r_subLOOK in row 10.
    for (const TEditorDef& def : kEditors) {
        if (QLatin1String(def.Name) == QLatin1String("lntShortCut")) m_bevel1 = bevel("Bevel1");
        if (QLatin1String(def.Name) == QLatin1String("r_subLOOK")) m_bevel2 = bevel("Bevel2");
        const QString name = QString::fromLatin1(def.Name);
        TkvCustomEdit* editor = CreateBoxEditor(def.Kind, m_box);
        editor->setObjectName(kBox + name);
        QLabel* label = box.AddRow(row++, editor, QString::fromLatin1(def.Caption));
        // Keys are lower case, and EditorOf and LabelOf lower the name they look up, so the mixed
        // spelling of the field names does not matter.
        m_editors.insert(name.toLower(), editor);
        m_labels.insert(name.toLower(), label);
        if (def.Kind == TKind::Image) {
            m_photo = static_cast<TkvDBImage*>(editor);
            m_photo->setMinimumHeight(120);
            // Pictures are kept as JPEG, whatever the user pastes.
            m_photo->ImageProperties()->GraphicClassName = QStringLiteral("JPEG");
            m_photo->ImageProperties()->OnAssignPicture = [this](QObject*) { PhotoAssigned(); };
            // A key press goes to the widget that has the focus, which may be a child of the photo
            // editor, so the filter sits on the children as well as on the editor itself.
            for (QWidget* inner : m_photo->findChildren<QWidget*>())
                inner->installEventFilter(this);
            m_photo->installEventFilter(this);
        }
        if (def.Kind == TKind::CheckCombo) {
            m_kiosk = static_cast<TkvCheckComboBox*>(editor);
            // This editor has no bound field; the handler carries its ticks to the record.
            m_kiosk->Properties()->OnEditValueChanged = [this](QObject*) { KioskButtonsChanged(); };
        }
    }
    // The empty row after the last editor takes the spare height, which keeps the rows together at
    // the top.
    grid->setRowStretch(row, 1);
}

// Gives null for a name that has no editor.
QWidget* TfrmResourceEdit::EditorOf(const QString& AName) const {
    return m_editors.value(AName.toLower());
}

kvdata::DataSet* TfrmResourceEdit::EditData() const {
    return m_edit ? m_edit->GetDataSet() : nullptr;
}

// A missing dataset, a missing field and a stored null look alike to the caller. This lets the
// layout methods ask for values without checking first.
QVariant TfrmResourceEdit::Value(const QString& AName) const {
    kvdata::Field* f = EditData() ? EditData()->findField(AName) : nullptr;
    return f ? f->value() : Null();
}

// Does nothing when the field is missing. It does not start an edit itself; KioskButtonsChanged
// does that before calling it.
void TfrmResourceEdit::SetValue(const QString& AName, const QVariant& AValue) {
    if (kvdata::Field* f = EditData() ? EditData()->findField(AName) : nullptr) f->setValue(AValue);
}

// Turns a label such as "&Name:" into "Name". The fallback serves when there is no label or
// nothing is left of its text.
QString TfrmResourceEdit::LabelOf(const QString& AName, const QString& AFallback) const {
    const QLabel* label = m_labels.value(AName.toLower());
    QString text = label ? label->text() : QString();
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QLatin1Char(':'))) text.chop(1);
    return text.isEmpty() ? AFallback : text;
}

// The order matters: the subjects come first because lookup fields of the edit dataset point into
// them, the fields exist before they get fill rules, and the editors are bound last, once the data
// source exists.
void TfrmResourceEdit::CreateDataSets() {
    const int lang = App()->GetLangID();
    m_subjects = std::make_unique<TkvDataSet>(QString::fromLatin1(kSubjectsSql), QStringLiteral("subId"),
                                              false, 0, QString(), true);
    m_subjects->Requery(false);
    // A comparison with NULL matches no row, so this query serves only for its columns until
    // OpenRecord or NewRecord sets one with a real key.
    m_edit =
        std::make_unique<TkvDataSet>(Format(QString::fromLatin1(kEditSql), {lang, QStringLiteral("NULL")}),
                                     QStringLiteral("e2eID"), true, 0, QString(), true);
    m_edit->setObjectName(QStringLiteral("dstEdit"));
    m_edit->CreateFields();
    m_edit->SetAutoFill(QStringLiteral("e2eLastUpdated"), 5, QVariant(), false);
    m_edit->SetAutoFill(QStringLiteral("resId"), 0, QVariant(), false);
    // The position and, further down, the text row name resId as their source, in step with the
    // joins of kEditSql.
    m_edit->SetAutoFill(QStringLiteral("e2e_eitID"), 2, QStringLiteral("resId"), false);
    // The same number the join of kEditSql asks for; a text row saved with another one would leave
    // the record out of that query.
    m_edit->SetAutoFill(QStringLiteral("lnt_obtID"), 1, QStringLiteral("123"), false);
    m_edit->SetAutoFill(QStringLiteral("lnt_lngID"), 3, QVariant(), false);
    m_edit->SetAutoFill(QStringLiteral("lntLastUpdated"), 5, QVariant(), false);
    m_edit->SetAutoFill(QStringLiteral("lntObjectID"), 2, QStringLiteral("resId"), false);
    m_edit->SetupEntityItem(QStringLiteral("460"), QStringLiteral("resId"));
    const QString both = QStringLiteral("lntShortCut;lntShortText");
    // These lists come from the domain globals, and a lookup field is added only when its list
    // exists. The subjects are the form's own dataset.
    if (IkvDomainGlobals* globals = DomainGlobals()) {
        if (kvdata::DataSet* list = globals->ResComponentsLookup())
            m_edit->AddLookupOn(QStringLiteral("r_rcLOOK"), QStringLiteral("res_rcId"), list,
                                QStringLiteral("rcId"), both, QVariant());
        if (kvdata::DataSet* list = globals->CostCentreLookup())
            m_edit->AddLookupOn(QStringLiteral("r_cocLook"), QStringLiteral("res_cocId"), list,
                                QStringLiteral("cocId"), both, QVariant());
        if (kvdata::DataSet* list = globals->UserLookup())
            m_edit->AddLookupOn(QStringLiteral("r_usgLook"), QStringLiteral("res_usgID"), list,
                                QStringLiteral("usgId"), QStringLiteral("usgName"), QVariant());
    }
    // All five fields follow res_subId into the subjects, so choosing a subject changes the name,
    // the codes and the VAT number together. SubNameLook has no editor in kEditors.
    for (const auto& [lookup, shown] :
         {std::pair{"r_subLOOK", "subName"}, std::pair{"SubVatRegisterCodeLook", "subVatRegisterCode"},
          std::pair{"SubOrgCodeLook", "subOrgCode"}, std::pair{"SubShortNameLook", "subShortName"},
          std::pair{"SubNameLook", "subName"}})
        m_edit->AddLookup(QString::fromLatin1(lookup), QStringLiteral("res_subId"), m_subjects.get(),
                          QString::fromLatin1(shown), QStringLiteral("subId"));
    IkvDEO* deo = m_edit->DEO();
    deo->SetOnBeforePostLate([this](kvdata::DataSet*) { BeforePost(); });
    // The change handlers are attached after an open, since OpenRecord and NewRecord reopen the
    // dataset with new SQL.
    deo->SetOnAfterOpenLate([this](kvdata::DataSet*) { HookFieldChanges(); });
    m_source = std::make_unique<kvdata::DataSource>(m_edit->GetDataSet());
    m_source->setObjectName(QStringLiteral("srcEditDst"));
    WatchEditState(m_source.get());
    for (const TEditorDef& def : kEditors) {
        // The kiosk buttons have no field here; ShowKioskButtons and KioskButtonsChanged move
        // their value by hand.
        if (!*def.Field) continue;
        auto* editor = static_cast<TkvCustomEdit*>(EditorOf(QString::fromLatin1(def.Name)));
        editor->SetDataBinding(m_source.get(), QString::fromLatin1(def.Field));
    }
    auto* component = static_cast<TkvCustomEdit*>(EditorOf(QStringLiteral("r_rcLOOK")));
    // The popup narrows the very list the lookup field reads its text from, so closing it must
    // bring the full list back, or a component outside the narrowed list could not be shown.
    component->Properties()->OnInitPopup = [this, component](QObject*) {
        LookupStateChanged(component, true);
    };
    component->Properties()->OnCloseUp = [this, component](QObject*) {
        LookupStateChanged(component, false);
    };
    auto* subject = static_cast<TkvCustomEdit*>(EditorOf(QStringLiteral("r_subLOOK")));
    // The subject list is narrowed and restored in the same way, by the record's component.
    subject->Properties()->OnInitPopup = [this, subject](QObject*) { LookupStateChanged(subject, true); };
    subject->Properties()->OnCloseUp = [this, subject](QObject*) { LookupStateChanged(subject, false); };
    for (const char* name : {"r_rcLOOK", "r_cocLook", "r_subLOOK", "r_usgLook"})
        AddLookupListButton(this, static_cast<TkvCustomEdit*>(EditorOf(QString::fromLatin1(name))));
}

// The datasets are made before the base class initializes. The kiosk list is filled whatever the
// base returns, and that result is handed on unchanged.
bool TfrmResourceEdit::Initialize() {
    m_childLists.clear();
    CreateDataSets();
    const bool ok = TkvEditForm::Initialize();
    // The kiosk's buttons: setting 7725, names separated by ";" (empty names skipped).
    const QVariant names = App()->GetParamValue(0, 7725, QDateTime(QDate::currentDate(), QTime(0, 0)));
    // Cleared first, so that a repeated call does not double the items. A setting of "Start;
    // ;Stop" gives two items, Start and Stop, because the blank part is dropped after trimming.
    m_kiosk->CheckComboProperties()->Items.clear();
    for (const QString& part : VarToStr(names).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            m_kiosk->CheckComboProperties()->AddItem(part.trimmed(), part.trimmed());
    return ok;
}

// The handlers write to each other's fields: ComponentChanged clears res_subId, SubjectChanged
// then sets resSubBinding, and BindingChanged answers that. One change of component can therefore
// run through all three.
void TfrmResourceEdit::HookFieldChanges() {
    kvdata::DataSet* ds = EditData();
    auto hook = [ds](const char* AField, std::function<void()> AHandler) {
        ChainFieldChange(ds, QString::fromLatin1(AField), std::move(AHandler));
    };
    hook("res_rcId", [this] { ComponentChanged(); });
    hook("res_subId", [this] { SubjectChanged(); });
    hook("resSubBinding", [this] { BindingChanged(); });
}

// A name without an editor is passed over silently.
void TfrmResourceEdit::SetEditorReadOnly(const QString& AName, bool AReadOnly) {
    if (auto* editor = qobject_cast<TkvCustomEdit*>(EditorOf(AName))) editor->KitSetReadOnly(AReadOnly);
}

// Hides everything, then lets the layout of the component's type show its own editors.
// LocalizeForRecordType calls back into HandleNotify, which restores the bevels and the path, so
// those must be hidden before it runs. Labels are matched to editors afterwards, by isHidden(),
// which tells an editor's own state even while the form is not on screen.
void TfrmResourceEdit::ApplyComponentLayout() {
    if (!EditData() || !EditData()->isActive()) return;
    // Lives to the end of the method, so painting is held through the label and read-only steps
    // too.
    const TkvMainFormUpdate update;
    HideEditorRows(m_editors, m_labels);
    m_bevel1->hide();
    m_bevel2->hide();
    m_path->hide();
    // Drops the lock left by the previous record, so that the check at the end sees only what this
    // layout has set.
    SetEditorReadOnly(QStringLiteral("r_rcLOOK"), false);
    const QVariant component = Value(QStringLiteral("res_rcId"));
    LocalizeForRecordType(*this, component, IsInserting());
    // Labels follow their editors.
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it)
        if (QWidget* editor = m_editors.value(it.key())) it.value()->setVisible(!editor->isHidden());
    auto* combo = qobject_cast<TkvCustomEdit*>(EditorOf(QStringLiteral("r_rcLOOK")));
    // Only a record that is merely being viewed gets the further check with its queries; if the
    // layout has already locked the component, there is nothing to add.
    if (!IsInserting() && !IsEditing() && combo && !combo->KitIsReadOnly()) UpdateComponentReadOnly();
}

// Answers the event LocalizeForRecordType sends. Other events return with AHandled untouched.
void TfrmResourceEdit::HandleNotify(const QString& AEvent, QObject*, bool& AHandled) {
    if (AEvent != QStringLiteral("can_AfterLocalize")) return;
    AHandled = true;
    // A new record without a component has the "-" layout, and the bevels stay hidden until a
    // component is chosen.
    const bool bare = IsInserting() && VarIsBlank(Value(QStringLiteral("res_rcId")));
    m_bevel1->setVisible(!bare);
    m_bevel2->setVisible(!bare);
    // These show the subject's data through lookup fields and are not for typing; the lock is set
    // anew after each localization.
    for (const char* name : {"SubOrgCodeLook", "subShortNameLook", "SubVatRegisterCodeLook"})
        SetEditorReadOnly(QString::fromLatin1(name), true);
    // ApplyComponentLayout hid the path, and this is where it comes back, for a bare new record as
    // well.
    m_path->show();
}

// The component may change only while no subject is set, the resource could be deleted, and no
// position in a structure of group 460 has it as parent. The conditions are tested in that order,
// so the count is queried only when the first two hold.
void TfrmResourceEdit::UpdateComponentReadOnly() {
    const QVariant resource = Value(QStringLiteral("resId"));
    const bool free =
        VarIsBlank(Value(QStringLiteral("res_subId"))) && CanDeleteResource(resource, true) &&
        !DB()->QueryBoolean(Format(
            QStringLiteral("SELECT COUNT(*) FROM EI2EI INNER JOIN [Resources] ON resId=e2eParent_eitID "
                           "INNER JOIN EntityStruct ON e2e_esuID=esuID WHERE resId=%s AND esuGroup=460"),
            {DB()->VarToSQL(resource)}));
    SetEditorReadOnly(QStringLiteral("r_rcLOOK"), !free);
}

// While the names are copied from the subject they cannot be typed over. The tick itself is locked
// without a subject, as there would be nothing to copy from.
void TfrmResourceEdit::ApplyNameReadOnly() {
    const bool bound = IsTrue(Value(QStringLiteral("resSubBinding")));
    SetEditorReadOnly(QStringLiteral("lntShortCut"), bound);
    SetEditorReadOnly(QStringLiteral("lntShortText"), bound);
    SetEditorReadOnly(QStringLiteral("resSubBinding"), VarIsBlank(Value(QStringLiteral("res_subId"))));
}

// Shows the path of the resource at the given position. A blank position or a failed query leaves
// the label empty. Only positions of structure 46001 match, and the language is the second
// argument although it comes first in the text.
void TfrmResourceEdit::ShowPath(const QVariant& AParentPosition) {
    QVariant path;
    if (VarIsBlank(AParentPosition) ||
        !DB()->QueryVariant(
            Format(QStringLiteral("SELECT dbo.GetResPathPri(R.resId,%1:d,2) AS LongPath FROM EI2EI E "
                                  "INNER JOIN [Resources] R ON R.resId=E.e2e_eitID WHERE "
                                  "E.e2e_esuID=46001 AND E.e2eID=%0:s"),
                   {DB()->VarToSQL(AParentPosition), App()->GetLangID()}),
            path))
        path = QString();
    m_path->setText(VarToStr(path));
}

void TfrmResourceEdit::ShowKioskButtons() {
    // Setting the editor's value can fire KioskButtonsChanged, which would put the record into
    // edit mode merely by showing it. The scope guard lifts the flag on the early return too.
    m_kioskQuiet = true;
    kvp::ScopeExit quiet([this] { m_kioskQuiet = false; });
    const QString stored = VarToStr(Value(QStringLiteral("resKiosekBtns")));
    if (stored.isEmpty()) {
        m_kiosk->SetEditValue(Null());
        return;
    }
    // The added separators make the search match whole names: with "Start;Stop" stored, the text
    // is ";Start;Stop;", which contains ";Stop;" but not ";Sto;".
    const QString padded = QStringLiteral(";") + stored + QStringLiteral(";");
    QVariant value = QString();
    const auto& items = m_kiosk->CheckComboProperties()->Items;
    // The value is built up step by step: each turn takes the result of the last one and adds the
    // state of one more item.
    for (int i = 0; i < items.size(); ++i)
        value = m_kiosk->CheckComboProperties()->WithState(
            value, i,
            padded.contains(QStringLiteral(";") + items[i].Shown().trimmed() + QStringLiteral(";")));
    m_kiosk->SetEditValue(value);
}

// Does for the unbound kiosk editor what a data binding does for the others: it starts an edit if
// none is running, then writes the field.
void TfrmResourceEdit::KioskButtonsChanged() {
    if (m_kioskQuiet || !EditData() || !EditData()->isActive()) return;
    if (!EditData()->isEditingOrInserting()) EditData()->edit();
    // The field is rebuilt from the listed items alone, so a stored name that is not among them is
    // gone after the first change.
    QStringList ticked;
    const auto& items = m_kiosk->CheckComboProperties()->Items;
    for (int i = 0; i < items.size(); ++i)
        if (m_kiosk->CheckComboProperties()->IsChecked(m_kiosk->EditValue(), i))
            ticked << items[i].Shown().trimmed();
    // With nothing ticked this stores an empty text, which ShowKioskButtons shows as Null.
    SetValue(QStringLiteral("resKiosekBtns"), ticked.join(QLatin1Char(';')));
}

void TfrmResourceEdit::PhotoAssigned() {
    // Whatever arrived, the stored picture is a JPEG.
    const QVariant bytes = Value(QStringLiteral("resImage"));
    // A cleared photo has nothing to convert.
    if (VarIsBlank(bytes)) return;
    const QByteArray data = bytes.toByteArray();
    // FF D8 opens a JPEG stream, so such data is kept byte for byte and loses no quality to a
    // second compression. It also ends the matter if writing the converted picture calls this
    // handler again.
    if (data.startsWith("\xFF\xD8")) return;
    const QImage image = QImage::fromData(data);
    // Data that Qt cannot decode is left in the field as it is.
    if (image.isNull()) return;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // The field is written only after a successful encoding; otherwise it keeps the picture that
    // arrived.
    if (image.save(&buffer, "JPEG")) SetValue(QStringLiteral("resImage"), jpeg);
}

bool TfrmResourceEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // A paste of something that is no picture leaves the photo as it was, and says so.
    if (AEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(AEvent)->matches(QKeySequence::Paste) &&
        m_photo && m_photo->CanModify() && QApplication::clipboard()->image().isNull()) {
        // Returning true swallows the key, so the photo editor never sees this paste. A read-only
        // photo, or a clipboard that does hold a picture, goes on to the base class.
        Prompt(QStringLiteral("The clipboard holds no picture; the photo is kept."), mtInformation, {mbOK});
        return true;
    }
    return TkvEditForm::eventFilter(AWatched, AEvent);
}

// The flag stops a second run if the steps here, such as the default values, write the component
// again.
void TfrmResourceEdit::ComponentChanged() {
    if (m_componentChanging) return;
    m_componentChanging = true;
    kvp::ScopeExit done([this] { m_componentChanging = false; });
    // The subjects on offer depend on the component, so the old choice is dropped.
    SetValue(QStringLiteral("res_subId"), Null());
    // Defaults go only into a new record; an existing one keeps its values.
    if (IsInserting()) m_edit->ApplyDefaultValues(true);
    ApplyComponentLayout();
    // Comes after the layout, so that the binding decides whether the names are locked.
    ApplyNameReadOnly();
}

// Clearing the subject unticks the copy but leaves the names as they stand. A subject that is
// found ticks it and brings its names; one that is not in the list changes neither.
void TfrmResourceEdit::SubjectChanged() {
    const QVariant subject = Value(QStringLiteral("res_subId"));
    if (VarIsBlank(subject)) {
        SetValue(QStringLiteral("resSubBinding"), false);
    } else if (m_subjects->GetDataSet()->locate(QStringLiteral("subId"), {subject})) {
        SetValue(QStringLiteral("resSubBinding"), true);
        kvdata::DataSet* s = m_subjects->GetDataSet();
        // Copied here as well as in BindingChanged, because a switch from one subject to another
        // finds the tick already set.
        SetValue(QStringLiteral("lntShortCut"), s->fieldByName(QStringLiteral("subShortName")).value());
        SetValue(QStringLiteral("lntShortText"), s->fieldByName(QStringLiteral("subName")).value());
    }
    ApplyNameReadOnly();
}

// Ticking replaces typed names with the subject's; unticking only unlocks them and keeps their
// text.
void TfrmResourceEdit::BindingChanged() {
    ApplyNameReadOnly();
    const QVariant subject = Value(QStringLiteral("res_subId"));
    if (!IsTrue(Value(QStringLiteral("resSubBinding"))) || VarIsBlank(subject)) return;
    if (!m_subjects->GetDataSet()->locate(QStringLiteral("subId"), {subject})) return;
    kvdata::DataSet* s = m_subjects->GetDataSet();
    SetValue(QStringLiteral("lntShortCut"), s->fieldByName(QStringLiteral("subShortName")).value());
    SetValue(QStringLiteral("lntShortText"), s->fieldByName(QStringLiteral("subName")).value());
}

// ID is the key of a position (e2eID), not of the resource. The edit dataset is reopened on it,
// then the layout, locks, path and kiosk ticks are set from the loaded row.
bool TfrmResourceEdit::OpenRecord(TkvParams* AParams) {
    const QVariant id = AParams->GetValue(QStringLiteral("ID"));
    m_edit->SetSQL(Format(QString::fromLatin1(kEditSql), {App()->GetLangID(), DB()->VarToSQL(id)}));
    m_edit->Requery(false);
    // Because of the inner joins this also happens when the position exists but its text in the
    // current language does not.
    if (EditData()->isEmpty()) {
        Prompt(QStringLiteral("Editing record not found."), mtInformation, {mbOK});
        return false;
    }
    m_structure = AParams->GetValue(QStringLiteral("StructID"));
    // The component of the parent resource decides which components the popup offers. At the top
    // there is no parent row, and Null makes LookupStateChanged ask for rules without a superior.
    if (!DB()->QueryVariant(Format(QStringLiteral("SELECT res_rcId FROM EI2EI INNER JOIN [Resources] ON "
                                                  "e2eParent_eitID=resId WHERE e2eID=%s"),
                                   {DB()->VarToSQL(id)}),
                            m_parentComponent))
        m_parentComponent = Null();
    // Remembers the tick as loaded, before the user can change it.
    m_oldBinding = Value(QStringLiteral("resSubBinding"));
    ApplyComponentLayout();
    ApplyNameReadOnly();
    // With ChildNew the path shown is that of the given position itself, otherwise that of its
    // parent.
    ShowPath(IsTrue(AParams->GetValue(QStringLiteral("ChildNew")))
                 ? id
                 : AParams->GetValue(QStringLiteral("ParentID")));
    ShowKioskButtons();
    return true;
}

// Prepares a new position in memory: finds its parent, derives the validity from it, appends a
// record and fills in its links. Only then do the layout methods run, since they ask whether the
// record is being inserted.
bool TfrmResourceEdit::NewRecord(TkvParams* AParams) {
    // The key is made here. Querying by it finds no row, which leaves an open, empty dataset to
    // append to, and the same key then goes into e2eID.
    const QString position = GuidWithoutDashes();
    m_structure = AParams->GetValue(QStringLiteral("StructID"));
    if (VarIsBlank(m_structure)) m_structure = QStringLiteral("46001");
    m_edit->SetSQL(Format(QString::fromLatin1(kEditSql), {App()->GetLangID(), VarToQuotedSQL(position)}));
    m_edit->Requery(false);
    // With ChildNew the given position becomes the parent; without it the new record goes beside
    // that position, under the same parent.
    const QVariant parent = IsTrue(AParams->GetValue(QStringLiteral("ChildNew")))
                                ? AParams->GetValue(QStringLiteral("ID"))
                                : AParams->GetValue(QStringLiteral("ParentID"));
    QVariant from = DomainGlobals() ? DomainGlobals()->DefaultValidityFrom() : QVariant();
    if (VarIsBlank(from)) from = QDateTime(QDate::currentDate(), QTime(0, 0));
    // The end of validity when there is no parent row to take it from.
    QVariant to = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
    QVariant parentEntity = QString::fromLatin1(kRootEntity);
    m_parentComponent = Null();
    if (!VarIsBlank(parent)) {
        std::unique_ptr<kvdata::DataSet> row(DB()->CreateDataSet(
            Format(
                QStringLiteral("SELECT e2e_eitId,e2eFrom,e2eTo,res_rcId FROM EI2EI INNER JOIN [Resources] ON "
                               "resId=e2e_eitID WHERE e2eID=%s"),
                {DB()->VarToSQL(parent)}),
            false, true));
        row->open();
        if (!row->isEmpty()) {
            parentEntity = row->fieldByName(QStringLiteral("e2e_eitId")).value();
            m_parentComponent = row->fieldByName(QStringLiteral("res_rcId")).value();
            const QDateTime parentFrom = row->fieldByName(QStringLiteral("e2eFrom")).asDateTime();
            // The later of the two starts wins. With a default of 1 May, a parent valid from 1
            // July moves the start to 1 July, while one valid from 1 January leaves it at 1 May.
            if (parentFrom.isValid() && parentFrom > from.toDateTime()) from = parentFrom;
            // The end is taken over from the parent as it is.
            to = row->fieldByName(QStringLiteral("e2eTo")).value();
        }
    }
    // The values can be set only once there is a record to hold them.
    m_edit->DS()->AppendRecord();
    SetValue(QStringLiteral("e2eID"), position);
    SetValue(QStringLiteral("e2eParent_e2eID"), VarIsBlank(parent) ? Null() : parent);
    SetValue(QStringLiteral("e2eParent_eitID"), parentEntity);
    SetValue(QStringLiteral("e2e_esuID"), m_structure);
    SetValue(QStringLiteral("e2eFrom"), from);
    SetValue(QStringLiteral("e2eTo"), to);
    // A new record has no earlier tick to compare with.
    m_oldBinding = Null();
    ApplyComponentLayout();
    ApplyNameReadOnly();
    ShowPath(parent);
    ShowKioskButtons();
    return true;
}

void TfrmResourceEdit::CloseRecord() {
    if (m_edit) m_edit->Close();
}

// Uses KitSetLinkReadOnly, while the locks of single editors go through KitSetReadOnly in
// SetEditorReadOnly. Keep the two apart when changing either.
void TfrmResourceEdit::SetReadOnly(bool AReadOnly) {
    for (QWidget* widget : std::as_const(m_editors))
        if (auto* editor = qobject_cast<TkvCustomEdit*>(widget)) editor->KitSetLinkReadOnly(AReadOnly);
}

bool TfrmResourceEdit::IsInserting() {
    return EditData() && EditData()->isInserting();
}

bool TfrmResourceEdit::IsEditing() {
    return EditData() && EditData()->isEditing();
}

void TfrmResourceEdit::CancelRecord() {
    if (m_edit) m_edit->DS()->CancelChanges(false);
}

// The key is that of the position, so one resource standing in two places has two keys.
QVariant TfrmResourceEdit::GetKeyValue() {
    return Value(QStringLiteral("e2eID"));
}

QVariant TfrmResourceEdit::GetFieldValue(const QString& AFieldName) {
    return Value(AFieldName);
}

bool TfrmResourceEdit::FieldExists(const QString& AFieldName) {
    return EditData() && EditData()->findField(AFieldName);
}

// Called when a popup opens (AActive true) and when it closes. Opening swaps in SQL that lists
// only what fits the record; closing restores the full list. It compares the control with the two
// editors it knows and does nothing for others.
void TfrmResourceEdit::LookupStateChanged(QWidget* AControl, bool AActive) {
    if (!AControl || !EditData() || !EditData()->isActive()) return;
    const int lang = App()->GetLangID();
    auto* edit = qobject_cast<TkvCustomEdit*>(AControl);
    IkvDS* list = nullptr;
    if (AControl == EditorOf(QStringLiteral("r_rcLOOK"))) {
        IkvDomainGlobals* globals = DomainGlobals();
        list =
            globals && globals->ResComponentsLookup() ? AsDS(globals->ResComponentsLookup(), true) : nullptr;
        if (!list) return;
        if (!AActive) {
            list->SetSQL(Format(QString::fromLatin1(kAllComponentsSql), {lang}));
            list->Requery(true, true);
            return;
        }
        // Follows "rcrSuperior_rcId" in the SQL: "IS NULL" without a parent component, "=5" for
        // parent component 5.
        const QString parent = VarIsBlank(m_parentComponent)
                                   ? QStringLiteral("IS NULL")
                                   : QStringLiteral("=") + QString::number(m_parentComponent.toInt());
        // Goes into the SQL as a number; text that is no number becomes 0.
        const QString structure = QString::number(VarToStr(m_structure).toInt());
        // A new record has no children yet, so it is enough that the rules allow the component
        // under its parent and that the component belongs to the structure.
        if (IsInserting()) {
            list->SetSQL(Format(
                QStringLiteral(
                    "SELECT RC.*,[_LangText].* FROM (ResComponent RC INNER JOIN ResComponentRule RCR ON "
                    "RC.rcId=RCR.rcrInferior_rcId) INNER JOIN ResComponent2ResStructure C2S ON "
                    "RC.rcId=C2S.rc2rs_rcId INNER JOIN _LangText ON RC.rcLangTextId = "
                    "[_LangText].lntObjectID  WHERE RCR.rcrSuperior_rcId %0:s AND RCR.rcr_rsId=%1:s AND "
                    "C2S.rc2rs_rsId=%1:s AND[_LangText].lnt_obtID=122 AND [_LangText].lnt_lngID=%2:d"),
                {parent, structure, lang}));
        } else {
            // An existing record may have children, so the new component must be able to stand
            // above them. The query collects the superiors that the children's rules name and
            // keeps those whose rules cover as many structures as the children lie in: with
            // children in two structures, a superior with rules for only one is dropped.
            std::unique_ptr<kvdata::DataSet> above(DB()->CreateDataSet(
                Format(
                    QStringLiteral(
                        "SELECT RCR.rcrSuperior_rcId AS rcId FROM ResComponentRule RCR INNER JOIN Resources "
                        "R ON "
                        "RCR.rcrInferior_rcId = R.res_rcId INNER JOIN EI2EI E ON R.resId = E.e2e_eitId WHERE "
                        "E.e2eParent_e2eID=%0:s AND RCR.rcr_rsId=E.e2e_esuID AND RCR.rcrSuperior_rcId IS NOT "
                        "NULL GROUP BY RCR.rcrSuperior_rcId HAVING (SELECT COUNT(DISTINCT E.e2e_esuID) FROM "
                        "EI2EI E WHERE E.e2eParent_e2eID=%0:s) = COUNT(DISTINCT RCR.rcr_rsId)"),
                    {DB()->VarToSQL(Value(QStringLiteral("e2eID")))}),
                false, true));
            above->open();
            QStringList ids;
            for (; !above->eof(); above->next())
                ids << QString::number(above->field(0)->asInteger());
            // Superiors 3 and 7 give "RC.rcId IN (3,7) AND", which stands in front of the next
            // condition. Without children the text is empty and the filter falls away.
            const QString children =
                ids.isEmpty() ? QString()
                              : QStringLiteral("RC.rcId IN (") + ids.join(u',') + QStringLiteral(") AND");
            list->SetSQL(Format(
                QStringLiteral(
                    "SELECT RC.*,[_LangText].* FROM ResComponent RC INNER JOIN ResComponentRule RCR ON "
                    "RC.rcId = RCR.rcrInferior_rcId INNER JOIN ResComponent2ResStructure R2S ON RC.rcId = "
                    "R2S.rc2rs_rcId INNER JOIN _LangText ON RC.rcLangTextId = lntObjectID WHERE %0:s "
                    "RCR.rcrSuperior_rcId %1:s AND RCR.rcr_rsId = %2:s AND R2S.rc2rs_rsId = %2:s AND "
                    "lnt_obtID=122 AND lnt_lngID=%3:d"),
                {children, parent, structure, lang}));
        }
        list->Requery(false, true);
        return;
    }
    if (AControl == EditorOf(QStringLiteral("r_subLOOK"))) {
        list = AsDS(m_subjects->GetDataSet(), true);
        if (!list) return;
        // While open, the list holds subjects tied to no component or to the record's own:
        // component 12 adds "sub_rcId=12", and a record without one compares with 0.
        if (AActive)
            list->SetSQL(Format(
                QString::fromLatin1(kSubjectsSql) + QStringLiteral(" WHERE sub_rcId IS NULL OR sub_rcId=%d"),
                {VarIsBlank(Value(QStringLiteral("res_rcId"))) ? 0
                                                               : Value(QStringLiteral("res_rcId")).toInt()}));
        else
            list->SetSQL(QString::fromLatin1(kSubjectsSql));
        // Needed on closing too: SubjectChanged, BindingChanged and the lookup fields search this
        // same dataset.
        list->Requery(true, true);
    }
    Q_UNUSED(edit);
}

} // namespace kv

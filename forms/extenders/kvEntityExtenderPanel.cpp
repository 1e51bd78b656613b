/*
 * Builds editors from definition rows in the database and keeps the extension row in step with its
 * master record. Load has to succeed first: it creates the extension dataset and the data source
 * the editors share, and while m_ext is null the record methods return at once. Open then selects
 * the row by ID, Append starts one with the defaults, and Post writes a pending row under the
 * master's key. Look-up lists can have parameters fed by master fields: Open fills them all,
 * MasterFieldChanged those of one field.
 */
#include "forms/extenders/kvEntityExtenderPanel.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"
#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvWaitCursor.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterCondition.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {
// A look-up list parameter named with this prefix takes the value of the master field named by
// the rest of its name.
const QString kMasterParamPrefix = QStringLiteral("MDST_");
} // namespace

// Only the empty scroll box is made here; the editors come with Load, which the owner calls
// separately and whose result tells whether there is anything to show.
TkvEntityExtender::TkvEntityExtender(QWidget* AParent, TkvDataSet* AMaster, const QString& AEntityName)
    : m_parent(AParent), m_master(AMaster), m_entityName(AEntityName) {
    m_scroll = new QScrollArea(AParent);
    m_scroll->setObjectName(QStringLiteral("sbxExtender"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_box = new QWidget;
    m_scroll->setWidget(m_box);
    // The box keeps the size Load gives it, so a panel smaller than the fields scrolls instead of
    // squeezing them.
    m_scroll->setWidgetResizable(false);
    if (AParent) {
        // A layout the parent already has is reused, because a widget can hold only one.
        auto* layout = AParent->layout() ? AParent->layout() : new QVBoxLayout(AParent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
    }
    if (m_master) m_master->AddExtender(this);
}

TkvEntityExtender::~TkvEntityExtender() {
    // The master must drop its pointer before this object goes, or it would go on calling a dead
    // extender.
    if (m_master) m_master->RemoveExtender(this);
    m_items.clear();
    // m_parent turns null by itself when the parent widget is destroyed. The scroll box, being its
    // child, has then gone too, and deleting it here would be a second delete.
    if (m_scroll && m_parent) delete m_scroll;
}

QWidget* TkvEntityExtender::ScrollBox() const {
    return m_box;
}

// Brackets each dotted part and doubles a closing bracket inside it, so a name cannot end its own
// quoting: dbo.My]Table becomes [dbo].[My]]Table].
QString TkvEntityExtender::QuoteTableName(const QString& AName) {
    QStringList parts;
    for (QString part : AName.trimmed().split(QLatin1Char('.'))) {
        // A part that is already bracketed is unwrapped first, so quoting a quoted name does not
        // add a second pair.
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')) && part.size() >= 2)
            part = part.mid(1, part.size() - 2).replace(QStringLiteral("]]"), QStringLiteral("]"));
        parts << QLatin1Char('[') + part.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char('.'));
}

QVariant TkvEntityExtender::ParseDefault(int AType, const QString& AText) {
    switch (AType) {
    case Number: {
        bool ok = false;
        // The user's locale is tried first and the C locale second, so with a decimal comma 2,5 is
        // read at the first try. Text that neither can read, empty text included, gives a null
        // value and so no default.
        double d = QLocale().toDouble(AText, &ok);
        if (!ok) d = QLocale::c().toDouble(AText, &ok);
        return ok ? QVariant(d) : QVariant();
    }
    case CheckBox:
        // Only the first character counts: No, false and 0 give false, as does empty text; Yes or
        // 1 gives true. The empty test has to come first, since front() needs a character.
        return !(AText.isEmpty() || QStringLiteral("0FNfn").contains(AText.front()));
    case Date: {
        bool ok = false;
        // A date default is a serial day number, not a written date; text that is not a number
        // gives null.
        double d = QLocale().toDouble(AText, &ok);
        if (!ok) d = QLocale::c().toDouble(AText, &ok);
        return ok ? QVariant(filters::SerialToDateTime(d)) : QVariant();
    }
    default:
        return AText.isEmpty() ? QVariant() : QVariant(AText);
    }
}

bool TkvEntityExtender::Load() {
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(QStringLiteral("SELECT * FROM EntityExtenders WHERE eexIntName=%s"),
                                   {QuoteString(m_entityName)}),
                            false, true));
    ds->open();
    // An unknown or ambiguous name stops here with m_ext still null, which leaves Open, Append,
    // Post and the others without effect.
    if (ds->recordCount() != 1) return false;
    ds->first();
    const QString extenderID = ds->fieldByName(QStringLiteral("eexID")).asString().trimmed();
    m_tableName = ds->fieldByName(QStringLiteral("eexTableName")).asString().trimmed();
    if (m_tableName.isEmpty()) return false;
    // The condition 1=0 matches no row; Open later puts a statement for one ID in its place.
    m_ext = std::make_unique<TkvDataSet>(
        QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(QuoteTableName(m_tableName)), QStringLiteral("ID"),
        true, 0, m_tableName, true);
    m_source = std::make_unique<kvdata::DataSource>(m_ext->GetDataSet());
    // An edit of the extension puts the master into edit too, so saving the master saves both.
    QObject::connect(m_source.get(), &kvdata::DataSource::stateChanged, this, [this] {
        // Only the Edit state is passed on. An extension row in Insert leaves the master's state
        // alone, and a master already in Edit or Insert is not touched again.
        kvdata::DataSet* ext = m_ext->GetDataSet();
        kvdata::DataSet* master = m_master ? m_master->GetDataSet() : nullptr;
        if (ext->state() == kvdata::DataSetState::Edit && master && master->isActive() &&
            master->state() != kvdata::DataSetState::Edit && master->state() != kvdata::DataSetState::Insert)
            master->edit();
    });

    std::unique_ptr<kvdata::DataSet> items(DB()->CreateDataSet(
        Format(
            QStringLiteral(
                "SELECT E.*,L.lntShortText FROM EntityExtenderItems E INNER JOIN _LangText L ON "
                "L.lntObjectID=E.eeiID WHERE E.eei_eexID=%s AND L.lnt_obtID=95 AND L.lnt_lngID=%d ORDER BY "
                "E.eeiOrder"),
            {QuoteString(extenderID), App() ? App()->GetLangID() : 0}),
        false, true));
    // The inner join leaves out an item that has no text in the current language, so such a field
    // gets no editor, default or mandatory check.
    items->open();
    for (items->first(); !items->eof(); items->next()) {
        const int type = items->fieldByName(QStringLiteral("eeiType")).asInteger();
        // A type outside 1 to 6 is skipped here, because AddItem would otherwise give it a plain
        // text editor.
        if (type < Text || type > Memo) continue;
        AddItem(type, items->fieldByName(QStringLiteral("eeiIntName")).asString().trimmed(),
                items->fieldByName(QStringLiteral("lntShortText")).asString(),
                items->fieldByName(QStringLiteral("eeiMandatory")).asBoolean(),
                items->fieldByName(QStringLiteral("eeiDefValue")).asString(),
                items->fieldByName(QStringLiteral("eeiPosition")).asString(),
                items->fieldByName(QStringLiteral("eei_sqcID")).asString().trimmed(),
                items->fieldByName(QStringLiteral("eeiEditable")).asBoolean());
    }
    // The box must reach 10 pixels past the outermost editor, as positions from the definition can
    // lie anywhere. A single text field at its default place ends at 359 across and 26 down, which
    // gives 369 and 36; the width is then raised to the minimum of 375.
    int right = 0, bottom = 0;
    for (const auto& item : m_items) {
        right = std::max(right, item->Editor->geometry().right());
        bottom = std::max(bottom, item->Editor->geometry().bottom());
    }
    m_box->resize(std::max(right + 10, GetWidth()), std::max(bottom + 10, GetHeight()));
    return true;
}

// The widgets belong to m_box, while the Item owns only the list dataset and its source. The data
// source m_source must exist by now, since the editor is bound to it here.
void TkvEntityExtender::AddItem(int AType, const QString& AFieldName, const QString& ACaption,
                                bool AMandatory, const QString& ADefault, const QString& APosition,
                                const QString& AListCommand, bool AEditable) {
    auto item = std::make_unique<Item>();
    item->Type = AType;
    item->FieldName = AFieldName;
    item->Caption = ACaption;
    item->Mandatory = AMandatory;
    item->DefaultValue = ParseDefault(AType, ADefault);
    switch (AType) {
    case Number:
        item->Editor = new TkvDBNumberEdit(m_box);
        break;
    case CheckBox: {
        auto* box = new TkvDBCheckBox(m_box);
        // The separate label shows the caption, so the check box itself gets a blank one.
        if (auto* p = qobject_cast<TkvCheckBoxProperties*>(box->Properties()))
            p->Caption = QStringLiteral(" ");
        item->Editor = box;
        break;
    }
    case Date:
        item->Editor = new TkvDBDateEdit(m_box);
        break;
    case Lookup:
        item->Editor = new TkvDBLookupComboBox(m_box);
        break;
    case Memo:
        item->Editor = new TkvDBMemo(m_box);
        break;
    default:
        item->Editor = new TkvDBMaskEdit(m_box);
        break;
    }
    item->Editor->setObjectName(QStringLiteral("eei") + AFieldName);
    item->Editor->SetDataBinding(m_source.get(), AFieldName);
    // A check box is left without the mandatory style, though GetMissingMandatory still tests its
    // field.
    if (AMandatory && AType != CheckBox) item->Editor->SetAccess(item->Editor->GetAccess() | afStyled);
    // This has to follow the creation of the editor, which SetUpList casts to a look-up combo box.
    if (AType == Lookup && !AListCommand.isEmpty()) SetUpList(*item, AListCommand);
    item->Editor->setEnabled(AEditable);

    // The item is not in m_items yet, so its index equals the number of fields before it: the
    // third field has index 2 and starts at 54 from the top.
    const int index = int(m_items.size());
    QRect r(180, index * 24 + 6, 180, AType == Memo ? 42 : 21);
    // The position text overrides single values of the default rectangle: "Left:400;Width:120"
    // moves the editor and narrows it but keeps its top and height. Parts without a colon, unknown
    // keys and values that are not positive numbers are ignored.
    for (const QString& part : APosition.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        const int colon = p.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const QString key = p.left(colon).trimmed().toLower();
        const int value = p.mid(colon + 1).trimmed().toInt();
        if (value <= 0) continue;
        if (key == QLatin1String("left"))
            r.moveLeft(value);
        else if (key == QLatin1String("top"))
            r.moveTop(value);
        else if (key == QLatin1String("width"))
            r.setWidth(value);
        else if (key == QLatin1String("height"))
            r.setHeight(value);
    }
    item->Editor->setGeometry(r);
    item->Label = new QLabel(ACaption, m_box);
    // The label normally starts 170 pixels left of the editor, so 400 gives 230. An editor nearer
    // the edge than 180 has its label start at 10 and shrink: at 100 the label is 90 wide.
    const int labelLeft = r.left() >= 180 ? r.left() - 170 : 10;
    item->Label->setGeometry(labelLeft, r.top() + 4, r.left() - labelLeft, 17);
    m_items.push_back(std::move(item));
}

// When the command is not found the item keeps a null List, and FillMasterParams then passes over
// it.
void TkvEntityExtender::SetUpList(Item& AItem, const QString& ACommandID) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT * FROM _SqlCommands WHERE sqcID=%s"), {QuoteString(ACommandID)}), false,
        true));
    ds->open();
    if (ds->isEmpty()) return;
    ds->first();
    QString statement = ds->fieldByName(QStringLiteral("sqcCommand")).asString();
    if (Tools()) statement = Tools()->ExpandMacros(statement, nullptr, true);
    AItem.List = std::make_unique<TkvDataSet>(
        statement, ds->fieldByName(QStringLiteral("sqcKeyField")).asString(), false, 0, QString(), true);
    AItem.ListSource = std::make_unique<kvdata::DataSource>(AItem.List->GetDataSet());
    auto* combo = static_cast<TkvDBLookupComboBox*>(AItem.Editor);
    TkvLookupComboBoxProperties* p = combo->LookupProperties();
    p->KeyFieldNames = ds->fieldByName(QStringLiteral("sqcKeyField")).asString().trimmed();
    p->ListFieldNames = ds->fieldByName(QStringLiteral("sqcListFields")).asString().trimmed();
    p->SetListSource(AItem.ListSource.get());
    IkvDS* params = AItem.List->DS();
    // One matching parameter in one list is enough, so the search ends once the flag is set; it
    // then stands for the whole extender.
    for (int i = 0; params && !m_hasMasterParams && i < params->GetParamCount(); ++i)
        m_hasMasterParams = params->GetParamName(i).startsWith(kMasterParamPrefix, Qt::CaseInsensitive);
    try {
        AItem.List->GetDataSet()->open();
    } catch (const std::exception&) {
        // The list stays closed until it is needed; no message while the form is built.
    }
}

QWidget* TkvEntityExtender::GetItemControl(const QString& AFieldName) const {
    for (const auto& item : m_items)
        if (item->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return item->Editor;
    return nullptr;
}

QLabel* TkvEntityExtender::GetItemLabel(const QString& AFieldName) const {
    for (const auto& item : m_items)
        if (item->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return item->Label;
    return nullptr;
}

TkvDataSet* TkvEntityExtender::ItemList(const QString& AFieldName) const {
    for (const auto& item : m_items)
        if (item->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return item->List.get();
    return nullptr;
}

// Without AField every master parameter is filled from the current master record and the item's
// value stays. With AField only the parameter named after that field is set, and the item's value
// is cleared.
void TkvEntityExtender::FillMasterParams(Item& AItem, kvdata::Field* AField) {
    if (!AItem.List || !m_master) return;
    IkvDS* params = AItem.List->DS();
    kvdata::DataSet* master = m_master->GetDataSet();
    bool set = false;
    for (int i = 0; params && i < params->GetParamCount(); ++i) {
        const QString name = params->GetParamName(i);
        if (!name.startsWith(kMasterParamPrefix, Qt::CaseInsensitive)) continue;
        const QString fieldName = name.mid(kMasterParamPrefix.size());
        // For the field Country only the parameter MDST_Country passes, in whatever case it is
        // written.
        if (AField && fieldName.compare(AField->fieldName(), Qt::CaseInsensitive) != 0) continue;
        kvdata::Field* field = AField ? AField : master->findField(fieldName);
        if (!field) continue;
        if (AField) {
            // The value chosen for the old master value no longer fits.
            kvdata::DataSet* ext = m_ext->GetDataSet();
            // A closed extension has no row to clear, but the parameter below is still set for the
            // next use of the list.
            if (ext->isActive()) {
                if (ext->state() != kvdata::DataSetState::Edit &&
                    ext->state() != kvdata::DataSetState::Insert)
                    ext->edit();
                ext->fieldByName(AItem.FieldName).setValue(QVariant());
            }
        }
        // The master value enters the list statement as a literal, never as text of its own.
        params->SetParam(name, DB()->VarToSQL(field->value()));
        set = true;
    }
    // A change of a master field this list does not use leaves the list as it is, even if closed.
    if (!set && AField) return;
    try {
        if (!AItem.List->GetDataSet()->isActive()) AItem.List->GetDataSet()->open();
    } catch (const std::exception&) {
        // The list stays closed; it is opened again before it drops down.
    }
}

void TkvEntityExtender::Open(const QString& AID) {
    if (!m_ext) return;
    TkvWaitCursor wait;
    // The parameters come from the master's current values, so the master has to stand on the
    // record being opened before this call.
    if (m_hasMasterParams)
        for (const auto& item : m_items)
            if (item->Type == Lookup) FillMasterParams(*item, nullptr);
    m_ext->SetSQL(
        QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(QuoteTableName(m_tableName), QuoteString(AID)));
    // The dataset may still be open on the previous record's row; closing it makes the new
    // statement run.
    m_ext->GetDataSet()->close();
    m_ext->GetDataSet()->open();
}

// Needs an active dataset, so Open comes first, even for an ID that has no row yet.
void TkvEntityExtender::Append() {
    if (!m_ext || !m_ext->GetDataSet()->isActive()) return;
    kvdata::DataSet* ext = m_ext->GetDataSet();
    ext->append();
    for (const auto& item : m_items)
        ext->fieldByName(item->FieldName).setValue(item->DefaultValue);
}

void TkvEntityExtender::Post() {
    if (!m_ext) return;
    kvdata::DataSet* ext = m_ext->GetDataSet();
    if (ext->state() != kvdata::DataSetState::Edit && ext->state() != kvdata::DataSetState::Insert) return;
    if (ext->state() == kvdata::DataSetState::Insert) {
        // The ID is read from the master only now, so the master's key must have its final value
        // before the extension is posted.
        kvdata::DataSet* master = m_master->GetDataSet();
        ext->fieldByName(QStringLiteral("ID"))
            .setValue(master->fieldByName(m_master->KeyFieldName()).asString());
        for (const auto& item : m_items) {
            kvdata::Field& field = ext->fieldByName(item->FieldName);
            // In a new row a field that is null at this point gets its default again; an edited
            // row keeps its nulls.
            if (field.isNull()) field.setValue(item->DefaultValue);
        }
    }
    ext->post();
}

void TkvEntityExtender::Delete() {
    // A master record need not have an extension row, and then there is nothing to delete.
    if (!m_ext || !m_ext->GetDataSet()->isActive() || m_ext->GetDataSet()->recordCount() == 0) return;
    m_ext->GetDataSet()->deleteRecord();
}

void TkvEntityExtender::Close() {
    if (m_ext) m_ext->GetDataSet()->close();
}

void TkvEntityExtender::MasterFieldChanged(kvdata::Field* AField) {
    if (!m_hasMasterParams || !AField) return;
    for (const auto& item : m_items)
        if (item->Type == Lookup) FillMasterParams(*item, AField);
}

// The ID is left out so that the values can go into another record's row without changing its key.
// With a closed dataset the values remembered earlier stay.
void TkvEntityExtender::RememberValues() {
    if (!m_ext || !m_ext->GetDataSet()->isActive()) return;
    m_remembered.clear();
    for (kvdata::Field* f : m_ext->GetDataSet()->fields())
        if (f->fieldName().compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            m_remembered << qMakePair(f->fieldName(), f->value());
}

void TkvEntityExtender::RestoreValues() {
    if (!m_ext || !m_ext->GetDataSet()->isActive()) return;
    kvdata::DataSet* ext = m_ext->GetDataSet();
    // A row started by Append is already in Insert, so there the remembered values simply replace
    // the defaults.
    if (ext->state() != kvdata::DataSetState::Edit && ext->state() != kvdata::DataSetState::Insert)
        ext->edit();
    for (const auto& value : m_remembered)
        ext->fieldByName(value.first).setValue(value.second);
}

// Each missing caption is preceded by a line break, so the result can follow a heading directly;
// an empty result means nothing is missing.
QString TkvEntityExtender::GetMissingMandatory() {
    QString text;
    if (!m_ext || !m_ext->GetDataSet()->isActive()) return text;
    for (const auto& item : m_items) {
        // The editors hand over their pending input before the fields are read, optional ones too,
        // so this stands before the mandatory test.
        item->Editor->PostEditValue();
        if (!item->Mandatory) continue;
        const kvdata::Field& field = m_ext->GetDataSet()->fieldByName(item->FieldName);
        if (field.isNull() || field.asString().isEmpty()) text += QStringLiteral("\r\n") + item->Caption;
    }
    return text;
}

} // namespace kv

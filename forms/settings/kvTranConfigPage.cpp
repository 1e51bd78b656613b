/*
 * Builds a settings page whose input widgets each mirror one dated application parameter, and
 * writes them all back on request. The table of check boxes drives both directions: the
 * constructor makes one box for each row and files it under its code, and SaveConfig walks the
 * same rows to find the boxes again. Reads and writes use the current day at midnight and the key
 * 0. The constructor sets a stored value first and connects the change signal afterwards, so
 * opening the page does not report a change.
 */
#include "forms/settings/kvTranConfigPage.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvDatedParams.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"
#include "forms/settings/kvComponentChecklist.h"
#include "platform/data/DataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace kv {

namespace {

// A new check box needs only a new row here, as loading and saving both loop over the table. Code
// has to be unique because it is also the key in Checks; a second row with the same code would
// replace the first box there.
struct CheckDef {
    int Code;
    const char* Name;
    const char* Caption;
    bool Default;
};
// In the order they are saved.
const CheckDef kChecks[] = {
    {7709, "edGetDefaultVariantPart", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Get default variant part"),
     true},
    {7710, "edMandatoryVariantPart",
     QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Variant part is mandatory when editing"), false},
    {7715, "edCopyTerm", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy Term and Downtime from source"),
     true},
    {7716, "edCopyWhom", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy Whom from source"), true},
    {7717, "edCopyCoord", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy Coordinator from source"), true},
    {7718, "edCloseOrders", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Close orders"), true},
    {7720, "edGenNoDupl", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Gener no duplicity"), false},
    {7721, "edEditablePrice", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Price editable"), false},
    {7722, "edCopySrcNote", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy source note and description"),
     true},
    {7723, "edExtendedQuickDMS", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Extended set for Quick DMS"),
     false},
    {7724, "edDeadline", QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Deadline is default"), false},
    {7734, "edNorm2Duration",
     QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy Norm of Order to Duration of Work Report"), true},
    {7735, "edWhom2Who",
     QT_TRANSLATE_NOOP("kv::TfrmKTPTranConfig", "Copy Whom of Order to Who of Work Report"), true},
};

// Midnight instead of the current time gives all calls of one day the same value, so a later save
// on that day passes the same date as an earlier one.
QDateTime Today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
QVariant Read(int ACode) {
    return params::ReadParam(DB(), 0, ACode, Today());
}
// An invalid variant and a typed null both count as no stored value.
bool IsNull(const QVariant& AValue) {
    return !AValue.isValid() || AValue.isNull();
}

} // namespace

TfrmKTPTranConfig::TfrmKTPTranConfig(QWidget* AParent) : TkvConfigPage(AParent) {
    setObjectName(QStringLiteral("frmKTPTranConfig"));
    setWindowTitle(tr("Transaction documents"));
    // Without an application object the texts are read for language 0.
    const int lang = App() ? App()->GetLangID() : 0;

    auto* flags = new QGroupBox;
    auto* flagsLayout = new QVBoxLayout(flags);
    for (const CheckDef& def : kChecks) {
        auto* box = new QCheckBox(tr(def.Caption));
        box->setObjectName(QString::fromLatin1(def.Name));
        const QVariant v = Read(def.Code);
        // The default counts only when nothing is stored: code 7709 without a value is checked,
        // while a stored 0 makes toBool() false and clears the box.
        box->setChecked(IsNull(v) ? def.Default : v.toBool());
        connect(box, &QCheckBox::toggled, this, &TkvConfigPage::Changed);
        flagsLayout->addWidget(box);
        Checks.insert(def.Code, box);
    }

    // The resources with their paths in the user's language; the first entry stands for none.
    edDefWhom = new QComboBox;
    edDefWhom->setObjectName(QStringLiteral("edDefWhom"));
    edDefWhom->addItem(QString(), QVariant());
    std::unique_ptr<kvdata::DataSet> whom(DB()->CreateDataSet(
        Format(
            QStringLiteral("SELECT resId,dbo.GetResPathPri(resId,%d,6) AS Path FROM Resources INNER JOIN "
                           "EI2EI ON e2e_eitId=resId AND GETDATE() BETWEEN e2eFrom AND e2eTo ORDER BY Path"),
            {lang}),
        false, true));
    whom->open();
    // Ids are trimmed here and in the stored value below, because findData compares the whole text
    // and padding would prevent a match.
    for (whom->first(); !whom->eof(); whom->next())
        edDefWhom->addItem(whom->fieldByName(QStringLiteral("Path")).asString(),
                           whom->fieldByName(QStringLiteral("resId")).asString().trimmed());
    const QVariant defWhom = Read(kDefWhom);
    // findData gives -1 for a resource that the query did not return; max turns that into 0, the
    // empty entry.
    edDefWhom->setCurrentIndex(
        IsNull(defWhom) ? 0 : std::max(0, int(edDefWhom->findData(defWhom.toString().trimmed()))));

    edTranNoteFlag = new QComboBox;
    edTranNoteFlag->setObjectName(QStringLiteral("edTranNoteFlag"));
    edTranNoteFlag->addItem(tr("Include document no."), 0);
    edTranNoteFlag->addItem(tr("Include document no. with cat code IS"), 1);
    edTranNoteFlag->addItem(tr("Exclude document no."), 2);
    const QVariant flag = Read(kTranNoteFlag);
    // A missing flag is read as 0. An unlisted number such as 5 gives -1 from findData and so also
    // selects the first entry.
    edTranNoteFlag->setCurrentIndex(
        std::max(0, int(edTranNoteFlag->findData(IsNull(flag) ? 0 : flag.toInt()))));

    edRestrictiveComponents = new TkvComponentChecklist;
    edRestrictiveComponents->setObjectName(QStringLiteral("edRestrictiveComponents"));
    edRestrictiveComponents->LoadComponents(lang);
    const QVariant components = Read(kRestrictiveComponents);
    edRestrictiveComponents->SetValueText(IsNull(components) ? QString() : components.toString());

    auto* other = new QGroupBox;
    auto* form = new QFormLayout(other);
    form->addRow(tr("Default gener Whom"), edDefWhom);
    form->addRow(tr("TranNote flag"), edTranNoteFlag);
    form->addRow(tr("Restrict catalogue items for undefined tasks by"), edRestrictiveComponents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flags);
    layout->addWidget(other);
    layout->addStretch();

    // Connected last, as filling the combo boxes and selecting their entries above also fires
    // currentIndexChanged.
    connect(edDefWhom, &QComboBox::currentIndexChanged, this, &TkvConfigPage::Changed);
    connect(edTranNoteFlag, &QComboBox::currentIndexChanged, this, &TkvConfigPage::Changed);
    connect(edRestrictiveComponents, &TkvComponentChecklist::changed, this, &TkvConfigPage::Changed);
}

// Every parameter is written, changed or not, each by its own call.
void TfrmKTPTranConfig::SaveConfig() {
    using params::ParamType;
    TkvWaitCursor wait;
    // The empty entry carries a null variant, so choosing it passes null as the new value.
    params::WriteParam(DB(), 0, kDefWhom, Today(), edDefWhom->currentData(), ParamType::ForeignId);
    params::WriteParam(DB(), 0, kTranNoteFlag, Today(), edTranNoteFlag->currentData(), ParamType::Number);
    params::WriteParam(DB(), 0, kRestrictiveComponents, Today(), edRestrictiveComponents->ValueText(),
                       ParamType::Text);
    for (const CheckDef& def : kChecks)
        // As 1 or 0, which also fits a row that keeps the flag in its number column.
        params::WriteParam(DB(), 0, def.Code, Today(), int(Checks.value(def.Code)->isChecked()),
                           ParamType::Boolean);
}

} // namespace kv

/*
 * Edits the plant parameters: the constructor reads them into the controls, and SaveConfig writes
 * all of them and then notifies the modules. Combos whose stored value is missing or not offered
 * stay at index -1 until showEvent gives them a default. SeparatorToShown and SeparatorToStored
 * translate between a stored blank and its visible name and must stay inverse to each other. The
 * controls are connected to Changed while the constructor is still filling them; this does no
 * harm, as the settings dialog connects to the page only after construction.
 */
#include "forms/settings/kvPlantConfigPage.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvNotifications.h"
#include "core/services/kvDatedParams.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

namespace {

// kSepFirst and kTypeFirst each start a run of four codes, one per row of the path grid: 7705 to
// 7708 for separators and 7711 to 7714 for types. The row order in the constructor therefore fixes
// which code belongs to which row.
constexpr int kKeepRoot = 7702, kInclMachinery = 7703, kInclPerson = 7704, kSepFirst = 7705,
              kTypeFirst = 7711, kValidityFrom = 7726, kUniqueMarkLabel = 7727;
// In row order; each default has to be among that row's typeChoices, or findText in showEvent
// would return -1 again.
const int kTypeDefaults[4] = {5, 5, 2, 2};

QDateTime Today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
QVariant Read(int ACode) {
    return params::ReadParam(DB(), 0, ACode, Today());
}
// The default applies only when no value is stored; a stored false is returned as false even if
// ADefault is true.
bool ReadBool(int ACode, bool ADefault) {
    const QVariant v = Read(ACode);
    return v.isValid() && !v.isNull() ? v.toBool() : ADefault;
}

} // namespace

QString TfrmKTPConfig::SpaceText() {
    return tr("<space>");
}

// A single blank would be invisible in the combo, so it is shown as SpaceText. Other separators
// pass unchanged, and a missing value stays an invalid QVariant, which the constructor turns into
// index -1.
QVariant TfrmKTPConfig::SeparatorToShown(const QVariant& AStored) {
    if (!AStored.isValid() || AStored.isNull()) return QVariant();
    return AStored.toString() == QLatin1String(" ") ? QVariant(SpaceText()) : AStored;
}

// Reverse of SeparatorToShown: the visible name becomes " " again, whatever its letter case. An
// empty text, which a combo at -1 returns, becomes a null value. SpaceText is translated, so the
// comparison relies on the list having been filled in the same language.
QVariant TfrmKTPConfig::SeparatorToStored(const QString& AShown) {
    if (AShown.compare(SpaceText(), Qt::CaseInsensitive) == 0) return QStringLiteral(" ");
    return AShown.isEmpty() ? QVariant() : QVariant(AShown);
}

TfrmKTPConfig::TfrmKTPConfig(QWidget* AParent) : TkvConfigPage(AParent) {
    setObjectName(QStringLiteral("frmKTPConfig"));
    setWindowTitle(tr("Machinery"));
    auto check = [this](const char* AName, const QString& ACaption) {
        auto* box = new QCheckBox(ACaption);
        box->setObjectName(QString::fromLatin1(AName));
        connect(box, &QCheckBox::toggled, this, &TkvConfigPage::Changed);
        return box;
    };
    edKeepRoot = check("edKeepRoot", tr("Keep nearest root level in machinery structure"));
    edInclCompMachinery = check("edInclCompMachinery", tr("Include component"));
    edInclCompPerson = check("edInclCompPerson", tr("Include component"));
    edDefProdMarkLabelIsUnique =
        check("edDefProdMarkLabelIsUnique", tr("Disallow Default Producer and Mark Label duplicity"));
    const QStringList separators = {SpaceText(),         QStringLiteral("/"), QStringLiteral("\\"),
                                    QStringLiteral("|"), QStringLiteral(";"), QStringLiteral("-"),
                                    QStringLiteral("^"), QStringLiteral("#"), QStringLiteral("@"),
                                    QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("*")};
    // One list per row, in the order of rows and captions: the second row lacks 3 and 4, and the
    // last two rows offer only 1 and 2.
    const QStringList typeChoices[4] = {
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
         QStringLiteral("9"), QStringLiteral("10")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("6")},
        {QStringLiteral("1"), QStringLiteral("2")},
        {QStringLiteral("1"), QStringLiteral("2")}};
    const char* rows[4] = {"Machinery", "Person", "Group", "Location"};
    const QString captions[4] = {tr("Machinery"), tr("Organization"), tr("Group"), tr("Location")};
    auto* paths = new QGroupBox(tr("Path settings"));
    auto* grid = new QGridLayout(paths);
    grid->addWidget(new QLabel(tr("Separator")), 0, 1);
    grid->addWidget(new QLabel(tr("Type")), 0, 2);
    for (int i = 0; i < 4; ++i) {
        edSep[i] = new QComboBox;
        edSep[i]->setObjectName(QStringLiteral("edSep") + QString::fromLatin1(rows[i]));
        edSep[i]->addItems(separators);
        // Row i reads code kSepFirst + i, so the third row (i = 2) reads 7707.
        const QVariant sep = SeparatorToShown(Read(kSepFirst + i));
        // The explicit -1 matters, because addItems has already selected the first entry; without
        // it a missing value would look like a stored blank.
        edSep[i]->setCurrentIndex(sep.isValid() ? edSep[i]->findText(sep.toString()) : -1);
        edType[i] = new QComboBox;
        edType[i]->setObjectName(QStringLiteral("edType") + QString::fromLatin1(rows[i]));
        edType[i]->addItems(typeChoices[i]);
        const QVariant type = Read(kTypeFirst + i);
        // The number is matched as text: a stored 3 is found in the first row but gives -1 in the
        // second, which does not offer it.
        edType[i]->setCurrentIndex(
            type.isValid() && !type.isNull() ? edType[i]->findText(QString::number(type.toInt())) : -1);
        grid->addWidget(new QLabel(captions[i]), i + 1, 0);
        grid->addWidget(edSep[i], i + 1, 1);
        grid->addWidget(edType[i], i + 1, 2);
        connect(edSep[i], &QComboBox::currentIndexChanged, this, &TkvConfigPage::Changed);
        connect(edType[i], &QComboBox::currentIndexChanged, this, &TkvConfigPage::Changed);
    }
    grid->addWidget(edInclCompMachinery, 1, 3);
    grid->addWidget(edInclCompPerson, 2, 3);

    edHasValidityFrom = check("edHasValidityFrom", tr("Default Validity from"));
    edValidityFrom = new QDateEdit;
    edValidityFrom->setObjectName(QStringLiteral("edValidityFrom"));
    edValidityFrom->setCalendarPopup(true);
    edValidityFrom->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    connect(edValidityFrom, &QDateEdit::dateChanged, this, &TkvConfigPage::Changed);
    // Keeps the date editable only while its box is ticked; SaveConfig ignores the date otherwise.
    connect(edHasValidityFrom, &QCheckBox::toggled, edValidityFrom, &QWidget::setEnabled);
    auto* defaults = new QGroupBox(tr("Default values"));
    auto* defaultsLayout = new QHBoxLayout(defaults);
    defaultsLayout->addWidget(edHasValidityFrom);
    defaultsLayout->addWidget(edValidityFrom, 1);
    auto* structure = new QGroupBox(tr("Machinery structure settings"));
    (new QVBoxLayout(structure))->addWidget(edKeepRoot);
    auto* catalogue = new QGroupBox(tr("Catalogue"));
    (new QVBoxLayout(catalogue))->addWidget(edDefProdMarkLabelIsUnique);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(structure);
    layout->addWidget(paths);
    layout->addWidget(defaults);
    layout->addWidget(catalogue);
    layout->addStretch();

    edKeepRoot->setChecked(ReadBool(kKeepRoot, true));
    edInclCompMachinery->setChecked(ReadBool(kInclMachinery, false));
    edInclCompPerson->setChecked(ReadBool(kInclPerson, false));
    const QVariant validity = Read(kValidityFrom);
    edHasValidityFrom->setChecked(validity.isValid() && !validity.isNull());
    // Set by hand because toggled is emitted only on a change: with no stored date the box is
    // already unticked, no signal comes and the date field would stay enabled.
    edValidityFrom->setEnabled(edHasValidityFrom->isChecked());
    // Without a stored date today is displayed as a starting point; it is saved only if the box
    // gets ticked.
    edValidityFrom->setDate(edHasValidityFrom->isChecked() ? validity.toDateTime().date()
                                                           : QDate::currentDate());
    edDefProdMarkLabelIsUnique->setChecked(ReadBool(kUniqueMarkLabel, false));
}

// Defaulting waits for the first show, when the dialog is already connected to the page, so the
// replaced values enable Apply. A page that is never opened keeps its combos at -1, and SaveConfig
// then writes null for them.
void TfrmKTPConfig::showEvent(QShowEvent* AEvent) {
    TkvConfigPage::showEvent(AEvent);
    if (m_shown) return;
    m_shown = true;
    // Values outside the choices take the defaults, reported as changes.
    for (int i = 0; i < 4; ++i) {
        if (edSep[i]->currentIndex() < 0) edSep[i]->setCurrentIndex(edSep[i]->findText(QStringLiteral("\\")));
        if (edType[i]->currentIndex() < 0)
            edType[i]->setCurrentIndex(edType[i]->findText(QString::number(kTypeDefaults[i])));
    }
}

// Writes every parameter, changed or not. The notification has to stay last, so that modules
// reading the settings again find the new values; if a write throws, it is not sent.
void TfrmKTPConfig::SaveConfig() {
    using params::ParamType;
    // Taken once, so all parameters of one save carry the same date even if midnight passes
    // meanwhile.
    const QDateTime today = Today();
    params::WriteParam(DB(), 0, kKeepRoot, today, edKeepRoot->isChecked(), ParamType::Boolean);
    params::WriteParam(DB(), 0, kInclMachinery, today, edInclCompMachinery->isChecked(), ParamType::Boolean);
    params::WriteParam(DB(), 0, kInclPerson, today, edInclCompPerson->isChecked(), ParamType::Boolean);
    // Uses the codes the constructor read from, with the shown text converted back: the entry for
    // a blank in the first row is written to 7705 as " ".
    for (int i = 0; i < 4; ++i)
        params::WriteParam(DB(), 0, kSepFirst + i, today, SeparatorToStored(edSep[i]->currentText()),
                           ParamType::Text);
    // Saves the number shown, not the index: "5" in the second row has index 2 but is stored as 5.
    for (int i = 0; i < 4; ++i)
        params::WriteParam(DB(), 0, kTypeFirst + i, today,
                           edType[i]->currentIndex() < 0 ? QVariant()
                                                         : QVariant(edType[i]->currentText().toInt()),
                           ParamType::Number);
    // An unticked box writes null, which the constructor reads back as no default date; a ticked
    // one writes the chosen day at midnight.
    params::WriteParam(DB(), 0, kValidityFrom, today,
                       edHasValidityFrom->isChecked()
                           ? QVariant(QDateTime(edValidityFrom->date(), QTime(0, 0)))
                           : QVariant(),
                       ParamType::Date);
    params::WriteParam(DB(), 0, kUniqueMarkLabel, today, edDefProdMarkLabelIsUnique->isChecked(),
                       ParamType::Boolean);
    // The modules that keep these settings in memory read them again.
    App()->NotifyModules(QString(), kvnPlantConfigSaved, nullptr);
}

} // namespace kv

/*
 * Edits four kiosk parameters, read in the constructor and written back by SaveConfig. Controls
 * are filled before they are connected to Changed, so loading counts as no change. A path type
 * that is missing or not offered leaves its combo at index -1, and showEvent replaces that with a
 * default when the page is first shown.
 */
#include "forms/settings/kvKioskConfigPage.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvDatedParams.h"
#include "core/util/kvWaitCursor.h"
#include "forms/settings/kvComponentChecklist.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace kv {

namespace {
// Midnight of the current day, so reads and saves made on one day use the same date.
QDateTime Today() {
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}
// Offers "1" to "10" as texts; ShowPathType, showEvent and SaveConfig work with these texts, not
// with the index.
QComboBox* PathTypeCombo(const char* AName) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(AName));
    for (int i = 1; i <= 10; ++i)
        combo->addItem(QString::number(i));
    return combo;
}
// Adding items to an empty combo selects the first one, so -1 has to be set explicitly for a null
// value. findText also returns -1 for a number not offered, such as 12.
void ShowPathType(QComboBox* ACombo, const QVariant& AValue) {
    ACombo->setCurrentIndex(
        AValue.isNull() || !AValue.isValid() ? -1 : ACombo->findText(QString::number(AValue.toInt())));
}
} // namespace

TfrmKTPThinConfig::TfrmKTPThinConfig(QWidget* AParent) : TkvConfigPage(AParent) {
    setObjectName(QStringLiteral("frmKTPThinConfig"));
    setWindowTitle(tr("Kiosek"));
    edFormPathType = PathTypeCombo("edFormPathType");
    edGridPathType = PathTypeCombo("edGridPathType");
    edNoteInPath = new QCheckBox(tr("Use note in Kiosek path"));
    edNoteInPath->setObjectName(QStringLiteral("edNoteInPath"));
    auto* paths = new QGroupBox(tr("Path settings"));
    auto* form = new QFormLayout(paths);
    form->addRow(tr("Kiosek form path type"), edFormPathType);
    form->addRow(tr("Kiosek grid path type"), edGridPathType);
    edRestrictiveComponents = new TkvComponentChecklist;
    edRestrictiveComponents->setObjectName(QStringLiteral("edRestrictiveComponents"));
    // The items must exist before SetValueText below can tick them.
    edRestrictiveComponents->LoadComponents(App() ? App()->GetLangID() : 0);
    const QVariant components = params::ReadParam(DB(), 0, kRestrictiveComponents, Today());
    edRestrictiveComponents->SetValueText(components.isNull() ? QString() : components.toString());
    auto* other = new QGroupBox;
    auto* otherLayout = new QFormLayout(other);
    otherLayout->addRow(edNoteInPath);
    otherLayout->addRow(tr("List of components for task multi-selection"), edRestrictiveComponents);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paths);
    layout->addWidget(other);
    layout->addStretch();

    ShowPathType(edFormPathType, params::ReadParam(DB(), 0, kFormPathType, Today()));
    ShowPathType(edGridPathType, params::ReadParam(DB(), 0, kGridPathType, Today()));
    edNoteInPath->setChecked(params::ReadParam(DB(), 0, kNoteInPath, Today()).toBool());
    for (QComboBox* combo : {edFormPathType, edGridPathType})
        connect(combo, &QComboBox::currentIndexChanged, this, &TkvConfigPage::Changed);
    connect(edNoteInPath, &QCheckBox::toggled, this, &TkvConfigPage::Changed);
    connect(edRestrictiveComponents, &TkvComponentChecklist::changed, this, &TkvConfigPage::Changed);
}

// Runs on each show, but m_shown limits the defaulting to the first. The signals are connected by
// now, so replacing -1 with "5" raises Changed and enables the dialog's Apply.
void TfrmKTPThinConfig::showEvent(QShowEvent* AEvent) {
    TkvConfigPage::showEvent(AEvent);
    if (m_shown) return;
    m_shown = true;
    // A stored type outside the choices takes the default.
    for (QComboBox* combo : {edFormPathType, edGridPathType})
        if (combo->currentIndex() < 0) combo->setCurrentIndex(combo->findText(QStringLiteral("5")));
}

void TfrmKTPThinConfig::SaveConfig() {
    using params::ParamType;
    TkvWaitCursor wait;
    // A combo still at -1, as on a page that was never shown, is written as a null value and not
    // as 0.
    auto typeOf = [](QComboBox* ACombo) {
        return ACombo->currentIndex() < 0 ? QVariant() : QVariant(ACombo->currentText().toInt());
    };
    params::WriteParam(DB(), 0, kFormPathType, Today(), typeOf(edFormPathType), ParamType::Number);
    params::WriteParam(DB(), 0, kGridPathType, Today(), typeOf(edGridPathType), ParamType::Number);
    params::WriteParam(DB(), 0, kNoteInPath, Today(), edNoteInPath->isChecked(), ParamType::Boolean);
    params::WriteParam(DB(), 0, kRestrictiveComponents, Today(), edRestrictiveComponents->ValueText(),
                       ParamType::Text);
}

} // namespace kv

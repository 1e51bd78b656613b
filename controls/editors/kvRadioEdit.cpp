/*
 * Turns the item list into radio buttons and maps between a button and the value it stands for.
 * Each button's id in the group is its item index, and ValueOf and IndexOf translate between that
 * index and the value. A click goes through Picked to UserSetValue; in the other direction
 * UpdateDisplay checks the button that fits m_value. Rebuild makes the buttons anew when the items
 * or the column count change.
 */
#include "controls/editors/kvRadioEdit.h"

#include "core/util/kvTypes.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>

namespace kv {

// With three items and only two Values, index 2 gives Null, as does an index out of range.
QVariant TkvRadioGroupProperties::ValueOf(int AIndex) const {
    if (AIndex < 0 || AIndex >= Items.size()) return Null();
    return Values.isEmpty() ? QVariant(AIndex) : Values.value(AIndex, Null());
}

int TkvRadioGroupProperties::IndexOf(const QVariant& AValue) const {
    if (VarIsClear(AValue)) return -1;
    for (int i = 0; i < Items.size(); ++i) {
        const QVariant v = ValueOf(i);
        if (VarIsClear(v)) continue;
        // Values also match by their text, ignoring case, so a number 1 finds an item valued "1";
        // of duplicates the first wins.
        if (v == AValue || v.toString().compare(AValue.toString(), Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString TkvRadioGroupProperties::DisplayText(const QVariant& AValue, bool) const {
    // An index of -1 falls outside the list, for which value() returns an empty text.
    return Items.value(IndexOf(AValue));
}

TkvCustomRadioGroup::TkvCustomRadioGroup(QWidget* AParent)
    : TkvCustomEdit(new TkvRadioGroupProperties, AParent, false) {
    m_box = new QGroupBox(this);
    m_group = new QButtonGroup(this);
    connect(m_group, &QButtonGroup::idClicked, this, &TkvCustomRadioGroup::Picked);
    SetInner(m_box);
}

TkvRadioGroupProperties* TkvCustomRadioGroup::RadioProperties() const {
    auto* props = qobject_cast<TkvRadioGroupProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvRadioGroupProperties*>(Properties());
}

QString TkvCustomRadioGroup::Caption() const {
    return m_box->title();
}

void TkvCustomRadioGroup::SetCaption(const QString& AValue) {
    m_box->setTitle(AValue);
}

int TkvCustomRadioGroup::ItemIndex() const {
    return RadioProperties()->IndexOf(m_value);
}

QRadioButton* TkvCustomRadioGroup::Button(int AIndex) const {
    return qobject_cast<QRadioButton*>(m_group->button(AIndex));
}

void TkvCustomRadioGroup::PropertiesChangedEvent() {
    TkvCustomEdit::PropertiesChangedEvent();
    Rebuild();
}

void TkvCustomRadioGroup::Rebuild() {
    if (!m_box) return;
    const TkvRadioGroupProperties* props = RadioProperties();
    const QString signature = props->Items.join(u'\n') + QString::number(props->Columns);
    // A properties change that touches neither items nor columns leaves the buttons standing.
    if (signature == m_signature) return;
    m_signature = signature;
    for (QAbstractButton* old : m_group->buttons()) {
        m_group->removeButton(old);
        // Deleted later, because the rebuild may have been set off from within a click of one of
        // these buttons.
        old->deleteLater();
    }
    // A widget holds one layout at a time, so the old one must go before the new grid is
    // installed.
    delete m_box->layout();
    auto* grid = new QGridLayout(m_box);
    const int columns = qMax(1, props->Columns);
    // Rounded up, and filled column by column: 5 items in 2 columns give 3 rows, items 0 to 2 in
    // the first column, 3 and 4 in the second.
    const int rows = (int(props->Items.size()) + columns - 1) / columns;
    for (int i = 0; i < props->Items.size(); ++i) {
        auto* button = new TkvRadioButton(m_box);
        button->setText(props->Items[i]);
        m_group->addButton(button, i);
        grid->addWidget(button, i % qMax(1, rows), i / qMax(1, rows));
    }
    UpdateDisplay();
}

void TkvCustomRadioGroup::Picked(int AIndex) {
    if (m_updating) return;
    if (UserSetValue(RadioProperties()->ValueOf(AIndex))) {
        // In a cell a single pick completes the edit.
        if (IsInplace()) emit EditingFinished();
    } else {
        UpdateDisplay(); // refused: the former pick shows again
    }
}

void TkvCustomRadioGroup::UpdateDisplay() {
    if (!m_group) return;
    m_updating = true;
    const int index = ItemIndex();
    // An exclusive group does not let its checked button be unchecked, which is needed when no
    // item fits the value.
    m_group->setExclusive(false);
    for (QAbstractButton* button : m_group->buttons())
        button->setChecked(m_group->id(button) == index);
    m_group->setExclusive(true);
    m_updating = false;
}

QString TkvCustomRadioGroup::DisplayTextNow() const {
    return RadioProperties()->DisplayText(m_value, false);
}

bool TkvCustomRadioGroup::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

} // namespace kv

/*
 * Edits a string of per-item state characters through a pop-up list with check marks. Each toggle
 * runs from eventFilter through ToggleItem to WithState and UserSetValue, and FillChecks then
 * redraws the marks from m_value, so the list holds no state of its own. Changes therefore apply
 * at once, and closing the list undoes nothing. DropDown refills the list at each opening; CloseUp
 * returns the focus and, in a cell, reports the finished edit once. List rows and state characters
 * share the item index, so their order must match.
 */
#include "controls/editors/kvCheckComboBox.h"

#include "controls/editors/kvDropDown.h"
#include "core/util/kvTypes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace kv {

namespace {
constexpr QChar kTicked = u'1';
constexpr QChar kClear = u'0';
} // namespace

TkvCheckComboBoxProperties::TkvCheckComboBoxProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkDown);
}

void TkvCheckComboBoxProperties::AddItem(const QString& ADescription, const QString& AShortDescription) {
    Items.append({ADescription, AShortDescription, true});
    emit PropertiesChanged();
}

// An index past the end of the value reads as unticked, as does any character other than "1".
bool TkvCheckComboBoxProperties::IsChecked(const QVariant& AValue, int AIndex) const {
    if (VarIsClear(AValue) || AIndex < 0) return false;
    const QString states = AValue.toString();
    return AIndex < states.size() && states[AIndex] == kTicked;
}

// Pads before writing, so the index is inside the string: with three items, ticking index 2 in "1"
// gives "100" and then "101". Characters beyond the last item are kept. AIndex must not be
// negative.
QVariant TkvCheckComboBoxProperties::WithState(const QVariant& AValue, int AIndex, bool AChecked) const {
    QString states = VarIsClear(AValue) ? QString() : AValue.toString();
    // One character per item: a shorter value reads as unticked items at its end.
    const int size = qMax(int(Items.size()), AIndex + 1);
    if (states.size() < size) states += QString(size - states.size(), kClear);
    states[AIndex] = AChecked ? kTicked : kClear;
    return states;
}

// Names come in item order, whatever order they were ticked in, and ticked items that are disabled
// are listed too.
QString TkvCheckComboBoxProperties::DisplayText(const QVariant& AValue, bool) const {
    QStringList ticked;
    for (int i = 0; i < Items.size(); ++i)
        if (IsChecked(AValue, i)) ticked << Items[i].Shown().trimmed();
    return ticked.isEmpty() ? EmptySelectionText : ticked.join(Delimiter);
}

// Starts with all items unticked and ticks each name found: with items Red, Green and Blue, "blue;
// RED" gives "101". AValue is written only after every name has matched, so a failure leaves it as
// it was.
bool TkvCheckComboBoxProperties::ValueFromText(const QString& AText, QVariant& AValue,
                                               QString& AError) const {
    QVariant value = QString(Items.size(), kClear);
    if (AText != EmptySelectionText || EmptySelectionText.isEmpty()) {
        // Splitting on an empty delimiter would cut the text into single characters, so ";" stands
        // in for it.
        const QString delimiter = Delimiter.isEmpty() ? QStringLiteral(";") : Delimiter;
        for (const QString& part : AText.split(delimiter, Qt::SkipEmptyParts)) {
            const QString name = part.trimmed();
            int found = -1;
            // The search stops at the first match, so when two items share a name the earlier one
            // is ticked.
            for (int i = 0; i < Items.size() && found < 0; ++i)
                if (Items[i].Shown().compare(name, Qt::CaseInsensitive) == 0 ||
                    Items[i].Description.compare(name, Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                AError = tr("'%1' is not an item of the list").arg(name);
                return false;
            }
            value = WithState(value, found, true);
        }
    }
    AValue = value;
    return true;
}

TkvCustomCheckComboBox::TkvCustomCheckComboBox(QWidget* AParent)
    : TkvCustomEdit(new TkvCheckComboBoxProperties, AParent) {
    auto* line = new QLineEdit(this);
    line->setReadOnly(true); // the list is the only way to change the value
    SetInner(line);
}

// Falls back to the editor's own properties, created in the constructor, when the active ones are
// of another class; callers can use the result without a null test.
TkvCheckComboBoxProperties* TkvCustomCheckComboBox::CheckComboProperties() const {
    auto* props = qobject_cast<TkvCheckComboBoxProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvCheckComboBoxProperties*>(Properties());
}

QLineEdit* TkvCustomCheckComboBox::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

QListWidget* TkvCustomCheckComboBox::List() const {
    return m_popup && m_popup->isVisible() ? m_list : nullptr;
}

void TkvCustomCheckComboBox::SetInnerReadOnly(bool) {
    LineEdit()->setReadOnly(true);
}

void TkvCustomCheckComboBox::DropDown() {
    if (IsDroppedDown()) return;
    const TkvCheckComboBoxProperties* props = CheckComboProperties();
    // Called before Items is looked at, so a handler can fill the list on demand.
    if (auto& handler = props->OnInitPopup) handler(this);
    // A box that may not be modified shows no list (the pop-up's life still ends as it began).
    if (!CanModify() || props->Items.isEmpty()) {
        if (auto& handler = props->OnCloseUp) handler(this);
        return;
    }
    if (!m_popup) {
        m_popup = new TkvDropDown(this);
        m_list = new QListWidget(m_popup);
        m_list->setFrameShape(QFrame::NoFrame);
        // Mouse events arrive at the viewport and keys at the list itself, so both need the
        // filter.
        m_list->viewport()->installEventFilter(this);
        m_list->installEventFilter(this);
        m_popup->SetContent(m_list);
        // Clicking elsewhere closes the list as Enter does.
        connect(m_popup, &TkvDropDown::Closed, this, [this] {
            // Hiding the pop-up from CloseUp may raise Closed as well; the flag keeps CloseUp from
            // running twice.
            if (!m_closing) CloseUp();
        });
    }
    m_list->clear();
    for (const TkvCheckComboBoxItem& item : props->Items) {
        auto* entry = new QListWidgetItem(item.Description, m_list);
        // Toggled by the editor itself, so that a read-only state and the value stay in step.
        entry->setFlags(item.Enabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags);
    }
    FillChecks();
    m_list->setCurrentRow(0);
    // No more rows than items, and at least one: 4 items with DropDownRows at 15 give 4 rows,
    // while 40 items give 15.
    const int rows = qBound(1, props->DropDownRows, int(props->Items.size()));
    const int rowHeight = qMax(m_list->sizeHintForRow(0), fontMetrics().height() + 2);
    m_popup->Popup(QSize(qMax(width(), m_list->sizeHintForColumn(0) + 32), rows * rowHeight + 4));
    m_list->setFocus();
    if (auto& handler = props->OnPopup) handler(this);
}

void TkvCustomCheckComboBox::CloseUp() {
    if (!m_popup || m_closing) return;
    m_closing = true;
    m_popup->hide();
    m_closing = false;
    LineEdit()->setFocus();
    if (auto& handler = CheckComboProperties()->OnCloseUp) handler(this);
    // Sent on closing rather than at each toggle, so that several items can be ticked in one edit
    // of the cell.
    if (IsInplace() && IsModified()) emit EditingFinished();
}

void TkvCustomCheckComboBox::FillChecks() {
    const TkvCheckComboBoxProperties* props = CheckComboProperties();
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(props->IsChecked(m_value, i) ? Qt::Checked : Qt::Unchecked);
}

// Disabled items are refused here, which covers both the mouse and Space.
void TkvCustomCheckComboBox::ToggleItem(int AIndex) {
    if (AIndex < 0 || AIndex >= m_list->count() || !(m_list->item(AIndex)->flags() & Qt::ItemIsEnabled))
        return;
    const TkvCheckComboBoxProperties* props = CheckComboProperties();
    UserSetValue(props->WithState(m_value, AIndex, !props->IsChecked(m_value, AIndex)));
    // Reads the marks back from m_value, so they stay right even if the change was not taken.
    FillChecks();
}

void TkvCustomCheckComboBox::ButtonClicked(int AIndex) {
    if (AIndex == 0)
        DropDown();
    else
        FireButtonClick(AIndex);
}

bool TkvCustomCheckComboBox::InnerKeyPress(QKeyEvent* AEvent) {
    if ((AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier)) ||
        AEvent->key() == Qt::Key_F4) {
        DropDown();
        return true;
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

// The stored value is returned without parsing the text, which could not tell apart items of the
// same name.
bool TkvCustomCheckComboBox::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

bool TkvCustomCheckComboBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (m_list && AWatched == m_list->viewport() &&
        (AEvent->type() == QEvent::MouseButtonRelease || AEvent->type() == QEvent::MouseButtonPress ||
         AEvent->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(AEvent);
        if (AEvent->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            if (QListWidgetItem* item = m_list->itemAt(mouse->position().toPoint())) {
                m_list->setCurrentItem(item);
                ToggleItem(m_list->row(item));
            }
        // Presses and double clicks are swallowed along with releases, so the list's own mouse
        // handling cannot change a check mark behind the value. A double click toggles twice, once
        // for each release.
        return true;
    }
    if (m_list && AWatched == m_list && AEvent->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(AEvent)->key()) {
        case Qt::Key_Space:
            ToggleItem(m_list->currentRow());
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Escape does the same as Enter: the toggles are already in the value.
        case Qt::Key_Escape:
        case Qt::Key_F4:
            CloseUp();
            return true;
        default:
            break;
        }
    }
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

} // namespace kv

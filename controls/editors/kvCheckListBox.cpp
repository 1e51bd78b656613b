/*
 * Shows items with check marks and tells a tick by the user apart from one made by code.
 * QListWidget reports both through itemChanged, so m_states keeps the last known state of each row
 * for comparison, and m_byCode mutes ClickCheck while code sets a state. The row handlers keep
 * m_states in step with the model. Access flags and style go to m_access, while read-only works
 * through the item flags.
 */
#include "controls/editors/kvCheckListBox.h"

namespace kv {

TkvCustomCheckListBox::TkvCustomCheckListBox(QWidget* AParent) : QListWidget(AParent), m_access(this, true) {
    m_access.UpdateLook(false);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
        const int index = row(AItem);
        if (index < 0) return;
        while (m_states.size() <= index)
            m_states << Qt::Unchecked;
        // itemChanged also fires for text, data and flag changes; those leave the state equal, so
        // they emit nothing.
        const Qt::CheckState old = m_states[index];
        const Qt::CheckState now = AItem->checkState();
        m_states[index] = now;
        if (!m_byCode && old != now) emit ClickCheck(index, old, now);
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int AFirst, int ALast) {
                if (AFirst <= m_states.size()) m_states.insert(AFirst, ALast - AFirst + 1, Qt::Unchecked);
            });
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int AFirst, int ALast) {
                // The end is clamped to the states held: with 4 states, removing rows 2 to 3 takes
                // min(3, 3) - 2 + 1 = 2 entries.
                if (AFirst < m_states.size())
                    m_states.remove(AFirst, qMin(ALast, int(m_states.size()) - 1) - AFirst + 1);
            });
}

void TkvCustomCheckListBox::SetAccess(TkvAccessFlags AFlags) {
    m_access.SetAccess(AFlags);
    m_access.UpdateLook(m_readOnly);
}

void TkvCustomCheckListBox::SetStyle(QObject* AStyle) {
    m_access.SetStyle(AStyle);
    m_access.UpdateLook(m_readOnly);
}

void TkvCustomCheckListBox::setVisible(bool AVisible) {
    QListWidget::setVisible(AVisible && m_access.MayShow(AVisible));
}

void TkvCustomCheckListBox::SetReadOnly(bool AValue) {
    m_readOnly = AValue;
    for (int i = 0; i < count(); ++i)
        ApplyItemFlags(item(i));
    m_access.UpdateLook(m_readOnly);
}

void TkvCustomCheckListBox::ApplyItemFlags(QListWidgetItem* AItem) const {
    // Starts from the present flags, so an item disabled by SetItemEnabled stays disabled.
    Qt::ItemFlags flags = AItem->flags() | Qt::ItemIsSelectable;
    flags.setFlag(Qt::ItemIsUserCheckable, !m_readOnly);
    AItem->setFlags(flags);
}

int TkvCustomCheckListBox::AddItem(const QString& AText, const QVariant& AData) {
    // The former value is put back at the end, so a call nested in another change by code does not
    // unmute ClickCheck early.
    const bool byCode = std::exchange(m_byCode, true);
    auto* entry = new QListWidgetItem(AText, this);
    entry->setData(Qt::UserRole, AData);
    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    ApplyItemFlags(entry);
    // An item shows a check box only once it has a check state, even an unticked one.
    entry->setCheckState(Qt::Unchecked);
    m_byCode = byCode;
    return count() - 1;
}

QVariant TkvCustomCheckListBox::ItemData(int AIndex) const {
    // An index out of range gives no item, and so an empty value.
    const QListWidgetItem* entry = item(AIndex);
    return entry ? entry->data(Qt::UserRole) : QVariant();
}

Qt::CheckState TkvCustomCheckListBox::State(int AIndex) const {
    const QListWidgetItem* entry = item(AIndex);
    return entry ? entry->checkState() : Qt::Unchecked;
}

void TkvCustomCheckListBox::SetState(int AIndex, Qt::CheckState AState) {
    QListWidgetItem* entry = item(AIndex);
    if (!entry) return;
    const bool byCode = std::exchange(m_byCode, true);
    entry->setCheckState(AState);
    m_byCode = byCode;
}

void TkvCustomCheckListBox::SetItemEnabled(int AIndex, bool AEnabled) {
    if (QListWidgetItem* entry = item(AIndex))
        entry->setFlags(entry->flags().setFlag(Qt::ItemIsEnabled, AEnabled));
}

void TkvCustomCheckListBox::ClearChecks() {
    for (int i = 0; i < count(); ++i)
        SetState(i, Qt::Unchecked);
}

} // namespace kv

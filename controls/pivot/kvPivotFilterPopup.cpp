/*
 * Builds a list of tickable values under a master row and reports the unticked ones by key. Row 0
 * is the master and the values start at row 1, an order the loops in HiddenKeys and ItemChanged
 * rely on. Each change of a tick runs ItemChanged, which brings the master row and the OK button
 * in line; OK then emits HiddenKeys and closes the popup.
 */
#include "controls/pivot/kvPivotFilterPopup.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
}

TkvPivotFilterPopup::TkvPivotFilterPopup(const QVector<kvgrid::PivotFieldValue>& AValues,
                                         const QSet<QString>& AHidden, QWidget* AParent)
    : QFrame(AParent, Qt::Popup) {
    setObjectName(QStringLiteral("PivotFilterPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("PivotFilterValues"));
    auto* all = new QListWidgetItem(tr("(Show All)"), m_list);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    for (const kvgrid::PivotFieldValue& value : AValues) {
        auto* item = new QListWidgetItem(value.text.isEmpty() ? tr("(Blank)") : value.text, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // The key travels with the row because the shown text can't stand in for it: an empty text
        // appears as "(Blank)".
        item->setData(kKeyRole, value.key);
        item->setCheckState(AHidden.contains(value.key) ? Qt::Unchecked : Qt::Checked);
    }
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // Connected only after the rows are filled, so that setting their first ticks doesn't run
    // ItemChanged before m_ok exists.
    connect(m_list, &QListWidget::itemChanged, this, &TkvPivotFilterPopup::ItemChanged);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        emit Accepted(HiddenKeys());
        close();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // No row has changed, so null skips the master branch and just works out the master's first
    // state and whether OK is on.
    ItemChanged(nullptr);
    resize(qMax(200, m_list->sizeHintForColumn(0) + 40), qMin(360, 80 + m_list->count() * 20));
}

QSet<QString> TkvPivotFilterPopup::HiddenKeys() const {
    QSet<QString> hidden;
    for (int i = 1; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() != Qt::Checked)
            hidden.insert(m_list->item(i)->data(kKeyRole).toString());
    return hidden;
}

void TkvPivotFilterPopup::ItemChanged(QListWidgetItem* AItem) {
    // The setCheckState calls below emit itemChanged again; without the flag they would re-enter
    // here and recount half-updated rows.
    if (m_syncing) return;
    m_syncing = true;
    QListWidgetItem* all = m_list->item(0);
    if (AItem == all) {
        // "(Show All)" ticks or clears every value.
        const Qt::CheckState state = all->checkState() == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
        all->setCheckState(state);
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(state);
    }
    int ticked = 0;
    for (int i = 1; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) ++ticked;
    const int values = m_list->count() - 1;
    // With 5 values, 5 ticked gives Checked, 0 gives Unchecked and 3 gives PartiallyChecked. An
    // empty list counts 0 of 0 and shows Checked, yet OK stays off.
    all->setCheckState(ticked == values ? Qt::Checked : ticked == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    m_ok->setEnabled(ticked > 0);
    m_syncing = false;
}

} // namespace kv

#pragma once
// The drop-down of a pivot field's header: the field's values over the loaded rows, each with a
// tick, "(Show All)" first. OK hands the unticked values back as the field's filter; Cancel, a
// click outside or Escape keep the filter as it was. OK is off while nothing is ticked, since a
// pivot over no rows at all is never what the user meant.
#include "platform/grid/PivotEngine.h"

#include <QFrame>
#include <QSet>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace kv {

class TkvPivotFilterPopup : public QFrame {
    Q_OBJECT
public:
    // AHidden: the keys of the values filtered out now.
    TkvPivotFilterPopup(const QVector<kvgrid::PivotFieldValue>& AValues, const QSet<QString>& AHidden,
                        QWidget* AParent);

    QListWidget* Values() const { return m_list; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The keys of the unticked values.
    QSet<QString> HiddenKeys() const;

signals:
    void Accepted(const QSet<QString>& AHidden);

private:
    void ItemChanged(QListWidgetItem* AItem);

    QListWidget* m_list;
    QPushButton *m_ok, *m_cancel;
    bool m_syncing = false;
};

} // namespace kv

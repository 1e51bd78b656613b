#pragma once
// The check list box: a list of items with check marks, carrying the access flags and the
// container look (grey while read-only by a flag or by ReadOnly, the overlay style while
// afStyled). The flags alone refuse nothing: code sets ReadOnly (the tools service does it with
// afCodeReadOnly), and only ReadOnly stops the user from ticking.
#include "controls/base/kvAccess.h"

#include <QListWidget>

namespace kv {

class TkvCustomCheckListBox : public QListWidget, public IkvControlAccess {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TkvCustomCheckListBox(QWidget* AParent = nullptr);

    // IkvControlAccess.
    void SetAccess(TkvAccessFlags AFlags) override;
    TkvAccessFlags GetAccess() override { return m_access.Flags(); }
    void SetStyle(QObject* AStyle) override;
    TkvAccessState& Access() { return m_access; }
    // Showing while afVisible is clear leaves the box hidden.
    void setVisible(bool AVisible) override;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool AValue);

    // A new unticked item; AData is kept with it (Qt::UserRole). Answers its index.
    int AddItem(const QString& AText, const QVariant& AData = QVariant());
    QVariant ItemData(int AIndex) const;
    Qt::CheckState State(int AIndex) const;
    bool Checked(int AIndex) const { return State(AIndex) == Qt::Checked; }
    // From code: no ClickCheck.
    void SetState(int AIndex, Qt::CheckState AState);
    void SetChecked(int AIndex, bool AChecked) { SetState(AIndex, AChecked ? Qt::Checked : Qt::Unchecked); }
    void SetItemEnabled(int AIndex, bool AEnabled);
    // Every item unticked (from code).
    void ClearChecks();

signals:
    // The user ticked or unticked item AIndex.
    void ClickCheck(int AIndex, Qt::CheckState AOldState, Qt::CheckState ANewState);

private:
    void ApplyItemFlags(QListWidgetItem* AItem) const;
    TkvAccessState m_access;
    bool m_readOnly = false;
    bool m_byCode = false;
    QList<Qt::CheckState> m_states; // what each item showed before the user's change
};

class TkvCheckListBox : public TkvCustomCheckListBox {
    Q_OBJECT
public:
    explicit TkvCheckListBox(QWidget* AParent = nullptr) : TkvCustomCheckListBox(AParent) {}
};

} // namespace kv

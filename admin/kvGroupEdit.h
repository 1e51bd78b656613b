#pragma once
// The group editor "Group", opened from the rights manager for a new group or the focused one:
// its name (required) and description.
#include "forms/bases/kvModalForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class TfrmRights;

class TfrmGroupEdit : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmGroupEdit(QWidget* AParent = nullptr);

    // AGroupID empty: a new group; else that group is edited. AManager (may be nil) shows the
    // change when the dialog closes with OK.
    void Prepare(TfrmRights* AManager, const QString& AGroupID);
    QString GroupID() const { return m_id; }
    void accept() override;

    QLineEdit* edName = nullptr;
    QPlainTextEdit* edDesc = nullptr;
    QPushButton* btnOk = nullptr;

private:
    TfrmRights* m_manager = nullptr;
    QString m_id;
};

} // namespace kv

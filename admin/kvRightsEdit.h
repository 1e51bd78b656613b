#pragma once
// The right editor "Right", opened from the rights manager for a new right object or the focused
// one: its parent, the type and object it guards (fixed once made), and the names of a generic
// or domain right in every language. A right never hangs below itself, and an object gets one
// right (an action under a form or dataset right excepted).
#include "forms/bases/kvModalForm.h"

#include <QHash>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace kv {

class TfrmRights;

class TfrmRightsEdit : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmRightsEdit(QWidget* AParent = nullptr);

    // ARightID empty: a new right under the manager's focused right; else that right is edited.
    void Prepare(TfrmRights* AManager, const QString& ARightID);
    QString RightID() const { return m_id; }
    void accept() override;

    // The grid's columns: language code, name, and the hidden language id.
    enum { ColCode = 0, ColName = 1, ColLanguage = 2 };

    QComboBox* cbParent = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbObject = nullptr;
    QTableWidget* grdNames = nullptr;
    QPushButton* btnCopy = nullptr;
    QPushButton* btnOk = nullptr;

private:
    int Type() const;
    QString ParentID() const;
    // The parent guards a form or a dataset and the right is one of an action.
    bool IsChildAction() const;
    void TypeChanged();
    void ApplyTypeControls();
    void UpdateOk();
    bool Check();
    bool Save();

    TfrmRights* m_manager = nullptr;
    QString m_id;
    bool m_new = true;
    QHash<int, QString> m_commands;                // the object list of each type
    QHash<QString, QPair<int, QString>> m_parents; // right -> type and object of each parent
};

} // namespace kv

#pragma once
// The user chooser "Choose user": the users who are no administrators and hold no direct grant of
// the right to edit shared default settings; OK only while one is chosen.
#include "forms/bases/kvModalForm.h"

class QComboBox;
class QPushButton;

namespace kv {

class TfrmChooseUser : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmChooseUser(QWidget* AParent = nullptr);
    // The chosen user's id (empty when none).
    QString UserID() const;

    QComboBox* cbUser = nullptr;
    QPushButton* btnOk = nullptr;
};

} // namespace kv

#pragma once
// The dialog in which the logged-in user changes his own password: the old one is checked against
// the stored digest, the new one (6 characters at least, typed twice alike) is stored as a salted
// digest, and for an administrator also the second digest the login checks. No password is
// logged, shown or kept beyond the dialog.
#include <QDialog>

class QLineEdit;

namespace kv {

class TfrmChangePass : public QDialog {
    Q_OBJECT

public:
    explicit TfrmChangePass(QWidget* AParent = nullptr);
    ~TfrmChangePass() override;

    QLineEdit* edOld = nullptr;
    QLineEdit* edNew = nullptr;
    QLineEdit* edConfirm = nullptr;

    // Checks the entries and stores the new password; False (with its message shown) keeps the
    // dialog open.
    bool Save();
    void accept() override;
};

} // namespace kv

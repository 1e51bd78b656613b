#pragma once
// The user editor "User", opened from the rights manager for a new user or the focused one. It
// checks the login (unique in any letter case), the domain account, the password rules, and
// writes the row, its password digests and a new user's two memberships in one transaction.
#include "forms/bases/kvModalForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {

class TfrmRights;

class TfrmUserEdit : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmUserEdit(QWidget* AParent = nullptr);
    ~TfrmUserEdit() override;

    // AUserID empty: a new user; else that user's row is edited. AManager (may be nil) shows the
    // change when the dialog closes with OK.
    void Prepare(TfrmRights* AManager, const QString& AUserID);
    QString UserID() const { return m_id; }

    // OK: the checks in order (the first refusal keeps the dialog open), then the write.
    void accept() override;

    // The first password box starts with this placeholder.
    static QString PasswordPlaceholder() { return QString(16, QLatin1Char('x')); }

    QLineEdit* edLogin = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edSignature = nullptr;
    QComboBox* cbLanguage = nullptr;
    QLabel* lblAdmin = nullptr;
    QCheckBox* chkAdmin = nullptr;
    QLineEdit* edDomain = nullptr;
    QComboBox* cbObjectGroup = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edConfirm = nullptr;
    QPushButton* btnOk = nullptr;

private:
    void UpdateOk();
    bool Check();
    bool Save();
    bool Refuse(const QString& AText, QWidget* AFocus);

    TfrmRights* m_manager = nullptr;
    QString m_id;
    bool m_new = true;
    bool m_storedAdmin = false;
};

// Is the typed domain account ("DOMAIN\user" or "user@domain") one of a real domain? Never on a
// host that is joined to no domain, nor when the domain is the computer itself.
bool IsDomainAccount(const QString& AAccount);

} // namespace kv

/*
 * Builds the password dialog and carries an entry from its three boxes to the user's row in
 * _UsersGroups. The Ok button leads to accept(), which closes the dialog only when Save() returns
 * true. Save() checks the old password before it judges the new one, then writes both digests and
 * the audit columns in a single UPDATE. A refusal or a failed statement ends in a message, with
 * the dialog still open.
 */
#include "shell/kvChangePass.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvPasswords.h"
#include "core/util/kvSqlLiterals.h"
#include "shell/kvDataRead.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QLineEdit* PasswordBox(const char* AName, QWidget* AParent) {
    auto* box = new QLineEdit(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    box->setEchoMode(QLineEdit::Password);
    return box;
}
} // namespace

TfrmChangePass::TfrmChangePass(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("frmChangePass"));
    setWindowTitle(QStringLiteral("Change password"));
    edOld = PasswordBox("edOld", this);
    edNew = PasswordBox("edNew", this);
    edConfirm = PasswordBox("edConfirm", this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old password:"), edOld);
    form->addRow(QStringLiteral("New password:"), edNew);
    form->addRow(QStringLiteral("Confirm password:"), edConfirm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmChangePass::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmChangePass::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(340);
}

// The boxes are children of the dialog, and the base class deletes them after this body has run,
// so the pointers still hold here.
TfrmChangePass::~TfrmChangePass() {
    // The typed passwords do not outlive the dialog in its widgets.
    for (QLineEdit* box : {edOld, edNew, edConfirm})
        box->clear();
}

bool TfrmChangePass::Save() {
    const QString id = App()->GetUserID();
    auto row = OpenReadOnly(
        Format(QStringLiteral("SELECT * FROM [_UsersGroups] WHERE usgID=%s"), {VarToQuotedSQL(id)}));
    // A missing row gets the same answer as a wrong password. The eof() test has to come first,
    // because the digest can only be read from an existing row.
    if (row->eof() ||
        !VerifyPasswordDigest(FieldText(*row, "usgPass").trimmed(), edOld->text(), App()->GetCodePage())) {
        Prompt(QStringLiteral("Incorrect password"), mtWarning, {mbOK});
        edOld->setFocus();
        return false;
    }
    const QString refusal = NewPasswordRefusal(edNew->text(), edConfirm->text());
    if (!refusal.isEmpty()) {
        Prompt(refusal, mtInformation, {mbOK});
        (IsConfirmationRefusal(refusal) ? edConfirm : edNew)->setFocus();
        return false;
    }
    const bool sysAdmin = App()->IsSysAdmin();
    // A system administrator counts as an administrator even when usgAdmin is not set in his row.
    const bool admin = sysAdmin || FieldIsSet(*row, "usgAdmin");
    QString sql = Format(QStringLiteral("UPDATE [_UsersGroups] SET usgPass=%s"),
                         {VarToQuotedSQL(MakePasswordDigest(edNew->text()))});
    if (admin)
        sql += Format(QStringLiteral(",usgInternal=%s"),
                      {VarToQuotedSQL(MakePasswordDigest(AdminInternalText(id, edNew->text(), sysAdmin)))});
    sql += Format(QStringLiteral(",usgGenerated=0,usgLastNodeID=%d,usgLastUpdated=GETDATE() WHERE usgID=%s"),
                  {App()->GetNodeID(), VarToQuotedSQL(id)});
    // All columns go in one statement, so usgPass and usgInternal cannot come to belong to
    // different passwords.
    return DB()->ExecSQL(sql, false, true);
}

void TfrmChangePass::accept() {
    // Qt does not support exceptions that leave a slot, so a database error is turned into a
    // message here.
    try {
        if (!Save()) return;
    } catch (const std::exception& E) {
        Prompt(QString::fromUtf8(E.what()), mtError, {mbOK});
        return;
    }
    QDialog::accept();
}

} // namespace kv

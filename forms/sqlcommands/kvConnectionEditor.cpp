/*
 * Lets the user edit the connection string, login and password of one row in a modal dialog and
 * copies them back into the dataset on OK. EditConnectionByID opens the row and hands it to
 * EditConnectionRecord, which fills the dialog, runs it and sets the fields; posting or cancelling
 * stays with the caller. Login and password are unscrambled on the way in and scrambled on the way
 * out.
 */
#include "forms/sqlcommands/kvConnectionEditor.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvScramble.h"
#include "core/util/kvStrings.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace kv {

TfrmEditConnection::TfrmEditConnection(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmEditConnection"));
    setWindowTitle(tr("Connection string"));
    memNote = new QPlainTextEdit;
    memNote->setObjectName(QStringLiteral("memNote"));
    edUser = new QLineEdit;
    edUser->setObjectName(QStringLiteral("edUser"));
    edPswd = new QLineEdit;
    edPswd->setObjectName(QStringLiteral("edPswd"));
    edPswd->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(tr("User"), edUser);
    form->addRow(tr("Password"), edPswd);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmEditConnection::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmEditConnection::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memNote, 1);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(480, 300);
}

bool TfrmEditConnection::EditConnectionRecord(kvdata::DataSet* ADataSet, QWidget* AParent) {
    TfrmEditConnection dialog(AParent);
    // A row being inserted has no stored values to show, so the dialog starts empty.
    if (ADataSet->state() != kvdata::DataSetState::Insert) {
        dialog.memNote->setPlainText(ADataSet->fieldByName(QStringLiteral("conConnection")).asString());
        const kvdata::Field& login = ADataSet->fieldByName(QStringLiteral("conLogin"));
        if (!login.isNull()) dialog.edUser->setText(UnscrambleHex(login.asString().trimmed()));
        const kvdata::Field& pass = ADataSet->fieldByName(QStringLiteral("conPass"));
        if (!pass.isNull()) dialog.edPswd->setText(UnscrambleHex(pass.asString().trimmed()));
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // Edit mode starts only after OK, so a cancelled dialog leaves the dataset as it was. A row
    // already in edit or insert state keeps that state.
    if (ADataSet->state() != kvdata::DataSetState::Edit && ADataSet->state() != kvdata::DataSetState::Insert)
        ADataSet->edit();
    ADataSet->fieldByName(QStringLiteral("conConnection")).setValue(dialog.memNote->toPlainText());
    // An empty text is stored as null, which the null checks at loading turn back into an empty
    // editor.
    auto scrambled = [](const QString& AText) {
        return AText.isEmpty() ? QVariant() : QVariant(ScrambleToHex(AText));
    };
    ADataSet->fieldByName(QStringLiteral("conLogin")).setValue(scrambled(dialog.edUser->text()));
    ADataSet->fieldByName(QStringLiteral("conPass")).setValue(scrambled(dialog.edPswd->text()));
    return true;
}

// False means either that no row has this id or that the user cancelled; in both cases nothing is
// posted.
bool TfrmEditConnection::EditConnectionByID(const QString& AConnectionID, QWidget* AParent) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT * FROM [_Connections] WHERE conID=%s"), {QuoteString(AConnectionID)}),
        true, true));
    ds->open();
    if (ds->isEmpty()) return false;
    if (!EditConnectionRecord(ds.get(), AParent)) {
        ds->cancel();
        return false;
    }
    ds->post();
    return true;
}

} // namespace kv

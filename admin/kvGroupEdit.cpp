/*
 * Edits one group row, new or existing, and writes it in a single transaction. Prepare() must run
 * before the dialog is shown: it stores the manager and the id, and an empty id is what later
 * makes accept() insert a row first. After a successful write the manager reloads its groups with
 * the saved id, and the dialog then closes.
 */
#include "admin/kvGroupEdit.h"

#include "admin/kvRightsForm.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmGroupEdit::TfrmGroupEdit(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmGroupEdit"));
    setWindowTitle(QStringLiteral("Group"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edDesc = new QPlainTextEdit(this);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    edDesc->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), edName);
    form->addRow(QStringLiteral("Description:"), edDesc);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmGroupEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmGroupEdit::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    // Also fires for the setText() in Prepare(), so OK becomes enabled when an existing group with
    // a name is loaded.
    connect(edName, &QLineEdit::textChanged, this, [this] { btnOk->setEnabled(!edName->text().isEmpty()); });
    btnOk->setEnabled(false);
}

void TfrmGroupEdit::Prepare(TfrmRights* AManager, const QString& AGroupID) {
    m_manager = AManager;
    m_id = AGroupID.trimmed().toUpper();
    // A new group has no row to read; the fields stay empty and OK stays disabled until a name is
    // typed.
    if (m_id.isEmpty()) return;
    std::unique_ptr<kvdata::DataSet> row(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT usgName,usgDesc FROM [_UsersGroups] WHERE usgID=%s"),
               {VarToQuotedSQL(m_id)}),
        false, true));
    row->open();
    edName->setText(row->fieldByName(QStringLiteral("usgName")).asString());
    edDesc->setPlainText(row->fieldByName(QStringLiteral("usgDesc")).asString());
}

void TfrmGroupEdit::accept() {
    const bool isNew = m_id.isEmpty();
    // Created before the transaction, so the insert, the update and the reload all use the same
    // id.
    const QString id = isNew ? GuidWithoutDashes() : m_id;
    // One assignment list serves new and edited groups alike, so each save also sets usgAdmin to 0
    // and usgValid to 1.
    const QString sets =
        Format(QStringLiteral("usgName=%s,usgDesc=%s,usgLastUpdated=GETDATE(),usgAdmin=0,"
                              "usgValid=1,usgLastNodeID=%d"),
               {VarToQuotedSQL(edName->text()), VarToQuotedSQL(edDesc->toPlainText()), App()->GetNodeID()});
    try {
        // A new group is inserted as a bare row of type 2 and the update then fills in the rest.
        // When the insert reports failure the update is skipped.
        const bool written = DB()->RunInTransaction([&] {
            if (isNew &&
                !DB()->ExecSQL(Format(QStringLiteral("INSERT INTO [_UsersGroups] (usgID,usgType,usgValid) "
                                                     "VALUES (%s,2,1)"),
                                      {VarToQuotedSQL(id)}),
                               false, true))
                return false;
            return DB()->ExecSQL(Format(QStringLiteral("UPDATE [_UsersGroups] SET %s WHERE usgID=%s"),
                                        {sets, VarToQuotedSQL(id)}),
                                 false, true);
        });
        // A failed write leaves the dialog open with the typed text intact.
        if (!written) return;
    } catch (const std::exception& E) {
        // Must come before ShowError(), so that an exception it rethrows leaves this method
        // without a message here.
        kvp::RethrowIfAbort(E);
        ShowError(QString::fromUtf8(E.what()));
        return;
    }
    // Set just after success: had a failed insert already stored the id, the next OK would take
    // the group for an existing one and only update.
    m_id = id;
    // The manager is held as a plain pointer, so it has to outlive the dialog; null skips the
    // reload.
    if (m_manager) m_manager->Reload(rtGroups, m_id);
    TkvModalForm::accept();
}

} // namespace kv

/*
 * Builds the user dialog, fills it for a new or an existing user, and on OK checks the input and
 * writes it with SQL. Prepare must run before the dialog is used: it loads the combo boxes and
 * sets the id, the new/edit mode and the stored administrator flag that the later steps read.
 * accept then runs Check and Save in that order and tells the manager window to reload only after
 * a successful write. A refused check or failed write leaves the dialog open with the input
 * intact, so the user can correct it and press OK again.
 */
#include "admin/kvUserEdit.h"

#include "admin/kvRightsForm.h"
#include "admin/kvRightsStore.h"
#include "core/interfaces/kvFixedKeys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvDomainInfo.h"
#include "core/util/kvFormat.h"
#include "core/util/kvPasswords.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QLineEdit* Box(const char* AName, QWidget* AParent, bool APassword = false) {
    auto* box = new QLineEdit(AParent);
    box->setObjectName(QString::fromLatin1(AName));
    if (APassword) box->setEchoMode(QLineEdit::Password);
    return box;
}

// Turns a value into a quoted SQL literal. The statements below are put together as text, so
// whatever the user typed has to pass through here before it goes into one.
QString Q(const QVariant& AValue) {
    return VarToQuotedSQL(AValue);
}

// Fills ABox from a statement: the text of ACaption, the key of AKey as item data.
void Fill(QComboBox* ABox, kvdata::DataSet& ARows, const char* AKey, const char* ACaption) {
    for (ARows.first(); !ARows.eof(); ARows.next())
        ABox->addItem(ARows.fieldByName(QString::fromLatin1(ACaption)).asString(),
                      ARows.fieldByName(QString::fromLatin1(AKey)).value());
}

// Selects the item whose key matches as text, ignoring letter case and outer spaces, so an id
// stored in another case is still found. The second search compares the untouched value exactly.
// If both fail the index becomes -1, nothing is selected, and UpdateOk keeps OK disabled.
void Choose(QComboBox* ABox, const QVariant& AKey) {
    const int index = ABox->findData(AKey.toString().trimmed(), Qt::UserRole, Qt::MatchFixedString);
    ABox->setCurrentIndex(index >= 0 ? index : ABox->findData(AKey));
}

} // namespace

bool IsDomainAccount(const QString& AAccount) {
    QString domain;
    const int slash = AAccount.indexOf(QLatin1Char('\\'));
    const int at = AAccount.lastIndexOf(QLatin1Char('@'));
    if (slash > 0)
        domain = AAccount.left(slash);
    else if (at > 0)
        domain = AAccount.mid(at + 1).section(QLatin1Char('.'), 0, 0);
    const TkvDomainInfo::Facts facts = TkvDomainInfo::CurrentFacts();
    if (!facts.joined || facts.dnsDomain.isEmpty() || domain.trimmed().isEmpty()) return false;
    return domain.trimmed().compare(facts.computerName, Qt::CaseInsensitive) != 0;
}

TfrmUserEdit::TfrmUserEdit(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmUserEdit"));
    setWindowTitle(QStringLiteral("User"));
    edLogin = Box("edLogin", this);
    edName = Box("edName", this);
    edSignature = Box("edSignature", this);
    cbLanguage = new QComboBox(this);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    chkAdmin = new QCheckBox(this);
    chkAdmin->setObjectName(QStringLiteral("chkAdmin"));
    // A label of its own, not a plain row caption, so that Prepare can hide it together with the
    // check box.
    lblAdmin = new QLabel(QStringLiteral("Administrator:"), this);
    edDomain = Box("edDomain", this);
    cbObjectGroup = new QComboBox(this);
    cbObjectGroup->setObjectName(QStringLiteral("cbObjectGroup"));
    edPassword = Box("edPassword", this, true);
    edConfirm = Box("edConfirm", this, true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login name:"), edLogin);
    form->addRow(QStringLiteral("Full name:"), edName);
    form->addRow(QStringLiteral("Signature:"), edSignature);
    form->addRow(QStringLiteral("Language:"), cbLanguage);
    form->addRow(lblAdmin, chkAdmin);
    form->addRow(QStringLiteral("Domain login:"), edDomain);
    form->addRow(QStringLiteral("Object group:"), cbObjectGroup);
    form->addRow(QStringLiteral("Password:"), edPassword);
    form->addRow(QStringLiteral("Confirm password:"), edConfirm);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button has to exist before the signals below are connected, because UpdateOk writes to
    // it and already runs while Prepare fills the boxes.
    btnOk = buttons->button(QDialogButtonBox::Ok);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmUserEdit::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmUserEdit::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);

    connect(edLogin, &QLineEdit::textChanged, this, &TfrmUserEdit::UpdateOk);
    connect(cbLanguage, &QComboBox::currentIndexChanged, this, &TfrmUserEdit::UpdateOk);
    connect(cbObjectGroup, &QComboBox::currentIndexChanged, this, &TfrmUserEdit::UpdateOk);
    // The administrator has no domain account.
    connect(chkAdmin, &QCheckBox::toggled, this, [this](bool AAdmin) {
        // Runs on every change of the check mark, in both directions, and empties the domain each
        // time.
        edDomain->setEnabled(!AAdmin);
        edDomain->clear();
    });
    // A changed first password asks for its confirmation.
    connect(edPassword, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for typing only, not for setText, so the placeholder Prepare puts in
        // does not count as a change. Once the confirmation box is enabled, further typing must
        // not clear what it already holds.
        if (edConfirm->isEnabled()) return;
        edConfirm->setEnabled(true);
        edConfirm->clear();
    });
}

TfrmUserEdit::~TfrmUserEdit() {
    // The typed passwords do not outlive the dialog in its widgets.
    edPassword->clear();
    edConfirm->clear();
}

// Call it once per dialog, since Fill appends to whatever the combo boxes already contain. The id
// is trimmed and upper-cased here, and an id that is empty after trimming means a new user.
void TfrmUserEdit::Prepare(TfrmRights* AManager, const QString& AUserID) {
    m_manager = AManager;
    m_id = AUserID.trimmed().toUpper();
    m_new = m_id.isEmpty();
    std::unique_ptr<kvdata::DataSet> groups(
        DB()->CreateDataSet(QStringLiteral("SELECT * FROM [_ObjectGroup] ORDER BY otgName"), false, true));
    groups->open();
    Fill(cbObjectGroup, *groups, "otgID", "otgName");
    QVariant defaultLanguage;
    // This dataset is borrowed from DB() and not deleted here, unlike the group rows above.
    // Without an open one the language box stays empty and OK cannot be enabled.
    if (kvdata::DataSet* languages = DB()->GetLanguages(); languages && languages->isActive()) {
        Fill(cbLanguage, *languages, "lngID", "lngLangCode");
        for (languages->first(); !languages->eof(); languages->next())
            if (languages->fieldByName(QStringLiteral("lngDefaultLang")).asBoolean())
                defaultLanguage = languages->fieldByName(QStringLiteral("lngID")).value();
    }
    const QString ownGroup = App()->GetUserObjectGroup().trimmed();
    const bool designer = ownGroup.compare(kvSystemObjectGroupID, Qt::CaseInsensitive) == 0;
    if (m_new) {
        Choose(cbLanguage, defaultLanguage);
        chkAdmin->setChecked(false);
        // A combo box selects its first item by itself when it is filled. Resetting it to -1 makes
        // a designer choose the group deliberately; other users get their own group, as the box is
        // disabled for them.
        if (designer)
            cbObjectGroup->setCurrentIndex(-1);
        else
            Choose(cbObjectGroup, ownGroup);
    } else {
        std::unique_ptr<kvdata::DataSet> row(DB()->CreateDataSet(
            Format(QStringLiteral("SELECT * FROM [_UsersGroups] WHERE usgID=%s"), {Q(m_id)}), false, true));
        row->open();
        const auto text = [&](const char* AName) {
            return row->fieldByName(QString::fromLatin1(AName)).asString();
        };
        edLogin->setText(text("usgLoginName"));
        edName->setText(text("usgName"));
        edSignature->setText(text("usgSignature"));
        Choose(cbLanguage, row->fieldByName(QStringLiteral("usg_lngID")).value());
        m_storedAdmin = row->fieldByName(QStringLiteral("usgAdmin")).asBoolean();
        // Must come before the domain text is set: checking the box fires toggled, which clears
        // edDomain and would wipe the loaded value.
        chkAdmin->setChecked(m_storedAdmin);
        edDomain->setText(text("usgDomainLogin"));
        Choose(cbObjectGroup, text("usg_otgID"));
    }
    // Only the system administrator makes administrators; only designers choose object groups.
    chkAdmin->setText(QString());
    chkAdmin->setVisible(App()->IsSysAdmin());
    lblAdmin->setVisible(App()->IsSysAdmin());
    cbObjectGroup->setEnabled(designer);
    edDomain->setEnabled(!m_storedAdmin);
    edPassword->setEnabled(true);
    edPassword->setText(PasswordPlaceholder());
    edConfirm->setText(PasswordPlaceholder());
    // The disabled confirmation box is the mark for "password unchanged". Check and Save both read
    // it, so enabling it anywhere else would make Save store the placeholder as a password.
    edConfirm->setEnabled(false);
    UpdateOk();
}

void TfrmUserEdit::UpdateOk() {
    btnOk->setEnabled(!edLogin->text().trimmed().isEmpty() && cbLanguage->currentIndex() >= 0 &&
                      cbObjectGroup->currentIndex() >= 0);
}

// Shows the reason, moves the focus to the field at fault and selects its text so that typing
// replaces it. It always returns false, which lets Check refuse in a single return statement.
bool TfrmUserEdit::Refuse(const QString& AText, QWidget* AFocus) {
    Prompt(AText, mtInformation, {mbOK});
    if (AFocus) {
        AFocus->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(AFocus)) box->selectAll();
    }
    return false;
}

bool TfrmUserEdit::Check() {
    if (!m_new && !TkvRightsStore::CanEditUser(m_id)) return false;
    if (m_new) {
        const QString refusal = TkvRightsStore::NewUserRefusal();
        if (!refusal.isEmpty()) return Refuse(refusal, edLogin);
    }
    // A new user has no id yet: every valid row counts.
    const QString other = m_id.isEmpty() ? QString() : Format(QStringLiteral(" AND usgID<>%s"), {Q(m_id)});
    // Counts other rows with the same text, ignoring letter case. Rows with usgValid 0 are left
    // out, so their names can be used again.
    const auto duplicated = [&](const char* AColumn, const QString& AText) {
        return DB()->QueryBoolean(
            Format(QStringLiteral("SELECT COUNT(*) FROM [_UsersGroups] WHERE UPPER(%s)=UPPER(%s)%s "
                                  "AND usgValid<>0"),
                   {QString::fromLatin1(AColumn), Q(AText), other}));
    };
    if (duplicated("usgLoginName", edLogin->text()))
        return Refuse(QStringLiteral("Login name can not be duplicated."), edLogin);
    const QString domain = edDomain->text().trimmed();
    if (!domain.isEmpty()) {
        if (duplicated("usgDomainLogin", edDomain->text()))
            return Refuse(QStringLiteral("Domain login name can not be duplicated."), edDomain);
        if (!IsDomainAccount(domain) &&
            Prompt(
                QStringLiteral("Entered domain account is not valid.\r\nDo you want to create user anyway?"),
                mtWarning, {mbYes, mbNo}) != mrYes)
            return false;
    }
    const bool changed = edConfirm->isEnabled();
    // Promoting an existing user needs a newly typed password, because Save derives usgInternal
    // from the plain text, and the stored digest cannot supply that.
    const bool madeAdmin = chkAdmin->isChecked() && !m_storedAdmin && App()->IsSysAdmin();
    if (!changed && (m_new || madeAdmin)) return Refuse(QStringLiteral("Enter password."), edPassword);
    if (changed) {
        const QString refusal = NewPasswordRefusal(edPassword->text(), edConfirm->text());
        if (!refusal.isEmpty())
            return Refuse(refusal, IsConfirmationRefusal(refusal) ? edConfirm : edPassword);
        if (!m_new) {
            const QString delegated = TkvRightsStore::PasswordRefusal(m_id);
            if (!delegated.isEmpty()) return Refuse(delegated, edPassword);
        }
    }
    return true;
}

bool TfrmUserEdit::Save() {
    const bool sysAdmin = App()->IsSysAdmin();
    // For anyone but the system administrator the check box is hidden, so the stored flag is
    // written back instead of the box's state.
    const bool admin = sysAdmin ? chkAdmin->isChecked() : m_storedAdmin;
    // An empty full name falls back to the login name.
    const QString name = edName->text().isEmpty() ? edLogin->text() : edName->text();
    const QVariant domain = admin ? QVariant() : QVariant(edDomain->text());
    QStringList sets{
        Format(QStringLiteral("usgLoginName=%s"), {Q(edLogin->text())}),
        Format(QStringLiteral("usgName=%s"), {Q(name)}),
        Format(QStringLiteral("usgSignature=%s"), {Q(edSignature->text())}),
        Format(QStringLiteral("usg_lngID=%s"), {Q(cbLanguage->currentData())}),
        Format(QStringLiteral("usg_otgID=%s"), {Q(cbObjectGroup->currentData())}),
        QStringLiteral("usgLastUpdated=GETDATE()"),
        Format(QStringLiteral("usgLastNodeID=%d"), {App()->GetNodeID()}),
        Format(QStringLiteral("usgDomainLogin=%s"), {domain.isNull() ? QStringLiteral("NULL") : Q(domain)}),
        Format(QStringLiteral("usgAdmin=%d"), {admin ? 1 : 0}),
    };
    if (edConfirm->isEnabled()) {
        const QString password = edPassword->text();
        QVariant internal;
        // The flag passed to AdminInternalText separates the built-in administrator account (true)
        // from other administrators (false). Those get a value only when they change their own
        // password or the system administrator sets it; otherwise the column becomes NULL.
        if (m_id.compare(kvSysAdminID, Qt::CaseInsensitive) == 0)
            internal = MakePasswordDigest(AdminInternalText(m_id, password, true));
        else if (admin && (m_id.compare(App()->GetUserID(), Qt::CaseInsensitive) == 0 || sysAdmin))
            internal = MakePasswordDigest(AdminInternalText(m_id, password, false));
        sets << Format(QStringLiteral("usgPass=%s"), {Q(MakePasswordDigest(password))})
             << Format(QStringLiteral("usgInternal=%s"),
                       {internal.isNull() ? QStringLiteral("NULL") : Q(internal)})
             << QStringLiteral("usgGenerated=0");
    }
    return DB()->RunInTransaction([&] {
        // A new user starts as a bare row with id, type and valid flag; the UPDATE below then
        // fills the remaining columns for new and existing users alike.
        if (m_new &&
            !DB()->ExecSQL(
                Format(QStringLiteral("INSERT INTO [_UsersGroups] (usgID,usgType,usgValid) VALUES (%s,1,1)"),
                       {Q(m_id)}),
                false, true))
            return false;
        if (!DB()->ExecSQL(Format(QStringLiteral("UPDATE [_UsersGroups] SET %s WHERE usgID=%s"),
                                  {sets.join(QLatin1Char(',')), Q(m_id)}),
                           false, true))
            return false;
        if (!m_new) return true;
        // The first membership row links the user to its own id as the group, the second to the
        // default group.
        return DB()->ExecSQL(
            Format(QStringLiteral(
                       "INSERT INTO [_Users2Groups] (u2g_usgID,u2gUser_usgID,u2gValid,u2gLastUpdated) VALUES "
                       "(%s,%s,1,GETDATE()),(%s,%s,1,GETDATE())"),
                   {Q(m_id), Q(m_id), Q(TkvRightsStore::DefaultGroupID()), Q(m_id)}),
            false, true);
    });
}

void TfrmUserEdit::accept() {
    // Check takes an empty id to mean "no row yet". An earlier attempt that ended in a rethrown
    // abort can leave a generated id behind, so it is dropped before checking again.
    if (m_new) m_id.clear();
    if (!Check()) return;
    // The id is needed before Save, which uses it in the INSERT, the memberships and the
    // administrator text. If the write fails it is cleared, so UserID() does not name a user that
    // was not stored.
    if (m_new) m_id = GuidWithoutDashes();
    try {
        if (!Save()) {
            if (m_new) m_id.clear();
            return;
        }
    } catch (const std::exception& E) {
        kvp::RethrowIfAbort(E);
        if (m_new) m_id.clear();
        ShowError(QString::fromUtf8(E.what()));
        return;
    }
    if (m_manager) m_manager->Reload(rtUsers, m_id);
    TkvModalForm::accept();
}

} // namespace kv

/*
 * Provides the main window's title, its status panels and the about box. The database alias lives
 * in a file-wide variable that AddStatusPanels reads once, so SetMainFormDbAlias must run before
 * the panels are built; a later call does not change their text. The about box gathers its values
 * while it is constructed, from the application, the database connection and one query, and two
 * static helpers turn raw values into display text.
 */
#include "shell/kvMain.h"

#include "shell/kvPictures.h"

#include "controls/statusbar/kvStatusBar.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "platform/tsql/EmbeddedConnection.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QString g_dbAlias;
}

void SetMainFormDbAlias(const QString& AAlias) {
    g_dbAlias = AAlias;
}

TfrmDidizivurazMain::TfrmDidizivurazMain(QWidget* AParent) : TfrmBaseMain(AParent) {
    setObjectName(QStringLiteral("frmDidizivurazMain"));
}

bool TfrmDidizivurazMain::Initialize() {
    const bool result = TfrmBaseMain::Initialize();
    // Set after the base class has initialized, so this title replaces one set there. It is set
    // even when the base reports failure, and the caller still gets the base's result.
    setWindowTitle(QStringLiteral("K\u2022DIDIZIVURAZ"));
    return result;
}

void TfrmDidizivurazMain::AddStatusPanels() {
    TkvStatusPanel* alias = StatusBar()->AddPanel();
    alias->SetAlignment(TkvStatusPanel::taCenter);
    alias->SetWidth(260);
    alias->SetText(g_dbAlias);
    alias->Hint = g_dbAlias;
    TkvStatusPanel* user = StatusBar()->AddPanel();
    user->SetAlignment(TkvStatusPanel::taCenter);
    user->SetWidth(120);
    user->SetText(App()->GetUserName());
    user->Hint = App()->GetUserName();
}

void TfrmDidizivurazMain::ShowAbout() {
    TfrmAbout about(this);
    about.exec();
}

// The host decides what is shown. For "file: data/a.db" the five characters of the prefix are cut,
// the rest is trimmed, and a relative path is resolved against the current directory. The host is
// compared trimmed and without regard to case; ADatabase is passed on unchanged.
QString TfrmAbout::DatabaseLocation(const QString& AHost, const QString& ADatabase) {
    const QString host = AHost.trimmed();
    if (host.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QFileInfo(host.mid(5).trimmed()).absoluteFilePath();
    if (host.compare(QStringLiteral("embedded"), Qt::CaseInsensitive) == 0)
        return tsql::EmbeddedConnection::databaseFile(ADatabase);
    return ADatabase;
}

QString TfrmAbout::UpdateNumber(const QString& AValue) {
    if (AValue.isEmpty()) return QString();
    // Two bytes take three Base64 characters and one padding sign, which the stored value lacks
    // and which is added back here. "AQI" becomes the bytes 1 and 2, giving 1 * 256 + 2 = 258.
    const QByteArray bytes = QByteArray::fromBase64((AValue + QStringLiteral("=")).toLatin1());
    if (bytes.size() != 2) return QString();
    // The casts keep bytes above 127 from turning negative where char is signed, so the result
    // lies between 0 and 65535.
    return QString::number(quint8(bytes[0]) * 256 + quint8(bytes[1]));
}

TfrmAbout::TfrmAbout(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    auto value = [this](const QString& AText) {
        auto* l = new QLabel(AText.isEmpty() ? QString() : AText, this);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    lblUser =
        value(App()->GetUserName() + QStringLiteral(" (") + App()->GetLoginName() + QStringLiteral(")"));
    lblVersion = value(QApplication::applicationVersion());
    lblServer = value(DB()->GetServerName());
    lblDatabase = value(DatabaseLocation(DB()->GetServerName(), DB()->GetDatabaseName()));
    lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
    // If the query leaves this empty, UpdateNumber returns an empty text and the row stays blank.
    QString dbun;
    DB()->QueryString(QStringLiteral("SELECT verValue FROM [_Versions] WHERE verID='DBUN'"), dbun);
    lblNextVersion = value(UpdateNumber(dbun));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Current user:"), lblUser);
    form->addRow(QStringLiteral("Version:"), lblVersion);
    form->addRow(QStringLiteral("DB server:"), lblServer);
    form->addRow(QStringLiteral("Database:"), lblDatabase);
    form->addRow(QStringLiteral("Update no.:"), lblNextVersion);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    auto* theme = new QLabel(this);
    theme->setObjectName(QStringLiteral("imgTheme"));
    theme->setPixmap(SplashPicture(QSize(420, 120)));
    layout->addWidget(theme);
    layout->addLayout(form);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

} // namespace kv

// The program's folders under the XDG folders and the base names of the user's settings files.
#include "core/services/kvAppFolders.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv;

TEST(kvAppFolders, UserSettingsBaseNames) {
    // The login is trimmed first and then its separators become underscores: "  plant\novak "
    // turns into "plant_novak". A control character such as the tab makes the whole name unusable
    // instead of being replaced, and so do "." and "..", which name folders. The length limit lies
    // at 240 characters: 240 pass unchanged, 241 give an empty result.
    struct Case {
        QString login;
        QString base; // empty: no usable file name
    } cases[] = {
        {QStringLiteral("novak"), QStringLiteral("novak")},
        {QStringLiteral("  plant\\novak "), QStringLiteral("plant_novak")},
        {QStringLiteral("a/b:c|d"), QStringLiteral("a_b_c_d")},
        {QStringLiteral("\u0161imon"), QStringLiteral("\u0161imon")},
        {QString(), QString()},
        {QStringLiteral("   "), QString()},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("."), QString()},
        {QStringLiteral("tab\there"), QString()},
        {QString(241, QLatin1Char('x')), QString()},
        {QString(240, QLatin1Char('x')), QString(240, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.login.toStdString());
        EXPECT_EQ(UserSettingsBaseName(c.login), c.base);
    }
}

TEST(kvAppFolders, XdgLocationsAndTemplates) {
    // Test mode is a process-wide switch that moves the writable locations away from the user's
    // real ones, so it is turned off again at the end.
    QStandardPaths::setTestModeEnabled(true);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(DefaultIniDir(), config + QStringLiteral("/Veltrano/Didizivuraz/Ini/"));
    EXPECT_EQ(DefaultGlobalIniFile(), config + QStringLiteral("/Veltrano/Didizivuraz/global.ini"));

    QTemporaryDir iniDir;
    const QString dir = iniDir.path() + QLatin1Char('/');
    EXPECT_TRUE(FindSettingsTemplate(dir, QStringLiteral("Kv-No-Such-Template.ini")).isEmpty());
    // An empty file is enough, as the lookup goes by existence and not by content.
    QFile local(dir + QStringLiteral("Default.ini"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();
    EXPECT_EQ(FindSettingsTemplate(dir, QStringLiteral("Default.ini")), dir + QStringLiteral("Default.ini"));
    QStandardPaths::setTestModeEnabled(false);
}

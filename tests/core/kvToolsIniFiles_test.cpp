#include "common/kvNullServices.h"
#include "core/services/kvAppFolders.h"
#include "core/services/kvToolsImpl.h"
#include "platform/win/IniFile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Only the settings path is overridden; the rest comes from the null application.
struct IniApp : kvtest::NullIkvApp {
    QString userIni;
    QString GetUserIniFile() override { return userIni; }
};

class ToolsIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        app->userIni = dir.filePath("jnovak.ini");
        SetApp(app);
        tools.WriteDelayMs = 0;
    }
    // The registered application is global, so it is withdrawn before the next test.
    void TearDown() override { SetApp(nullptr); }
    // A failed ASSERT leaves only this helper, not the calling test. The file is closed when f
    // goes out of scope.
    void Write(const QString& AFile, const QByteArray& AContent) {
        QFile f(AFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AContent);
    }

    // Declared first and so destroyed last, after the objects that use files in the folder.
    QTemporaryDir dir;
    std::shared_ptr<IniApp> app = std::make_shared<IniApp>();
    TkvToolsImpl tools;
};

TEST_F(ToolsIniTest, ReadGivesTheTextOrTheDefaultForMissingAndEmptyKeys) {
    Write(app->userIni, "[Grid]\nWidth=120\nEmpty=\nBlank=   \n");
    // Section and key are found regardless of case, and the value comes back as text even though
    // the default is a number.
    EXPECT_EQ(tools.ReadIniValue("grid", "width", 5, ""), QVariant("120"));
    for (const char* key : {"Empty", "Blank", "Missing"})
        EXPECT_EQ(tools.ReadIniValue("Grid", key, 5, ""), QVariant(5)) << key;
    // A file that doesn't exist reads like a missing key.
    EXPECT_EQ(tools.ReadIniValue("Grid", "Width", 5, dir.filePath("other.ini")), QVariant(5));
}

TEST_F(ToolsIniTest, WritesGoToTheUserFileOrTheGivenOne) {
    tools.WriteIniValue("Form", "Left", 10, "");
    // Names and values are matched by position, so both lists must have the same length.
    tools.WriteIniValues("Form", {"Top", "Maximized", "Caption"}, {20, true, "Pumps"}, "");
    const QString other = dir.filePath("export.ini");
    tools.WriteIniValue("Form", "Left", 99, other);

    kvwin::IniFile ini(app->userIni);
    // Keys stay in the order of writing, and Left is still 10 because the later 99 went to the
    // other file.
    EXPECT_EQ(ini.ReadSectionValues("Form"),
              QStringList({"Left=10", "Top=20", "Maximized=True", "Caption=Pumps"}));
    EXPECT_EQ(kvwin::IniFile(other).ReadString("Form", "Left", ""), "99");
}

TEST_F(ToolsIniTest, WriteFailuresRaise) {
    // The service doesn't create missing folders.
    EXPECT_THROW(tools.WriteIniValue("S", "K", 1, dir.filePath("missing/folder/x.ini")), Exception);
    EXPECT_THROW(tools.WriteIniValues("S", {"A", "B"}, {1}, ""), Exception);
    EXPECT_FALSE(QFile::exists(app->userIni)); // nothing written for the mismatched lists
    app->userIni.clear();                      // a user without a settings file
    EXPECT_THROW(tools.WriteIniValue("S", "K", 1, ""), Exception);
    // Without a settings file writing raises, but reading quietly gives the default.
    EXPECT_EQ(tools.ReadIniValue("S", "K", "d", ""), QVariant("d"));
}

TEST_F(ToolsIniTest, SelectIniFileForcesTheExtensionWhenSaving) {
    QString answer;
    bool confirm = true;
    QString filter;
    // Takes the place of the file dialog. It sets the name even when the answer is no, which the
    // last check relies on.
    tools.PromptFile = [&](QString& AFileName, bool, const QString& AFilter) {
        filter = AFilter;
        AFileName = answer;
        return confirm;
    };
    // When saving, another extension is replaced and a missing one added. The dot in the folder
    // u.d must not be taken for the start of an extension. When opening, the chosen name stays as
    // it is.
    const struct {
        const char* chosen;
        bool save;
        const char* expected;
    } cases[] = {
        {"/home/u/layout.txt", true, "/home/u/layout.ini"},
        {"/home/u/layout", true, "/home/u/layout.ini"},
        {"/home/u.d/layout", true, "/home/u.d/layout.ini"},
        {"/home/u/layout.txt", false, "/home/u/layout.txt"},
    };
    for (const auto& c : cases) {
        answer = c.chosen;
        QString name = "start.ini";
        EXPECT_TRUE(tools.SelectIniFile(name, c.save));
        EXPECT_EQ(name, c.expected) << c.chosen;
    }
    EXPECT_EQ(filter, "Ini file (*.ini)|*.ini");
    confirm = false;
    QString name = "start.ini";
    EXPECT_FALSE(tools.SelectIniFile(name, true));
    // The prompt did write a name, so the service must pass it on only after a confirmation.
    EXPECT_EQ(name, "start.ini");
}

// The user's settings file is named after the login name; whatever that name holds, the file the
// tools service writes stays in the settings folder (or there is none).
TEST_F(ToolsIniTest, UserSettingsFileNeverLeavesTheSettingsFolder) {
    // Resolved to its real path, since the temporary folder may be reached through a symbolic link
    // and is compared with a resolved path below.
    const QString folder = QDir(dir.path()).canonicalPath();
    for (const char* login : {"../x", "a/b", "", "   ", ".", "..", "../..", "/etc/passwd", "..\\..\\x", "CON",
                              "x\ty", "nov\u00e1k"}) {
        const QString base = UserSettingsBaseName(QString::fromUtf8(login));
        if (base.isEmpty()) continue; // no usable name: the user has no settings file
        app->userIni = folder + "/" + base + ".ini";
        // The login itself is the stored value, so the read below shows that this very file was
        // written and not one left by an earlier login. Surrounding blanks are lost in reading,
        // hence the trimmed comparison.
        tools.WriteIniValue("S", "K", login, "");
        const QFileInfo written(app->userIni);
        EXPECT_TRUE(written.exists()) << login;
        EXPECT_EQ(written.canonicalPath(), folder) << login;
        EXPECT_EQ(tools.ReadIniValue("S", "K", "", ""), QVariant(QString::fromUtf8(login).trimmed()))
            << login;
    }
    EXPECT_EQ(UserSettingsBaseName("a/b"), "a_b");
    // Once the slash is replaced, the leading dots are just part of a file name and no longer lead
    // to the parent folder.
    EXPECT_EQ(UserSettingsBaseName("../x"), ".._x");
    for (const char* unusable : {"", "  ", ".", ".."})
        EXPECT_EQ(UserSettingsBaseName(unusable), QString()) << unusable;
}

} // namespace

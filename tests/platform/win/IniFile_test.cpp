/*
 * Checks how IniFile parses INI text, answers lookups and rewrites the file. A typical test puts
 * raw bytes into a temporary folder, builds an IniFile over that path and compares what the Read
 * calls return. Edits go through the Write, Delete and Erase calls of that object, and the disk is
 * looked at after UpdateFile, either as raw bytes or through a second IniFile that parses the
 * result anew. Both views matter: the raw bytes show that untouched lines survive, the second
 * object shows that what was written reads back the same.
 */
#include "platform/common/Exception.h"
#include "platform/win/IniFile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

using kvwin::IniFile;

namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with an empty temporary
// folder, which is removed again with the fixture.
class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("test.ini")) const { return dir.filePath(name); }
    // Opening with WriteOnly truncates, so a second call replaces the former content. The file is
    // closed when the helper returns, which puts the bytes on disk before an IniFile reads them. A
    // failed ASSERT leaves this helper but not the calling test.
    void WriteBytes(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Opened without the Text flag, so CR LF arrives unchanged and comparisons are exact to the
    // byte. A missing file and one that cannot be opened both give an empty array.
    QByteArray ReadBytes(const QString& name = QStringLiteral("test.ini")) const {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileReadsAsEmpty) {
    IniFile ini(Path(QStringLiteral("none.ini")));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "K", 7), 7);
    EXPECT_FALSE(ini.SectionExists("S"));
}

// Lookups ignore case, but lists show the spelling met first: "Settings" and "IsTerminal", not the
// later variants. The duplicate isterminal=0 loses to the 1 before it.
TEST_F(IniFileTest, SectionsAndKeysIgnoreCaseAndFirstOneWins) {
    WriteBytes("[Settings]\nIsTerminal=1\nisterminal=0\n[Other]\nA=x\n[SETTINGS]\nLate=y\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("settings", "ISTERMINAL", ""), "1");
    EXPECT_EQ(ini.ReadString("sEtTiNgS", "late", ""), "y"); // a repeated section continues the first
    EXPECT_EQ(ini.ReadSections(), QStringList({"Settings", "Other"}));
    EXPECT_EQ(ini.ReadSection("SETTINGS"), QStringList({"IsTerminal", "Late"}));
    EXPECT_TRUE(ini.ValueExists("other", "a"));
}

// Blanks around key and value go, then one pair of matching quotes; blanks inside the quotes stay.
// A lone quote or two different ones are content. The first '=' splits the line, so K=a=b yields
// "a=b", and a semicolon starts a comment at the start of a line, not within a value.
TEST_F(IniFileTest, ValuesAreTrimmedAndUnquotedAsWindowsDoes) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"K=plain", "plain"},
        {"  K  =   spaced value \t", "spaced value"},
        {"K=\"quoted  \"", "quoted  "},
        {"K='single'", "single"},
        {"K=\"half", "\"half"},
        {"K=\"mixed'", "\"mixed'"},
        {"K=a=b", "a=b"},
        {"K=", ""},
        {"K=; not a comment", "; not a comment"},
    };
    for (const Case& c : cases) {
        WriteBytes(QByteArray("[S]\n") + c.line + "\n");
        IniFile ini(Path());
        // The default is "def" and not empty, so the case "K=" proves that the key was found with
        // an empty value instead of being missing.
        EXPECT_EQ(ini.ReadString("S", "k", "def"), QString::fromUtf8(c.expected)) << c.line;
    }
}

// A key above the first section header cannot be reached even through an empty section name, and
// "=novalue" is dropped because its key is empty.
TEST_F(IniFileTest, CommentsKeysBeforeSectionsAndLinesWithoutEqualsAreNoKeys) {
    WriteBytes("Orphan=1\n[S]\n;K=commented\nnoequals\n=novalue\nK=v\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadSection("S"), QStringList({"K"}));
    EXPECT_EQ(ini.ReadString("S", "K", ""), "v");
    EXPECT_FALSE(ini.ValueExists("", "Orphan"));
}

// Hexadecimal is accepted with either prefix: 0x1F is 16 + 15 = 31 and $ff is 15 * 16 + 15 = 255.
// Text that is no number gives the caller's default, here 5.
TEST_F(IniFileTest, IntegersAndBooleans) {
    WriteBytes("[S]\nDec=-42\nHex=0x1F\nDollar=$ff\nText=abc\nSpaced= 12 \nOne=1\nZero=0\nTrue=True\n");
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "Dec", 0), -42);
    EXPECT_EQ(ini.ReadInteger("S", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("S", "Dollar", 0), 255);
    EXPECT_EQ(ini.ReadInteger("S", "Text", 5), 5);
    EXPECT_EQ(ini.ReadInteger("S", "Spaced", 0), 12);
    EXPECT_TRUE(ini.ReadBool("S", "One", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "True", true)); // no integer: the default
    EXPECT_FALSE(ini.ReadBool("S", "True", false));
}

TEST_F(IniFileTest, RewriteKeepsOrderCommentsAndUntouchedLines) {
    WriteBytes("; header\n[B]\nz = 1\n; note\ny=2\n\n[A]\nx=3\n");
    IniFile ini(Path());
    // The key is found ignoring case and keeps the spelling of the file: writing "Y" turns y=2
    // into y=20. The new key goes behind the last key of its section, before the blank line, and
    // the new section C goes to the end. "z = 1" keeps its blanks because nobody wrote to it.
    ini.WriteString("b", "Y", "20");
    ini.WriteString("B", "new", "n");
    ini.WriteInteger("C", "k", 5);
    ini.WriteBool("A", "flag", true);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(),
              QByteArray("; header\n[B]\nz = 1\n; note\ny=20\nnew=n\n\n[A]\nx=3\nflag=1\n[C]\nk=5\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    WriteBytes("[A]\nk=1\nK=2\nm=3\n[B]\nx=1\n[a]\nk=4\n");
    IniFile ini(Path());
    // Deleting takes out all duplicates, also those in a repeated section: k=1, K=2 and k=4 go
    // together. If one stayed behind, the next lookup would find the value meant to be gone. The
    // repeated [a] header is not written back either.
    ini.DeleteKey("a", "k");
    EXPECT_EQ(ini.ReadSection("A"), QStringList({"m"}));
    ini.EraseSection("b");
    EXPECT_EQ(ini.ReadSections(), QStringList({"A"}));
    ini.DeleteKey("Missing", "k"); // no section: nothing
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(), QByteArray("[A]\nm=3\n"));
}

TEST_F(IniFileTest, LineBreaksInValuesCannotAddKeysOrSections) {
    IniFile ini(Path());
    // Written as it stands, this value would be read back as a section Evil with a key of its own.
    // Each line break becomes one blank, CR LF counting as a single break.
    ini.WriteString("S", "K", "one\r\n[Evil]\nInjected=1");
    ini.UpdateFile();
    IniFile again(Path());
    EXPECT_EQ(again.ReadSections(), QStringList({"S"}));
    EXPECT_EQ(again.ReadString("S", "K", ""), "one [Evil] Injected=1");
}

TEST_F(IniFileTest, EncodingsUtf8LegacyCodePageAndUtf16) {
    const QString text = QStringLiteral("Řeřicha žluťoučká");
    WriteBytes("[S]\nK=" + text.toUtf8() + "\n");
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", ""), text);

    WriteBytes("\xEF\xBB\xBF[S]\nK=" + text.toUtf8() + "\n");
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", ""), text);

    // The same text written by an older program in code page 1250.
    WriteBytes("[S]\nK=\xD8"
               "e\xF8icha \x9Elu\x9Dou\xE8k\xE1\n");
    // Without a byte order mark the bytes are read as UTF-8 if they are valid as such. Here 0xD8
    // is followed by a plain 'e', which UTF-8 does not allow, so the legacy code page applies,
    // 1250 unless the caller names another.
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", ""), text);
    // The same bytes under code page 1252: 0xD8 and 0xF8 now stand for other letters, which shows
    // that the second argument is used.
    EXPECT_EQ(IniFile(Path(), 1252).ReadString("S", "K", "").left(3), QStringLiteral("Øeø"));

    // FF FE marks little-endian UTF-16. The units appended below come in the byte order of the
    // host, so the mark fits them on a little-endian machine; each unit takes two bytes.
    QByteArray utf16("\xFF\xFE");
    const QString content = "[S]\r\nK=" + text + "\r\n";
    utf16.append(reinterpret_cast<const char*>(content.utf16()), content.size() * 2);
    WriteBytes(utf16);
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadString("S", "K", ""), text);
    ini.WriteString("S", "L", "2");
    ini.UpdateFile(); // written back as UTF-8, keeping the file's line breaks
    EXPECT_EQ(ReadBytes(), "[S]\r\nK=" + text.toUtf8() + "\r\nL=2\r\n");
}

TEST_F(IniFileTest, UpdateFileFailureRaisesAndLeavesNoPartialFile) {
    // The folder does not exist. Building the object and setting a value must still work, and the
    // error comes from UpdateFile, where the file is written.
    IniFile ini(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
    ini.WriteString("S", "K", "v");
    EXPECT_THROW(ini.UpdateFile(), kvp::Exception);

    WriteBytes("[S]\nK=old\n");
    IniFile good(Path());
    good.WriteString("S", "K", "new");
    good.UpdateFile();
    EXPECT_EQ(IniFile(Path()).ReadString("S", "K", ""), "new");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"test.ini"})); // no temporary left
}

// A settings file that exists but cannot be read must keep its settings: the write is
// refused once with the reason, later writes leave it alone. Run as a user who may not read
// the file (a child process that gives up root, when the test runs as root).
TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const QByteArray original = "[Grid]\nWidth=120\n[Forms]\nLast=frmMain\n";
    WriteBytes(original);
    QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Opens the folder to everybody, so that the child can still reach the file after giving up
    // root and only the permissions of the file itself stand in the way.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    // Reports by return value instead of by EXPECT, because in the forked child a failed
    // expectation would never reach the parent; the exit status does.
    auto attempt = [&]() -> int { // 0: as it should be; >0: which step went wrong
        IniFile ini(Path());
        if (!ini.Unreadable()) return 1;
        ini.WriteString("Forms", "Last", "frmOther");
        try {
            ini.UpdateFile();
            return 2;
        } catch (const kvp::Exception& e) {
            if (!e.message().contains(QLatin1String("could not be read"))) return 3;
        }
        // A new object on the same path, so the knowledge that the refusal was already reported
        // has to outlive the first object.
        IniFile again(Path());
        again.WriteString("Forms", "Last", "frmThird");
        try {
            again.UpdateFile(); // said once already: nothing written, nothing raised
        } catch (const kvp::Exception&) {
            return 4;
        }
        return 0;
    };
    int result = -1;
    // Root reads files whatever their permission bits say, so the test would prove nothing without
    // changing the user first.
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // _exit skips destructors and exit handlers; otherwise the child could remove the
        // temporary folder that the parent still needs. Status 9 means the change of user failed
        // and stays apart from the codes 0 to 4 of attempt.
        if (child == 0) _exit(setuid(65534) == 0 ? attempt() : 9);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        result = WEXITSTATUS(status);
    } else {
        QFile::setPermissions(Path(), QFileDevice::Permissions());
        result = attempt();
        // Read permission must be back before ReadBytes below, which would otherwise return an
        // empty array.
        QFile::setPermissions(Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(), original);
}

} // namespace

namespace {

// Carriage returns that are content stay content: at the end of a value, in files with LF or
// CR LF breaks, on the last line without a break, and through any number of rewrites.
TEST_F(IniFileTest, ValuesStayByteExactThroughRewrites) {
    const QByteArray files[] = {"[S]\r\nK=v\r\r\r\n", "[S]\nK=v\r\r\r\nL=1\n", "[S]\nK=v\r\r\r",
                                "[S]\r\nK=v\r\r\r"};
    // One CR directly before an LF belongs to the break, even where the first line ends in a bare
    // LF: three CRs and an LF leave "v" with two. Without a final LF all three CRs are content.
    const QString expected[] = {"v\r\r", "v\r\r", "v\r\r\r", "v\r\r\r"};
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        WriteBytes(files[f]);
        // Round 0 rewrites the file with the line of K untouched, round 1 writes the value itself,
        // and round 2 reads what that produced. In the last two files, round 0 also puts a key
        // behind K, so its line gains a break and must still keep three CRs.
        for (int round = 0; round < 3; ++round) {
            IniFile ini(Path());
            ASSERT_EQ(ini.ReadString("S", "K", ""), expected[f]) << "round " << round;
            if (round == 1) ini.WriteString("S", "K", ini.ReadString("S", "K", "")); // the key rewritten
            ini.WriteString("S", "Other", "x");
            ini.UpdateFile();
        }
    }
    // Written values keep their carriage returns too; only line feeds become blanks.
    IniFile ini(Path(QStringLiteral("new.ini")));
    ini.WriteString("S", "A", "a\r\r");
    ini.WriteString("S", "B", "b\rc");
    ini.UpdateFile();
    IniFile again(Path(QStringLiteral("new.ini")));
    EXPECT_EQ(again.ReadString("S", "A", ""), "a\r\r");
    EXPECT_EQ(again.ReadString("S", "B", ""), "b\rc");
    EXPECT_EQ(again.ReadSection("S"), QStringList({"A", "B"}));
}

// Many sections and keys: every one is found, repeated ones still merge into the first, and
// changes keep the index right.
TEST_F(IniFileTest, ManySectionsAndKeysStayFoundAfterChanges) {
    QByteArray content;
    for (int i = 0; i < 3000; ++i)
        content += "[Sec" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\nK=dup\n\n";
    content += "[sec7]\nk=late\nextra=1\n";
    WriteBytes(content);
    IniFile ini(Path());
    // There are 3001 headers but 3000 sections, as the final [sec7] merges into Sec7. Its k=late
    // loses to the earlier 7, while its new key "extra" is added.
    EXPECT_EQ(ini.ReadSections().size(), 3000);
    EXPECT_EQ(ini.ReadString("SEC2999", "K", ""), "2999");
    EXPECT_EQ(ini.ReadString("Sec7", "k", ""), "7");
    EXPECT_EQ(ini.ReadString("Sec7", "extra", ""), "1");
    EXPECT_EQ(ini.ReadSection("Sec7"), QStringList({"k", "extra"}));

    // Removes a section near the front, so the lookups of Sec6, Sec9 and others behind it would
    // fail or hit a neighbour if the index were left stale.
    ini.EraseSection("sec5");
    ini.DeleteKey("Sec9", "K");
    ini.WriteString("Sec9", "new", "n");
    ini.WriteString("Brand", "x", "1");
    EXPECT_FALSE(ini.SectionExists("Sec5"));
    EXPECT_EQ(ini.ReadString("Sec6", "k", ""), "6");
    EXPECT_EQ(ini.ReadString("Sec9", "new", ""), "n");
    EXPECT_FALSE(ini.ValueExists("Sec9", "k"));
    EXPECT_EQ(ini.ReadString("brand", "X", ""), "1");
    ini.UpdateFile();
    IniFile again(Path());
    // 3000 less the erased Sec5 plus the new Brand is 3000 again.
    EXPECT_EQ(again.ReadSections().size(), 3000);
    EXPECT_EQ(again.ReadSectionValues("Sec9"), QStringList({"new=n"}));
    EXPECT_EQ(again.ReadString("Sec2999", "k", ""), "2999");
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("Sec1"));
}

} // namespace

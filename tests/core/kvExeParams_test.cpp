/*
 * Feeds command lines to the parser as one text or as a ready list of arguments and checks what
 * becomes of each item. The first part is the program; the rest are items of the form name:value,
 * split at the first colon. Known names fill fields such as User, Lang and DbId, and other names
 * go into a bag of strings. The result of a parse tells whether a User, Action, Lang or usable
 * DomainLogin was given. Most cases take a fresh object, so no field keeps a value from an earlier
 * line.
 */
#include "core/services/kvExeParams.h"
#include <gtest/gtest.h>

using namespace kv;

namespace {

// The domain logon answer is the host's; tests choose it.
class TestExeParams : public TkvCoreExeParams {
public:
    // Off by default, so a DomainLogin item has no effect unless a test turns this on.
    bool domainLogon = false;

protected:
    bool IsDomainLogonAvailable() const override { return domainLogon; }
};

} // namespace

TEST(kvExeParams, DbIdInAnyCaseAndBadValues) {
    TestExeParams p;
    // False although DbId was read: choosing a database does not count as having parameters.
    EXPECT_FALSE(p.ParseText(QStringLiteral("prog.exe dbid:3")));
    EXPECT_EQ(p.DbId, 3);
    TestExeParams q;
    q.ParseText(QStringLiteral("prog.exe DBID:abc"));
    // A value that is not a number gives -1 instead of an exception, so callers can test for one
    // bad value.
    EXPECT_EQ(q.DbId, -1);
    TestExeParams r;
    r.ParseText(QStringLiteral("prog.exe DbId:5 DbId"));
    EXPECT_EQ(r.DbId, -1); // the later item overwrites; no colon gives -1
    TestExeParams s;
    // The number is above 2147483647, the largest 32-bit signed integer.
    s.ParseText(QStringLiteral("prog.exe DbId:99999999999"));
    EXPECT_EQ(s.DbId, -1); // out of range
    TestExeParams t;
    t.ParseText(QStringLiteral("prog.exe DbId:$10"));
    // A leading dollar sign marks hexadecimal, so $10 is 16.
    EXPECT_EQ(t.DbId, 16);
}

TEST(kvExeParams, LangMakesHasParamsTrueAndDbIdAloneDoesNot) {
    TestExeParams a;
    EXPECT_TRUE(a.ParseText(QStringLiteral("prog Lang:1029")));
    EXPECT_EQ(a.Lang, 1029);
    TestExeParams b;
    EXPECT_FALSE(b.ParseText(QStringLiteral("prog DbId:2")));
    TestExeParams c;
    // Zero means no language, so Lang:0 gives the same answer as a line without it. Lang:x also
    // ends at 0 because bad text is read as zero here, not as -1 as with DbId.
    EXPECT_FALSE(c.ParseText(QStringLiteral("prog Lang:0")));
    TestExeParams d;
    EXPECT_FALSE(d.ParseText(QStringLiteral("prog Lang:x")));
    EXPECT_EQ(d.Lang, 0);
    TestExeParams e;
    EXPECT_TRUE(e.ParseText(QStringLiteral("prog user:jan")));
    EXPECT_EQ(e.User, QStringLiteral("jan"));
    TestExeParams f;
    EXPECT_TRUE(f.ParseText(QStringLiteral("prog Action:actOpenOrders")));
    EXPECT_EQ(f.Action, QStringLiteral("actOpenOrders"));
}

TEST(kvExeParams, QuotedItemKeepsItsBlanks) {
    TestExeParams p;
    EXPECT_TRUE(p.ParseText(QStringLiteral("\"C:\\Program Files\\k.exe\" \"User:John  Smith\" Lang:1")));
    // The line has three parts, but the program is not counted. Its quotes keep the blank in the
    // path from splitting it in two.
    EXPECT_EQ(p.ItemCount(), 2);
    EXPECT_EQ(p.GetItem(1), QStringLiteral("User:John  Smith"));
    EXPECT_EQ(p.User, QStringLiteral("John  Smith"));
}

TEST(kvExeParams, ValueKeepsEverythingAfterTheFirstColon) {
    TestExeParams p;
    p.ParseText(QStringLiteral("prog Action:a:b:c Url:http://x/y"));
    EXPECT_EQ(p.Action, QStringLiteral("a:b:c"));
    // The value contains a colon of its own, which stays because the search stops at the first
    // one. The bag finds "Url" under "url" as names ignore case.
    EXPECT_EQ(p.Params()->GetValue(QStringLiteral("url")), QVariant(QStringLiteral("http://x/y")));
}

TEST(kvExeParams, UnknownItemsGoIntoTheBagAsStrings) {
    TestExeParams p;
    EXPECT_FALSE(p.ParseText(QStringLiteral("prog Mode:42 Flag")));
    const QVariant mode = p.Params()->GetValue(QStringLiteral("MODE"));
    // The text "42" is not turned into a number, so readers of the bag must convert it themselves.
    EXPECT_EQ(mode.typeId(), QMetaType::QString);
    EXPECT_EQ(mode, QVariant(QStringLiteral("42")));
    EXPECT_TRUE(p.Params()->Exists(QStringLiteral("Flag")));
    // An item without a colon is stored with an empty string, so Exists is the way to tell it from
    // an absent one.
    EXPECT_EQ(p.Params()->GetValue(QStringLiteral("Flag")), QVariant(QString()));
    EXPECT_EQ(p.Params()->Count(), 2);
}

TEST(kvExeParams, DomainLoginIgnoresTheValue) {
    TestExeParams p;
    p.domainLogon = true;
    // The presence of the item counts, not its value: even 0 switches the domain login on when the
    // host offers it.
    EXPECT_TRUE(p.ParseText(QStringLiteral("prog DomainLogin:0")));
    EXPECT_TRUE(p.DomainLogin);
    TestExeParams q;
    q.domainLogon = false;
    EXPECT_FALSE(q.ParseText(QStringLiteral("prog DOMAINLOGIN:1")));
    EXPECT_FALSE(q.DomainLogin);
    EXPECT_FALSE(q.Params()->Exists(QStringLiteral("DomainLogin"))); // taken, not kept
}

TEST(kvExeParams, GetItemZeroIsEmptyNotTheProgramPath) {
    TestExeParams p;
    p.ParseText(QStringLiteral("prog.exe a:1 b:2"));
    // Items are numbered from 1. Index 0, negative indexes and those past the end give an empty
    // string, so a loop must run from 1 to ItemCount inclusive.
    EXPECT_EQ(p.GetItem(0), QString());
    EXPECT_EQ(p.GetItem(-3), QString());
    EXPECT_EQ(p.GetItem(1), QStringLiteral("a:1"));
    EXPECT_EQ(p.GetItem(2), QStringLiteral("b:2"));
    EXPECT_EQ(p.GetItem(3), QString());
    EXPECT_EQ(p.ItemCount(), 2);
    EXPECT_EQ(p.CommandLine, QStringLiteral("prog.exe a:1 b:2"));
}

TEST(kvExeParams, SplitItem) {
    QString n, v;
    TkvExeParams::SplitItem(QStringLiteral("  Name : value "), n, v);
    // The name is trimmed when there is a colon, but the value keeps its blanks. Without a colon
    // the whole text is the name and stays untrimmed.
    EXPECT_EQ(n, QStringLiteral("Name"));
    EXPECT_EQ(v, QStringLiteral(" value "));
    // v still holds the value from the first call, so the empty result shows that both outputs are
    // written even when there is no value.
    TkvExeParams::SplitItem(QStringLiteral(" NoColon "), n, v);
    EXPECT_EQ(n, QStringLiteral(" NoColon "));
    EXPECT_EQ(v, QString());
    TkvExeParams::SplitItem(QStringLiteral(":"), n, v);
    EXPECT_EQ(n, QString());
    EXPECT_EQ(v, QString());
}

// In the second line the quote inside x"y z"w protects the blank, which gives "xy zw". In """q"
// the first two quotes are a skipped pair and the third opens the item q.
TEST(kvExeParams, SplittingFollowsThePlatformRule) {
    EXPECT_EQ(TkvExeParams::SplitCommandLine(QStringLiteral("  a\t\tb\r\nc  ")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Pairs of adjacent quotes between items are skipped; quotes inside an item are dropped.
    EXPECT_EQ(TkvExeParams::SplitCommandLine(QStringLiteral("p \"\" x\"y z\"w \"\"\"q\"")),
              (QStringList{QStringLiteral("p"), QStringLiteral("xy zw"), QStringLiteral("q")}));
    EXPECT_TRUE(TkvExeParams::SplitCommandLine(QString()).isEmpty());
    EXPECT_TRUE(TkvExeParams::SplitCommandLine(QStringLiteral("   ")).isEmpty());
}

TEST(kvExeParams, MalformedCommandLinesGiveAClearResult) {
    // An unterminated quote runs to the end of the text.
    TestExeParams a;
    EXPECT_TRUE(a.ParseText(QStringLiteral("prog \"User:Jan Novak")));
    EXPECT_EQ(a.User, QStringLiteral("Jan Novak"));
    // A lone quote at the end ends the items.
    TestExeParams b;
    EXPECT_FALSE(b.ParseText(QStringLiteral("prog DbId:1 \"")));
    EXPECT_EQ(b.ItemCount(), 1);
    // Empty text, only the program, only blanks.
    for (const QString& text : {QString(), QStringLiteral("prog"), QStringLiteral(" \t ")}) {
        TestExeParams c;
        EXPECT_FALSE(c.ParseText(text));
        EXPECT_EQ(c.ItemCount(), 0);
        EXPECT_TRUE(c.Params()->IsEmpty());
    }
    // A NUL character ends the text.
    TestExeParams d;
    // Everything behind the NUL is lost, so Lang keeps its default of 0.
    d.ParseText(QStringLiteral("prog User:a") + QChar(0) + QStringLiteral(" Lang:5"));
    EXPECT_EQ(d.User, QStringLiteral("a"));
    EXPECT_EQ(d.Lang, 0);
    // Control characters separate items; an item that is only a colon has an empty name.
    TestExeParams e;
    // The items are ":" and "::x". Both have an empty name, so the second overwrites the first in
    // the bag, and its value is ":x" because the split is at the first colon.
    EXPECT_FALSE(e.ParseText(QStringLiteral("prog\x01:\x02::x")));
    EXPECT_EQ(e.ItemCount(), 2);
    EXPECT_EQ(e.Params()->GetValue(QString()), QVariant(QStringLiteral(":x")));
    // A very long line.
    TestExeParams f;
    QString longText = QStringLiteral("prog");
    for (int i = 0; i < 5000; ++i)
        longText += QStringLiteral(" k%1:v").arg(i);
    // None of the names is a known one, so the result is false, and as they all differ the bag
    // holds as many entries as there are items.
    EXPECT_FALSE(f.ParseText(longText));
    EXPECT_EQ(f.ItemCount(), 5000);
    EXPECT_EQ(f.Params()->Count(), 5000);
}

TEST(kvExeParams, ArgumentsFromTheSystemAreItemsAsGiven) {
    TestExeParams p;
    // Arguments are already separated, so quotes within them are plain characters and stay in the
    // value. The empty argument is no item, which leaves two of the three after the program.
    EXPECT_TRUE(p.ParseArguments({QStringLiteral("/opt/k/didizivuraz"), QStringLiteral("User:Jan Novak"),
                                  QString(), QStringLiteral("X:\"q\"")}));
    EXPECT_EQ(p.ItemCount(), 2);
    EXPECT_EQ(p.User, QStringLiteral("Jan Novak"));
    EXPECT_EQ(p.Params()->GetValue(QStringLiteral("x")), QVariant(QStringLiteral("\"q\"")));
    // The text form puts quotes around the argument with a blank and writes the empty one as a
    // pair of quotes, so it still shows although it is no item.
    EXPECT_EQ(p.CommandLine, QStringLiteral("/opt/k/didizivuraz \"User:Jan Novak\" \"\" X:\"q\""));
    TestExeParams q;
    EXPECT_FALSE(q.ParseArguments({}));
    EXPECT_EQ(q.ItemCount(), 0);
    TestExeParams r;
    EXPECT_FALSE(r.ParseCommandLine()); // the test program's own arguments carry no framework item
}

TEST(kvExeParams, AssignCopiesTheFieldsAndTheBag) {
    TestExeParams a;
    a.domainLogon = true;
    a.ParseText(QStringLiteral("prog User:u Action:act DbId:4 DomainLogin Lang:7 Extra:1"));
    // The target has no test override for the domain logon, so DomainLogin can be true here just
    // by being copied from the source.
    TkvCoreExeParams b;
    b.Assign(&a);
    EXPECT_EQ(b.User, QStringLiteral("u"));
    EXPECT_EQ(b.Action, QStringLiteral("act"));
    EXPECT_EQ(b.DbId, 4);
    EXPECT_TRUE(b.DomainLogin);
    EXPECT_EQ(b.Lang, 7);
    EXPECT_EQ(b.Params()->GetValue(QStringLiteral("extra")), QVariant(QStringLiteral("1")));
    b.Assign(nullptr);
    EXPECT_EQ(b.User, QStringLiteral("u"));

    std::unique_ptr<TkvExeParams> n = a.NewInstance();
    // NewInstance returns a pointer to the base type; the cast shows that the object behind it is
    // of the core class.
    EXPECT_NE(dynamic_cast<TkvCoreExeParams*>(n.get()), nullptr);
    TkvExeParams plain;
    // The base class reports parameters even before a parse, unlike the core class, which looks at
    // its known items.
    EXPECT_TRUE(plain.HasParams());
    EXPECT_TRUE(plain.ParseText(QStringLiteral("p User:z")));
    EXPECT_EQ(plain.Params()->GetValue(QStringLiteral("User")),
              QVariant(QStringLiteral("z"))); // the base keeps everything
    b.Assign(&plain);                         // not a core object: only the bag
    EXPECT_EQ(b.User, QStringLiteral("u"));
    EXPECT_EQ(b.Params()->GetValue(QStringLiteral("user")), QVariant(QStringLiteral("z")));
}

TEST(kvExeParams, TheTextFormOfArgumentsParsesBackToTheSameItems) {
    TestExeParams a;
    // The blanks and the tab would split these arguments if the text form did not quote them. The
    // program path has a blank too, and its second half would otherwise become an extra item.
    a.ParseArguments({QStringLiteral("/opt/k app/k"), QStringLiteral("User:Jan Novak"),
                      QStringLiteral("Lang:1029"), QStringLiteral("Note:a\tb")});
    TestExeParams b;
    EXPECT_TRUE(b.ParseText(a.CommandLine));
    EXPECT_EQ(b.ItemCount(), a.ItemCount());
    for (int i = 1; i <= a.ItemCount(); ++i)
        EXPECT_EQ(b.GetItem(i), a.GetItem(i));
    EXPECT_EQ(b.User, QStringLiteral("Jan Novak"));
    EXPECT_EQ(b.Lang, 1029);
}

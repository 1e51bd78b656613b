/*
 * Checks how TkvToolsImpl expands macros of the form "#Name#" against a stub application, a stub
 * database and parameter providers. The fixture installs both stubs before each test and takes
 * them out afterwards, and its Expand helper hands the text, an optional provider and the colon
 * flag to ExpandMacros. The provider passed with a call is asked before the registered ones and
 * before the built-in names, so it can override a built-in.
 */
#include "common/kvNullServices.h"
#include "core/services/kvToolsImpl.h"

#include <gtest/gtest.h>
#include <QDate>

using namespace kv;

namespace {

// The values are picked so that quoting shows: an apostrophe must come out doubled inside a quoted
// literal, and the empty short name must come out as ''. userName is a field because one test
// swaps macro text into it.
struct MacroApp : kvtest::NullIkvApp {
    QString userName = "Pat O'Brien";
    QString GetUserID() override { return "4F2A"; }
    QString GetLoginName() override { return "o'brien"; }
    QString GetUserName() override { return userName; }
    int GetLangID() override { return 1029; }
    QString GetOrgName() override { return "Plant & Co"; }
    QString GetOrgShortName() override { return ""; }
    QString GetOrgID() override { return "ORG1"; }
    QString GetCollateWrapper(bool APostfix, int) override { return APostfix ? ") COLLATE X" : "("; }
};

// DateToSQL formats its argument, so the expected text has to be built from today's date;
// DateTimeToSQL returns a constant, so the time of the run does not matter.
struct MacroDB : kvtest::NullIkvDB {
    QString DateToSQL(const QDateTime& V) override { return V.toString("'yyyyMMdd'"); }
    QString DateTimeToSQL(const QDateTime&) override { return "'now'"; }
    QString GetDatabaseName() override { return "Plant"; }
    QString GetServerName() override { return "srv'1"; }
};

// Answers a fixed set of names; counts the questions.
struct MapProvider : IkvSqlParamProvider {
    QVariantMap values;
    QStringList asked;
    bool GetParamValue(const QString& AName, QVariant& AValue) override {
        // Logged before the lookup, so names this provider cannot answer are recorded too.
        asked << AName;
        if (!values.contains(AName)) return false;
        AValue = values.value(AName);
        return true;
    }
};

class MacrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetApp(app);
        SetDB(std::make_shared<MacroDB>());
    }
    void TearDown() override {
        SetApp(nullptr);
        SetDB(nullptr);
    }
    // With the colon flag on, providers are asked for ":Note" rather than "Note", and built-in
    // texts come back as quoted literals: #OrgID# gives 'ORG1' with it and ORG1 without.
    QString Expand(const QString& AText, bool AColon = true, IkvSqlParamProvider* AProvider = nullptr) {
        return tools.ExpandMacros(AText, AProvider, AColon);
    }

    std::shared_ptr<MacroApp> app = std::make_shared<MacroApp>();
    TkvToolsImpl tools;
};

TEST_F(MacrosTest, BuiltInNames) {
    const QDate today = QDate::currentDate();
    const struct {
        const char* text;
        bool colon;
        QString expected;
    } cases[] = {
        {"#UserID#", true, "'4F2A'"},
        {"#UserID#", false, "#UserID#"}, // the bare name is no built-in
        {"#UserName#", true, "'o''brien'"},
        {"#UserFullName#", true, "'Pat O''Brien'"},
        {"#Lang#", true, "1029"},
        {"#OrgName#", true, "'Plant & Co'"},
        {"#OrgShortName#", true, "''"},
        {"#OrgID#", true, "'ORG1'"},
        {"#OrgID#", false, "ORG1"},
        {"#ActualDB#..dbo.T", false, "Plant..dbo.T"},
        {"#ActualDB#", true, "'Plant'"},
        {"#ActualDBHost#", false, "srv'1"},
        {"#ActualDBHost#", true, "'srv''1'"},
        {"#Date#", true, today.toString("'yyyyMMdd'")},
        {"#now#", true, "'now'"},
        {"R#YYYY#/#YY#/#Y#", false,
         QString("R%1/%2/%3")
             .arg(today.year())
             .arg(today.year() % 100, 2, 10, QChar('0'))
             .arg(today.year() % 10)},
        {"#CollatePrefix#x#CollatePostfix#", true, "(x) COLLATE X"},
        {"#Unknown_1%#", true, "#Unknown_1%#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.text, c.colon), c.expected) << c.text << " colon " << c.colon;
}

TEST_F(MacrosTest, NamesIgnoreCaseAndOddHashesStayAsTheyAre) {
    QStringList names;
    // #UserID# adds nothing after #userid#, as the first spelling is kept. "##" yields the empty
    // name, while "#a b#" contains a space and "#tail" is never closed, so neither counts.
    tools.GetMacroNames(names, "#userid# = #UserID# ## #a b# #tail");
    EXPECT_EQ(names, QStringList({"userid", ""}));
    EXPECT_EQ(Expand("#userid# = #UserID# ## #a b# #tail"), "'4F2A' = '4F2A' ## #a b# #tail");

    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"#", "#"},
        {"##", "##"},
        {"#Lang", "#Lang"},
        {"#Lang#Lang#", "1029Lang#"}, // the closing "#" opens no second macro
        {"a#Lang##Lang#b", "a10291029b"},
        {"#Lang-#", "#Lang-#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expand(c.text), c.expected) << c.text;
}

TEST_F(MacrosTest, ProvidersInOrderAfterTheOneOfTheCall) {
    // These locals are registered by address and die before the fixture's tools, so each
    // registration is undone before the test ends.
    MapProvider first, second, own;
    first.values = {{":Note", "first"}};
    second.values = {{":Note", "second"}, {":Extra", "x"}};
    own.values = {{":Date", "'19991231'"}};
    tools.RegisterParamProvider(&first);
    tools.RegisterParamProvider(&second);
    EXPECT_EQ(Expand("#Note# #Extra# #Date#", true, &own), "first x '19991231'");
    EXPECT_EQ(own.asked, QStringList({":Note", ":Extra", ":Date"})); // each name once

    tools.RegisterParamProvider(&first); // twice: the first registration goes, the second stays
    tools.UnregisterParamProvider(&first);
    // The order was first, second, first; dropping the leading entry leaves second in front.
    EXPECT_EQ(tools.GetMacroValue(":Note", nullptr), QVariant("second"));
    tools.UnregisterParamProvider(&second);
    EXPECT_EQ(tools.GetMacroValue(":Note", nullptr), QVariant("first"));
    tools.UnregisterParamProvider(&first);
    tools.RegisterParamProvider(&second);

    // A null value still counts as an answer and expands to nothing, unlike an unknown name, which
    // stays in the text.
    second.values[":Empty"] = Null();
    EXPECT_EQ(Expand("[#Empty#]"), "[]");
    tools.UnregisterParamProvider(&second);
}

TEST_F(MacrosTest, ValuesAreNeverExpandedAgain) {
    MapProvider provider;
    provider.values = {{":Note", "#UserID#"}, {":Filter", "name = '#Lang#'"}};
    // Inserted text is not scanned: a second pass would turn the value of #Note# into '4F2A'.
    EXPECT_EQ(Expand("#Note# #Filter# #UserID#", true, &provider), "#UserID# name = '#Lang#' '4F2A'");
    // The same for built-in values that hold macro text.
    app->userName = "#UserID#";
    EXPECT_EQ(Expand("#UserFullName#,#UserID#"), "'#UserID#','4F2A'");
}

TEST_F(MacrosTest, ProviderErrorsPropagate) {
    struct Failing : IkvSqlParamProvider {
        bool GetParamValue(const QString&, QVariant&) override { throw Exception("no such parameter"); }
    } failing;
    // #Lang# is a built-in, yet the provider is asked first, so its exception gets out.
    EXPECT_THROW(Expand("#Lang#", true, &failing), Exception);
    EXPECT_EQ(Expand("no macros", true, &failing), "no macros");
}

} // namespace

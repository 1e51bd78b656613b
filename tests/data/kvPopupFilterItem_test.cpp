/*
 * Adds popup filters for grid columns and checks the SQL condition, the caption or the record test
 * that comes out. The fixture opens a one-row dataset, ties a control to each column through the
 * tools service and pins the date formats, so a test needs just a kind, a control and a value.
 * Kinds 0 and 1 compare with the row's current value, 3 and 5 take typed text and its negation,
 * and 2 and 4 stay on the client, where AcceptPopupFilterRecord applies them. A filter that cannot
 * be built leaves a message or throws, and no item remains.
 */
#include "kvSQLFixture.h"

#include "core/util/kvLocaleFormats.h"

#include <QObject>

namespace {

using namespace kvtest;
using kv::TkvPopupFilterItem;

// One row of every column kind a grid may filter, and a control per column whose object name is
// its caption.
class PopupFilter : public ComposerTest {
protected:
    // The base call comes first because it creates the tools service that m_tools points to and
    // the loop below fills.
    void SetUp() override {
        ComposerTest::SetUp();
        auto provider = std::make_shared<kvdata::VectorRowProvider>();
        provider->columns = {kvdata::makeColumn("Qty", "int"),   kvdata::makeColumn("Name", "varchar", 20),
                             kvdata::makeColumn("Flag", "bit"),  kvdata::makeColumn("D", "datetime"),
                             kvdata::makeColumn("Pic", "image"), kvdata::makeColumn("Amount", "float")};
        // Flag and Pic are null on purpose: the null bit shows how a missing flag counts as 0, and
        // the image column is refused before its value matters.
        provider->rows = {{5, "a%b", QVariant::fromValue(nullptr),
                           QDateTime(QDate(2006, 3, 15), QTime(10, 30)), QVariant::fromValue(nullptr), 2.5}};
        m_rows.setProvider(provider);
        m_rows.open();
        for (const char* name : {"Qty", "Name", "Flag", "D", "Pic", "Amount"}) {
            auto control = std::make_unique<QObject>();
            // Qty alone gets a caption that differs from its column name, so a test can tell a
            // caption built from the control from a condition built from the field.
            control->setObjectName(QString(name) == "Qty" ? QString("Quantity") : QString(name));
            m_tools->fields[control.get()] = m_rows.findField(name);
            m_controls[name] = std::move(control);
        }
        m_messages.clear();
        // Refusals are collected here instead of being shown, which lets a test compare their
        // exact text or require that there were none.
        TkvPopupFilterItem::ShowMessage = [this](const QString& m) { m_messages << m; };
        // The formats belong to a shared object that outlives the test, so the old values are kept
        // for TearDown before day-first dates with a dot are set.
        auto* lf = kv::LocaleFormats();
        m_savedDate = lf->ShortDateFormat;
        m_savedSep = lf->DateSeparator;
        m_savedTime = lf->ShortTimeFormat;
        lf->ShortDateFormat = "dd.MM.yyyy";
        lf->DateSeparator = '.';
        lf->ShortTimeFormat = "HH:mm";
        sql.SetSQLText("SELECT Qty, Name, Flag, D, Pic, Amount FROM t");
    }
    // Puts the shared formats back before the services are cleared; a test that switches to
    // another date order relies on this too.
    void TearDown() override {
        auto* lf = kv::LocaleFormats();
        lf->ShortDateFormat = m_savedDate;
        lf->DateSeparator = m_savedSep;
        lf->ShortTimeFormat = m_savedTime;
        ComposerTest::TearDown();
    }
    QObject* control(const char* name) { return m_controls[name].get(); }
    // The condition and caption of the one filter added, or empty texts when it was dropped.
    std::pair<std::string, std::string> add(quint8 kind, const char* column,
                                            const QVariant& value = QVariant()) {
        // Earlier items have to go first, because the result is read from the front of the list.
        sql.ClearPopupFilters();
        sql.AddPopupFilter(kind, control(column), value);
        QStringList captions;
        sql.GetPopupFilterCaptions(captions);
        // A dropped filter leaves no caption, and reading front() of an empty list would be
        // undefined, hence the early return.
        if (captions.isEmpty()) return {};
        return {sql.PopupFilters().front()->Condition.toStdString(), captions.front().toStdString()};
    }

    kvdata::DataSet m_rows{"rows"};
    // Owns the controls; the tools service holds their bare addresses as map keys.
    std::map<std::string, std::unique_ptr<QObject>> m_controls;
    QStringList m_messages;
    QString m_savedDate, m_savedTime;
    QChar m_savedSep;
};

TEST_F(PopupFilter, ConditionsAndCaptionsOfEveryKind) {
    // An empty value makes kinds 0 and 1 use the row's own value, such as 5 for Qty. The negative
    // conditions add IS NULL because in SQL a null compared with <> is neither true nor false, and
    // the row would vanish. Flag is null in the row, so kind 0 asks for 0 or null and kind 1 for
    // 1. Empty typed text stands for null: kind 3 gives IS NULL and kind 5 IS NOT NULL.
    const struct {
        quint8 kind;
        const char* column;
        QVariant value;
        const char* condition;
        const char* caption;
    } cases[] = {
        {0, "Qty", {}, "(VudodIrudi.[Qty] = 5)", "[Quantity] = 5"},
        {1,
         "Qty",
         {},
         "(VudodIrudi.[Qty] <> 5 OR VudodIrudi.[Qty] IS NULL)",
         "[Quantity] <> 5 OR [Quantity] IS NULL"},
        // The current value holds a percent sign: it reaches the condition unchanged.
        {0, "Name", {}, "(VudodIrudi.[Name] = 'a%b')", "[Name] = 'a%b'"},
        {3, "Name", "abc", "(VudodIrudi.[Name] = 'abc')", "[Name] = 'abc'"},
        {5, "Name", "O'Neil", "(VudodIrudi.[Name] <> 'O''Neil' OR VudodIrudi.[Name] IS NULL)",
         "[Name] <> 'O''Neil' OR [Name] IS NULL"},
        {3, "Name", "A*", "(VudodIrudi.[Name] LIKE 'A%')", "[Name] LIKE 'A%'"},
        {5, "Name", "A*", "(VudodIrudi.[Name] NOT LIKE 'A%' OR VudodIrudi.[Name] IS NULL)",
         "[Name] NOT LIKE 'A%' OR [Name] IS NULL"},
        {3, "Name", "?x*", "(VudodIrudi.[Name] LIKE '_x%')", "[Name] LIKE '_x%'"},
        {3, "Name", "", "(VudodIrudi.[Name] IS NULL)", "[Name] IS NULL"},
        {5, "Name", "", "(VudodIrudi.[Name] IS NOT NULL)", "[Name] IS NOT NULL"},
        {1, "Flag", {}, "(VudodIrudi.[Flag] = 1)", "[Flag] = 1"},
        {0,
         "Flag",
         {},
         "(VudodIrudi.[Flag] = 0 OR VudodIrudi.[Flag] IS NULL)",
         "[Flag] = 0 OR [Flag] IS NULL"},
        {3, "Amount", "2.5", "(VudodIrudi.[Amount] = 2.5)", "[Amount] = 2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " kind " + std::to_string(c.kind) + " " +
                     c.value.toString().toStdString());
        // Passing the pair through add starts each case from an empty filter list, so the cases do
        // not depend on their order.
        const auto [condition, caption] = add(c.kind, c.column, c.value);
        EXPECT_EQ(condition, c.condition);
        EXPECT_EQ(caption, c.caption);
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(PopupFilter, TextTypedIntoALikeFilterMatchesItselfButForTheWildcards) {
    // "*", "%" and "?" are wildcards, as in the client-side kinds; "[" and "_" are escaped.
    const struct {
        // A text without a wildcard can still end up as LIKE: "a_b" does, since its underscore has
        // to be escaped as [_], while the plain "abc" of the test above gives an equality.
        const char* value;
        const char* condition;
    } cases[] = {
        {"50%", "(VudodIrudi.[Name] LIKE '50%')"},      {"50%*", "(VudodIrudi.[Name] LIKE '50%%')"},
        {"a_b", "(VudodIrudi.[Name] LIKE 'a[_]b')"},    {"[x]*", "(VudodIrudi.[Name] LIKE '[[]x]%')"},
        {"it's*", "(VudodIrudi.[Name] LIKE 'it''s%')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(add(3, "Name", c.value).first, c.condition) << c.value;
    // Character by character: [ becomes [[], % stays, _ becomes [_], * becomes %, ? becomes _ and
    // the closing ] stays, which joined is [[]%[_]%_].
    EXPECT_EQ(kv::TextToLikePattern("[%_*?]"), "[[]%[_]%_]");
}

TEST_F(PopupFilter, ConditionsReachTheComposedStatement) {
    sql.SetFilter("Qty>0");
    // The second of these three is a client-side kind. It shows among the captions and in
    // HasLocalPopupFilters, but GetWhere leaves it out.
    sql.AddPopupFilter(3, control("Name"), "A*");
    sql.AddPopupFilter(2, control("Name"), "*b");
    sql.AddPopupFilter(0, control("Qty"), {});
    EXPECT_EQ(sql.GetWhere(), "(Qty>0) AND (VudodIrudi.[Name] LIKE 'A%') AND (VudodIrudi.[Qty] = 5)");
    EXPECT_TRUE(sql.HasPopupFilters());
    EXPECT_TRUE(sql.HasLocalPopupFilters());
    QStringList captions;
    sql.GetPopupFilterCaptions(captions);
    EXPECT_EQ(captions, (QStringList{"[Name] LIKE 'A%'", "[Name] LIKE '%b'", "[Quantity] = 5"}));

    // Index 0 is the LIKE 'A%' item. The indexes 7 and -1 lie outside the list and change nothing.
    sql.DeletePopupFilter(0);
    sql.DeletePopupFilter(7);
    sql.DeletePopupFilter(-1);
    EXPECT_EQ(sql.GetWhere(), "(Qty>0) AND (VudodIrudi.[Qty] = 5)");
    // The client-side item has moved up to index 0, so this removes it and leaves the Qty
    // condition as the last one.
    sql.DeletePopupFilter(0);
    EXPECT_FALSE(sql.HasLocalPopupFilters());
    sql.ClearPopupFilters();
    EXPECT_FALSE(sql.HasPopupFilters());
    EXPECT_EQ(sql.GetWhere(), "(Qty>0)");
}

// A name the statement joins by key: the kinds that only rows with that name pass find the names'
// keys first; the others (no value, the negative kinds, the client-side ones) cannot.
TEST_F(PopupFilter, TextsJoinedByKeyAreFoundByTheirKeysFirst) {
    // The shown Name is L.Text, joined by L.Obj=P.Qty. P.Qty is itself in the select list as Qty,
    // which is what lets the outer condition test the key.
    sql.SetSQLText("SELECT P.Qty, L.Text AS Name, P.Flag, P.D, P.Pic, P.Amount FROM t P LEFT JOIN Names L ON "
                   "L.Obj=P.Qty AND L.Lang=#Lang#");
    // The text stops just before the operator; a case adds the same comparison that its condition
    // on Name uses, so both halves accept the same names.
    const QString keys = "COALESCE(VudodIrudi.[Qty],VudodIrudi.[Qty]) IN (SELECT L.Obj FROM Names L WHERE "
                         "L.Lang=#Lang# AND L.Text ";
    // A row whose join finds no name has a null Name. Conditions that accept null must keep such
    // rows, and a search among the keys of existing names would lose them, so those cases stay
    // plain.
    const struct {
        quint8 kind;
        QVariant value;
        QString condition;
    } cases[] = {
        {0, {}, "((VudodIrudi.[Name] = 'a%b') AND " + keys + "= 'a%b'))"},
        {3, "*it's 50%*", "((VudodIrudi.[Name] LIKE '%it''s 50%%') AND " + keys + "LIKE '%it''s 50%%'))"},
        {3, "x_[y]", "((VudodIrudi.[Name] LIKE 'x[_][[]y]') AND " + keys + "LIKE 'x[_][[]y]'))"},
        {3, "exact", "((VudodIrudi.[Name] = 'exact') AND " + keys + "= 'exact'))"},
        {1, {}, "(VudodIrudi.[Name] <> 'a%b' OR VudodIrudi.[Name] IS NULL)"},
        {5, "x*", "(VudodIrudi.[Name] NOT LIKE 'x%' OR VudodIrudi.[Name] IS NULL)"},
        {3, "", "(VudodIrudi.[Name] IS NULL)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(add(c.kind, "Name", c.value).first, c.condition.toStdString()) << int(c.kind);
    // The result of add is not needed here; the condition of the client-side item is read directly
    // to see that no key search was put into it.
    add(2, "Name", "x*");
    EXPECT_FALSE(sql.PopupFilters().front()->Condition.contains("COALESCE"));
    // Another column of the same statement is tested as it stands.
    EXPECT_EQ(add(0, "Qty").first, "(VudodIrudi.[Qty] = 5)");
}

TEST_F(PopupFilter, LookupColumnsFilterTheirKeyField) {
    kv::TkvLookupInfo info;
    info.KeyField = "t.QtyKey";
    // The state keeps just this pointer, so info has to live as long as the filters are being
    // added.
    state.lookups["Qty"] = &info;
    // Name's control now has Qty as its key field. The filter finds the lookup under "Qty", takes
    // t.QtyKey as the column and Qty's current value 5, which gives (t.QtyKey = 5).
    m_tools->lookupKeys[control("Name")] = m_rows.findField("Qty");
    EXPECT_EQ(add(0, "Name").first, "(t.QtyKey = 5)");
    // The client-side kinds always use the displayed field.
    add(2, "Name", "x");
    EXPECT_EQ(sql.PopupFilters().front()->FieldName, "Name");
}

TEST_F(PopupFilter, UnusableColumnsAndNumbersAreRefused) {
    // An image column is turned down with a message and an empty result, whereas a bad number
    // below is thrown as an exception.
    EXPECT_EQ(add(0, "Pic"), (std::pair<std::string, std::string>{}));
    EXPECT_EQ(m_messages, QStringList{"This field type cannot be used for filtering yet."});
    EXPECT_FALSE(sql.HasPopupFilters());
    try {
        // The factory's FieldValueToSQL raises this for an integer column. The try block is used
        // rather than a plain throw check so that the message can be compared.
        add(3, "Qty", "12a");
        FAIL() << "no error";
    } catch (const kv::Exception& e) {
        EXPECT_EQ(e.message(), "Value '12a' is not a valid number.");
    }
    // The exception must not leave a half-made item behind in the list.
    EXPECT_FALSE(sql.HasPopupFilters());
}

TEST_F(PopupFilter, DatePatternsBecomeRangesOrTextPatterns) {
    // Wildcards that stand before the first fixed part, reading from the day, still describe one
    // stretch of time: "*.3.2006" runs from 1 March up to but not including 1 April. A gap, as in
    // "15.*.2006", or a missing year does not, so the column is converted to text in style 121,
    // yyyy-mm-dd hh:mi:ss.mmm, and matched with LIKE. Numbers are padded for that text, so "8:5"
    // becomes 08:05.
    const struct {
        quint8 kind;
        const char* value;
        const char* condition;
        const char* caption;
    } cases[] = {
        {3, "15.3.2006",
         "(VudodIrudi.[D] >= '2006-03-15 00:00:00.000' AND VudodIrudi.[D] < '2006-03-16 00:00:00.000')",
         "[D] >= '2006-03-15 00:00:00.000' AND [D] < '2006-03-16 00:00:00.000'"},
        {3, "*.3.2006",
         "(VudodIrudi.[D] >= '2006-03-01 00:00:00.000' AND VudodIrudi.[D] < '2006-04-01 00:00:00.000')",
         nullptr},
        {3, "*.*.2006",
         "(VudodIrudi.[D] >= '2006-01-01 00:00:00.000' AND VudodIrudi.[D] < '2007-01-01 00:00:00.000')",
         nullptr},
        {3, "15.3.2006 10:30",
         "(VudodIrudi.[D] >= '2006-03-15 10:30:00.000' AND VudodIrudi.[D] < '2006-03-15 10:31:00.000')",
         nullptr},
        {3, "15.3.2006 10:30:05",
         "(VudodIrudi.[D] >= '2006-03-15 10:30:05.000' AND VudodIrudi.[D] < '2006-03-15 10:30:06.000')",
         nullptr},
        {3, "31.12.2006 23:*",
         "(VudodIrudi.[D] >= '2006-12-31 23:00:00.000' AND VudodIrudi.[D] < '2007-01-01 00:00:00.000')",
         nullptr},
        {5, "15.3.2006",
         "(VudodIrudi.[D] IS NULL OR (VudodIrudi.[D] < '2006-03-15 00:00:00.000' OR VudodIrudi.[D] >=  "
         "'2006-03-16 00:00:00.000'))",
         "[D] IS NULL OR ([D] < '2006-03-15 00:00:00.000' OR [D] >=  '2006-03-16 00:00:00.000')"},
        {3, "15.*.2006", "(CONVERT(varchar(23),VudodIrudi.[D],121) LIKE '2006-%-15 %')",
         "[D] LIKE '15.%.2006'"},
        {3, "10:30", "(CONVERT(varchar(23),VudodIrudi.[D],121) LIKE '% 10:30:%')", "[D] LIKE '10:30'"},
        {3, "*.3.*", "(CONVERT(varchar(23),VudodIrudi.[D],121) LIKE '%-03-%')", nullptr},
        {5, "1.*.* 8:5",
         "(VudodIrudi.[D] IS NULL OR (CONVERT(varchar(23),VudodIrudi.[D],121) NOT LIKE '%-01 08:05:%'))",
         "[D] IS NULL OR ([D] NOT LIKE '1.%.% 8:5')"},
        // A date and a time that does not read: the date alone.
        {3, "15.3.2006 x",
         "(VudodIrudi.[D] >= '2006-03-15 00:00:00.000' AND VudodIrudi.[D] < '2006-03-16 00:00:00.000')",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto [condition, caption] = add(c.kind, "D", c.value);
        EXPECT_EQ(condition, c.condition);
        // Cases with a null caption check the condition alone.
        if (c.caption) {
            EXPECT_EQ(caption, c.caption);
        }
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(PopupFilter, BadDatePatternsAreToldAndDropped) {
    // The format message is for text that does not split into a date or time, such as "2006". The
    // values message is for parts that are out of range, like 29 February in 2006, or that
    // restrict nothing, like "*.*.*".
    const struct {
        const char* value;
        const char* message;
    } cases[] = {
        {"2006", "Wrong datetime filter format."},      {"x 10:30", "Wrong datetime filter format."},
        {"*.*.*", "Wrong datetime filter values."},     {"*", "Wrong datetime filter values."},
        {"32.1.2006", "Wrong datetime filter values."}, {"29.2.2006", "Wrong datetime filter values."},
        {"10:61", "Wrong datetime filter values."},
    };
    for (const auto& c : cases) {
        // Messages pile up across calls, so without this the comparison with a one-entry list
        // would fail from the second case on.
        m_messages.clear();
        EXPECT_EQ(add(3, "D", c.value).first, "") << c.value;
        EXPECT_EQ(m_messages, QStringList{c.message}) << c.value;
    }
    // The month-first order of the system's short date format.
    kv::LocaleFormats()->ShortDateFormat = "M/d/yyyy";
    kv::LocaleFormats()->DateSeparator = '/';
    // The 15 can only be the day, so the range for 15 March shows that the first part was read as
    // the month.
    EXPECT_EQ(add(3, "D", "3/15/2006").first,
              "(VudodIrudi.[D] >= '2006-03-15 00:00:00.000' AND VudodIrudi.[D] < '2006-03-16 00:00:00.000')");
}

// The record filter of the client-side kinds over a small list of names.
TEST_F(PopupFilter, ClientSideKindsFilterTheRecords) {
    auto provider = std::make_shared<kvdata::VectorRowProvider>();
    provider->columns = {kvdata::makeColumn("Name", "varchar", 20)};
    // Mixed case, a null and a percent sign are here for the pattern rules checked below.
    provider->rows = {{"Cabx"}, {"ABx"}, {"cab"}, {QVariant::fromValue(nullptr)}, {"50% off"}};
    kvdata::DataSet names{"names"};
    names.setProvider(provider);
    names.open();
    auto control = std::make_unique<QObject>();
    control->setObjectName("Name");
    m_tools->fields[control.get()] = names.findField("Name");

    // Walks the list from the start and asks the filter about the current record at each step. A
    // null name is reported as an empty text.
    auto accepted = [&] {
        QStringList out;
        for (names.first(); !names.eof(); names.next()) {
            if (kv::AcceptPopupFilterRecord(sql, names)) out << names.findField("Name")->asString();
        }
        return out;
    };
    // Case does not matter, and ? needs exactly one character: "Cabx" and "ABx" have one after
    // "ab", while "cab" ends there and fails.
    sql.AddPopupFilter(2, control.get(), "*ab?");
    EXPECT_EQ(accepted(), (QStringList{"Cabx", "ABx"}));
    // Added to the first filter, not in place of it: of the two names left, "Cabx" starts with c
    // and is excluded.
    sql.AddPopupFilter(4, control.get(), "c*");
    EXPECT_EQ(accepted(), (QStringList{"ABx"}));
    sql.ClearPopupFilters();
    // An empty pattern picks the null record, which is the single empty text in the result.
    sql.AddPopupFilter(2, control.get(), "");
    EXPECT_EQ(accepted(), (QStringList{""}));
    sql.ClearPopupFilters();
    // The percent sign is a wildcard here as well, so "50%" accepts whatever follows the 50.
    sql.AddPopupFilter(2, control.get(), "50%");
    EXPECT_EQ(accepted(), (QStringList{"50% off"}));
    sql.ClearPopupFilters();
    sql.AddPopupFilter(2, control.get(), "%b%");
    EXPECT_EQ(accepted(), (QStringList{"Cabx", "ABx", "cab"}));
    // Server-side items are not tested here.
    sql.ClearPopupFilters();
    // No name equals "zzz", yet all five records pass, because a kind 3 item is left to the
    // server.
    sql.AddPopupFilter(3, control.get(), "zzz");
    EXPECT_EQ(accepted().size(), 5);
}

} // namespace

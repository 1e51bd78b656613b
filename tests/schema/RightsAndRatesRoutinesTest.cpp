// Node rights, unit conversions, resource rates and catalogue sources, called as the program calls
// them (T-SQL through the engine) on the tiny plant. Its demo rows: line L001 hidden from
// "demo.viewer"; line L002 read-only for the group "Line operators" (the viewer is a member) and,
// during 2003 only, hidden from the viewer; 60 minutes an hour, 24 hours a day; crews at 60 an
// hour, the first technician at 30 until 2022 and 35 since.
#include "EmbeddedTestSupport.h"
#include "schema/DemoPlant.h"

using namespace schematest;

namespace {

// These must equal the ids in the demo rows, because an unknown user gets NULL for both rights
// instead of 0 or 1.
const QString kViewer = QStringLiteral("D0000000000000000000000000000001");
const QString kOperators = QStringLiteral("D0000000000000000000000000000002");
const QString kAdmin = QString::fromLatin1(schema::kAdminUserId);

// Makes an SQL literal: a null string becomes the keyword NULL, and quotes inside are doubled, so
// X' becomes 'X'''. The copy is needed because replace() changes the string it is called on.
QString literal(const QString& s) {
    return s.isNull() ? QStringLiteral("NULL")
                      : u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

// The tests on this fixture only read the plant. The one that changes rates makes a database of
// its own, so it cannot disturb the values expected here.
class RightsAndRates : public TinyPlant {
protected:
    static QString node(const char* code) {
        return scalar(db(), QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'")
                                .arg(QLatin1String(code)))
            .toString();
    }
    static QVariant call(const QString& expr) { return scalar(db(), QStringLiteral("SELECT ") + expr); }
};

// A right set on a line holds for everything below it, and hidden includes read-only. For the
// viewer L001 is hidden and L002 is read-only through the group, so every node is read-only, which
// the count at the end relies on.
TEST_F(RightsAndRates, NodeRightsInheritDownTheLineForUsersAndTheirGroupsWhileValid) {
    // The date is SQL text used without further quoting, so GETDATE() and NULL stay expressions
    // and fixed dates bring their own quotes. Expected NULLs stand for questions without an
    // answer, such as an unknown user or node; 0 means known and unrestricted.
    const struct {
        const char* what;
        QString node, user;
        const char* date;
        QVariant readOnly, hidden;
    } cases[] = {
        {"a component below the hidden line", node("L001-M001-C01"), kViewer, "GETDATE()", 1, 1},
        {"the hidden line itself", node("L001"), kViewer, "GETDATE()", 1, 1},
        {"a machine of the group's read-only line", node("L002-M001"), kViewer, "GETDATE()", 1, 0},
        {"the group itself", node("L002-M002-C02"), kOperators, "GETDATE()", 1, 0},
        {"the group has no right on the other line", node("L001-M001"), kOperators, "GETDATE()", 0, 0},
        {"a right valid during 2003 only", node("L002-M001-C01"), kViewer, "'2003-06-01'", 1, 1},
        {"the day after it ended", node("L002-M001-C01"), kViewer, "'2004-01-02'", 1, 0},
        {"before the tree existed the component stands alone", node("L001-M001-C01"), kViewer, "'2002-12-31'",
         0, 0},
        {"the administrator is never restricted", node("L001-M001-C01"), kAdmin, "GETDATE()", 0, 0},
        {"an unknown user", node("L001"), QStringLiteral("NOSUCHUSER"), "GETDATE()", QVariant(), QVariant()},
        {"an unknown node", QStringLiteral("NOSUCHNODE"), kViewer, "GETDATE()", QVariant(), QVariant()},
        {"a NULL node", QString(), kViewer, "GETDATE()", QVariant(), QVariant()},
        {"a NULL date", node("L001"), kViewer, "NULL", QVariant(), QVariant()},
        {"a quote in the key changes nothing", QStringLiteral("X' OR '1'='1"), kViewer, "GETDATE()",
         QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        const QString args = literal(c.node) + u',' + literal(c.user) + u',' + QLatin1String(c.date);
        const QVariant readOnly = call(QStringLiteral("dbo.IsCirReadOnly(%1)").arg(args));
        const QVariant hidden = call(QStringLiteral("dbo.IsCirHidden(%1)").arg(args));
        // Whether the answer is NULL is checked apart from its value, because toInt() makes 0 of a
        // NULL and would pass it off as unrestricted.
        EXPECT_EQ(readOnly.isNull(), c.readOnly.isNull()) << c.what;
        EXPECT_EQ(hidden.isNull(), c.hidden.isNull()) << c.what;
        if (!c.readOnly.isNull()) {
            EXPECT_EQ(readOnly.toInt(), c.readOnly.toInt()) << c.what << " (read-only)";
        }
        if (!c.hidden.isNull()) {
            EXPECT_EQ(hidden.toInt(), c.hidden.toInt()) << c.what << " (hidden)";
        }
    }
    // As the tree asks before a move: every restricted node of a subtree counted once.
    EXPECT_EQ(
        scalar(db(), QStringLiteral(
                         "SELECT COUNT(*) FROM CatItemRole WHERE dbo.IsCirReadOnly(cirId,%1,GETDATE())=1")
                         .arg(literal(kViewer)))
            .toInt(),
        scalar(db(), QStringLiteral("SELECT COUNT(*) FROM CatItemRole")).toInt());
}

// The arguments are quantity, source unit and target unit. A day becomes 1 * 24 * 60 = 1440
// minutes, and 90 minutes go the other way as 90 / 60 / 24 = 0.0625 days. Without a chain of
// factors, or with a NULL argument, the result is NULL and not the unchanged quantity.
TEST_F(RightsAndRates, UnitsConvertThroughTheirFactorsBothWaysAndOverSeveralSteps) {
    const struct {
        const char* args;
        QVariant expected;
    } cases[] = {
        {"120, 13, 2", 2.0},     // minutes to hours
        {"2, 2, 13", 120.0},     // hours to minutes
        {"1, 7, 13", 1440.0},    // a day in minutes: two steps
        {"90, 13, 7", 0.0625},   // minutes to days
        {"3, 2, 2", 3.0},        // the same unit
        {"5, 1, 2", QVariant()}, // pieces have no factor to hours
        {"NULL, 2, 13", QVariant()},
        {"1, NULL, 13", QVariant()},
    };
    for (const auto& c : cases) {
        const QVariant v = call(QStringLiteral("dbo.ConvertUom(%1)").arg(QLatin1String(c.args)));
        EXPECT_EQ(v.isNull(), c.expected.isNull()) << c.args;
        if (!c.expected.isNull()) {
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble()) << c.args;
        }
    }
}

TEST_F(RightsAndRates, ARateIsTheOneValidOnTheDayPerHour) {
    const QString crew =
        scalar(db(), QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW1'")).toString();
    const QString first =
        scalar(db(), QStringLiteral("SELECT resId FROM Resources WHERE resCode='CREW1-P1'")).toString();
    EXPECT_DOUBLE_EQ(call(QStringLiteral("dbo.GetRateByRes('%1', GETDATE(), 1)").arg(crew)).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(call(QStringLiteral("dbo.GetRateByRes('%1', '2021-06-01', 1)").arg(first)).toDouble(),
                     30.0);
    // The first day of the new rate already gets 35, so the change of year is the boundary.
    EXPECT_DOUBLE_EQ(call(QStringLiteral("dbo.GetRateByRes('%1', '2022-01-01', 1)").arg(first)).toDouble(),
                     35.0);
    EXPECT_TRUE(call(QStringLiteral("dbo.GetRateByRes('NOSUCHRESOURCE', GETDATE(), 1)")).isNull());
    EXPECT_TRUE(call(QStringLiteral("dbo.GetRateByRes('%1', NULL, 1)").arg(crew)).isNull());
    EXPECT_TRUE(call(QStringLiteral("dbo.GetRateByRes(NULL, GETDATE(), 1)")).isNull());
}

// Runs on its own in-memory plant because it deletes and rewrites rates.
TEST(RatesOfResources, APersonWithoutARateTakesTheCrewsAndOtherUnitsAreConverted) {
    schema::registerRoutines();
    auto conn = createMemoryDatabase();
    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
    auto id = [&](const char* code) {
        return scalar(
                   *conn,
                   QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(QLatin1String(code)))
            .toString();
    };
    // With inherit 1 a person without a rate gets the crew's; with 0 only the person's own rate
    // counts, and a missing one gives NULL.
    auto rate = [&](const QString& resource, int inherit) {
        return scalar(
            *conn, QStringLiteral("SELECT dbo.GetRateByRes('%1', GETDATE(), %2)").arg(resource).arg(inherit));
    };
    const QString person = id("CREW2-P2");
    // Leaves the person without a rate, so the 60 expected next can only be the crew's.
    conn->execute(QStringLiteral("DELETE FROM ResRate WHERE rr_resId='%1'").arg(person));
    EXPECT_DOUBLE_EQ(rate(person, 1).toDouble(), 60.0);
    EXPECT_TRUE(rate(person, 0).isNull());
    // A rate per minute is 60 times that per hour; a rate in pieces has no hourly value.
    conn->execute(
        QStringLiteral("INSERT INTO ResRate (rrId, rr_resId, rrRate, rr_uomId) VALUES (900, '%1', 1.5, 13)")
            .arg(person));
    // 1.5 a minute times 60 is 90 an hour. The person's own rate now goes before the crew's 60,
    // and it applies today although the row was added without dates.
    EXPECT_DOUBLE_EQ(rate(person, 1).toDouble(), 90.0);
    conn->execute(QStringLiteral("UPDATE ResRate SET rr_uomId=1 WHERE rrId=900"));
    // Inheriting is on, yet the result is NULL: a person's rate that cannot be converted is not
    // replaced by the crew's 60.
    EXPECT_TRUE(rate(person, 1).isNull());
}

TEST_F(RightsAndRates, ACatalogueSourceGivesOneRowNamedLikeTheItemsColumns) {
    const QString source =
        scalar(db(), QStringLiteral("SELECT catsrcId FROM CatalogueSource WHERE catCode='SRC900001'"))
            .toString();
    const auto result = db().execute(QStringLiteral("SELECT * FROM dbo.GetCatSourceRow('%1')").arg(source));
    // Both size checks must stop the test, since the first result set and its first row are read
    // right after.
    ASSERT_EQ(result.resultSets.size(), 1);
    const auto& set = result.resultSets.first();
    ASSERT_EQ(set.rows.size(), 1);
    // Values are found by column name, so the test does not depend on the order of the columns.
    QStringList names;
    for (const auto& c : set.columns)
        names << c.name;
    EXPECT_TRUE(names.contains(QStringLiteral("catCode")));
    EXPECT_FALSE(names.contains(QStringLiteral("catUserCode"))); // never from a source
    // The key of the source itself is not handed on, as it is no column of an item.
    EXPECT_FALSE(names.contains(QStringLiteral("catsrcId")));
    EXPECT_EQ(set.rows[0][names.indexOf(QStringLiteral("catCode"))].toString(), QStringLiteral("SRC900001"));
    EXPECT_DOUBLE_EQ(set.rows[0][names.indexOf(QStringLiteral("catPrice"))].toDouble(), 20.0);
    // A key that matches nothing gives no row at all, not one filled with NULLs. The last key is
    // one string with quotes inside and must be taken as plain text.
    for (const char* key : {"'NOSUCHSOURCE'", "NULL", "'X'' OR ''1''=''1'"})
        EXPECT_TRUE(
            rows(db(), QStringLiteral("SELECT * FROM dbo.GetCatSourceRow(%1)").arg(QLatin1String(key)))
                .isEmpty())
            << key;
}

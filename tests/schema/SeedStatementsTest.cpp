// The seed answers the statements the program sends at start: login, rights,
// parameters, versions, the main window's actions and the menu trees.
#include "EmbeddedTestSupport.h"

using namespace schematest;

namespace {

// The usgID that the login query must return for Admin; the rights queries below take it as their
// user key.
const QString kAdmin = QStringLiteral("58160267022211D7983200E0983F00A5");

} // namespace

// Holds one database for the whole suite, so tests using s_conn must only read from it. A test
// that inserts rows creates its own database instead.
class SeedStatements : public ::testing::Test {
protected:
    // release() hands ownership to the raw pointer, so the delete in TearDownTestSuite is what
    // closes this database.
    static void SetUpTestSuite() { s_conn = createMemoryDatabase().release(); }
    static void TearDownTestSuite() {
        delete s_conn;
        s_conn = nullptr;
    }
    // Static because GoogleTest builds a new fixture object for each test, while the connection
    // has to outlive them.
    static inline sqlclient::Connection* s_conn = nullptr;
};

TEST_F(SeedStatements, LoginRightsParametersAndVersions) {
    struct Case {
        QString sql;
        QVariant expected;
    };
    // Built inside the test body because the organization case queries s_conn for its expected
    // value: sogID must equal the otgID of the level 1 group, whatever that ID is.
    const QVector<Case> cases = {
        // name login: the row by upper-cased login name
        {QStringLiteral(
             "SELECT usgID FROM _UsersGroups WHERE UPPER(usgLoginName)=UPPER('Admin') AND usgValid<>0"),
         kAdmin},
        // no forced domain login on a new database
        {QStringLiteral("SELECT COUNT(*) FROM _RightObjects WHERE rigID='A86EDBB4A0A94D37A81FF27FF5C79C44'"),
         0},
        // a full grant of the grid-layout right through the group that receives every right
        {QStringLiteral("SELECT ugrReadOnly FROM [_UsrGrpRights] U INNER JOIN [_Users2Groups] G ON "
                        "U.ugr_usgID=G.u2g_usgID"
                        " WHERE G.u2gUser_usgID='%1' AND U.ugr_rigID='055D51C577CC4C57B2AEBBC7A5B235F4' AND "
                        "G.u2gValid <> 0"
                        " AND U.ugrValid <> 0 ORDER BY ugrReadOnly ASC")
             .arg(kAdmin),
         false},
        {QStringLiteral(
             "SELECT COUNT(*) FROM [_Users2Groups] WHERE u2g_usgID='3EF2562327A846F597B1104824A5417E'"
             " AND u2gUser_usgID='%1' AND u2gValid<>0")
             .arg(kAdmin),
         1},
        // dated parameters: the application status and the machinery path separator today and in the past
        {QStringLiteral(
             "/*SCAC*/SELECT paramValNum FROM [_Params] WHERE '2026-06-30' BETWEEN paramValidityFrom AND"
             " paramValidityTo AND paramGroup=0 AND paramCode=1"),
         0.0},
        {QStringLiteral("SELECT paramValText FROM [_Params] WHERE '2003-01-01' BETWEEN paramValidityFrom AND"
                        " paramValidityTo AND paramGroup=0 AND paramCode=7705"),
         QStringLiteral("\\")},
        {QStringLiteral("SELECT paramValBool FROM [_Params] WHERE GETDATE() BETWEEN paramValidityFrom AND"
                        " paramValidityTo AND paramGroup=0 AND paramCode=4"),
         true},
        {QStringLiteral("SELECT verValue FROM [_Versions] WHERE verID='CORE'"), QStringLiteral("0238")},
        // the log types the main window and the report panel write under
        {QStringLiteral("SELECT COUNT(*) FROM _LogType WHERE lgtID IN ('50B6F62C6777484EA8D19A875D509EDF',"
                        "'23F16ED45D1B40449641E509A430BAB1') AND lgtValid=1"),
         2},
        {QStringLiteral("SELECT TOP 1 sogID FROM _Organization"),
         scalar(*s_conn, QStringLiteral("SELECT otgID FROM _ObjectGroup WHERE otgLevel=1"))},
        {QStringLiteral("SELECT COUNT(*) FROM [_Language] WHERE lngActive<>0"), 2},
    };
    for (const Case& c : cases) {
        const QVariant v = scalar(*s_conn, c.sql);
        // Comparing as text lets number types differ: 0.0 and an integer 0 both give "0". Booleans
        // stay strict, since true gives "true" and an integer 1 gives "1", so bit columns must
        // arrive as booleans.
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.sql.toStdString();
    }
}

TEST_F(SeedStatements, MainWindowLoadsItsActionsWithCaptions) {
    // The left joins keep an action even when it has no text in language 1033 or no right, so a
    // missing caption shows up as NULL instead of a missing row. The GROUP BY folds a right
    // granted through several groups into one row, which would otherwise repeat the action.
    const auto actions =
        rows(*s_conn, QStringLiteral("SELECT "
                                     "A.actName,A.actGroup,A.actType,A.actHotKey,A.actIcon16,A.actSystem,A."
                                     "actExtInfo,UR.rigID,RO.rigID AS RORigID,"
                                     "L.lntShortText,L.lntLongText FROM [_Actions] A LEFT JOIN [_LangText] L "
                                     "ON lnt_obtID=6 AND lnt_lngID=1033 AND"
                                     " A.actID=L.lntObjectID LEFT JOIN  (SELECT R.rigID,R.rigObjectID FROM "
                                     "([_RightObjects] R INNER JOIN [_UsrGrpRights] U"
                                     " ON R.rigID=U.ugr_rigID) INNER JOIN [_Users2Groups] G ON "
                                     "U.ugr_usgID=G.u2g_usgID WHERE G.u2gUser_usgID='%1' AND"
                                     " R.rig_obtID=6 AND G.u2gValid <> 0 AND U.ugrValid <> 0 AND R.rigValid "
                                     "<> 0 GROUP BY R.rigID, R.rigObjectID) UR"
                                     "  ON A.actID=UR.rigObjectID LEFT JOIN [_RightObjects] RO ON "
                                     "rig_obtID=6 AND rigValid<>0 AND A.actID=RO.rigObjectID"
                                     " WHERE A.actGroup IN (1,3,4) AND actValid<>0")
                          .arg(kAdmin));
    // Maps actName (column 0) to lntShortText (column 9); the indexes follow the select list
    // above, so a column added before them shifts both.
    QHash<QString, QString> caption;
    for (const auto& r : actions)
        caption.insert(r[0].toString(), r[9].toString());
    // value() returns an empty string for an unknown name, so this one check fails both for an
    // action that was not loaded and for one without a caption.
    for (const char* name :
         {"actSystemInfo", "actCloseAll", "actCloseActive", "actExit", "actAbout", "actRightsMan"})
        EXPECT_FALSE(caption.value(QLatin1String(name)).isEmpty()) << name;
    EXPECT_FALSE(caption.contains(QStringLiteral("actSave"))); // a child action, loaded by the form tool bars

    // Reads the top level of menu group 2. The validity and system filters sit inside the joined
    // subquery, so a menu row whose action is filtered out still comes back, with a NULL name.
    const auto adminMenu =
        rows(*s_conn, QStringLiteral("SELECT S.acsID,A.actType,A.actName,(CASE WHEN S.acs_actID IS NULL THEN "
                                     "1 ELSE 0 END) AS IsSeparator FROM"
                                     " _ActionStruct S LEFT JOIN (SELECT * FROM _Actions WHERE actValid<>0 "
                                     "AND (actSystem=0 OR actSystem IS NULL)) A"
                                     " ON S.acs_actID=A.actID WHERE S.acsParent_acsID IS NULL AND "
                                     "S.acsGroup=2 AND acsValid<>0 ORDER BY S.acsPosition"));
    // An empty menu would let the loop below pass without checking a single entry.
    ASSERT_FALSE(adminMenu.isEmpty());
    // Each entry must name an action loaded by the first query, that is, one of group 1, 3 or 4. A
    // separator or filtered-out action is looked up under an empty name, so neither is expected at
    // this level.
    for (const auto& r : adminMenu)
        EXPECT_TRUE(caption.contains(r[2].toString())) << r[2].toString().toStdString();
}

// The documents list: one row per document in document-number order, the type's name in the
// login language, NULL where the type, its text or that language's text is missing.
TEST_F(SeedStatements, DocumentsListNamesTheTypeInTheLoginLanguage) {
    // A private database keeps the inserted rows away from the shared one.
    auto conn = createMemoryDatabase();
    // Inserted out of order, so D1 to D4 can only come back sorted if the statement sorts them. D1
    // uses a type the seed supplies, D2 a type whose text ID has no text, D3 a type number without
    // a row, and D4 no type.
    conn->execute(QStringLiteral(
        "INSERT INTO TranType (ttId,ttLangTextID) VALUES (399001,'0000000000000000000000000000ABCD');"
        "INSERT INTO Transactions (trId,trADocNo,tr_ttId) VALUES "
        "('00000000000000000000000000000004','D4',NULL),('00000000000000000000000000000001','D1',301010),"
        "('00000000000000000000000000000003','D3',399999),('00000000000000000000000000000002','D2',399001)"));
    const QString statement = scalar(*conn, QStringLiteral("SELECT sqcCommand FROM _SqlCommands WHERE "
                                                           "sqcID='D0C0000000000000000000000000C001'"))
                                  .toString();
    // If the marker were gone, replace() would change nothing and each language would run the same
    // statement.
    ASSERT_TRUE(statement.contains(QStringLiteral("#Lang#")));
    struct Case {
        const char* language;
        QString firstType;
    };
    // The null QString for 1031 means that no name is expected even for D1.
    for (const Case& c : {Case{"1033", QStringLiteral("Request")}, Case{"1029", QStringLiteral("Požadavek")},
                          Case{"1031", QString()}}) {
        SCOPED_TRACE(c.language);
        // Replaces in a copy, so the marker is still there for the next language.
        const auto docs = rows(*conn, QString(statement).replace(QStringLiteral("#Lang#"), c.language));
        // Four rows show that documents with an unmatched type are neither dropped nor repeated.
        ASSERT_EQ(docs.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(docs[i][1].toString(), QStringLiteral("D%1").arg(i + 1));
            // Only D1 (i = 0) can have a type name: with 1033 its column must be filled and the
            // other three NULL, with 1031 all four must be NULL.
            EXPECT_EQ(docs[i][4].isNull(), i > 0 || c.firstType.isNull());
        }
        // A null and an empty QString compare equal, so for 1031 the NULL itself is proved by the
        // isNull() check in the loop.
        EXPECT_EQ(docs[0][4].toString(), c.firstType);
    }
}

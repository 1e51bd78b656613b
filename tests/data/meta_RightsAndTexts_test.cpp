// Right objects with their grant, and language texts.
#include "tests/data/meta_Fixture.h"

using namespace kv;
using namespace kvtest;

namespace {

TEST_F(MetaTest, NewRightObjectIsGrantedToTheGroupOfNewRights) {
    // The last argument decides ugrReadOnly of the grant: true gives 1 for R1, false gives 0 for
    // R2.
    ASSERT_TRUE(meta->AddRightObject(Id("R1"), QString(), QStringLiteral("3"), Id("F"), true));
    ASSERT_TRUE(meta->AddRightObject(Id("R2"), Id("R1"), QStringLiteral("6"), Id("A"), false));
    EXPECT_EQ(
        count(QStringLiteral("_RightObjects WHERE rigID='%1' AND rigParent_rigID IS NULL AND rig_obtID=3 AND "
                             "rigObjectID='%2'")
                  .arg(Id("R1"), Id("F"))),
        1);
    EXPECT_EQ(count(QStringLiteral("_UsrGrpRights WHERE ugr_usgID='%1' AND ugr_rigID='%2' AND ugrReadOnly=1")
                        .arg(QString::fromLatin1(kNewRightsGroupID), Id("R1"))),
              1);
    EXPECT_EQ(count(QStringLiteral("_UsrGrpRights WHERE ugr_rigID='%1' AND ugrReadOnly=0").arg(Id("R2"))), 1);
}

// Type 2 texts belong to right objects, so the text of R1 must go together with its row and its
// grant. The child R2 survives, but under the fixed orphan parent, because its old parent
// identifier would point to nothing.
TEST_F(MetaTest, DeletedRightObjectHandsItsChildrenToTheOrphanParent) {
    addRight(Id("R1"), 3, Id("F"));
    addRight(Id("R2"), 6, Id("A"), Id("R1"));
    addText(2, Id("R1"));
    ASSERT_TRUE(meta->DeleteRightObject(Id("R1")));
    EXPECT_EQ(count(QStringLiteral("_RightObjects WHERE rigID='%1'").arg(Id("R1"))), 0);
    EXPECT_EQ(count(QStringLiteral("_UsrGrpRights WHERE ugr_rigID='%1'").arg(Id("R1"))), 0);
    EXPECT_EQ(texts(2, Id("R1")), 0);
    EXPECT_EQ(count(QStringLiteral("_RightObjects WHERE rigID='%1' AND rigParent_rigID='%2'")
                        .arg(Id("R2"), QString::fromLatin1(kOrphanRightsParentID))),
              1);
}

TEST_F(MetaTest, ObjectTypeAndIdentifiersCannotChangeTheStatement) {
    addText(3, Id("F"));
    // No text exists for object X, so only a condition smuggled in through the type could match
    // the row added above.
    EXPECT_FALSE(meta->LangTextExists(QStringLiteral("3 OR 1=1"), Id("X")));
    // The quote has to stay part of the identifier; if it ended the literal, the OR would be true
    // for the stored row.
    EXPECT_FALSE(meta->LangTextExists(QStringLiteral("3"), QStringLiteral("X' OR 'a'='a")));
    EXPECT_TRUE(meta->LangTextExists(QStringLiteral("3"), Id("F")));
    EXPECT_TRUE(meta->LangTextExistsFor(QStringLiteral("3"), Id("F"), 1033));
    EXPECT_FALSE(meta->LangTextExistsFor(QStringLiteral("3"), Id("F"), 1029));
}

TEST_F(MetaTest, SaveLangTextInsertsThenUpdates) {
    ASSERT_TRUE(meta->SaveLangText(QStringLiteral("3"), Id("F"), 1029, QStringLiteral("&U"),
                                   QStringLiteral("Údržba"), QString()));
    // Same type, object and language as the first call, so this one has to change the existing
    // row. The apostrophe must come back unchanged.
    ASSERT_TRUE(meta->SaveLangText(QStringLiteral("3"), Id("F"), 1029, QString(), QStringLiteral("It's new"),
                                   QStringLiteral("long")));
    QString text;
    f->QueryString(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lntObjectID='%1'").arg(Id("F")),
                   text);
    EXPECT_EQ(text, QStringLiteral("It's new"));
    // The empty shortcut replaces "&U" and is stored as NULL, not as an empty string.
    EXPECT_EQ(count(QStringLiteral("_LangText WHERE lntObjectID='%1' AND lntShortcut IS NULL").arg(Id("F"))),
              1);
}

TEST_F(MetaTest, AllLanguagesTakeTheCurrentLanguagesRowWhenThereIsNoEnglishOne) {
    // The only row is in language 1029, which is made current here; with the four lists empty, the
    // text for 1033 has to come from that row.
    db.App->LangID = 1029;
    addText(3, Id("F"), 1029, "Formulář");
    ASSERT_TRUE(meta->AddLangTextAllLanguages(QStringLiteral("3"), Id("F"), {}, {}, {}, {}, true));
    QString text;
    f->QueryString(
        QStringLiteral("SELECT lntShortText FROM _LangText WHERE lntObjectID='%1' AND lnt_lngID=1033")
            .arg(Id("F")),
        text);
    EXPECT_EQ(text, QStringLiteral("Formulář"));
}

TEST_F(MetaTest, AllLanguagesTakeTheOnlyGivenEntries) {
    db.App->LangID = 1029;
    // The lists run in parallel, one entry per language: shortcut, short text, long text. Only
    // 1029 is given, so its text also serves 1033.
    ASSERT_TRUE(meta->AddLangTextAllLanguages(QStringLiteral("6"), Id("A"), {1029}, {QStringLiteral("&O")},
                                              {QStringLiteral("Otevřít")}, {QString()}, true));
    EXPECT_EQ(
        count(QStringLiteral("_LangText WHERE lntObjectID='%1' AND lnt_lngID=1033 AND lntShortText='Otevřít'")
                  .arg(Id("A"))),
        1);
    EXPECT_EQ(texts(6, Id("A")), 1); // the current language was skipped
}

TEST_F(MetaTest, AllLanguagesFailingPartWayInsertNothing) {
    addText(3, Id("F"), 1029); // the second language's insert collides with it
    kvtest::ScriptedAnswerer boxes;
    EXPECT_FALSE(meta->AddLangTextAllLanguages(
        QStringLiteral("3"), Id("F"), {1033, 1029}, {QString(), QString()},
        {QStringLiteral("en"), QStringLiteral("cz")}, {QString(), QString()}, false));
    // The one row is the one from addText; the entry for 1033, listed first, must not outlive the
    // failure of 1029.
    EXPECT_EQ(texts(3, Id("F")), 1);
    EXPECT_EQ(boxes.texts.size(), 1);
}

TEST_F(MetaTest, OrphanTextsOfKnownTypesGo) {
    // GONE has no object behind it. Its type 6 text is removed, but its type 5 text stays because
    // the cleanup leaves that type alone. The type 2 text stays for another reason: its right
    // object R1 exists.
    addText(6, Id("GONE"));
    addText(5, Id("GONE"));
    addRight(Id("R1"), 3, Id("F"));
    addText(2, Id("R1"));
    meta->DeleteOrphanLangTexts();
    EXPECT_EQ(texts(6, Id("GONE")), 0);
    EXPECT_EQ(texts(5, Id("GONE")), 1);
    EXPECT_EQ(texts(2, Id("R1")), 1);
}

} // namespace

// Merges of staging packages into a seeded embedded database, one behaviour of the
// mergers per test.
#include "orvex/kvAxImportExport.h"
#include "OrvexTestSupport.h"

#include <QSet>

using namespace orvextest;

namespace {

// Checks the rules by which a package changes a target: the later change time wins, trees are
// merged from the root down, objects known by name take the package's key, and certain rows the
// package lacks are removed. Tests seed the target with exec, fill a PackageBuilder, call run and
// read the result back with text or n. Three tests build a TkvAxInterface on a saved package
// instead, to call the merger, the table list or a target row set directly. The times kOld, kMid
// and kNew rise in that order, so which side is newer can be read off their names.
const QDateTime kOld(QDate(2020, 1, 1), QTime(8, 0));
const QDateTime kMid(QDate(2022, 6, 1), QTime(8, 0));
const QDateTime kNew(QDate(2024, 1, 1), QTime(8, 0));

// Each test has its own target connection and folder. A test that merges two packages saves both
// into the same folder and tells them apart by number.
class Merge : public ::testing::Test {
protected:
    void SetUp() override { target = createTarget(); }
    void exec(const QString& sql) { target->execute(sql); }
    qint64 n(const QString& sql) { return count(*target, sql); }
    // Blanks at both ends are cut off, so padded column values compare equal and padding itself
    // cannot be checked this way.
    QString text(const QString& sql) { return scalar(*target, sql).toString().trimmed(); }
    // ADD_FAILURE marks the test as failed but does not leave the function, so the result can
    // still be returned for checks on its log. The number goes with the folder: the first package
    // runs as 0, and a second one saved there has to be run as 1.
    RunResult run(PackageBuilder& p, quint16 no = 0) {
        p.save(dir.path());
        RunResult r = runUpdate(*target, dir.path(), no);
        if (!r.ok) ADD_FAILURE() << qPrintable(r.log.join(u'\n'));
        return r;
    }
    // Writes a time the way the seeded rows hold it: kMid becomes 2022-06-01T08:00:00. In this
    // form the order of the texts is also the order of the times.
    static QString ts(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")); }
    std::unique_ptr<sqlclient::Connection> target;
    QTemporaryDir dir;
};

// Packages of many rows are built from numbered tags: each must be a key of its own.
TEST(TestIdentifiers, NumberedTagsGiveDistinctKeys) {
    QSet<QString> ids;
    for (int i = 0; i < 10000; ++i)
        ids.insert(id(("SQ" + QByteArray::number(i)).constData()));
    // A set drops duplicates, so two tags with the same key would leave fewer than 10000 entries.
    EXPECT_EQ(ids.size(), 10000);
    // The tags differ by a trailing zero. If keys were made by filling up the tag with zeros, both
    // would come out the same.
    EXPECT_NE(id("F1"), id("F10"));
    // A tag made of hexadecimal letters must not land on the fixed key of the foreign group, or a
    // row with that key would be mistaken for the group.
    EXPECT_NE(id("FFFF"), kForeignGroup);
    EXPECT_EQ(id("F1").size(), 32);
}

TEST_F(Merge, InsertOverwriteByChangeTimeAndKeepNewerTargetRows) {
    // %2 is used twice, so EQ and UPD both start at kMid while KEEP starts at kNew. Against the
    // package that gives one equal, one newer and one older row.
    exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode,fryLastUpdated) VALUES "
                        "('%1','same','%2'),('%3','newer','%4'),"
                        "('%5','older','%2')")
             .arg(id("EQ"), ts(kMid), id("KEEP"), ts(kNew), id("UPD")));
    PackageBuilder p(*target);
    // Merge is set to 1 for this table by name; Entity gets the same setting further down.
    p.flag("AllChecked").tableSetting(QStringLiteral("_FormatRepository"), QStringLiteral("Merge"), 1);
    // All three columns are given because the outcome depends on them: the key finds the target
    // row, the time decides, and the code shows which side won.
    auto row = [&](const char* tag, const char* code, const QDateTime& t) {
        p.add(QStringLiteral("_FormatRepository"), {{QStringLiteral("fryID"), id(tag)},
                                                    {QStringLiteral("fryCode"), QLatin1String(code)},
                                                    {QStringLiteral("fryLastUpdated"), t}});
    };
    row("NEW", "inserted", kOld);
    row("EQ", "same-overwritten", kMid); // equal change time: written again
    row("KEEP", "older-package", kMid);  // the target's row is newer: kept
    row("UPD", "newer-package", kNew);
    row("empty", "x", kNew);
    p.add(QStringLiteral("Entity"),
          {{QStringLiteral("entID"), 777}, {QStringLiteral("entLangTextID"), id("E")}});
    p.tableSetting(QStringLiteral("Entity"), QStringLiteral("Merge"), 1);
    // Entity 777 now exists on both sides with different texts and no change time on either.
    // Seeding after the package was filled is early enough, since nothing is merged before run.
    exec(QStringLiteral("INSERT INTO Entity (entID, entLangTextID) VALUES (777, '%1')").arg(id("OLDTEXT")));
    run(p);
    auto code = [&](const char* tag) {
        return text(QStringLiteral("SELECT fryCode FROM _FormatRepository WHERE fryID='%1'").arg(id(tag)));
    };
    EXPECT_EQ(code("NEW"), QStringLiteral("inserted"));
    EXPECT_EQ(code("EQ"), QStringLiteral("same-overwritten"));
    EXPECT_EQ(code("KEEP"), QStringLiteral("newer"));
    EXPECT_EQ(code("UPD"), QStringLiteral("newer-package"));
    // A table without a change-time prefix is overwritten whatever the times.
    EXPECT_EQ(text(QStringLiteral("SELECT entLangTextID FROM Entity WHERE entID=777")), id("E"));
}

TEST_F(Merge, KeysWithQuotesPercentSignsAndEmptyTextMatchTheirRows) {
    // The apostrophe would end an SQL literal early, and %s and %d would be taken as places to
    // fill in a format string. A key pasted into either would miss its row.
    const QString quoted = QStringLiteral("O'K 100%s %d");
    // The apostrophe is doubled for SQL, so the stored key equals quoted. arg replaces %1 and
    // leaves %s and %d alone, as they carry no number.
    exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode,fryLastUpdated) VALUES ('O''K 100%s "
                        "%d','old','%1'),('','old','%1')")
             .arg(ts(kOld)));
    PackageBuilder p(*target);
    p.flag("AllChecked").tableSetting(QStringLiteral("_FormatRepository"), QStringLiteral("Merge"), 1);
    p.add(QStringLiteral("_FormatRepository"), {{QStringLiteral("fryID"), quoted},
                                                {QStringLiteral("fryCode"), QStringLiteral("new")},
                                                {QStringLiteral("fryLastUpdated"), kNew}});
    // QString() is a null string, while the seeded key is an empty text. The merge has to treat
    // the two as one key, or the seeded row would keep its old code.
    p.add(QStringLiteral("_FormatRepository"), {{QStringLiteral("fryID"), QString()},
                                                {QStringLiteral("fryCode"), QStringLiteral("new")},
                                                {QStringLiteral("fryLastUpdated"), kNew}});
    run(p);
    EXPECT_EQ(text(QStringLiteral("SELECT fryCode FROM _FormatRepository WHERE fryID='O''K 100%s %d'")),
              QStringLiteral("new"));
    EXPECT_EQ(text(QStringLiteral("SELECT fryCode FROM _FormatRepository WHERE fryID=''")),
              QStringLiteral("new"));
    // Both seeded rows had the code old. None left means they were overwritten, not joined by a
    // second row beside them.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _FormatRepository WHERE fryCode='old'")), 0);
}

// Stands in for the merger and notes the order in which rows are reported as merged. It shortens
// each key to its first character, which is enough because the tags of the tree test are single
// letters that begin their keys.
class OrderRecorder : public orvex::TkvAxExpOther {
public:
    using TkvAxExpOther::TkvAxExpOther;
    void RecordMerged(const QString&, const QVariant& key, bool) override { order << key.toString().left(1); }
    QStringList order;
};

TEST_F(Merge, TreeRowsAreMergedParentsFirstAndUnlinkedRowsNot) {
    PackageBuilder p(*target);
    auto node = [&](const char* tag, const QVariant& parent) {
        p.add(QStringLiteral("_ActionStruct"), {{QStringLiteral("acsID"), id(tag)},
                                                {QStringLiteral("acsParent_acsID"), parent},
                                                {QStringLiteral("acsLastUpdated"), kNew}});
    };
    // The children come before their parents on purpose: C hangs on B, B on A, and A is added
    // after both. Merging in package order would write C before its parent exists.
    node("C", id("B"));
    node("B", id("A"));
    node("D", orvex::Null());
    node("A", orvex::Null());
    // The parent of X is neither in the package nor seeded, so no walk down from a root reaches X.
    node("X", id("MISSING"));
    p.save(dir.path());
    // Built after save, because it is given the folder the package was saved to.
    orvex::TkvAxInterface context(orvex::TkvDatabaseInfo{}, dir.path(), 0, QStringLiteral("quibel"),
                                  target.get());
    OrderRecorder merger(context);
    // Called directly so that the recorder takes part and no other step of an update adds rows to
    // its list.
    merger.MergeTable(QStringLiteral("_ActionStruct"), merger.Info(QStringLiteral("_ActionStruct")));
    // The roots D and A come in the order they were added, then B under A, then C under B. X would
    // show up here if unlinked rows were merged.
    EXPECT_EQ(merger.order, (QStringList{QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("B"),
                                         QStringLiteral("C")}));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(id("X"))), 0);
}

TEST_F(Merge, UnknownTableInTheTableListIsAnError) {
    PackageBuilder p(*target);
    p.save(dir.path());
    orvex::TkvAxInterface context(orvex::TkvDatabaseInfo{}, dir.path(), 0, QStringLiteral("quibel"),
                                  target.get());
    orvex::TkvAxTableInfo info;
    EXPECT_THROW(context.GetTableInfo(QStringLiteral("NoSuchTable"), info), kvp::Exception);
    // The name is written in small letters here and as _ActionStruct elsewhere, so the lookup must
    // not depend on case.
    context.GetTableInfo(QStringLiteral("_actionstruct"), info);
    EXPECT_TRUE(info.SelfRelated);
    // This column links a row to its parent in the same table; the order of merging in the tree
    // test follows it.
    EXPECT_EQ(info.SelfFKFields, QStringLiteral("acsParent_acsID"));
}

TEST_F(Merge, FormsFollowObjectGroupsAndLanguagesAndBringTheirRights) {
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    addForm(p, "F1", QStringLiteral("frmMine"), kOrgGroup, kNew);
    addForm(p, "F2", QStringLiteral("frmForeign"), kForeignGroup, kNew);
    // The last argument gives the view another group than the form. The form is in the target's
    // group and has to arrive, but without this view.
    addForm(p, "F3", QStringLiteral("frmForeignView"), kOrgGroup, kNew, kForeignGroup);
    // The texts belong to F1V, the view of F1, and differ in language and wording alone, so the
    // language decides which of them is taken.
    auto lang = [&](int lng, const char* textValue) {
        p.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 27},
                                            {QStringLiteral("lnt_lngID"), lng},
                                            {QStringLiteral("lntObjectID"), id("F1V")},
                                            {QStringLiteral("lntShortText"), QLatin1String(textValue)},
                                            {QStringLiteral("lntLastUpdated"), kNew}});
    };
    lang(1033, "english");
    lang(1031, "german"); // a language the target does not have
    // Tied to the form by rigObjectID. Just FormsChecked is set, so the right has to come along
    // with its form.
    p.add(QStringLiteral("_RightObjects"),
          {{QStringLiteral("rigID"), id("R1")},
           {QStringLiteral("rig_obtID"), 3},
           {QStringLiteral("rigObjectID"), id("F1")},
           {QStringLiteral("rigParent_rigID"), QStringLiteral("588398DF3A554E85B1581DA2A797570A")},
           {QStringLiteral("rigLastUpdated"), kNew}});
    // A text of the right itself, not of the form. It carries another lnt_obtID than the view's
    // texts, which is why the counts below ask for the object and lnt_obtID together.
    p.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 2},
                                        {QStringLiteral("lnt_lngID"), 1029},
                                        {QStringLiteral("lntObjectID"), id("R1")},
                                        {QStringLiteral("lntShortText"), QStringLiteral("právo")},
                                        {QStringLiteral("lntLastUpdated"), kNew}});
    const RunResult r = run(p);
    // F1 and F3 make up the two; the next check rules out F2.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmID IN ('%1','%2','%3')")
                    .arg(id("F1"), id("F2"), id("F3"))),
              2);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmID='%1'").arg(id("F2"))), 0);
    // The form F3 was taken, yet its view is of the foreign group, so neither the view nor the
    // controls on it may arrive.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _FormView WHERE frvID='%1'").arg(id("F3V"))), 0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _FormControls WHERE frc_frvID='%1'").arg(id("F3V"))), 0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1' AND lnt_obtID=27")
                    .arg(id("F1V"))),
              1);
    EXPECT_EQ(text(QStringLiteral("SELECT rigObjectID FROM _RightObjects WHERE rigID='%1'").arg(id("R1"))),
              id("F1"));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1' AND lnt_obtID=2")
                    .arg(id("R1"))),
              1);
    EXPECT_TRUE(logHas(r, QStringLiteral("Aktualizuji formulář frmMine (cs) (frmMine)...")));
    EXPECT_TRUE(logHas(r, QStringLiteral("Aktualizuji práva k formulářům...")));
}

TEST_F(Merge, FormKnownUnderAnotherKeyIsRekeyedAndStaleControlsGo) {
    exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmLastUpdated) VALUES "
                        "('%1','frmOld',0,'%2','%3')")
             .arg(id("OLD"), kOrgGroup, ts(kOld)));
    // %1 fills both keys, so this view has the same key as its form. When the form gets a new key,
    // the view has to move with it.
    exec(QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID,frv_otgID) VALUES ('%1','%1','%2')")
             .arg(id("OLD"), kOrgGroup));
    // The package has no such control, so both this row and its text, seeded next, have to go.
    exec(QStringLiteral("INSERT INTO _FormControls (frcID,frc_frvID) VALUES ('%1','%2')")
             .arg(id("STALE"), id("OLD")));
    exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                        "(4,1029,'%1','stale')")
             .arg(id("STALE")));
    // The package has no text for this view in language 1033. The row must survive and follow the
    // view to its new key instead of being left behind under OLD.
    exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                        "(3,1033,'%1','mine')")
             .arg(id("OLD")));
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    // Same name as the seeded form but another key: the name is what ties the two together.
    addForm(p, "NEW", QStringLiteral("frmOld"), kOrgGroup, kNew);
    // Mirrors the seeded view whose key equals that of its form; the one addForm makes has a key
    // of its own.
    p.add(QStringLiteral("_FormView"), {{QStringLiteral("frvID"), id("NEW")},
                                        {QStringLiteral("frv_frmID"), id("NEW")},
                                        {QStringLiteral("frv_otgID"), kOrgGroup},
                                        {QStringLiteral("frvLastUpdated"), kNew}});
    run(p);
    // A second form inserted beside the old one would give 2 here; a new key for the existing one
    // gives 1.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName='frmOld'")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT frmID FROM _Forms WHERE frmName='frmOld'")), id("NEW"));
    EXPECT_EQ(text(QStringLiteral("SELECT frv_frmID FROM _FormView WHERE frvID='%1'").arg(id("NEW"))),
              id("NEW"));
    // Found under NEW with the target's own wording, which shows that the text was moved and not
    // written from the package.
    EXPECT_EQ(text(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=3 AND lnt_lngID=1033 "
                                  "AND lntObjectID='%1'")
                       .arg(id("NEW"))),
              QStringLiteral("mine"));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _FormControls WHERE frcID='%1'").arg(id("STALE"))), 0);
    // Looks for texts by object alone, so a text left behind by the deleted control would be found
    // whatever its lnt_obtID.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lntObjectID='%1'").arg(id("STALE"))), 0);
}

// A control the package moved to the form's other view keeps its row and texts there.
TEST_F(Merge, ControlMovedToAnotherViewOfTheFormKeepsItsTexts) {
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    // Dated kOld so that the second package, dated kNew, is the newer one for the same rows.
    addForm(p, "MV", QStringLiteral("frmMoved"), kOrgGroup, kOld);
    p.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 4},
                                        {QStringLiteral("lnt_lngID"), 1029},
                                        {QStringLiteral("lntObjectID"), id("MVC")},
                                        {QStringLiteral("lntShortText"), QStringLiteral("Pole")},
                                        {QStringLiteral("lntLastUpdated"), kOld}});
    run(p);
    // Makes sure the control starts out in MVV. Without that the check for MVW at the end would
    // not prove a move, so the test stops here on failure.
    ASSERT_EQ(text(QStringLiteral("SELECT frc_frvID FROM _FormControls WHERE frcID='%1'").arg(id("MVC"))),
              id("MVV"));

    PackageBuilder moved(*target);
    moved.flag("FormsChecked");
    addForm(moved, "MV", QStringLiteral("frmMoved"), kOrgGroup, kNew);
    // addForm has put the control into MVV again. The package's own control rows are cleared so
    // that MVC can be added once, under the new view.
    moved.db().execute(QStringLiteral("DELETE FROM _FormControls"));
    // The form now has two views, MVV without controls and MVW with MVC. Clearing MVV of controls
    // it no longer has must not take MVC away.
    moved.add(QStringLiteral("_FormView"), {{QStringLiteral("frvID"), id("MVW")},
                                            {QStringLiteral("frv_frmID"), id("MV")},
                                            {QStringLiteral("frv_otgID"), kOrgGroup},
                                            {QStringLiteral("frvLastUpdated"), kNew}});
    moved.add(QStringLiteral("_FormControls"), {{QStringLiteral("frcID"), id("MVC")},
                                                {QStringLiteral("frc_frvID"), id("MVW")},
                                                {QStringLiteral("frcFieldName"), QStringLiteral("Field")},
                                                {QStringLiteral("frcLastUpdated"), kNew}});
    moved.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 4},
                                            {QStringLiteral("lnt_lngID"), 1029},
                                            {QStringLiteral("lntObjectID"), id("MVC")},
                                            {QStringLiteral("lntShortText"), QStringLiteral("Pole 2")},
                                            {QStringLiteral("lntLastUpdated"), kNew}});
    // Runs as number 1, because the first package is still in the folder.
    run(moved, 1);
    EXPECT_EQ(text(QStringLiteral("SELECT frc_frvID FROM _FormControls WHERE frcID='%1'").arg(id("MVC"))),
              id("MVW"));
    // Asks for the one text of the control: an empty result would mean it was deleted along with
    // the control's place in the old view.
    EXPECT_EQ(text(QStringLiteral("SELECT lntShortText FROM _LangText WHERE lnt_obtID=4 AND lntObjectID='%1'")
                       .arg(id("MVC"))),
              QStringLiteral("Pole 2"));
}

// The merge writes a row it read by the row's key: when the row is gone, the write fails
// loudly instead of changing nothing.
TEST_F(Merge, UpdateOfARowNoLongerThereFails) {
    exec(QStringLiteral("INSERT INTO _FormatRepository (fryID,fryCode) VALUES ('%1','a')").arg(id("GONE")));
    PackageBuilder p(*target);
    p.save(dir.path());
    orvex::TkvAxInterface context(orvex::TkvDatabaseInfo{}, dir.path(), 0,
                                  QString::fromLatin1(orvex::kDefaultPackagePassword), target.get());
    orvex::TkvAxTarget rows(context, QStringLiteral("_FormatRepository"),
                            QStringLiteral("SELECT * FROM _FormatRepository"), QStringLiteral("fryID"));
    // Gives the position in the rows already read, or a negative number when the key is not found,
    // hence the check before it is used.
    const int row = rows.Locate(QStringLiteral("fryID"), id("GONE"));
    ASSERT_GE(row, 0);
    // Shows that the same write works while the row exists, so the exception below can be put down
    // to the deletion. The column name is in small letters, unlike the table's fryCode.
    rows.Update(row, {{QStringLiteral("frycode"), QStringLiteral("b")}});
    // Deleted by plain SQL past the row set, which still holds the row at its old position.
    exec(QStringLiteral("DELETE FROM _FormatRepository WHERE fryID='%1'").arg(id("GONE")));
    EXPECT_THROW(rows.Update(row, {{QStringLiteral("frycode"), QStringLiteral("c")}}), kvp::Exception);
}

TEST_F(Merge, RightsCorrectionReattachesOrphans) {
    // Orphan A: its parent is unknown everywhere -> root. Orphan B: its parent in the
    // package protects an object the target has under another right -> that right.
    exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigObjectID) VALUES "
                        "('%1','%2',3,'%3'),('%4','%5',27,'%6'),('%7','%8',3,'%9')")
             .arg(id("A"), id("GONE"), id("FA"), id("B"), id("PKGPARENT"), id("FBV"), id("TGT"), kRootRight,
                  id("FB")));
    PackageBuilder p(*target);
    // Protects FB with the same rig_obtID as TGT. This shared object is the bridge from B's
    // unknown parent to a right the target does have.
    p.add(QStringLiteral("_RightObjects"), {{QStringLiteral("rigID"), id("PKGPARENT")},
                                            {QStringLiteral("rig_obtID"), 3},
                                            {QStringLiteral("rigObjectID"), id("FB")}});
    // No flag is set: the correction of rights runs whatever kinds of objects the package selects.
    const RunResult r = run(p);
    EXPECT_EQ(text(QStringLiteral("SELECT rigParent_rigID FROM _RightObjects WHERE rigID='%1'").arg(id("A"))),
              kRootRight);
    // B named PKGPARENT, PKGPARENT protects FB, and in the target FB is protected by TGT, so B
    // ends up under TGT and not at the root.
    EXPECT_EQ(text(QStringLiteral("SELECT rigParent_rigID FROM _RightObjects WHERE rigID='%1'").arg(id("B"))),
              id("TGT"));
    EXPECT_TRUE(logHas(r, QStringLiteral("Probíhá korekce práv...")));
}

TEST_F(Merge, ActionStructureIsReplacedOnlyByTheWholeStructureVariant) {
    const QString act = id("ACT");
    // A row without an action that the package does not have; whether it survives tells the two
    // variants apart.
    exec(QStringLiteral("INSERT INTO _ActionStruct (acsID,acs_actID) VALUES ('%1',NULL)")
             .arg(id("TARGETONLY")));
    // Builds the same package for both runs, with ActionsAllChecked as the single difference. The
    // builder is held by a unique_ptr so that it can be handed out of the lambda, and the
    // temporary lives until the run call it is passed to has ended.
    auto package = [&](bool all) {
        auto holder = std::make_unique<PackageBuilder>(*target);
        PackageBuilder& p = *holder;
        p.flag("ActionsChecked").flag("ActionsAllChecked", all);
        p.add(QStringLiteral("_Actions"), {{QStringLiteral("actID"), act},
                                           {QStringLiteral("actName"), QStringLiteral("actTest")},
                                           {QStringLiteral("act_otgID"), kOrgGroup},
                                           {QStringLiteral("actLastUpdated"), kNew}});
        p.add(QStringLiteral("_ActionStruct"), {{QStringLiteral("acsID"), id("S1")},
                                                {QStringLiteral("acs_actID"), act},
                                                {QStringLiteral("acsLastUpdated"), kNew}});
        return holder;
    };
    // Without the whole structure, S1 is added and the target's own row stays beside it.
    run(*package(false));
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(id("TARGETONLY"))),
              1);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(id("S1"))), 1);
    // The second package in the folder, hence number 1. Its rows are those of the first, so the
    // loss of TARGETONLY comes from the flag.
    run(*package(true), 1);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct WHERE acsID='%1'").arg(id("TARGETONLY"))),
              0);
    // The count goes over the whole table: S1 is the one row left, neither lost nor doubled by the
    // second merge.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ActionStruct")), 1);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _Actions WHERE actID='%1'").arg(act)), 1);
}

TEST_F(Merge, CleanUpKeepsReportDatasetsOfTheCustomersDesigners) {
    // Neither dataset is in the package and both have the same type. They differ in group, so the
    // group decides which one is deleted.
    exec(QStringLiteral("INSERT INTO _DataSets (dstID,dstType,dst_otgID) VALUES ('%1',2,'%2'),('%3',2,'%4')")
             .arg(id("VENDOR"), kOrgGroup, id("DESIGNER"), kDesignGroup));
    // Names a container the test does not create, so the clean-up has to find it as a register row
    // without an owner.
    exec(QStringLiteral("INSERT INTO _ContainerRegister (ctrID,ctr_cnsID) VALUES ('%1','%2')")
             .arg(id("REG"), id("NOCNS")));
    PackageBuilder p(*target);
    // Has the type and group of VENDOR under another key, so VENDOR is absent from a package that
    // does bring datasets of its kind.
    p.add(QStringLiteral("_DataSets"), {{QStringLiteral("dstID"), id("PKGDS")},
                                        {QStringLiteral("dstType"), 2},
                                        {QStringLiteral("dst_otgID"), kOrgGroup}});
    // Runs without a flag, as the clean-up does not depend on the kinds of objects selected.
    run(p);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _DataSets WHERE dstID='%1'").arg(id("VENDOR"))), 0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _DataSets WHERE dstID='%1'").arg(id("DESIGNER"))), 1);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ContainerRegister WHERE ctrID='%1'").arg(id("REG"))),
              0);
}

TEST_F(Merge, NamedConnectionsKeepTheTargetsCredentials) {
    exec(QStringLiteral("INSERT INTO _Connections (conID,conCode,conLogin,conPass,conLastUpdated) VALUES "
                        "('%1','old','plant','secret','%2')")
             .arg(id("CON"), ts(kOld)));
    PackageBuilder p(*target);
    p.flag("AllChecked").tableSetting(QStringLiteral("_Connections"), QStringLiteral("Merge"), 1);
    // Newer than the target's row and different in every column but the key, so a plain overwrite
    // would replace the login and the password as well.
    p.add(QStringLiteral("_Connections"), {{QStringLiteral("conID"), id("CON")},
                                           {QStringLiteral("conCode"), QStringLiteral("new")},
                                           {QStringLiteral("conLogin"), QStringLiteral("vendor")},
                                           {QStringLiteral("conPass"), QStringLiteral("vendorpw")},
                                           {QStringLiteral("conLastUpdated"), kNew}});
    run(p);
    // Proves that the row was written at all. Without this, unchanged credentials could simply
    // mean that the row had been skipped.
    EXPECT_EQ(text(QStringLiteral("SELECT conCode FROM _Connections WHERE conID='%1'").arg(id("CON"))),
              QStringLiteral("new"));
    EXPECT_EQ(text(QStringLiteral("SELECT conLogin FROM _Connections WHERE conID='%1'").arg(id("CON"))),
              QStringLiteral("plant"));
    EXPECT_EQ(text(QStringLiteral("SELECT conPass FROM _Connections WHERE conID='%1'").arg(id("CON"))),
              QStringLiteral("secret"));
}

TEST_F(Merge, ContainersAreRekeyedByNameAndTheirRegisterReplaced) {
    // The one container of the test: the seeded ones go.
    exec(QStringLiteral("DELETE FROM _ContainerRegister"));
    exec(QStringLiteral("DELETE FROM _Containers"));
    exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsLastUpdated) VALUES ('%1','cnsMain','%2')")
             .arg(id("OLDC"), ts(kOld)));
    // Belongs to the container under its old key. It must not be carried over to the new key,
    // since the package brings its own register.
    exec(QStringLiteral("INSERT INTO _ContainerRegister (ctrID,ctr_cnsID) VALUES ('%1','%2')")
             .arg(id("OLDREG"), id("OLDC")));
    PackageBuilder p(*target);
    p.flag("ContnsChecked");
    // The seeded container's name under another key, with a later change time. The package has no
    // group column for containers here, and the container is still merged.
    p.add(QStringLiteral("_Containers"), {{QStringLiteral("cnsID"), id("C1")},
                                          {QStringLiteral("cnsName"), QStringLiteral("cnsMain")},
                                          {QStringLiteral("cnsLastUpdated"), kNew}});
    p.add(QStringLiteral("_ContainerRegister"),
          {{QStringLiteral("ctrID"), id("REG1")}, {QStringLiteral("ctr_cnsID"), id("C1")}});
    run(p);
    EXPECT_EQ(text(QStringLiteral("SELECT cnsID FROM _Containers WHERE cnsName='cnsMain'")), id("C1"));
    // The seeded containers keep their own registers.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ContainerRegister R INNER JOIN _Containers C ON "
                               "C.cnsID=R.ctr_cnsID WHERE C.cnsName='cnsMain'")),
              1);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ContainerRegister WHERE ctrID='%1'").arg(id("REG1"))),
              1);
    // Looked up by its own key, which also finds a row still pointing to the container's former
    // key OLDC.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _ContainerRegister WHERE ctrID='%1'").arg(id("OLDREG"))),
              0);
}

TEST_F(Merge, FormDatasetsMissingFromThePackageAreDeleted) {
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    addForm(p, "F1", QStringLiteral("frmData"), kOrgGroup, kNew);
    // The form has the same key and name on both sides, so no change of key is involved and its
    // datasets can be compared directly.
    exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID) VALUES ('%1','frmData',0,'%2')")
             .arg(id("F1"), kOrgGroup));
    exec(QStringLiteral("INSERT INTO _SqlCommands (sqcID,sqcCommand) VALUES ('%1','SELECT 1')")
             .arg(id("SQC")));
    // Belongs to the form but is not in the package, and is the one seeded dataset that uses the
    // command SQC.
    exec(QStringLiteral("INSERT INTO _DataSets (dstID,dstType,dst_frmID,dst_sqcID,dst_otgID) VALUES "
                        "('%1',1,'%2','%3','%4')")
             .arg(id("GONE"), id("F1"), id("SQC"), kOrgGroup));
    // Shows the other side of the rule: a dataset of the same form that the package does have is
    // inserted while GONE is removed.
    p.add(QStringLiteral("_DataSets"), {{QStringLiteral("dstID"), id("KEPT")},
                                        {QStringLiteral("dstType"), 1},
                                        {QStringLiteral("dst_frmID"), id("F1")},
                                        {QStringLiteral("dst_otgID"), kOrgGroup},
                                        {QStringLiteral("dstLastUpdated"), kNew}});
    run(p);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _DataSets WHERE dstID='%1'").arg(id("GONE"))), 0);
    // The command was used by the deleted dataset and has to go with it, or it would stay behind
    // with nothing in the test's data naming it.
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='%1'").arg(id("SQC"))), 0);
    EXPECT_EQ(n(QStringLiteral("SELECT COUNT(*) FROM _DataSets WHERE dstID='%1'").arg(id("KEPT"))), 1);
}

} // namespace

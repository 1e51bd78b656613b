// Reports with their folders, links, sort groups and filters; the parts of a form
// beyond its views and controls; entities.
#include "OrvexTestSupport.h"

using namespace orvextest;

namespace {

// Merges small staging packages into a target database and checks which rows of reports, forms,
// entities and containers arrive, which are left out and which stay. A test seeds the target
// through exec, fills a PackageBuilder, sets the flag for one kind of object and calls run, which
// saves the package into the fixture's folder and updates the target from there. The outcome is
// then read back mainly by counting rows by key. Seeding has to come before run, because the merge
// works on the target as it finds it.
const QDateTime kNew(QDate(2024, 1, 1), QTime(8, 0));
// The key expected in flt_usgID once the merge has replaced a group it does not know. It has to
// equal the key the merger writes, character for character.
const QString kAdminUser = QStringLiteral("58160267022211D7983200E0983F00A5");

// gtest builds a new object for each test, so the target connection, the folder and the log belong
// to one test alone.
class MergeMore : public ::testing::Test {
protected:
    void SetUp() override { target = createTarget(); }
    void exec(const QString& sql) { target->execute(sql); }
    // Gives 0 for an absent row and 1 for a row present once, so the checks for 1 catch duplicates
    // too. One arg call fills the three places together, so a percent sign in the value is not
    // replaced again. The value stands unescaped between quotes: a value with an apostrophe would
    // break the statement.
    qint64 has(const char* table, const char* column, const QString& value) {
        return count(*target, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2='%3'")
                                  .arg(QLatin1String(table), QLatin1String(column), value));
    }
    // Returns void because ASSERT_TRUE leaves the function on failure. The calling test still goes
    // on after that, with log empty, so further failed checks may follow the one that shows the
    // update's log.
    void run(PackageBuilder& p) {
        p.save(dir.path());
        const RunResult r = runUpdate(*target, dir.path(), 0);
        ASSERT_TRUE(r.ok) << qPrintable(r.log.join(u'\n'));
        log = r.log;
    }
    std::unique_ptr<sqlclient::Connection> target;
    // Has to outlive runUpdate, which reads what save wrote here. QTemporaryDir removes the folder
    // together with the fixture.
    QTemporaryDir dir;
    QStringList log;
};

TEST_F(MergeMore, ReportsBringFoldersLinksSortGroupsAndFilters) {
    // The target gets DSYES and no DSNO, so of the report's two dataset links one has its dataset
    // here and the other would point to nothing.
    exec(QStringLiteral("INSERT INTO _DataSets (dstID,dstType,dst_otgID) VALUES ('%1',2,'%2')")
             .arg(id("DSYES"), kOrgGroup));
    exec(QStringLiteral("INSERT INTO _OrderByGroup (obgID,obgObjectID) VALUES ('%1','%2')")
             .arg(id("OBG"), id("REP")));
    // Both items belong to the sort group OBG, as %2 is used twice. The package has OBI1 alone, so
    // OBI2 must be gone after the run: the items of a merged group are replaced, not added to.
    exec(QStringLiteral("INSERT INTO _OrderByItems (obiID,obi_obgID) VALUES ('%1','%2'),('%3','%2')")
             .arg(id("OBI1"), id("OBG"), id("OBI2")));
    PackageBuilder p(*target);
    // No other flag is set, so folders, command, links, sort group and filter have to arrive
    // because the report leads to them.
    p.flag("ReportsChecked");
    addForm(p, "RF", QStringLiteral("repForm"), kOrgGroup, kNew);
    p.add(QStringLiteral("_Reports"), {{QStringLiteral("repID"), id("REP")},
                                       {QStringLiteral("rep_frmID"), id("RF")},
                                       {QStringLiteral("rep_otgID"), kOrgGroup},
                                       {QStringLiteral("rep_folID"), id("FOLB")},
                                       {QStringLiteral("rep_sqcID"), id("SQR")},
                                       {QStringLiteral("repLastUpdated"), kNew}});
    p.add(QStringLiteral("_Folders"), {{QStringLiteral("folID"), id("FOLA")}});
    // The report names FOLB, and FOLA is named by FOLB alone. FOLA can be reached just by
    // following folParent_folID upwards from the report's folder.
    p.add(QStringLiteral("_Folders"),
          {{QStringLiteral("folID"), id("FOLB")}, {QStringLiteral("folParent_folID"), id("FOLA")}});
    p.add(QStringLiteral("_SqlCommands"),
          {{QStringLiteral("sqcID"), id("SQR")}, {QStringLiteral("sqcCommand"), QStringLiteral("SELECT 1")}});
    for (const char* ds : {"DSYES", "DSNO"})
        p.add(QStringLiteral("_Reports2DataSets"),
              {{QStringLiteral("rep2dst_repID"), id("REP")}, {QStringLiteral("rep2dst_dstID"), id(ds)}});
    p.add(QStringLiteral("_OrderByGroup"),
          {{QStringLiteral("obgID"), id("OBG")}, {QStringLiteral("obgObjectID"), id("REP")}});
    p.add(QStringLiteral("_OrderByItems"),
          {{QStringLiteral("obiID"), id("OBI1")}, {QStringLiteral("obi_obgID"), id("OBG")}});
    // Tied to the report by fltObjectID. The test creates no group NOGROUP on either side, so
    // flt_usgID cannot be kept as it is.
    p.add(QStringLiteral("_Filters"), {{QStringLiteral("fltID"), id("FLT")},
                                       {QStringLiteral("fltType"), 2},
                                       {QStringLiteral("fltObjectID"), id("REP")},
                                       {QStringLiteral("flt_otgID"), kOrgGroup},
                                       {QStringLiteral("flt_usgID"), id("NOGROUP")},
                                       {QStringLiteral("fltPublic"), 1}});
    p.add(QStringLiteral("_FiltersColumn"),
          {{QStringLiteral("flcID"), id("FLC")}, {QStringLiteral("flc_fltID"), id("FLT")}});
    run(p);
    EXPECT_EQ(has("_Reports", "repID", id("REP")), 1);
    EXPECT_EQ(has("_Folders", "folID", id("FOLA")), 1); // the parent chain comes along
    EXPECT_EQ(has("_Folders", "folID", id("FOLB")), 1);
    EXPECT_EQ(has("_SqlCommands", "sqcID", id("SQR")), 1);
    EXPECT_EQ(has("_Reports2DataSets", "rep2dst_dstID", id("DSYES")), 1);
    EXPECT_EQ(has("_Reports2DataSets", "rep2dst_dstID", id("DSNO")), 0); // the target lacks the dataset
    EXPECT_EQ(has("_OrderByItems", "obiID", id("OBI1")), 1);
    EXPECT_EQ(has("_OrderByItems", "obiID", id("OBI2")), 0);
    // The test puts no _FilterExt row into the package. The merge itself has to produce one, under
    // the filter's own key.
    EXPECT_EQ(has("_FilterExt", "fleID", id("FLT")), 1);
    EXPECT_EQ(has("_FiltersColumn", "flcID", id("FLC")), 1);
    EXPECT_EQ(has("_Filters", "flt_usgID", kAdminUser),
              1); // public filter of an unknown group: the administrator's
    // QStringList::contains compares whole entries, so the message must match to the last dot; a
    // part of it would not do.
    EXPECT_TRUE(log.contains(QStringLiteral("Aktualizuji tiskovou sestavu repForm (cs) (repForm)...")));
}

TEST_F(MergeMore, FormPartsGridViewsParametersItemRepositoryAndViewerStructure) {
    // The target knows CODE1 under the key IRYOLD. The package offers the same code under two
    // other keys, one for each of two groups.
    exec(QStringLiteral("INSERT INTO _ItemRepository (iryID,iryCode,iry_otgID) VALUES ('%1','CODE1','%2')")
             .arg(id("IRYOLD"), kOrgGroup));
    PackageBuilder p(*target);
    p.flag("FormsChecked");
    addForm(p, "F1", QStringLiteral("frmParts"), kOrgGroup, kNew);
    // Refers to the item repository by code and not by key, so the entries that belong to this
    // form are found through CODE1. F1V is the view that addForm makes for the tag F1.
    p.add(QStringLiteral("_FormControls"), {{QStringLiteral("frcID"), id("CTLIRY")},
                                            {QStringLiteral("frc_frvID"), id("F1V")},
                                            {QStringLiteral("frcIryCode"), QStringLiteral("CODE1")}});
    p.add(QStringLiteral("_ItemRepository"), {{QStringLiteral("iryID"), id("IRYDESIGN")},
                                              {QStringLiteral("iryCode"), QStringLiteral("CODE1")},
                                              {QStringLiteral("iry_otgID"), kDesignGroup}});
    // Differs from IRYDESIGN in key and group alone, and its group is that of the seeded entry.
    // That decides which of the two keys the target's entry takes.
    p.add(QStringLiteral("_ItemRepository"), {{QStringLiteral("iryID"), id("IRYORG")},
                                              {QStringLiteral("iryCode"), QStringLiteral("CODE1")},
                                              {QStringLiteral("iry_otgID"), kOrgGroup}});
    // Hangs on the view, not on the form, and is the one row that names the command SQG.
    p.add(QStringLiteral("_GridView"), {{QStringLiteral("grwID"), id("GRW")},
                                        {QStringLiteral("grw_frvID"), id("F1V")},
                                        {QStringLiteral("grw_sqcID"), id("SQG")},
                                        {QStringLiteral("grw_otgID"), kOrgGroup}});
    p.add(QStringLiteral("_SqlCommands"), {{QStringLiteral("sqcID"), id("SQG")}});
    p.add(QStringLiteral("_PropertyStore"), {{QStringLiteral("pseID"), id("PSE")},
                                             {QStringLiteral("pseObjectID"), id("F1V")},
                                             {QStringLiteral("pse_otgID"), kOrgGroup}});
    // Same view as PSE but another group, so its absence afterwards is due to the group and not to
    // the object it belongs to.
    p.add(QStringLiteral("_PropertyStore"), {{QStringLiteral("pseID"), id("PSEFOREIGN")},
                                             {QStringLiteral("pseObjectID"), id("F1V")},
                                             {QStringLiteral("pse_otgID"), kForeignGroup}});
    p.add(QStringLiteral("_ContextViews"),
          {{QStringLiteral("cxvID"), id("CXV")}, {QStringLiteral("cxv_frmID"), id("F1")}});
    // Start of the longest chain here: form F1, viewer structure VWS, link row, parameter DSP,
    // command SQP, connection CON. If the merge stops at one step, the checks for the later ones
    // fail.
    p.add(QStringLiteral("_ViewerStructure"), {{QStringLiteral("vwsID"), id("VWS")},
                                               {QStringLiteral("vws_frmID"), id("F1")},
                                               {QStringLiteral("vws_sqcID"), id("SQV")}});
    p.add(QStringLiteral("_SqlCommands"), {{QStringLiteral("sqcID"), id("SQV")}});
    p.add(QStringLiteral("_Dsp2Object"),
          {{QStringLiteral("dspo_dspID"), id("DSP")}, {QStringLiteral("dspoObjectID"), id("VWS")}});
    p.add(QStringLiteral("_DataSetParams"),
          {{QStringLiteral("dspID"), id("DSP")}, {QStringLiteral("dsp_sqcID"), id("SQP")}});
    p.add(QStringLiteral("_SqlCommands"),
          {{QStringLiteral("sqcID"), id("SQP")}, {QStringLiteral("sqc_conID"), id("CON")}});
    p.add(QStringLiteral("_Connections"),
          {{QStringLiteral("conID"), id("CON")}, {QStringLiteral("conCode"), QStringLiteral("ext")}});
    run(p);
    EXPECT_EQ(has("_ItemRepository", "iryID", id("IRYORG")), 1); // the target's entry took the package's key
    EXPECT_EQ(has("_ItemRepository", "iryID", id("IRYOLD")), 0);
    EXPECT_EQ(has("_ItemRepository", "iryID", id("IRYDESIGN")), 0);
    EXPECT_EQ(has("_GridView", "grwID", id("GRW")), 1);
    EXPECT_EQ(has("_SqlCommands", "sqcID", id("SQG")), 1);
    EXPECT_EQ(has("_PropertyStore", "pseID", id("PSE")), 1);
    EXPECT_EQ(has("_PropertyStore", "pseID", id("PSEFOREIGN")), 0);
    EXPECT_EQ(has("_ContextViews", "cxvID", id("CXV")), 1);
    EXPECT_EQ(has("_ViewerStructure", "vwsID", id("VWS")), 1);
    EXPECT_EQ(has("_SqlCommands", "sqcID", id("SQV")), 1);
    EXPECT_EQ(has("_Dsp2Object", "dspoObjectID", id("VWS")), 1);
    EXPECT_EQ(has("_DataSetParams", "dspID", id("DSP")), 1);
    EXPECT_EQ(has("_Connections", "conID", id("CON")), 1); // the parameter's command brings its connection
}

TEST_F(MergeMore, EntitiesWithTheirTextsInTheTargetsLanguages) {
    PackageBuilder p(*target);
    p.flag("EntityChecked");
    // The key is a number, unlike the text keys elsewhere, so the check below counts it without
    // quotes. The text and the command are tied to the entity by entLangTextID and ent_sqcID.
    p.add(QStringLiteral("Entity"), {{QStringLiteral("entID"), 990001},
                                     {QStringLiteral("entLangTextID"), id("ENTTEXT")},
                                     {QStringLiteral("ent_sqcID"), id("ENTSQC")}});
    p.add(QStringLiteral("_SqlCommands"), {{QStringLiteral("sqcID"), id("ENTSQC")}});
    // The two texts differ in language alone, so a count of 1 afterwards shows that one was
    // dropped for its language.
    for (int lng : {1029, 1031})
        p.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 99},
                                            {QStringLiteral("lnt_lngID"), lng},
                                            {QStringLiteral("lntObjectID"), id("ENTTEXT")},
                                            {QStringLiteral("lntShortText"), QStringLiteral("entita")}});
    run(p);
    EXPECT_EQ(count(*target, QStringLiteral("SELECT COUNT(*) FROM Entity WHERE entID=990001")), 1);
    EXPECT_EQ(has("_SqlCommands", "sqcID", id("ENTSQC")), 1);
    EXPECT_EQ(has("_LangText", "lntObjectID", id("ENTTEXT")), 1); // 1031 is no language of the target
}

TEST_F(MergeMore, ContainersOutsideTheTargetsObjectGroupsAreLeftAlone) {
    exec(QStringLiteral("INSERT INTO _ContainerRegister (ctrID,ctr_cnsID) VALUES ('%1','%2')")
             .arg(id("KEEPREG"), id("CFOREIGN")));
    // The register row KEEPREG needs this container: the update also removes register rows whose
    // container does not exist, which would hide what is tested here.
    exec(QStringLiteral("INSERT INTO _Containers (cnsID,cnsName) VALUES ('%1','foreign')")
             .arg(id("CFOREIGN")));
    PackageBuilder p(*target);
    p.flag("ContnsChecked");
    // Has to run before the rows are added, because they fill the new column.
    p.db().execute(QStringLiteral(
        "ALTER TABLE _Containers ADD COLUMN cns_otgID TEXT")); // a package that gives the group
    p.add(QStringLiteral("_Containers"), {{QStringLiteral("cnsID"), id("CMINE")},
                                          {QStringLiteral("cnsName"), QStringLiteral("mine")},
                                          {QStringLiteral("cns_otgID"), kOrgGroup}});
    // Carries the key of the seeded container with another name, so an overwrite would show as the
    // name changing from foreign to changed.
    p.add(QStringLiteral("_Containers"), {{QStringLiteral("cnsID"), id("CFOREIGN")},
                                          {QStringLiteral("cnsName"), QStringLiteral("changed")},
                                          {QStringLiteral("cns_otgID"), kForeignGroup}});
    run(p);
    EXPECT_EQ(has("_Containers", "cnsID", id("CMINE")), 1);
    // Counted by name, since the key would match whether or not the row had been overwritten.
    EXPECT_EQ(has("_Containers", "cnsName", QStringLiteral("foreign")), 1);
    // The package brings no register rows. A container that is merged has its register replaced,
    // so this row stays just because its container was passed over.
    EXPECT_EQ(has("_ContainerRegister", "ctrID", id("KEEPREG")), 1);
}

} // namespace

/*
 * Builds the two sides of a merge test: a target database with the schema, and an update package
 * held in a staging database. The package copies its column lists from an open target, so a target
 * has to exist before a PackageBuilder does. Tests then chain flags, rows and table settings on
 * the builder and write the result into a folder with save. runUpdate takes that folder and a
 * target connection, runs the merge context over them and hands back its log, outcome and failure
 * count.
 */
#include "OrvexTestSupport.h"

#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"

namespace orvextest {

namespace {

// One row of the package's __AllTables list. A key of several columns is written in pk with
// semicolons between them, and selfFk is filled only where selfRelated is true, as for
// _ActionStruct.
struct TableSetting {
    const char* name;
    const char* pk;
    const char* prefix;
    bool selfRelated;
    const char* selfFk;
};

// The position here becomes OrderID, counted from 1: _Forms gets 1, _FormView 2. Inserting an
// entry in the middle therefore renumbers the ones after it. Each name must be a table of the
// target schema, because the PackageBuilder constructor selects from it.
const TableSetting kTables[] = {
    {"_Forms", "frmID", "frm", false, ""},
    {"_FormView", "frvID", "frv", false, ""},
    {"_FormControls", "frcID", "frc", false, ""},
    {"_LangText", "lntObjectID;lnt_obtID;lnt_lngID", "lnt", false, ""},
    {"_Documentation", "dcmObjectID;dcm_obtID;dcm_lngID", "dcm", false, ""},
    {"_ItemRepository", "iryID", "iry", false, ""},
    {"_ContextViews", "cxvID", "cxv", false, ""},
    {"_ViewerStructure", "vwsID", "vws", false, ""},
    {"_SqlCommands", "sqcID", "sqc", false, ""},
    {"_Connections", "conID", "con", false, ""},
    {"_FormatRepository", "fryID", "fry", false, ""},
    {"_GridView", "grwID", "grw", false, ""},
    {"_PropertyStore", "pseID", "pse", false, ""},
    {"_Dsp2Object", "dspo_dspID;dspoObjectID", "dspo", false, ""},
    {"_DataSetParams", "dspID", "dsp", false, ""},
    {"_DataSets", "dstID", "dst", false, ""},
    {"_Filters", "fltID", "flt", false, ""},
    {"_FiltersColumn", "flcID", "flc", false, ""},
    {"_Reports", "repID", "rep", false, ""},
    {"_Reports2DataSets", "rep2dst_repID;rep2dst_dstID", "rep2dst", false, ""},
    {"_ReportTextsLang", "rtlID", "rtl", false, ""},
    {"_Folders", "folID", "fol", false, ""},
    {"_OrderByGroup", "obgID", "obg", false, ""},
    {"_OrderByItems", "obiID", "obi", false, ""},
    {"_Actions", "actID", "act", false, ""},
    {"_ActionStruct", "acsID", "acs", true, "acsParent_acsID"},
    {"_RightObjects", "rigID", "rig", false, ""},
    {"_UsrGrpRights", "ugr_usgID;ugr_rigID", "ugr", false, ""},
    {"_Containers", "cnsID", "cns", false, ""},
    {"_ContainerRegister", "ctrID", "ctr", false, ""},
    {"Entity", "entID", "", false, ""},
    {"EntitySuperior", "esuLangTextID", "", false, ""},
    {"EntityInferior", "eniID", "", false, ""},
    {"Esu2Strt", "e2sID", "", false, ""},
};

// Maps a server type name to a staging type, ignoring letter case. Names tested by substring cover
// whole families: "int" takes bigint and smallint, "date" takes datetime and smalldatetime,
// "binary" takes varbinary. Names compared whole must match exactly, so "decimal" is Real but a
// name carrying a length, such as "decimal(10,2)", would not be.
jet::ColumnType typeOf(const QString& serverType) {
    const QString t = serverType.toLower();
    if (t == u"bit") return jet::ColumnType::Boolean;
    if (t.contains(u"int")) return jet::ColumnType::Integer;
    if (t.contains(u"date") || t == u"time") return jet::ColumnType::DateTime;
    if (t.contains(u"binary") || t == u"image") return jet::ColumnType::Blob;
    if (t == u"float" || t == u"real" || t.contains(u"money") || t == u"decimal" || t == u"numeric")
        return jet::ColumnType::Real;
    // Whatever no test above recognises is stored as text, for example nvarchar or
    // uniqueidentifier.
    return jet::ColumnType::Text;
}

} // namespace

// Gives the caller sole ownership of a connection on which the schema has already been created,
// ready for the PackageBuilder constructor.
std::unique_ptr<sqlclient::Connection> createTarget() {
    schema::registerRoutines();
    sqlclient::ConnectParams params;
    params.host = QStringLiteral(":memory:");
    params.database = QStringLiteral("Didizivuraz");
    auto conn = sqlclient::createConnection(params);
    // The factory may return a connection that is already open, so open is called only when it is
    // not.
    if (!conn->isOpen()) conn->open(params);
    schema::createSchema(*conn, QStringLiteral("Test-Admin-1"));
    return conn;
}

// Takes the same steps as createTarget but on a file. The connection is local and is destroyed on
// return, so tests reach the database by opening the path themselves.
void createTargetFile(const QString& path, bool demo) {
    schema::registerRoutines();
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + path;
    params.database = QStringLiteral("Didizivuraz");
    auto conn = sqlclient::createConnection(params);
    if (!conn->isOpen()) conn->open(params);
    schema::createSchema(*conn, QStringLiteral("Test-Admin-1"));
    if (demo) schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 7);
}

// Reads the first column of the first row of the first result set and ignores the rest. Without a
// result set or a row it returns an invalid QVariant, which converts to an empty string or to 0.
QVariant scalar(sqlclient::Connection& conn, const QString& sql) {
    const sqlclient::BatchResult r = conn.execute(sql);
    if (r.resultSets.isEmpty() || r.resultSets.first().rows.isEmpty()) return {};
    return r.resultSets.first().rows.first().value(0);
}

// A result of 0 can mean a counted zero, a query without rows or a value that is not a number,
// since toLongLong turns all three into 0.
qint64 count(sqlclient::Connection& conn, const QString& sql) {
    return scalar(conn, sql).toLongLong();
}

// Uses the target only while constructing: it copies column names and types and keeps no
// reference, so the connection may be closed afterwards.
PackageBuilder::PackageBuilder(sqlclient::Connection& target) {
    for (const TableSetting& t : kTables) {
        // The condition is false for every row, so the result brings the column descriptions and
        // no data.
        const sqlclient::BatchResult r =
            target.execute(QStringLiteral("SELECT * FROM [%1] WHERE 1=0").arg(QLatin1String(t.name)));
        QVector<jet::StagingColumn> cols;
        for (const sqlclient::ColumnInfo& c : r.resultSets.first().columns)
            cols << jet::StagingColumn{c.name, typeOf(c.typeName)};
        m_db.createTable(QLatin1String(t.name), cols);
    }
    using jet::ColumnType;
    // This table describes the package itself, so its columns are spelled out here and not read
    // from the target.
    m_db.createTable(QStringLiteral("__AllTables"), {{QStringLiteral("Name"), ColumnType::Text},
                                                     {QStringLiteral("PK"), ColumnType::Text},
                                                     {QStringLiteral("Prefix"), ColumnType::Text},
                                                     {QStringLiteral("DestDelete"), ColumnType::Boolean},
                                                     {QStringLiteral("MergeWhere"), ColumnType::Text},
                                                     {QStringLiteral("SelfRelated"), ColumnType::Boolean},
                                                     {QStringLiteral("SelfFKFields"), ColumnType::Text},
                                                     {QStringLiteral("StrictIgnore"), ColumnType::Integer},
                                                     {QStringLiteral("OrderID"), ColumnType::Integer},
                                                     {QStringLiteral("Merge"), ColumnType::Boolean}});
    int order = 0;
    // DestDelete, StrictIgnore and Merge start at 0 and MergeWhere is left out. A test switches on
    // what it needs through tableSetting, for example Merge to 1 for one table.
    for (const TableSetting& t : kTables)
        add(QStringLiteral("__AllTables"), {{QStringLiteral("Name"), QLatin1String(t.name)},
                                            {QStringLiteral("PK"), QLatin1String(t.pk)},
                                            {QStringLiteral("Prefix"), QLatin1String(t.prefix)},
                                            {QStringLiteral("DestDelete"), 0},
                                            {QStringLiteral("SelfRelated"), t.selfRelated ? 1 : 0},
                                            {QStringLiteral("SelfFKFields"), QLatin1String(t.selfFk)},
                                            {QStringLiteral("StrictIgnore"), 0},
                                            {QStringLiteral("OrderID"), ++order},
                                            {QStringLiteral("Merge"), 0}});
    QVector<jet::StagingColumn> flags;
    for (const char* f : {"FormsChecked", "ContnsChecked", "ReportsChecked", "ActionsChecked",
                          "ActionsAllChecked", "EntityChecked", "AllChecked"})
        flags << jet::StagingColumn{QLatin1String(f), ColumnType::Boolean};
    m_db.createTable(QStringLiteral("__ImportInfo"), flags);
    // One zero for each of the seven flag columns above, so a new flag needs another zero. flag
    // updates without a WHERE clause and relies on this being the row it changes.
    m_db.execute(QStringLiteral("INSERT INTO __ImportInfo VALUES (0,0,0,0,0,0,0)"));
}

// The name goes into the statement as a column name, so it must be one of the flags created in the
// constructor.
PackageBuilder& PackageBuilder::flag(const char* name, bool on) {
    m_db.execute(QStringLiteral("UPDATE __ImportInfo SET %1=%2").arg(QLatin1String(name)).arg(on ? 1 : 0));
    return *this;
}

PackageBuilder& PackageBuilder::add(const QString& table, const QVariantMap& given) {
    QVariantMap values = given; // rows are valid unless the test says otherwise, as in real packages
    // A _Forms row given without frmValid gets 1, while an explicit 0 is kept. Both the suffix
    // test and the lookup are case-sensitive, so keys must be spelled as the column is.
    for (const jet::StagingColumn& c : m_db.columns(table))
        if (c.name.endsWith(QLatin1String("Valid")) && !values.contains(c.name)) values.insert(c.name, 1);
    // Both lists come from the same map in key order, which keeps each value beside its column.
    m_db.insertRow(table, values.keys(), values.values().toVector());
    return *this;
}

PackageBuilder& PackageBuilder::tableSetting(const QString& table, const QString& column,
                                             const QVariant& value) {
    // Strings are quoted with inner quotes doubled, so it's becomes 'it''s'; other values go in as
    // their plain text, so 1 stays 1.
    const QString literal = value.typeId() == QMetaType::QString
                                ? u'\'' + value.toString().replace(u'\'', QStringLiteral("''")) + u'\''
                                : value.toString();
    // The three-argument arg replaces all markers in one pass, so a %3 inside the value is left
    // alone. A table missing from the list matches no row and changes nothing.
    m_db.execute(QStringLiteral("UPDATE __AllTables SET %1=%2 WHERE Name='%3'").arg(column, literal, table));
    return *this;
}

// Creates the folder with its parents if needed and writes under the package file name constant
// that orvex defines.
void PackageBuilder::save(const QString& folder) {
    QDir().mkpath(folder);
    m_db.saveTo(QDir(folder).filePath(QLatin1String(orvex::kPackageDataFile)));
}

// Derives three identifiers from one tag: "F1" gives id("F1") for the form, id("F1V") for the view
// and id("F1C") for the control. The added letter leaves at most 29 characters for the tag,
// because id accepts 30.
void addForm(PackageBuilder& p, const char* tag, const QString& name, const QString& group,
             const QDateTime& changed, const QString& viewGroup) {
    const QString form = id(tag);
    const QString view = id((QByteArray(tag) + "V").constData());
    const QString control = id((QByteArray(tag) + "C").constData());
    p.add(QStringLiteral("_Forms"), {{QStringLiteral("frmID"), form},
                                     {QStringLiteral("frmName"), name},
                                     {QStringLiteral("frmType"), 0},
                                     {QStringLiteral("frm_otgID"), group},
                                     {QStringLiteral("frmValid"), 1},
                                     {QStringLiteral("frmLastUpdated"), changed}});
    p.add(QStringLiteral("_LangText"), {{QStringLiteral("lnt_obtID"), 3},
                                        {QStringLiteral("lnt_lngID"), 1029},
                                        {QStringLiteral("lntObjectID"), form},
                                        {QStringLiteral("lntShortText"), name + QStringLiteral(" (cs)")},
                                        {QStringLiteral("lntLastUpdated"), changed}});
    // An empty viewGroup puts the view in the form's own group; a given one makes a form and view
    // that belong to different groups.
    p.add(QStringLiteral("_FormView"),
          {{QStringLiteral("frvID"), view},
           {QStringLiteral("frv_frmID"), form},
           {QStringLiteral("frv_otgID"), viewGroup.isEmpty() ? group : viewGroup},
           {QStringLiteral("frvValid"), 1},
           {QStringLiteral("frvLastUpdated"), changed}});
    p.add(QStringLiteral("_FormControls"), {{QStringLiteral("frcID"), control},
                                            {QStringLiteral("frc_frvID"), view},
                                            {QStringLiteral("frcFieldName"), QStringLiteral("Field")},
                                            {QStringLiteral("frcValid"), 1},
                                            {QStringLiteral("frcLastUpdated"), changed}});
}

// The context works on the caller's connection, so a test can query the target directly after the
// call; info keeps its default values.
RunResult runUpdate(sqlclient::Connection& target, const QString& folder, quint16 updateNo,
                    std::function<bool()> abortQuery) {
    RunResult result;
    orvex::TkvDatabaseInfo info;
    orvex::TkvAxInterface context(info, folder, 0, QString::fromLatin1(orvex::kDefaultPackagePassword),
                                  &target);
    context.OnLog = [&](const QString& line) { result.log << line; };
    // An empty abortQuery is not assigned, which leaves the context's own handler as it was.
    if (abortQuery) context.OnQueryAbort = abortQuery;
    result.ok = context.Execute(updateNo);
    result.failures = context.Failures();
    return result;
}

} // namespace orvextest

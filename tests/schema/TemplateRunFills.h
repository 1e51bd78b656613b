#pragma once
// How the template run fills a template: the shared filling rules, but a
// placeholder in the place of a value gets a value literal (the program puts a
// quoted literal there), and one naming a table or column gets a real name by
// the template (the shared rules put sample names there, which no schema has).
#include "common/TemplateFiller.h"
#include <QRegularExpression>

// Values of %0:s, %1:s ... for templates whose placeholders name tables or
// columns, chosen by what the program puts there.
inline const QHash<int, QStringList>& templateRunValues() {
    static const QHash<int, QStringList> m = {
        {6, {QStringLiteral("'20240501'")}},
        {571, {QStringLiteral("catCode"), QStringLiteral("'1'")}},
        {609, {QStringLiteral("1"), QStringLiteral("ccrSuperior_ccId=1")}},
        {610, {QStringLiteral("1"), QStringLiteral("1=1")}},
        {437, {QStringLiteral("'1'"), QStringLiteral("r2cDefault")}},
        {695, {QStringLiteral("'1'"), QStringLiteral("r2cDefault")}},
        {436, {QStringLiteral("r2cDefault"), QStringLiteral("'1'")}},
        {438, {QStringLiteral("r2cDefault"), QStringLiteral("'1'"), QStringLiteral("'1'")}},
        {443, {QStringLiteral("cir_ccId"), QStringLiteral("1"), QStringLiteral("'1'")}},
        {447, {QStringLiteral("cir_ccId"), QStringLiteral("1"), QStringLiteral("'1'")}},
        {449, {QStringLiteral("cir_ccId"), QStringLiteral("1"), QStringLiteral("'1'")}},
        {587, {QStringLiteral("catCode"), QStringLiteral("'1'"), QStringLiteral("'1'")}},
        {771, {QStringLiteral("ctsCode"), QStringLiteral("'1'"), QString(), QStringLiteral("'1'")}},
        {1127, {QStringLiteral("dmsdCode"), QStringLiteral("'1'"), QStringLiteral("'1'")}},
        {440,
         {QStringLiteral("e2eParent_eitID"), QStringLiteral("'1'"), QStringLiteral("'1'"),
          QStringLiteral("'1'")}},
        {651, {QStringLiteral("tr_tsitId=1"), QStringLiteral("'1'")}},
        {652, {QStringLiteral("eitWhoUpdated='1'"), QStringLiteral("'1'")}},
        {789, {QStringLiteral("tr_tsitId"), QStringLiteral("1"), QStringLiteral("'1'")}},
        {806,
         {QStringLiteral("tr_tsitId"), QStringLiteral("1"), QStringLiteral("tr_tsetId"), QStringLiteral("1"),
          QStringLiteral("'1'")}},
        {1020, {QStringLiteral("lntShortText='1'"), QStringLiteral("1"), QStringLiteral("'1'")}},
        {76, {QStringLiteral("4"), QStringLiteral("frmID"), QStringLiteral("_Forms")}},
        {1035, {QStringLiteral("_Forms")}},
        {513, {QStringLiteral("_Forms"), QStringLiteral("frmName")}},
        {55, {QStringLiteral("catCode"), QStringLiteral("CatalogueItem")}},
        {44,
         {QStringLiteral("catCode"), QStringLiteral("CatalogueItem"), QStringLiteral("catCode"),
          QStringLiteral("'1'"), QString()}},
        {43,
         {QStringLiteral("catCode"), QStringLiteral("CatalogueItem"), QStringLiteral("1"),
          QStringLiteral("'1'"), QStringLiteral("catCode"), QStringLiteral("'1'"), QString()}},
        {512, {QStringLiteral("_Forms"), QStringLiteral("frmName"), QStringLiteral("frmName")}},
        {235, {QStringLiteral("SELECT * FROM _Forms")}},
        {457, {QStringLiteral("SELECT ccId FROM CatComponent"), QStringLiteral("1")}},
        {558, {QStringLiteral("SELECT ccId FROM CatComponent"), QStringLiteral("1")}},
        {1098, {QStringLiteral("SELECT dmsd_dmsgID AS dmsgID FROM DMSDocument"), QStringLiteral("'1'")}},
        {176,
         {QStringLiteral("SELECT frmID, CAST(NULL AS char(32)) AS ParentId FROM _Forms"),
          QStringLiteral("frmID"), QStringLiteral(" IS NULL")}},
        {177,
         {QStringLiteral("SELECT frmID, CAST(NULL AS char(32)) AS ParentId FROM _Forms"),
          QStringLiteral("'1'"), QStringLiteral("frmID")}},
        {477, {QStringLiteral("e2eFrom"), QStringLiteral("'1'"), QStringLiteral("MAX")}},
        {481,
         {QStringLiteral(">"), QStringLiteral("'20240501'"), QStringLiteral("'1'"), QStringLiteral("'1'"),
          QStringLiteral("MIN")}},
        {395, {QStringLiteral("1"), QStringLiteral("1=1")}},
        {689, {QStringLiteral("1"), QStringLiteral("'20240501'"), QStringLiteral("rsdtIsTrRes")}},
        {409,
         {QStringLiteral("SELECT e2eID FROM EI2EI"), QStringLiteral("'1'"), QStringLiteral("'1'"),
          QStringLiteral("'20240501'")}},
        {417, {QStringLiteral("SELECT e2eID FROM EI2EI"), QStringLiteral("45001"), QStringLiteral("'1'")}},
        {428,
         {QStringLiteral("'1'"), QStringLiteral("'1'"), QStringLiteral("'20240501'"),
          QStringLiteral("e2eFrom"), QStringLiteral("<"), QStringLiteral("'20240501'")}},
        // The audit log of _Forms: its log table TL_Forms is made first (templateRunDeclarations).
        {514, {QStringLiteral("IX_TL_Forms_frmID"), QStringLiteral("TL_Forms"), QStringLiteral("frmID")}},
        {1040, {QStringLiteral("TL_Forms"), QStringLiteral("frmName")}},
        {9002,
         {QStringLiteral("TR_Forms_Log"), QStringLiteral("_Forms"), QStringLiteral("'_Forms'"),
          QStringLiteral("TL_Forms"), QStringLiteral("frmID,frmName")}},
        {1043, {QStringLiteral("TR_Forms_Log")}},
        {510,
         {QStringLiteral("CatalogueItem"), QStringLiteral("cat"), QStringLiteral("CatalogueItem"),
          QStringLiteral("cat_cistId"), QStringLiteral("cat")}},
        {511, {QStringLiteral("ResRate.IX_ResRate_rr_resId")}},
        // Dates where the program puts dates, numbers where it puts numbers.
        {413,
         {QStringLiteral("'1'"), QStringLiteral("'1'"), QStringLiteral("'1'"), QStringLiteral("'1'"),
          QStringLiteral("1"), QStringLiteral("'20240501'"), QStringLiteral("'20240501'"),
          QStringLiteral("'1'")}},
        {420,
         {QStringLiteral("'1'"), QStringLiteral("'1'"), QStringLiteral("'1'"), QStringLiteral("'1'"),
          QStringLiteral("1"), QStringLiteral("'20240501'"), QStringLiteral("'20240501'"),
          QStringLiteral("'1'")}},
        {537, {QString(), QStringLiteral("IS NULL"), QStringLiteral("1"), QStringLiteral("1")}},
        {782, {QStringLiteral("1"), QStringLiteral("'1'"), QStringLiteral("'20240501'")}},
        {799,
         {QStringLiteral("'20240501'"), QStringLiteral("'20240501'"), QStringLiteral("'1'"),
          QStringLiteral("'1'"), QStringLiteral("1"), QStringLiteral("'20240501'"),
          QStringLiteral("'20240501'"), QStringLiteral("'20240501'"), QStringLiteral("'20240501'")}},
        {802, {QStringLiteral("'1'"), QStringLiteral("'20240501'"), QStringLiteral("'20240501'")}},
        {910,
         {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("x"),
          QStringLiteral("'1'"), QStringLiteral("'1'")}},
        {891, {QStringLiteral("sqcID")}}, // the parameter "#sqcID#", see templateRunText
        {1141, {QStringLiteral("dstID")}},
        {191,
         {QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
          QStringLiteral("x"), QStringLiteral("frcRecordType")}},
        {192,
         {QStringLiteral("1"), QStringLiteral("'x'"), QStringLiteral("x"), QStringLiteral("x"),
          QStringLiteral("x"), QStringLiteral("frcRecordType")}},
        // Grants and menu items name a seeded group, right object and action, as the program's do.
        {62,
         {QStringLiteral("58160267022211D7983200E0983F00A5"),
          QStringLiteral("FA6390FC5ACD428F99A7D3E7B256C282"), QStringLiteral("'1'")}},
        {974,
         {QStringLiteral("x"), QStringLiteral("'1'"), QStringLiteral("'3EC3025409D20C1587ADD41832751803'"),
          QStringLiteral("'1'"), QStringLiteral("1")}},
        // The procedures refuse unknown keys: they get documents, resources and the user of the
        // plant, as the program passes them (variables declared in templateRunDeclarations).
        {335, {QStringLiteral("@name")}},
        {336, {QStringLiteral("@user"), QStringLiteral("'2024-05-01 00:00:00.000'")}},
        {451,
         {QStringLiteral("cirfFrequency"), QStringLiteral("1"), QStringLiteral("'1'"),
          QStringLiteral("1033")}},
        {648, {QStringLiteral("@report"), QStringLiteral("NULL")}},
        {649, {QStringLiteral("@report")}},
        {650,
         {QStringLiteral("@task"), QStringLiteral("@order"), QStringLiteral("'1'"),
          QStringLiteral("'admin'")}},
        {732, {QStringLiteral("@request"), QStringLiteral("@user")}},
        {733, {QStringLiteral("@report"), QStringLiteral("'admin'")}},
        {735, {QStringLiteral("@order"), QStringLiteral("@resource"), QStringLiteral("@user")}},
        {736, {QStringLiteral("@report"), QStringLiteral("@resource"), QStringLiteral("@user")}},
        {737, {QStringLiteral("'O'"), QStringLiteral("@user")}},
        {1124,
         {QStringLiteral("@template"), QStringLiteral("@order"), QStringLiteral("'1'"),
          QStringLiteral("'admin'")}},
    };
    return m;
}

// Pieces the program appends to a batch that declares the table variable they
// use: the declaration they run after.
inline QString templateRunDeclarations(int id) {
    static const QString workTypes =
        QStringLiteral("DECLARE @table TABLE(wrtID char(32),lntShortcut varchar(15),lntShortText "
                       "varchar(100)) DECLARE @catgId char(32)\r\n");
    static const QString rules =
        QStringLiteral("DECLARE @table TABLE(ttId int,lntShortText varchar(100),ttrRowNo int)\r\n");
    // Batches of a script, as the program sends the log objects one by one.
    static const QString logTable = QStringLiteral(
        "CREATE TABLE TL_Forms (logID integer IDENTITY (1, 1) not null, logType char(1), logDate datetime, "
        "logHost varchar(128), frmID char(32), frmName varchar(50), CONSTRAINT PK_TL_Forms PRIMARY KEY "
        "clustered (logID) )"
        "\r\nGO\r\n");
    static const QString logTrigger =
        QStringLiteral("CREATE TRIGGER TR_Forms_Log ON _Forms FOR UPDATE, DELETE AS BEGIN "
                       "INSERT INTO TL_Forms ([logType],[logDate],[logHost],frmID,frmName) "
                       "SELECT 'D',GETDATE(),dbo.GetHostName(),frmID,frmName FROM deleted END\r\nGO\r\n");
    // Keys of the plant the procedures are called with.
    static const QString plantKeys = QStringLiteral(
        "DECLARE @user char(32), @name varchar(100), @request char(32), @order char(32), @task char(32),"
        " @report char(32), @resource char(32), @template char(32)\r\n"
        "SELECT @user=usgID, @name=usgName FROM _UsersGroups WHERE usgLoginName='admin'\r\n"
        "SELECT TOP 1 @request=trId FROM Transactions WHERE tr_ttId=301010 AND tr_tsitId=1 ORDER BY trId\r\n"
        "SELECT TOP 1 @order=trId, @task=tr_cirId FROM Transactions WHERE tr_ttId=302001 ORDER BY trId\r\n"
        "SELECT TOP 1 @report=trId FROM Transactions WHERE tr_ttId=303001 AND trUndef_catId IS NOT NULL"
        " ORDER BY trId\r\n"
        "SELECT TOP 1 @resource=resId FROM Resources ORDER BY resCode\r\n"
        "SELECT TOP 1 @template=dmsdID FROM DMSDocument INNER JOIN DMSDocGroup ON dmsgID=dmsd_dmsgID"
        " WHERE dmsgType=1 ORDER BY dmsdID\r\n");
    // A template (group type 1) making documents in a group of generated ones (type 3).
    static const QString templateKeys =
        QStringLiteral(
            "INSERT INTO DMSDocGroup (dmsgID, dmsgType) VALUES ('G3', 3)\r\n"
            "INSERT INTO DMSDocGroup (dmsgID, dmsgType, dmsg_dmsgID) VALUES ('G1', 1, 'G3')\r\n"
            "INSERT INTO DMSDocument (dmsdID, dmsd_dmsgID, dmsdCurrVerNo) VALUES ('T1', 'G1', 1)\r\n"
            "INSERT INTO DMSDocVersion (dmsvID, dmsv_dmsdID, dmsvVerNo, dmsvFileSize)"
            " VALUES ('V1', 'T1', 1, 0)\r\n") +
        plantKeys;
    static const QHash<int, QString> m = {
        {335, plantKeys},
        {336, plantKeys},
        {648, plantKeys},
        {649, plantKeys},
        {650, plantKeys},
        {732, plantKeys},
        {733, plantKeys},
        {735, plantKeys},
        {736, plantKeys},
        {737, plantKeys},
        {1124, templateKeys},
        {685, workTypes},
        {686, workTypes},
        {708, rules},
        {709, rules},
        {729, QStringLiteral("DECLARE @table TABLE(ttId int,lntShortText varchar(100))\r\n")},
        {775, QStringLiteral("DECLARE @table TABLE(ID int)\r\n")},
        {776, QStringLiteral("DECLARE @table TABLE(ID int)\r\n")},
        {778, QStringLiteral("DECLARE @table TABLE(ID int)\r\n")},
        {514, logTable},
        {1040, logTable},
        {1042, logTable},
        {9002, logTable},
        {1043, logTable + logTrigger},
        // The parent rows a new child row names (the schema's foreign keys): the program
        // adds a view to a form it has, a filter line to a filter, and so on.
        {218, QStringLiteral("INSERT INTO _Forms (frmID) VALUES ('x')\r\n")},
        {225, QStringLiteral("INSERT INTO _FormView (frvID) VALUES ('x')\r\n")},
        {906, QStringLiteral("INSERT INTO _FormView (frvID) VALUES ('x')\r\n")},
        {259, QStringLiteral("INSERT INTO _Filters (fltID) VALUES ('1')\r\n")},
        {265, QStringLiteral("INSERT INTO _Filters (fltID) VALUES ('x')\r\n")},
        {856,
         QStringLiteral(
             "INSERT INTO _Reports (repID) VALUES ('1') INSERT INTO _DataSets (dstID) VALUES ('1')\r\n")},
    };
    return m.value(id);
}

// A sample name where a value stands becomes a literal; names stay after the
// words that take a table, a column list or a procedure.
inline QString templateRunName(QStringView before, QStringView after, const QString& sample) {
    if (sample != QLatin1String("Col1")) return sample;
    // A date compared with a range or a bound ("%s BETWEEN a AND b", "... AND %s").
    const QStringView next = after.trimmed();
    if (next.startsWith(QLatin1String("BETWEEN"), Qt::CaseInsensitive) ||
        (next.startsWith(u'<') && !next.startsWith(QLatin1String("<>"))) || next.startsWith(u'>'))
        return QStringLiteral("'20240501'");
    int start = 0;
    const QStringView word = templates::wordBefore(before, int(before.size()), &start);
    // A value compared with or assigned to a date column, or a range's lower bound, is a
    // date: the server refuses '1' there as it refuses any text that is no date.
    if (word.compare(QLatin1String("BETWEEN"), Qt::CaseInsensitive) == 0) return QStringLiteral("'20240501'");
    if (word.isEmpty()) {
        QStringView op = before.trimmed();
        while (!op.isEmpty() && (op.endsWith(u'=') || op.endsWith(u'<') || op.endsWith(u'>')))
            op.chop(1);
        int columnStart = 0;
        const QStringView column = templates::wordBefore(op, int(op.size()), &columnStart);
        static const QRegularExpression dateColumn(QStringLiteral("(Date|Time|From|To)$"),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (op.size() < before.trimmed().size() && dateColumn.match(column).hasMatch())
            return QStringLiteral("'20240501'");
    }
    if (word.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0) {
        const QStringView range = before.left(start);
        const qsizetype between = range.lastIndexOf(QLatin1String("BETWEEN"), -1, Qt::CaseInsensitive);
        if (between >= 0 && !range.mid(between).contains(QLatin1String(" AND "), Qt::CaseInsensitive))
            return QStringLiteral("'20240501'");
    }
    static const char* const names[] = {"FROM",    "JOIN",   "INTO",  "UPDATE", "TABLE", "EXEC",
                                        "EXECUTE", "BY",     "WHERE", "ON",     "AND",   "OR",
                                        "SET",     "DELETE", "INDEX", "TRIGGER"};
    for (const char* n : names)
        if (word.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return sample;
    return QStringLiteral("'1'");
}

// The text a statement template runs as; false for pieces of a statement that
// cannot run on their own.
inline bool templateRunText(const templates::Template& t, QString* text) {
    if (const auto it = templateRunValues().constFind(t.id); it != templateRunValues().constEnd()) {
        *text = templateRunDeclarations(t.id) + templates::fill(t.text, *it, templateRunName);
        // A parameter whose name the template makes ("#%s#") gets its value as the others do.
        static const QRegularExpression parameter(QStringLiteral("#\\w+#"));
        text->replace(parameter, QStringLiteral("1"));
        return true;
    }
    if (templates::prepare(t, text, templateRunName) != templates::FragmentUse::Batch ||
        text->startsWith(QLatin1String("UPDATE t SET a=1"))) // more assignments of another statement's SET
        return false;
    text->prepend(templateRunDeclarations(t.id));
    return true;
}

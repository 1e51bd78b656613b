// The program's statements on a demo plant through the engine, each against the
// same translated SQL stepped on raw SQLite with the same bound values: every list
// the seeded menus open (the viewers' statements as the plant stores them, the
// code lists' datasets and the look-ups they load) and the heaviest statements of
// the domain (downtimes, the tree with paths, catalogue searches, detail reads).
// Prints per statement the time to the first 65 rows (a list's first page) and to
// all rows, and the engine/raw ratio of each: medians of alternating pairs
// (engine, raw, engine, raw ...), the ratio being of those medians. A statement that
// fails on the engine ends the program with an error.
//
// The plant: KV_PLANT_FILE=<path> names a database with a demo plant (make the
// large one once with KV_DEMO_PLANT_FILE=<path> build/bench/bench_demo_plant); the
// file is only read. Without it the medium plant is generated into a temporary folder.
// Goals: every first page under 50 ms; no statement slower than 2x raw SQLite.
// KV_SHOW_PLANS=1 prints SQLite's plan of each translation with its bound values.
#include "platform/tsql/EmbeddedConnection.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/PlanHints.h"
#include "platform/tsql/Runtime.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"
#include "shell/kvDatMod.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int kFirstPage = 65;
constexpr double kFirstPageGoalMs = 50;
constexpr double kRatioGoal = 2.0;

struct Plant {
    Plant() {
        schema::registerRoutines();
        QString file = QString::fromLocal8Bit(qgetenv("KV_PLANT_FILE"));
        if (file.isEmpty() || !QFileInfo::exists(file)) {
            if (!file.isEmpty()) std::printf("KV_PLANT_FILE %s does not exist\n", qPrintable(file));
            file = dir.filePath(QStringLiteral("plant.sqlite"));
            std::printf("generating the medium demo plant (set KV_PLANT_FILE for the large one)\n");
            sqlclient::ConnectParams make;
            make.host = QStringLiteral("file:") + file;
            schema::ensureEmbeddedDatabase(make, QStringLiteral("bench-only"));
            tsql::EmbeddedConnection gen;
            gen.open(make);
            schema::generateDemoPlant(gen, schema::DemoPlantSize::medium(), 1);
            gen.close();
        }
        std::printf("plant: %s\n", qPrintable(file));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        conn.open(params);
        translator = std::make_unique<tsql::EngineSession>(conn.handle(), 999);
    }
    // A write on the connection as the program makes them, a document saved (one row of
    // Transactions written with the values it has: the plant file stays as it was): what a
    // list costs the first time after the program changed anything. A write to the tables
    // the routines read their paths from drops what they keep; this one does not.
    void write() {
        sqlite3_exec(
            conn.handle(),
            "UPDATE Transactions SET trADocNo=trADocNo WHERE rowid=(SELECT MIN(rowid) FROM Transactions)",
            nullptr, nullptr, nullptr);
    }
    QString scalarText(const QString& sql) {
        const auto r = conn.execute(sql);
        return r.resultSets.isEmpty() || r.resultSets[0].rows.isEmpty()
                   ? QString()
                   : r.resultSets[0].rows[0][0].toString();
    }
    QTemporaryDir dir;
    tsql::EmbeddedConnection conn;
    std::unique_ptr<tsql::EngineSession> translator; // translations only, for the raw side
};

Plant& plant() {
    static Plant p;
    return p;
}

struct Timing {
    double firstMs = 0, allMs = 0;
    qint64 rows = 0;
};

[[noreturn]] void failed(const char* name, const QString& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "FAILED: %s: %s\n", name, qPrintable(why));
    std::exit(1);
}

Timing runEngine(const QString& sql, const char* name = "statement") {
    Timing t;
    QElapsedTimer timer;
    timer.start();
    try {
        auto cur = plant().conn.openCursor(sql);
        if (!cur) failed(name, QStringLiteral("no cursor"));
        QVector<QVariant> row;
        while (cur->fetch(row)) {
            if (++t.rows == kFirstPage) t.firstMs = timer.nsecsElapsed() / 1e6;
        }
    } catch (const std::exception& e) {
        failed(name, QString::fromUtf8(e.what()));
    }
    t.allMs = timer.nsecsElapsed() / 1e6;
    if (t.rows < kFirstPage) t.firstMs = t.allMs;
    return t;
}

// The statement's translation, prepared once (the engine keeps its statements too)
// with the engine's plan hints, and the literals bound as the engine binds them.
class RawStatement {
public:
    explicit RawStatement(const QString& sql) {
        tsql::LiftedLiterals lifted;
        const tsql::CompiledBatchPtr batch = plant().translator->compile(sql, lifted);
        const tsql::TranslatedQuery* query = nullptr;
        for (const auto& q : batch->queries)
            if (q->returnsRows && (!query || q->sql.size() > query->sql.size())) query = q.get();
        if (!query) return;
        const tsql::WithoutBloomFilters hint(plant().conn.handle(), query->walksTree);
        sqlite3_prepare_v3(plant().conn.handle(), query->sql.constData(), int(query->sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        for (const tsql::ParamSource& p : query->params) {
            QVariant v;
            if (p.kind == tsql::ParamSource::Kind::Literal) {
                v = lifted.values.value(p.literal);
                if (p.asDate && v.typeId() == QMetaType::QString) {
                    const QString n = tsql::normalizeDateText(v.toString());
                    if (!n.isEmpty()) v = n;
                }
            }
            m_values.push_back(v);
        }
    }
    ~RawStatement() { sqlite3_finalize(m_stmt); }

    // SQLite's plan for the translation with these values (KV_SHOW_PLANS=1).
    void printPlan(const char* name) const {
        const QByteArray sql = "EXPLAIN QUERY PLAN " + QByteArray(sqlite3_sql(m_stmt));
        sqlite3_stmt* plan = nullptr;
        if (sqlite3_prepare_v2(plant().conn.handle(), sql.constData(), -1, &plan, nullptr) != SQLITE_OK)
            return;
        bind(plan);
        std::printf("plan of %s: %s\n", name, sqlite3_sql(m_stmt));
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::printf("  %d %d %s\n", sqlite3_column_int(plan, 0), sqlite3_column_int(plan, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
        sqlite3_finalize(plan);
    }
    bool valid() const { return m_stmt != nullptr; }

    Timing run() {
        Timing t;
        QElapsedTimer timer;
        timer.start();
        bind(m_stmt);
        const int columns = sqlite3_column_count(m_stmt);
        qint64 sink = 0;
        while (sqlite3_step(m_stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) // the values are read, as a client would
                sink += sqlite3_column_bytes(m_stmt, c);
            if (++t.rows == kFirstPage) t.firstMs = timer.nsecsElapsed() / 1e6;
        }
        sqlite3_reset(m_stmt);
        t.allMs = timer.nsecsElapsed() / 1e6;
        if (t.rows < kFirstPage) t.firstMs = t.allMs;
        benchmark::DoNotOptimize(sink);
        return t;
    }

private:
    void bind(sqlite3_stmt* st) const {
        for (int i = 0; i < int(m_values.size()); ++i) {
            const QVariant& v = m_values[i];
            if (v.isNull())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
    }

    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QVariant> m_values;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Statement {
    const char* name;
    QString (*text)();
};

QString quoted(const QString& s) {
    return u'\'' + s + u'\'';
}

// Values picked from the plant, as the program would have them at hand.
QString aLine() {
    static const QString id =
        plant().scalarText(QStringLiteral("SELECT TOP 1 e2e_eitID FROM EI2EI WHERE e2e_esuID=45001 AND "
                                          "e2eParent_e2eID IS NULL ORDER BY e2eRowNo"));
    return id;
}
QString aLinePosition() {
    static const QString id = plant().scalarText(
        QStringLiteral("SELECT TOP 1 e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID=%1")
            .arg(quoted(aLine())));
    return id;
}
QString aMachinePosition() {
    static const QString id =
        plant().scalarText(QStringLiteral("SELECT TOP 1 e2eID FROM EI2EI WHERE e2eParent_e2eID=%1")
                               .arg(quoted(aLinePosition())));
    return id;
}
QString aDowntime() {
    static const QString id = plant().scalarText(
        QStringLiteral("SELECT TOP 1 trId FROM Transactions WHERE tr_ttId=305010 ORDER BY trADocNo DESC"));
    return id;
}
QString aReport() {
    static const QString id = plant().scalarText(
        QStringLiteral("SELECT TOP 1 trId FROM Transactions WHERE tr_ttId=303001 ORDER BY trADocNo DESC"));
    return id;
}

// The first login of the plant, as the machinery tree's rights routines see the signed-in user.
QString aUser() {
    static const QString id =
        plant().scalarText(QStringLiteral("SELECT TOP 1 usgID FROM _UsersGroups WHERE usgType=1 AND "
                                          "usgLoginName IS NOT NULL ORDER BY usgLoginName"));
    return id;
}
QString today() {
    return QLatin1Char('\'') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
}

// The order with the most reports derived from it.
QString aBusyOrder() {
    static const QString id = plant().scalarText(QStringLiteral(
        "SELECT TOP 1 e2eParent_eitID FROM EI2EI WHERE e2e_esuID=47001 GROUP BY e2eParent_eitID "
        "ORDER BY COUNT(*) DESC"));
    return id;
}
// The documents viewer's detail levels: the documents linked to the focused one.
QString linkedDocuments(const char* ALinkedColumn, const char* AByColumn, const QString& ADocument) {
    return QStringLiteral(
               "SELECT E.e2eID,T.trId,T.trADocNo,T.trADate,(SELECT L.lntShortText FROM TranType TT INNER "
               "JOIN "
               "_LangText L ON L.lntObjectID=TT.ttLangTextID AND L.lnt_obtID=125 AND L.lnt_lngID=1033 WHERE "
               "TT.ttId=T.tr_ttId) AS ttName,(SELECT L.lntShortText FROM TranStructure S INNER JOIN "
               "_LangText L "
               "ON L.lntObjectID=S.tsLangTextID AND L.lnt_obtID=131 AND L.lnt_lngID=1033 WHERE "
               "S.tsId=E.e2e_esuID) AS Relation FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.%1 WHERE "
               "E.%2=%3 AND E.e2e_esuID IN (47001,47002,47003) ORDER BY T.trADocNo")
        .arg(QLatin1String(ALinkedColumn), QLatin1String(AByColumn), quoted(ADocument));
}

// The downtime and request lists join the lines' names with LEFT JOIN: a document whose line has
// no name in the user's language stays in the list (the demo plant names its lines in English
// only), and SQLite reads the documents in the list's order through their index rather than
// every named node first (1.8 s to the first page of the closed downtimes on the large plant).
const Statement kStatements[] = {
    {"derived_documents", [] { return linkedDocuments("e2e_eitID", "e2eParent_eitID", aBusyOrder()); }},
    {"source_documents", [] { return linkedDocuments("e2eParent_eitID", "e2e_eitID", aReport()); }},
    {"closed_downtimes_list",
     [] {
         return QStringLiteral(
             "SELECT trId,trADocNo,lntShortcut AS Line,trADate,trATime,trBDate,trBTime FROM Transactions "
             "INNER JOIN CatItemRole ON tr_cirId=cirId LEFT JOIN _LangText ON cirId=lntObjectID AND "
             "lnt_lngID=1033 AND lnt_obtID=112 WHERE tr_ttId=305010 AND tr_tsitId=1  ORDER BY trADate "
             "DESC,trATime");
     }},
    {"line_downtimes_of_a_year",
     [] {
         return QStringLiteral(
                    "SELECT trId,dbo.kv_combinedateandtime(trADate,trATime) AS ADate,"
                    "dbo.kv_combinedateandtime(trBDate,trBTime) AS BDate FROM Transactions INNER JOIN "
                    "EntityReferences ON eref_eitID=tr_cirID WHERE erefTop_eitID=%1 AND tr_tsitID=1 AND "
                    "tr_ttID=305010 AND dbo.kv_combinedateandtime('2022-01-01','00:00')<="
                    "dbo.kv_combinedateandtime(trBDate,trBTime) AND "
                    "dbo.kv_combinedateandtime('2022-12-31','23:59')>=dbo.kv_combinedateandtime(trADate,"
                    "trATime) "
                    "ORDER BY ADate")
             .arg(quoted(aLine()));
     }},
    {"downtime_conflict_check",
     [] {
         return QStringLiteral(
                    "SELECT "
                    "T.*,E.*,TAE.tactUpdate,dbo.GetCirPath(dbo.GetE2eFromCir(T.tr_cirId,T.trADate),1033,2) "
                    "AS CirPath,CAST(CASE WHEN T.tr_tsitID<>2 AND EXISTS(SELECT 1 FROM Transactions WHERE "
                    "tr_cirID "
                    "IN(SELECT erefTop_eitID FROM GetErefParents(45001,T.tr_cirId,T.trADate) UNION SELECT "
                    "T.tr_cirId) AND tr_tsitID=1 AND tr_ttID=305010 AND trId<>T.trId AND "
                    "dbo.kv_combinedateandtime(T.trADate,T.trATime)<=dbo.kv_combinedateandtime(trBDate,"
                    "trBTime) "
                    "AND dbo.kv_combinedateandtime(T.trBDate,T.trBTime)>=dbo.kv_combinedateandtime(trADate,"
                    "trATime) UNION SELECT 1 FROM Transactions INNER JOIN EntityReferences ON "
                    "eref_eitID=tr_cirID WHERE erefTop_eitID=T.tr_cirId AND tr_tsitID=1 AND tr_ttID=305010 "
                    "AND "
                    "dbo.kv_combinedateandtime(T.trADate,T.trATime)<=dbo.kv_combinedateandtime(trBDate,"
                    "trBTime) "
                    "AND dbo.kv_combinedateandtime(T.trBDate,T.trBTime)>=dbo.kv_combinedateandtime(trADate,"
                    "trATime)) THEN 1 ELSE 0 END AS bit) AS Conflict FROM Transactions T INNER JOIN "
                    "EntityItem E "
                    "ON T.trId=E.eitID LEFT JOIN TranActionException TAE ON TAE.tact_tsitId=T.tr_tsitId AND "
                    "TAE.tact_tsetId=T.tr_tsetId AND TAE.tact_ttID=T.tr_ttId WHERE T.trId=%1")
             .arg(quoted(aDowntime()));
     }},
    {"nodes_with_path",
     [] {
         return QStringLiteral(
             "SELECT cirId,dbo.GetCirPath(dbo.GetE2eFromCir(cirId,GETDATE()),1033,2) AS CirPath FROM "
             "CatItemRole "
             "INNER JOIN EI2EI ON e2e_eitID=cirId INNER JOIN CatalogueItem ON cir_catId=catId WHERE "
             "e2e_esuID=45001 AND GETDATE() BETWEEN e2eFrom AND e2eTo AND cirId<>'0'");
     }},
    {"node_search",
     [] {
         return QStringLiteral(
             "SELECT C.cirId,L.lntShortCut AS Code,L.lntShortText AS "
             "Name,C.cir_ccId,dbo.GetCirPath(e2eID,1033,1) "
             "AS Path,(SELECT lntShortText FROM _LangText WHERE "
             "lntObjectID=dbo.GetCirFromE2e(dbo.GetParentForCir(e2eID,-1,1)) AND lnt_lngID=1033 AND "
             "lnt_obtID=112) AS Line FROM CatItemRole C INNER JOIN EI2EI ON e2e_eitID=C.cirId AND "
             "e2e_esuID=45001 INNER JOIN _LangText L ON L.lntObjectID=C.cirId AND L.lnt_obtID=112 AND "
             "L.lnt_lngID=1033 WHERE L.lntShortText LIKE '%Machine 7 of line 1%' ");
     }},
    {"line_structure",
     [] {
         return QStringLiteral(
                    "WITH LineStructure(ID,ParentID,Level,EitID) AS(SELECT "
                    "E.e2eId,E.e2eParent_e2eId,1,E.e2e_eitId "
                    "FROM EI2EI E WHERE E.e2e_esuID=45001 AND E.e2eParent_e2eId=%1 AND E.e2eTo>='2024-06-01' "
                    "UNION ALL SELECT E.e2eId,E.e2eParent_e2eId,Level + 1,E.e2e_eitId FROM EI2EI E INNER "
                    "JOIN "
                    "LineStructure ON E.e2eParent_e2eId=ID WHERE E.e2e_esuID=45001 AND "
                    "E.e2eTo>='2024-06-01') "
                    "SELECT ID,ParentID,EitID FROM (SELECT ID,ParentID,EitID,Level FROM LineStructure UNION "
                    "SELECT "
                    "e2eID,NULL,e2e_eitID,0 FROM EI2EI WHERE e2eId=%1) X ORDER BY Level")
             .arg(quoted(aLinePosition()));
     }},
    {"catalogue_list_by_type",
     [] {
         return QStringLiteral(
             "SELECT catID,catUserCode,catCode,catCode2,catName3,catTechParam1,lntShortCut,lntShortText,"
             "lntLongText,catDrawingNumber,catPrice,catRepas,catBalance,catMinBalance,catDefault_uomId,LU."
             "uomName "
             "AS Uom FROM CatalogueItem CI INNER JOIN [_LangText] ON CI.catId=[_LangText].lntObjectID LEFT "
             "JOIN "
             "(SELECT uomId,lntShortCut AS uomName FROM Uom INNER JOIN [_LangText] ON "
             "uomLangTextId=lntObjectID "
             "AND lnt_obtID=109 AND lnt_lngID=1033) LU ON CI.catDefault_uomId=LU.uomId WHERE "
             "[_LangText].lnt_obtID=101 AND [_LangText].lnt_lngID=1033 AND (CI.cat_cistId=1) ORDER BY "
             "lntShortText");
     }},
    {"catalogue_search",
     [] {
         return QStringLiteral(
             "SELECT "
             "catId,catUserCode,catCode,catCode2,lntShortCut,lntShortText,catDefault_uomId,catDefaultQty,"
             "CONVERT(bit,CASE WHEN cat_cistId=7 THEN 1 ELSE 0 END) AS IsNorm FROM CatalogueItem CI INNER "
             "JOIN "
             "_LangText ON catId=lntObjectID AND lnt_obtID=101 AND lnt_lngID=1033 WHERE lntShortText LIKE "
             "'%bearing 12%' OR catCode LIKE 'SAP1012%' ORDER BY lntShortText");
     }},
    {"node_detail",
     [] {
         return QStringLiteral(
                    "SELECT "
                    "EE.*,C.*,E.*,L.*,CC.cc_cistId,CI.cat_ciutID,CI.cat_catgID,CI.catDefault_uomId,Rep.DocNo "
                    "AS RepDocNo,Ord.DocNo AS OrdDocNo,Rep.LastDate AS RepLastDate,Ord.LastDate AS "
                    "OrdLastDate FROM "
                    "EI2EI EE INNER JOIN CatItemRole C ON EE.e2e_eitId=C.cirId INNER JOIN EntityItem E ON "
                    "E.eitId=C.cirId INNER JOIN _LangText L ON C.cirId=L.lntObjectID AND L.lnt_obtID=112 AND "
                    "L.lnt_lngID=1033 INNER JOIN CatComponent CC ON C.cir_ccId=CC.ccId INNER JOIN "
                    "EntityStruct ES "
                    "ON EE.e2e_esuID=ES.esuID LEFT JOIN CatalogueItem CI ON C.cir_catID=CI.catID OUTER "
                    "APPLY(SELECT TOP 1 trADate + dbo.kv_timeof(trATime) AS LastDate,trADocNo AS DocNo  FROM "
                    "Transactions  WHERE tr_ttId IN (303001, 303010) AND tr_cirId = cirId  ORDER BY trADate "
                    "+ "
                    "dbo.kv_timeof(trATime) DESC) Rep OUTER APPLY(SELECT TOP 1 trBDate + "
                    "dbo.kv_timeof(trBTime) AS "
                    "LastDate,trADocNo AS DocNo  FROM Transactions  WHERE tr_ttId IN (302001, 302010) AND "
                    "tr_cirId "
                    "= cirId  ORDER BY trBDate + dbo.kv_timeof(trBTime) DESC) Ord WHERE ES.esuGroup=450 AND "
                    "EE.e2eID=%1")
             .arg(quoted(aMachinePosition()));
     }},
    {"report_with_path",
     [] {
         return QStringLiteral(
                    "SELECT "
                    "T.*,E.*,TAE.tactUpdate,dbo.GetCirPath(dbo.GetE2eFromCir(T.tr_cirId,T.trADate),1033,2) "
                    "AS CirPath FROM Transactions T INNER JOIN EntityItem E ON T.trId=E.eitID LEFT JOIN "
                    "TranActionException TAE ON TAE.tact_tsitId=T.tr_tsitId AND TAE.tact_tsetId=T.tr_tsetId "
                    "AND "
                    "TAE.tact_ttID=T.tr_ttId WHERE T.trId=%1")
             .arg(quoted(aReport()));
     }},
    {"open_requests_of_a_line",
     [] {
         return QStringLiteral(
                    "SELECT trId,trADocNo,lntShortcut AS Line,trADate,trATime,trBDate,trBTime FROM "
                    "Transactions "
                    "INNER JOIN CatItemRole ON tr_cirId=cirId LEFT JOIN _LangText ON cirId=lntObjectID AND "
                    "lnt_lngID=1033 AND lnt_obtID=112 WHERE tr_ttId=301010 AND tr_tsitId=0 AND tr_cirId IN "
                    "(SELECT eref_eitID FROM EntityReferences WHERE erefTop_eitID=%1) ORDER BY trADate "
                    "DESC,trATime")
             .arg(quoted(aLine()));
     }},
};

// A statement to measure: its name and its text, made when it runs (values picked from the plant).
struct Measured {
    std::string name;
    std::function<QString()> text;
};

// The lists the seeded menus open: each viewer's statements as the plant stores them (the
// language macro filled, a tree's parent filter at its root (the top level without one), a detail level's
// master key a busy order), each code list's dataset and each look-up the code lists load.
std::vector<Measured> menuLists() {
    std::vector<Measured> lists;
    const auto r = plant().conn.execute(QStringLiteral(
        "SELECT F.frmName,V.vwsName,S.sqcCommand,V.vwsExtInfo FROM _ViewerStructure V INNER JOIN _Forms F ON "
        "F.frmID=V.vws_frmID INNER JOIN _SqlCommands S ON S.sqcID=V.vws_sqcID WHERE V.vwsValid<>0 AND "
        "F.frmName IN ('vwDocuments','vwMachineTree') ORDER BY F.frmName,V.vwsOrder"));
    for (const QVector<QVariant>& row : r.resultSets.value(0).rows) {
        QString sql = row[2].toString();
        sql.replace(QStringLiteral("#Lang#"), QStringLiteral("1033"), Qt::CaseInsensitive);
        // The machinery tree's own macros, as its viewer fills them: the primary structure, the
        // signed-in user, today's validity and no date condition (the check box starts off).
        sql.replace(QStringLiteral("#StructID#"), QStringLiteral("45001"), Qt::CaseInsensitive);
        sql.replace(QStringLiteral("#UserID#"), quoted(aUser()), Qt::CaseInsensitive);
        sql.replace(QStringLiteral("#PlatnostSQL#"), QString(), Qt::CaseInsensitive);
        sql.replace(QStringLiteral("#Platnost#"), today(), Qt::CaseInsensitive);
        const QString ext = row[3].toString();
        const QString root = ext.section(QStringLiteral("MasterRootValue=(s)"), 1).section(u';', 0, 0);
        const QString parent = ext.section(QStringLiteral("TreeParentFilter="), 1).section(u';', 0, 0);
        sql.replace(QStringLiteral("#TreeParentFilter#"),
                    QString(parent).replace(QStringLiteral("%s"), root.isEmpty() ? QStringLiteral(" IS NULL")
                                                                                 : u'=' + quoted(root)));
        const std::string name = ("menu " + row[0].toString() + u'.' + row[1].toString()).toStdString();
        lists.push_back({name, [sql] {
                             return QString(sql).replace(QStringLiteral("#MDST_trId#"), quoted(aBusyOrder()));
                         }});
    }
    if (lists.empty()) failed("menu lists", QStringLiteral("the plant has no seeded viewers"));
    for (const QString& form : kv::TdmoGlobal::DataSetFormNames()) {
        const QString sql = kv::TdmoGlobal::DataSetStatement(form, 1033, today(), 5);
        lists.push_back({("code list " + form).toStdString(), [sql] { return sql; }});
    }
    for (const kv::TkvLookupDef& lookup : kv::TdmoGlobal::LookupDefinitions(1033)) {
        const QString sql = lookup.Sql;
        lists.push_back({std::string("look-up ") + lookup.Name, [sql] { return sql; }});
    }
    return lists;
}

std::vector<Measured> heavyStatements() {
    std::vector<Measured> out;
    for (const Statement& s : kStatements)
        out.push_back({s.name, s.text});
    return out;
}

void measureStatement(benchmark::State& state, const Measured& s) {
    state.SetLabel(s.name);
    const QString sql = s.text();
    const char* name = s.name.c_str();
    Timing cold; // the first run on this connection: nothing translated, paths not yet kept
    for (auto _ : state)
        cold = runEngine(sql, name);
    RawStatement raw(sql);
    if (!raw.valid()) failed(name, QStringLiteral("no translation for the raw side"));
    if (qEnvironmentVariableIntValue("KV_SHOW_PLANS")) raw.printPlan(name);
    std::vector<double> first, all, rawFirst, rawAll;
    qint64 rows = 0;
    runEngine(sql, name); // then warm: translation cached, pages read, paths kept
    raw.run();
    QElapsedTimer budget;
    budget.start();
    for (int pair = 0; pair < 9 && (pair < 3 || budget.elapsed() < 3000); ++pair) {
        const Timing e = runEngine(sql, name);
        const Timing r = raw.run();
        first.push_back(e.firstMs);
        all.push_back(e.allMs);
        rawFirst.push_back(r.firstMs);
        rawAll.push_back(r.allMs);
        rows = e.rows;
    }
    plant().write();
    const Timing afterWrite = runEngine(sql, name);
    const double ratio = median(all) / std::max(median(rawAll), 1e-6);
    const double firstRatio = median(first) / std::max(median(rawFirst), 1e-6);
    state.counters["rows"] = double(rows);
    state.counters["first65_ms"] = median(first);
    state.counters["all_ms"] = median(all);
    state.counters["raw_all_ms"] = median(rawAll);
    state.counters["ratio"] = ratio;
    state.counters["cold_all_ms"] = cold.allMs;
    state.counters["after_write_all_ms"] = afterWrite.allMs;
    std::printf("%-40s %8lld rows  first 65: %9.3f ms (raw %9.3f, %5.2fx; first run %.3f; goal < %.0f ms%s)  "
                "all: %10.3f ms (raw %10.3f; first run %.3f; after a write %.3f) ratio %.2fx (goal <= "
                "%.1fx%s), %zu pairs\n",
                name, static_cast<long long>(rows), median(first), median(rawFirst), firstRatio, cold.firstMs,
                kFirstPageGoalMs, median(first) < kFirstPageGoalMs ? ", met" : ", MISSED", median(all),
                median(rawAll), cold.allMs, afterWrite.allMs, ratio, kRatioGoal,
                ratio <= kRatioGoal ? ", met" : ", MISSED", first.size());
    std::fflush(stdout);
}

// The translation of a program statement sent again, found in the cache: the schema
// version checked, the compiled batch looked up by the exact text. Goal: under 5 us.
// The benchmark's statement, labelled with its length, compiled once into the cache.
QString compiledStatement(benchmark::State& state) {
    const Statement& s = kStatements[state.range(0)];
    const QString sql = s.text();
    state.SetLabel(QStringLiteral("%1 (%2 chars)").arg(QLatin1String(s.name)).arg(sql.size()).toStdString());
    tsql::LiftedLiterals lifted;
    plant().translator->compile(sql, lifted);
    return sql;
}

void BM_TranslateCachedProgram(benchmark::State& state) {
    const QString sql = compiledStatement(state);
    tsql::EngineSession& session = *plant().translator;
    tsql::LiftedLiterals lifted;
    for (auto _ : state)
        benchmark::DoNotOptimize(session.compile(sql, lifted));
}
BENCHMARK(BM_TranslateCachedProgram)
    ->DenseRange(0, int(std::size(kStatements)) - 1)
    ->Unit(benchmark::kMicrosecond);

// The same statements when their text is new but differs from a cached one only in
// its literals: the schema version checked, the literals lifted, the compiled batch
// looked up by the lifted text (the exact-text level misses).
void BM_TranslateCachedProgramOtherLiterals(benchmark::State& state) {
    const QString sql = compiledStatement(state);
    tsql::EngineSession& session = *plant().translator;
    tsql::LiftedLiterals lifted;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session.schema().refreshIfChanged());
        lifted = tsql::liftLiterals(sql);
        benchmark::DoNotOptimize(session.cache().find(lifted));
    }
}
BENCHMARK(BM_TranslateCachedProgramOtherLiterals)
    ->DenseRange(0, int(std::size(kStatements)) - 1)
    ->Unit(benchmark::kMicrosecond);

// One stored routine's cost per call: a statement calling it once per row of a
// list less the same statement without the call, over the rows; with what the
// routines keep on the connection, and after a write (nothing kept).
struct RoutineCall {
    const char* name;
    const char* withCall;
    const char* without;
    double goalUs; // 0: none
};

const RoutineCall kRoutineCalls[] = {
    {"GetCirPath", "SELECT COUNT(dbo.GetCirPath(e2eID,1033,2)) FROM EI2EI WHERE e2e_esuID=45001",
     "SELECT COUNT(e2eID) FROM EI2EI WHERE e2e_esuID=45001", 10},
    {"GetE2eFromCir",
     "SELECT COUNT(dbo.GetE2eFromCir(e2e_eitID,'2024-06-01')) FROM EI2EI WHERE e2e_esuID=45001",
     "SELECT COUNT(e2e_eitID) FROM EI2EI WHERE e2e_esuID=45001", 0},
    {"kv_combinedateandtime",
     "SELECT COUNT(dbo.kv_combinedateandtime(trADate,trATime)) FROM Transactions WHERE tr_ttId=305010",
     "SELECT COUNT(trATime) FROM Transactions WHERE tr_ttId=305010", 0},
};

double countMs(const QString& sql, qint64* rows) {
    QElapsedTimer timer;
    timer.start();
    const auto r = plant().conn.execute(sql);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (rows) *rows = r.resultSets.isEmpty() ? 0 : r.resultSets[0].rows.value(0).value(0).toLongLong();
    return ms;
}

void BM_RoutinePerCall(benchmark::State& state) {
    const RoutineCall& c = kRoutineCalls[state.range(0)];
    state.SetLabel(c.name);
    std::vector<double> with, withAfterWrite, without;
    qint64 rows = 0;
    for (auto _ : state) {
        countMs(QString::fromLatin1(c.withCall), &rows);
        for (int pair = 0; pair < 5; ++pair) {
            with.push_back(countMs(QString::fromLatin1(c.withCall), nullptr));
            without.push_back(countMs(QString::fromLatin1(c.without), nullptr));
            plant().write();
            withAfterWrite.push_back(countMs(QString::fromLatin1(c.withCall), nullptr));
        }
    }
    const auto perCall = [&](const std::vector<double>& v) {
        return rows > 0 ? (median(v) - median(without)) * 1000.0 / double(rows) : 0;
    };
    const double us = perCall(with), fresh = perCall(withAfterWrite);
    state.counters["calls"] = double(rows);
    state.counters["us_per_call"] = us;
    state.counters["us_per_call_after_write"] = fresh;
    const auto goal = [&](double v) {
        return c.goalUs <= 0 ? "" : v < c.goalUs ? " (goal < 10 us, met)" : " (goal < 10 us, MISSED)";
    };
    std::printf("%-22s %8lld calls: %.2f us a call%s; after a write %.2f us%s\n", c.name,
                static_cast<long long>(rows), us, goal(us), fresh, goal(fresh));
}
BENCHMARK(BM_RoutinePerCall)
    ->DenseRange(0, int(std::size(kRoutineCalls)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static std::vector<Measured> statements = menuLists();
    for (Measured& m : heavyStatements())
        statements.push_back(std::move(m));
    for (const Measured& m : statements)
        benchmark::RegisterBenchmark(("BM_ProgramStatement/" + m.name).c_str(),
                                     [&m](benchmark::State& state) { measureStatement(state, m); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

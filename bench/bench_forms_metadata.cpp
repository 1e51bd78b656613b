// The form registry's start-up metadata load on the demo plant (KV_DEMO_PLANT_SIZE: "tiny",
// "medium" (default) or "large") with a form framework of the size of the full program: 600
// forms with captions in two languages and rights on every other one, 60 containers of four
// forms, 150 aliases, 300 call-register rows and 40 styles. Prints the statements the load
// sends and the time of one load (goal: under 100 ms).
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QTemporaryDir>

namespace {

// The user holds no grant directly: AddFormMetadata links it to kGroup through _Users2Groups and
// writes the rights grants for the group alone.
const QString kUser = QStringLiteral("B0000000000000000000000000000001");
const QString kGroup = QStringLiteral("B0000000000000000000000000000002");
const QString kSystemGroup = QStringLiteral("3EDCC491435B4394B1F217E408E85519");

// The user and language of the load; everything else answers nothing.
class BenchApp : public kvtest::NullIkvApp {
public:
    // Matches one of the two lnt_lngID values written for the forms; container captions exist for
    // 1033 only.
    int GetLangID() override { return 1033; }
    QString GetUserID() override { return kUser; }
};

// Builds a 32-character key: the letter, then the number padded with zeros to 31 digits, so
// Id('F', 7) is F, thirty zeros and 7. The letter keeps keys of different kinds apart when their
// numbers are equal.
QString Id(char AKind, int ANumber) {
    return QLatin1Char(AKind) + QStringLiteral("%1").arg(ANumber, 31, 10, QLatin1Char('0'));
}

// Inserts the rows in batches of one statement per table and chunk.
void Insert(sqlclient::Connection& AConn, const QString& AHead, const QStringList& ARows) {
    // mid() stops at the end of the list, so the last chunk may be shorter: 1260 caption rows go
    // out as six statements of 200 and one of 60. An empty list sends nothing. The rows are pasted
    // in as they are, so each must already be a complete, quoted tuple in the column order of
    // AHead.
    for (int i = 0; i < ARows.size(); i += 200)
        AConn.execute(AHead + QStringLiteral(" VALUES ") + ARows.mid(i, 200).join(QLatin1Char(',')));
}

// Needs the tables that createSchema makes. All rows are built in memory first and sent
// afterwards, and they refer to each other by the keys from Id or by the generated names, so both
// must be formed the same way in every loop.
void AddFormMetadata(sqlclient::Connection& AConn) {
    QStringList forms, views, texts, rights, grants, aliases, containers, inner, calls, styles;
    for (int i = 0; i < 600; ++i) {
        const QString id = Id('F', i);
        forms << QStringLiteral("('%1','frmBench%2',%3,'%4',1)")
                     .arg(id)
                     .arg(i)
                     .arg(i % 10 == 0 ? 3 : 1)
                     .arg(kSystemGroup);
        // The form's key serves as the view's own key as well, which gives one view per form.
        views << QStringLiteral("('%1','%1','%2',1)").arg(id, kSystemGroup);
        // The leading 3 marks a form's text and is the same value the rights rows carry in
        // rig_obtID; container captions use 5.
        texts << QStringLiteral("(3,1033,'%1','Bench form %2')").arg(id).arg(i)
              << QStringLiteral("(3,1029,'%1','Formulář %2')").arg(id).arg(i);
        // Three cases arise: form 1 has no right object, form 2 has one without a grant, and form
        // 4 has one granted to kGroup. That makes 300 right objects and 150 grants.
        if (i % 2 == 0) {
            const QString right = Id('R', i);
            rights << QStringLiteral("('%1',3,'%2',1)").arg(right, id);
            if (i % 4 == 0) grants << QStringLiteral("('%1','%2',0,1)").arg(kGroup, right);
        }
    }
    // The highest target is 149 * 3 = 447, so each alias points to a form that exists.
    for (int i = 0; i < 150; ++i)
        aliases << QStringLiteral("('aliasBench%1','frmBench%2')").arg(i).arg(i * 3);
    for (int c = 0; c < 60; ++c) {
        const QString id = Id('C', c);
        containers << QStringLiteral("('%1','cntBench%2',%3,'HideSinglePage=1;RefreshTimer=30',1)")
                          .arg(id)
                          .arg(c)
                          .arg(1 + c % 4);
        texts << QStringLiteral("(5,1033,'%1','Bench container %2')").arg(id).arg(c);
        // The marker %4 stands twice, so f fills both the group name and ctrOrder, while %5 makes
        // the first form the master. Container 2 with f = 3 gives key number 11, frmBench11, group
        // G3, master 0, order 3.
        for (int f = 0; f < 4; ++f)
            inner << QStringLiteral("('%1','%2','frmBench%3','G%4',%5,%4,1)")
                         .arg(Id('I', c * 4 + f), id)
                         .arg((c * 4 + f) % 600)
                         .arg(f)
                         .arg(f == 0 ? 1 : 0);
    }
    // Every third row names a container instead of a form: 64 gives frmBench64, 63 gives
    // cntBench3. The remainder by 60 keeps the container names within those inserted.
    for (int i = 0; i < 300; ++i)
        calls << QStringLiteral("('%1','%2','_fld%3',1)")
                     .arg(Id('K', i), i % 3 ? QStringLiteral("frmBench%1").arg(i)
                                            : QStringLiteral("cntBench%1").arg(i % 60))
                     .arg(i);
    for (int i = 0; i < 40; ++i)
        styles
            << QStringLiteral("('%1','Style%2',%3,0,%4,1)").arg(Id('S', i)).arg(i).arg(i * 4096).arg(i % 2);

    AConn.execute(
        QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usgAdmin) VALUES "
                       "('%1',1,'bench','Bench',0),('%2',2,NULL,'Bench group',0)")
            .arg(kUser, kGroup));
    AConn.execute(
        QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES ('%1','%2',1)")
            .arg(kGroup, kUser));
    Insert(AConn, QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid)"), forms);
    Insert(AConn, QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid)"), views);
    Insert(AConn, QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText)"),
           texts);
    Insert(AConn, QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID,rigValid)"), rights);
    Insert(AConn, QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid)"),
           grants);
    Insert(AConn, QStringLiteral("INSERT INTO _FormAlias (fraAlias,fraForm)"), aliases);
    Insert(AConn, QStringLiteral("INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsProperties,cnsValid)"),
           containers);
    Insert(AConn,
           QStringLiteral(
               "INSERT INTO _ContainerRegister (ctrID,ctr_cnsID,ctrFrmName,ctrGroup,ctrIsMaster,ctrOrder,"
               "ctrValid)"),
           inner);
    Insert(AConn,
           QStringLiteral("INSERT INTO _FormCallRegister (fcrID,fcrFormName,fcrFieldNameEnd,fcrValid)"),
           calls);
    Insert(AConn,
           QStringLiteral(
               "INSERT INTO _StyleRepository (sryID,sryCode,sryBgdColor,sryFgdColor,sryBold,sryValid)"),
           styles);
}

// The comparison is exact and case-sensitive; an unset variable or an unknown word gives the
// medium plant.
schema::DemoPlantSize ChosenSize() {
    const QByteArray name = qgetenv("KV_DEMO_PLANT_SIZE");
    if (name == "tiny") return schema::DemoPlantSize::tiny();
    if (name == "large") return schema::DemoPlantSize::large();
    return schema::DemoPlantSize::medium();
}

// Building the database lies outside the timed loop but is repeated on each call of this function.
// The temporary directory is declared first because it removes the file when it is destroyed, so
// it has to outlive the load.
void BM_FormsStartupLoad(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.sqlite"));
    {
        // The block ends the building connection before the framework opens the same file through
        // its own.
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        schema::generateDemoPlant(*conn, ChosenSize(), 1);
        AddFormMetadata(*conn);
        conn->close();
    }
    kv::SetApp(std::make_shared<BenchApp>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
    kv::DBSys()->Connect(
        QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(file));

    int forms = 0, containers = 0;
    QStringList statements;
    for (auto _ : state) {
        // A new registry per iteration makes each pass load from scratch instead of meeting
        // metadata already held.
        kv::TkvFormsImpl registry;
        registry.LoadMetadata();
        // Reading back the results is kept off the clock.
        state.PauseTiming();
        statements = registry.StartupStatements();
        forms = registry.GetInnerFormCount(QStringLiteral("cntBench0"));
        // A check on the last container rather than a count: the counter shows 60 if cntBench59 is
        // known and 0 otherwise.
        containers = registry.IsContainer(QStringLiteral("cntBench59")) ? 60 : 0;
        // The clock runs again before the registry goes out of scope, so its destruction counts
        // towards the measured time.
        state.ResumeTiming();
    }
    static bool printed = false; // the benchmark runs the function more than once
    if (!printed) {
        printed = true;
        std::printf("statements of the start-up load (%lld):\n", static_cast<long long>(statements.size()));
        for (const QString& s : statements)
            std::printf("  %s\n", qPrintable(s));
    }
    state.counters["statements"] = double(statements.size());
    state.counters["inner_of_first"] = forms;
    state.counters["containers"] = containers;
    kv::SetDB(nullptr);
    kv::SetApp(nullptr);
}
BENCHMARK(BM_FormsStartupLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}

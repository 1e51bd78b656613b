// The rights manager over a large security model: 2,000 users, 300 groups, 20,000 right objects
// in a tree and 200,000 grants (150,000 to groups, 50,000 to users directly), every user in three
// groups. Timed: the manager from its construction to the first painted rights tree (goal: under
// 1 s), and the marks of the other two trees for a newly focused group or user (goal: under
// 50 ms each). Paints are real paint events (the program fails when one never came).
#include "admin/kvRightsForm.h"
#include "bench/BenchPaint.h"
#include "bench/BenchQtMain.h"
#include "bench/BenchSeededServices.h"
#include "controls/tree/kvTreeList.h"
#include "core/app/kvImpl_App.h"
#include "core/services/kvToolsImpl.h"
#include "core/util/kvFormat.h"
#include "data/db/kvImpl_DB.h"
#include "tests/data/meta_SeededDatabase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

// The grant counts multiply out to the totals of the model: 300 groups times 500 and 2,000 users
// times 25. The modulo steps in Model depend on these sizes to keep a subject from getting the
// same right twice, so change them together.
constexpr int kUsers = 2000;
constexpr int kGroups = 300;
constexpr int kRights = 20000;
constexpr int kGroupGrants = 500; // per group
constexpr int kUserGrants = 25;   // per user

// The letter and 31 zero-padded digits give a 32-character id. The letter keeps user 7 and group 7
// apart, which matters because both kinds go into _UsersGroups.
QString Id(char AKind, int ANumber) {
    return QString(QLatin1Char(AKind)) + QStringLiteral("%1").arg(ANumber, 31, 10, QLatin1Char('0'));
}

// Stops the program at the first failed statement, so nothing is timed over a half-filled model.
// The message is cut to 200 characters because one insert can carry a thousand rows.
void Exec(const QString& ASql) {
    if (!kv::DB()->ExecSQL(ASql, false, true)) {
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(ASql.left(200)));
        std::exit(1);
    }
}

// Inserts the rows in statements of a thousand.
void Insert(const QString& AHead, const QStringList& ARows) {
    for (qsizetype i = 0; i < ARows.size(); i += 1000)
        Exec(AHead + ARows.mid(i, 1000).join(QLatin1Char(',')));
}

// The base class is constructed before this body runs, so the inserts and the login can use the
// services. The login comes last, once every row is written.
struct Model : bench::SeededServices {
    Model() {
        QElapsedTimer fill;
        fill.start();
        QStringList users, groups, members, rights, texts, grants;
        for (int g = 0; g < kGroups; ++g)
            groups << QStringLiteral("('%1',2,'Group %2',1)").arg(Id('G', g)).arg(g);
        for (int u = 0; u < kUsers; ++u) {
            users << QStringLiteral("('%1',1,'user%2','User %2',1033,0,1)").arg(Id('U', u)).arg(u);
            // Each user also gets a membership row naming itself, so a user has four rows here:
            // its own and three groups.
            members << QStringLiteral("('%1','%1',1)").arg(Id('U', u));
            // The offsets 0, 101 and 202 stay distinct modulo 300, so the three groups always
            // differ: user 100 lands in groups 100, 201 and 2.
            for (int k = 0; k < 3; ++k)
                members
                    << QStringLiteral("('%1','%2',1)").arg(Id('G', (u * 7 + k * 101) % kGroups), Id('U', u));
        }
        // Right 25 hangs under right 1 and right 110 under right 10. A parent always has a lower
        // number than its child, so its row comes first. The levels hold 10, 100, 1,000 and 10,000
        // rights, and the fifth takes the remaining 8,890.
        for (int r = 0; r < kRights; ++r) {
            // Ten children under each right of the level above.
            const QString parent =
                r < 10 ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(Id('R', r / 10 - 1));
            rights << QStringLiteral("('%1',%2,2,0,1)").arg(Id('R', r), parent);
            texts << QStringLiteral("(2,'%1',1033,'Right %2')").arg(Id('R', r)).arg(r);
        }
        // Steps of 40 over 500 grants span 0 to 19,960, so a group never repeats a right; group 1
        // with k = 2 gets right 117. Every fourth grant is read-only, 125 per group.
        for (int g = 0; g < kGroups; ++g)
            for (int k = 0; k < kGroupGrants; ++k)
                grants << QStringLiteral("('%1','%2',%3,1)")
                              .arg(Id('G', g), Id('R', (g * 37 + k * 40) % kRights))
                              .arg(k % 4 == 0 ? 1 : 0);
        // Steps of 800 over 25 grants stay below 20,000, so these rights are distinct per user
        // too. None is read-only.
        for (int u = 0; u < kUsers; ++u)
            for (int k = 0; k < kUserGrants; ++k)
                grants << QStringLiteral("('%1','%2',0,1)")
                              .arg(Id('U', u), Id('R', (u * 13 + k * 800) % kRights));
        Insert(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName,usgValid) VALUES "), groups);
        Insert(QStringLiteral("INSERT INTO _UsersGroups "
                              "(usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgValid) VALUES "),
               users);
        Insert(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID,u2gValid) VALUES "),
               members);
        Insert(QStringLiteral(
                   "INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigAdmin,rigValid) VALUES "),
               rights);
        Insert(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lntObjectID,lnt_lngID,lntShortText) VALUES "),
               texts);
        Insert(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "),
               grants);
        std::printf("model: %d users, %d groups, %d rights, %lld grants in %lld ms\n", kUsers, kGroups,
                    kRights, static_cast<long long>(grants.size()), static_cast<long long>(fill.elapsed()));
        if (app->Login({QStringLiteral("admin"), QStringLiteral("admin-pw-for-tests"), false, 0}) !=
            kv::lrLoggedIn) {
            std::fprintf(stderr, "FAILED: the administrator did not log in\n");
            std::exit(1);
        }
    }
};

// Built on the first call and shared by both benchmarks. They call it ahead of their loops, which
// keeps the fill out of the timings.
Model& TheModel() {
    static Model model;
    return model;
}

void BM_RightsManagerFirstPaint(benchmark::State& state) {
    TheModel();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto form = std::make_unique<kv::TfrmRights>();
        // Attached before Initialize and show so that the first paint cannot be missed. Declared
        // after the form, it is also destroyed before the viewport it watches.
        bench::PaintCounter paints(form->RightsTree()->viewport());
        form->Initialize(nullptr);
        form->show();
        paints.waitForPaintAfter(0, "rights tree");
        // Manual time is given in seconds. The form is destroyed after this line, so its teardown
        // is not counted.
        state.SetIterationTime(t.elapsed() / 1000.0);
        state.counters["rights"] = form->RightsTree()->NodeCount();
    }
}
BENCHMARK(BM_RightsManagerFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A group, then a user, focused in turn: the marks of the two other trees each time.
void BM_MarksForNewSubject(benchmark::State& state) {
    TheModel();
    auto form = std::make_unique<kv::TfrmRights>();
    form->Initialize(nullptr);
    form->show();
    // A widget receives keyboard focus only in an active window. A failure to activate is merely
    // reported, and the run goes on.
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) std::fprintf(stderr, "the manager did not become active\n");
    kv::TkvTreeList* tree = state.range(0) == 0 ? form->GroupsTree() : form->UsersTree();
    tree->setFocus();
    int next = 0;
    for (auto _ : state) {
        kv::TkvTreeListNode* node = tree->TopNode(next++ % tree->TopCount());
        node->SetFocused(true);
        // Checked straight after the focus change: unless the subject has already followed, the
        // iteration would have timed no switch at all.
        if (form->SubjectKey() != kv::TfrmRights::KeyOf(node)) {
            std::fprintf(stderr, "FAILED: the focused node did not become the subject\n");
            std::exit(1);
        }
    }
    state.SetLabel(state.range(0) == 0 ? "group" : "user");
}
// Argument 0 walks the groups tree and 1 the users tree, each run with a form of its own.
BENCHMARK(BM_MarksForNewSubject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}

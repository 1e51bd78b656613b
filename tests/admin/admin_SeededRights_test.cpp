// The administration windows and actions of a new database are guarded: a user outside the
// administrators, even one in the group that receives every new right, opens none of them, while
// an administrator opens all; a window nobody guards stays open to everyone.
#include "tests/admin/AdminFixture.h"

using namespace kv;
using namespace kvtest;

namespace {

using AdministrationRights = AdminFixture;

} // namespace

TEST_F(AdministrationRights, EveryAdministrationActionAndWindowHasOneRightThatNoGroupHolds) {
    const QList<Guarded> actions = GuardedActions();
    const QList<Guarded> windows = GuardedWindows();
    ASSERT_GE(actions.size(), 7);
    ASSERT_EQ(windows.size(), TPkgInterface::WindowNames().size()) << "one right per window";
    QStringList seen;
    for (const Guarded& g : actions + windows) {
        EXPECT_FALSE(g.RightID.isEmpty()) << g.What.toStdString() << " is unguarded";
        EXPECT_FALSE(seen.contains(g.What)) << g.What.toStdString() << " has two rights";
        seen << g.What;
        EXPECT_TRUE(Rows(Format(QStringLiteral("SELECT ugr_usgID FROM _UsrGrpRights WHERE ugr_rigID=%s"),
                                {VarToQuotedSQL(g.RightID)}))
                        .isEmpty())
            << g.What.toStdString() << " is granted to a group";
    }
}

TEST_F(AdministrationRights, AClerkInEveryGroupOpensNoneAndTheAdministratorAll) {
    struct Case {
        const char* Login;
        QString Password;
        bool Admin;
    };
    const Case cases[] = {{"clerk", QStringLiteral("clerk-pw"), false}, {"admin", kAdminPassword, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Login);
        LogIn(QString::fromLatin1(c.Login), c.Password);
        EXPECT_EQ(app->IsAdmin(), c.Admin);
        const int level = c.Admin ? kvRightFull : kvRightNone;
        for (const Guarded& g : GuardedActions() + GuardedWindows())
            EXPECT_EQ(app->GetRightLevel(g.RightID, false), level) << g.What.toStdString();
        for (const QString& name : TPkgInterface::WindowNames())
            EXPECT_EQ(forms->HasAccess(name, true), c.Admin) << name.toStdString();
        // A window of the domain nobody guards stays open to both.
        EXPECT_TRUE(forms->HasAccess(QStringLiteral("frmUOM"), true));
        AppSocket()->RegisterForms(nullptr);
        forms.reset();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

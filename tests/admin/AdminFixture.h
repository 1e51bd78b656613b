#pragma once
// A copy of the seeded embedded database with the real application, database and form services,
// a clerk outside the administrators (in the default group and the group that receives every new
// right) and helpers that read rows and log in.
#include "admin/kvAdminModule.h"
#include "core/app/kvImpl_App.h"
#include "core/services/kvToolsImpl.h"
#include "core/util/kvFormat.h"
#include "core/util/kvPasswords.h"
#include "core/util/kvSqlLiterals.h"
#include "data/db/kvImpl_DB.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/data/DataSet.h"
#include "tests/data/db_TestSupport.h"
#include "tests/data/meta_SeededDatabase.h"

#include <gtest/gtest.h>

namespace kvtest {

using namespace kv;

inline const QString kAdminPassword = QStringLiteral("admin-pw-for-tests");
inline const QString kClerk = QStringLiteral("AB000000000000000000000000000001");
inline const QString kDefaultGroup = QStringLiteral("3EF2562327A846F597B1104824A5417E");
inline const QString kAllRightsGroup = QStringLiteral("AA736EA763454ABD925A7CDC2A2FF32C");

// One guarded thing: what it is and the right object that guards it.
struct Guarded {
    QString What;
    QString RightID;
};

class AdminFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_shared<TkvAppImpl>();
        SetApp(app);
        SetTools(std::make_shared<TkvToolsImpl>());
        SetDB(std::make_shared<TkvDBImpl>());
        DBSys()->Connect(seeded.ConnectionString());
        app->Hooks.ShowMessage = [this](const QString& AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return int(mrOk);
        };
        app->SetIniDir(seeded.Path() + QStringLiteral(".ini/"));
        Exec(
            Format(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,"
                                  "usgAdmin,usgPass) VALUES (%s,1,'clerk','Clerk',1033,0,%s)"),
                   {VarToQuotedSQL(kClerk), VarToQuotedSQL(MakePasswordDigest(QStringLiteral("clerk-pw")))}));
        Exec(Format(
            QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES (%s,%s),(%s,%s)"),
            {VarToQuotedSQL(kDefaultGroup), VarToQuotedSQL(kClerk), VarToQuotedSQL(kAllRightsGroup),
             VarToQuotedSQL(kClerk)}));
    }
    void TearDown() override {
        if (AppSocket()) AppSocket()->RegisterForms(nullptr);
        forms.reset();
        SetApp(nullptr);
        SetDB(nullptr);
        SetTools(nullptr);
    }
    void Exec(const QString& ASql) { ASSERT_TRUE(DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    QList<QStringList> Rows(const QString& ASql) {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
        ds->open();
        QList<QStringList> rows;
        for (; !ds->eof(); ds->next()) {
            QStringList row;
            for (int i = 0; i < ds->fieldCount(); ++i)
                row << ds->field(i)->asString();
            rows << row;
        }
        return rows;
    }
    // Every administration action with the right objects of type 6 that guard it.
    QList<Guarded> GuardedActions() {
        QList<Guarded> list;
        for (const QStringList& row :
             Rows(QStringLiteral("SELECT A.actExtInfo,R.rigID FROM _Actions A LEFT JOIN _RightObjects R ON "
                                 "R.rigObjectID=A.actID AND R.rig_obtID=6 AND R.rigValid<>0 WHERE "
                                 "A.actExtInfo LIKE 'ADMN.%' AND A.actValid<>0")))
            list << Guarded{row[0], row[1]};
        return list;
    }
    // Every administration window with the right objects of type 3 that guard its form.
    QList<Guarded> GuardedWindows() {
        QList<Guarded> list;
        for (const QString& name : TPkgInterface::WindowNames()) {
            const QList<QStringList> rows = Rows(
                Format(QStringLiteral(
                           "SELECT R.rigID FROM _Forms F INNER JOIN _RightObjects R ON R.rigObjectID=F.frmID "
                           "AND R.rig_obtID=3 AND R.rigValid<>0 WHERE F.frmName=%s AND F.frmValid<>0"),
                       {VarToQuotedSQL(name)}));
            if (rows.isEmpty()) list << Guarded{name, QString()};
            for (const QStringList& row : rows)
                list << Guarded{name, row[0]};
        }
        return list;
    }
    void LogIn(const QString& AName, const QString& APassword) {
        ASSERT_EQ(app->Login({AName, APassword, false, 0}), lrLoggedIn);
        forms = std::make_unique<TkvFormsImpl>();
        AppSocket()->RegisterForms(forms.get());
        forms->LoadMetadata();
    }

    SeededDatabase seeded;
    std::shared_ptr<TkvAppImpl> app;
    std::unique_ptr<TkvFormsImpl> forms;
    QStringList messages;
    ScriptedAnswerer boxes;
};

} // namespace kvtest

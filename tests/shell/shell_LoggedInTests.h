#pragma once
// Tests with the administrator logged in on a fresh database (the seeded one, or the tiny demo plant
// generated into it), and the messages the forms framework would show caught instead while they run.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "shell/kvStartup.h"
#include "shell/shell_TestSupport.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>

namespace shelltest {

// On the demo plant.
class DemoPlantTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

// On the seeded database, connected with nobody logged in yet, with a new application object (its
// module list as a new run of the program has it).
class ConnectedSeededDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        kv::SetUpApplicationObject();
        db = FreshDatabase(dir.path());
        ConnectTo(db);
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

// The same with the administrator logged in.
class SeededDatabaseTest : public ConnectedSeededDatabaseTest {
protected:
    void SetUp() override {
        ConnectedSeededDatabaseTest::SetUp();
        ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 0}), 0);
    }
    void Exec(const QString& ASql) { ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
};

} // namespace shelltest

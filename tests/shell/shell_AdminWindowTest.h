#pragma once
// A test of the main window as the administrator meets it after logging in: a fresh database, the
// window shown, every prompt answered and kept; optionally the forms' own messages kept too.
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

class AdminWindowTest : public ::testing::Test {
protected:
    explicit AdminWindowTest(bool AKeepFormsMessages = false) : m_keepFormsMessages(AKeepFormsMessages) {}
    void SetUp() override {
        EnsureServices();
        kv::SetUpApplicationObject();
        db = FreshDatabase(dir.path());
        ConnectTo(db);
        EXPECT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 1033}), 0);
        prompts = std::make_unique<Prompts>();
        if (m_keepFormsMessages) kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        main = ShowMainWindow();
    }
    void TearDown() override {
        if (main) main->close();
        main.reset();
        prompts.reset();
        if (m_keepFormsMessages) kv::SetFormsMessageHook(nullptr);
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;

private:
    bool m_keepFormsMessages;
};

} // namespace shelltest

#pragma once
// A test on a fresh copy of the tiny demo plant with the administrator logged in, and the messages
// the forms framework would show caught instead while it runs.
#include "forms/registry/kvFormsMessages.h"
#include "shell/shell_TestSupport.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>

namespace shelltest {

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

} // namespace shelltest

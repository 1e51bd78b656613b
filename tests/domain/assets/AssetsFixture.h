#pragma once
// The machinery windows as a user meets them: logged in as the administrator on a fresh embedded
// database with the tiny demo plant, the main window shown, forms opened from their actions.
#include "shell/kvMain.h"
#include "shell/shell_TestSupport.h"
#include "shell/shell_UserCommands.h"

#include <gtest/gtest.h>
#include <memory>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace kv {
class TfrmProdLineViewer;
class TkvParams;
class TkvTreeListNode;
} // namespace kv

namespace assetstest {

class AssetsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs after the login, before the main window reads the forms' metadata.
    virtual void BeforeMainWindow() {}
    // The language the administrator logs in with (0: the plant's default).
    virtual int Language() const { return 0; }

    // The machinery tree from its main action (a form the user opens), or called by a form with
    // AParams (as a picker is).
    kv::TfrmProdLineViewer* OpenMachineTree();
    kv::TfrmProdLineViewer* CallMachineTree(kv::TkvParams* AParams);
    // One column of a query's rows as text.
    QStringList Column(const QString& ASql);
    QString Value(const QString& ASql) { return Column(ASql).value(0); }
    // The codes of the tree's top nodes, in order.
    QStringList TopCodes(kv::TfrmProdLineViewer* AViewer);
    QString FocusedCode(kv::TfrmProdLineViewer* AViewer);
    void Shot(QWidget* AWidget, const QString& AName);

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<shelltest::Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
};

} // namespace assetstest

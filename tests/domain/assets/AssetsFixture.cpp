/*
 * Runs the main window for the tests: logs in to a fresh demo plant, opens machinery trees in the
 * window and reads back what the database and the trees hold. SetUp prepares the message hook and
 * the prompts before the window appears, so both are in place for whatever it reports while
 * opening. TearDown goes the other way and closes the window while prompts and hook still stand,
 * since closing may ask a question. Openers return null when no tree came up, which the calling
 * test has to check.
 */
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace assetstest {

void AssetsFixture::SetUp() {
    db = shelltest::LoginToFreshDemoPlant(dir.path(), Language());
    // A failed login leaves SetUp here with main still null, which is why TearDown tests main
    // before it touches the window.
    ASSERT_FALSE(db.isEmpty());
    BeforeMainWindow();
    // The hook captures this fixture, so it must be taken out again before the fixture is
    // destroyed.
    kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    prompts = std::make_unique<shelltest::Prompts>();
    main = shelltest::ShowMainWindow();
}

void AssetsFixture::TearDown() {
    if (main) {
        // What the machinery trees keep per user goes, so that every test opens them afresh.
        QStringList sections;
        // The section names come from the open viewers, so they are gathered before the close
        // takes those away.
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* tree = qobject_cast<kv::TfrmProdLineViewer*>(window->widget()))
                sections << tree->GetSettingsSection();
        prompts->answer = kv::mrYes;
        main->close();
        QApplication::processEvents();
        main.reset();
        // Written after the window is gone, so that nothing a tree stores while closing can
        // outlive the reset.
        for (const QString& section : sections)
            for (const char* key : {"StructValue", "LookupKeyValue", "RootValue"})
                kv::Tools()->WriteIniValue(section, QString::fromLatin1(key), QString(), QString());
    }
    prompts.reset();
    kv::SetFormsMessageHook(nullptr);
}

kv::TfrmProdLineViewer* AssetsFixture::OpenMachineTree() {
    shelltest::ClickMainMenuEntry(main->MainMenu(), QStringLiteral("actMachineTree"));
    // A fatal assertion inside the helper leaves only the helper, so the failure has to be looked
    // for here.
    if (HasFatalFailure()) return nullptr;
    QTest::qWait(20);
    auto* viewer =
        qobject_cast<kv::TfrmProdLineViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwMachineTree")));
    if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 900, 480);
    return viewer;
}

kv::TfrmProdLineViewer* AssetsFixture::CallMachineTree(kv::TkvParams* AParams) {
    // As the form-call service opens a called form.
    kv::TkvFormCreationInfo& creation = *kv::FormsSys()->GetCreationInfo();
    creation.InCall = true;
    {
        // Resets the flag even if opening throws; otherwise later forms would open as called ones.
        kvp::ScopeExit endCall([&] { creation.InCall = false; });
        kv::Forms()->OpenForm(QStringLiteral("vwMachineTree"), AParams);
    }
    QTest::qWait(20);
    // A called form is a new instance of its own name: the newest machinery tree is the one.
    kv::TfrmProdLineViewer* viewer = nullptr;
    // The loop runs on past a match: with trees opened as A, then B, it ends on B.
    for (QMdiSubWindow* window : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* tree = qobject_cast<kv::TfrmProdLineViewer*>(window->widget())) viewer = tree;
    if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 900, 480);
    return viewer;
}

QStringList AssetsFixture::Column(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QStringList values;
    // A query without rows gives an empty list, from which Value makes an empty string.
    for (; !rows->eof(); rows->next())
        values << rows->field(0)->asString();
    return values;
}

QStringList AssetsFixture::TopCodes(kv::TfrmProdLineViewer* AViewer) {
    QStringList codes;
    kv::TkvTreeList* tree = AViewer->TreeList();
    const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"), -1);
    for (int i = 0; i < tree->TopCount(); ++i)
        codes << tree->TopNode(i)->Values(column).toString();
    return codes;
}

QString AssetsFixture::FocusedCode(kv::TfrmProdLineViewer* AViewer) {
    kv::TkvTreeListNode* node = AViewer->TreeList()->FocusedNode();
    const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"), -1);
    // With no node focused the result is an empty string.
    return node ? node->Values(column).toString() : QString();
}

void AssetsFixture::Shot(QWidget* AWidget, const QString& AName) {
    QTest::qWait(30);
    shelltest::Screenshot(AWidget, AName);
}

} // namespace assetstest

// The record commands of two open windows as a user meets them: the window in front keeps the
// states of its own record while the other one goes on updating its bar behind it, and bringing
// a window to the front shows that window's states again.
#include "shell_TestSupport.h"

#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/grid/RecordView.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

class ActiveFormCommands : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        prompts = std::make_unique<Prompts>();
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        main = ShowMainWindow();
    }
    void TearDown() override {
        prompts->answer = kv::mrNo; // a record left inserted is dropped without saving
        if (main) main->close();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
    }
    QMdiSubWindow* Open(const char* AAction) {
        main->ExecuteAction(QString::fromLatin1(AAction));
        QTest::qWait(50);
        return main->MdiArea()->activeSubWindow();
    }
    // The record commands on the window's own bar as the user sees them: "name:enabled" of each
    // shown button.
    static QStringList Commands(QMdiSubWindow* AWindow) {
        QStringList states;
        for (QToolBar* bar : AWindow->widget()->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                for (const char* name :
                     {"actNew", "actSave", "actCancel", "actDelete", "actFirst", "actLast"})
                    if (a->objectName() == QStringLiteral("tb_") + QLatin1String(name) && a->isVisible())
                        states << QLatin1String(name) +
                                      (a->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
        return states;
    }
    // Clicks the window's title bar, as a user brings the window to the front.
    void ClickInto(QMdiSubWindow* AWindow) {
        QTest::mouseClick(AWindow, Qt::LeftButton, {}, QPoint(AWindow->width() / 2, 8));
        QTest::qWait(50);
        EXPECT_EQ(main->MdiArea()->activeSubWindow(), AWindow);
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
};

TEST_F(ActiveFormCommands, TheWindowInFrontKeepsItsOwnStatesWhileAnotherUpdatesBehindIt) {
    QMdiSubWindow* documents = Open("actDocuments");
    ASSERT_NE(documents, nullptr) << messages.join(u'|').toStdString();
    // Opened, the documents' bar offers what a list with nothing edited allows, at once.
    const QStringList browsing = Commands(documents);
    EXPECT_TRUE(browsing.contains(QStringLiteral("actSave:off"))) << browsing.join(u' ').toStdString();
    EXPECT_TRUE(browsing.contains(QStringLiteral("actCancel:off"))) << browsing.join(u' ').toStdString();
    QMdiSubWindow* units = Open("actUOM");
    ASSERT_TRUE(units && units != documents) << messages.join(u'|').toStdString();
    auto* unitsView = units->widget()->findChild<kvgrid::RecordView*>();
    ASSERT_NE(unitsView, nullptr);
    documents->move(units->x() + 160, units->y() + 60); // both in sight, the documents behind

    // A new unit begun with Insert: saving and cancelling are what the unit's bar offers now.
    unitsView->setFocus();
    QTest::keyClick(unitsView, Qt::Key_Insert);
    QTest::qWait(50);
    ASSERT_TRUE(unitsView->dataSet()->isEditingOrInserting());
    const QStringList inserting = Commands(units);
    EXPECT_TRUE(inserting.contains(QStringLiteral("actSave:on"))) << inserting.join(u' ').toStdString();
    EXPECT_TRUE(inserting.contains(QStringLiteral("actCancel:on"))) << inserting.join(u' ').toStdString();
    EXPECT_EQ(Commands(documents), browsing)
        << Commands(documents).join(u' ').toStdString() << " / " << browsing.join(u' ').toStdString();

    // The documents behind update their bar on their own timer; the unit's bar stays as it was.
    QTest::qWait(700);
    EXPECT_EQ(Commands(units), inserting);
    EXPECT_EQ(Commands(documents), browsing)
        << Commands(documents).join(u' ').toStdString() << " / " << browsing.join(u' ').toStdString();
    Screenshot(main.get(), QStringLiteral("active_form_commands_inserting_in_front"));

    // Brought to the front, the documents show their own states; the unit's insert stays open
    // behind them and its bar with it.
    ClickInto(documents);
    QTest::qWait(300);
    EXPECT_EQ(Commands(documents), browsing)
        << Commands(documents).join(u' ').toStdString() << " / " << browsing.join(u' ').toStdString();
    EXPECT_EQ(Commands(units), inserting);
    EXPECT_TRUE(unitsView->dataSet()->isEditingOrInserting());
    Screenshot(main.get(), QStringLiteral("active_form_commands_documents_in_front"));

    // Back to the unit: the command a user clicks acts on the unit's new record.
    ClickInto(units);
    QToolButton* cancel = nullptr;
    for (QToolBar* bar : units->widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String("tb_actCancel"))
                cancel = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_TRUE(cancel && cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(unitsView->dataSet()->isEditingOrInserting());
    EXPECT_TRUE(Commands(units).contains(QStringLiteral("actSave:off")));
    EXPECT_EQ(Commands(documents), browsing)
        << Commands(documents).join(u' ').toStdString() << " / " << browsing.join(u' ').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

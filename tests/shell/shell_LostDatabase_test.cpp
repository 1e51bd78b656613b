// The database file damaged under the running program while a user works in the documents
// viewer: the program stays up, the loss is told once through the lost-connection notice and the
// caption, and no raw database error reaches the user on the actions that follow.
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace shelltest;

namespace {

class ShellLostDatabase : public DemoPlantTest {};

TEST_F(ShellLostDatabase, ADamagedFileIsOneNoticeAndTheProgramStaysUp) {
    struct Case {
        const char* what;
        void (*damage)(const QString& AFile);
        // A removed file stays readable through the handles already open: the program may go on
        // on them, or tell the loss once.
        bool mayGoOn = false;
    };
    const Case cases[] = {
        {"cut short", [](const QString& AFile) { QFile(AFile).resize(8192); }},
        {"emptied", [](const QString& AFile) { QFile(AFile).resize(0); }},
        {"overwritten",
         [](const QString& AFile) {
             QFile f(AFile);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray noise(int(f.size()), '\x5a');
             f.write(noise);
         }},
        {"removed", [](const QString& AFile) { QFile::remove(AFile); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damage != cases[0].damage) {
            db = LoginToFreshDemoPlant(dir.path());
            ASSERT_FALSE(db.isEmpty());
        }
        messages.clear();
        Prompts prompts;
        QStringList notices;
        auto main = ShowMainWindow();
        main->StartNotice = [&notices](const QStringList& AArguments) {
            notices << AArguments.join(QLatin1Char(' '));
            return true;
        };
        ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                         QStringLiteral("actDocuments")});
        QApplication::processEvents();
        QWidget* documents = kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments"));
        ASSERT_NE(documents, nullptr);

        c.damage(db);
        // The user goes on: refresh, the end of the list, another window from the menu.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : documents;
        QTest::keyClick(focus, Qt::Key_F5);
        QApplication::processEvents();
        if (QWidget* now = QApplication::focusWidget())
            QTest::keyClick(now, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        main->ExecuteAction(QStringLiteral("actMachineTree"));
        QApplication::processEvents();
        QTest::qWait(50);

        if (c.mayGoOn && notices.isEmpty()) {
            EXPECT_FALSE(main->windowTitle().contains(QStringLiteral("DISCONNECTED")));
        } else {
            EXPECT_EQ(notices.size(), 1) << notices.join(u'|').toStdString();
            EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("DISCONNECTED")))
                << main->windowTitle().toStdString();
        }
        EXPECT_TRUE(main->isVisible());
        for (const QString& text : prompts.texts + messages)
            EXPECT_FALSE(text.contains(QStringLiteral("malformed"), Qt::CaseInsensitive) ||
                         text.contains(QStringLiteral("not a database"), Qt::CaseInsensitive) ||
                         text.contains(QStringLiteral("disk image"), Qt::CaseInsensitive))
                << text.toStdString();
        Screenshot(main.get(),
                   QStringLiteral("lost_database_") + QString::fromLatin1(c.what).replace(u' ', u'_'));
        main->close();
        main.reset();
        QApplication::processEvents();
    }
}

} // namespace

// What a user meets in the first minutes, driven as the user does: logging in with Enter, new
// windows and Window > Cascade, the Edit menu on a grid and on a cell, the SQL monitor.
#include "shell_AdminWindowTest.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/statusbar/kvStatusBar.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvMsgDialog.h"
#include "data/db/kvImpl_DBTrace.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "shell/kvMain.h"
#include "shell/kvSplash.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// Enter and keypad Enter in the password field log in (the login page is no dialog, so no default
// button answers Enter by itself): keypad Enter sends a wrong password, which is refused, then
// Enter the right one.
TEST(ShellLoginKeys, EnterAndKeypadEnterLogIn) {
    EnsureServices();
    QTemporaryDir dir;
    const QString db = FreshDatabase(dir.path());
    Prompts prompts;
    int waits = 0;
    kv::TkvStartOptions options;
    options.Arguments = {QStringLiteral("Didizivuraz")};
    options.DbIniFile = WriteDbIni(dir.path(), QStringLiteral("file:") + db);
    options.OnSplash = [&](kv::TfrmSplash* ASplash) {
        ASplash->OnWaiting = [&, ASplash] {
            ++waits;
            if (waits == 1) {
                ASplash->edUserName->clear();
                QTest::keyClicks(ASplash->edUserName, QStringLiteral("admin"));
                QTest::keyClicks(ASplash->edPassword, QStringLiteral("not-the-password"));
                QTest::keyClick(ASplash->edPassword, Qt::Key_Enter, Qt::KeypadModifier);
            } else if (waits == 2) {
                ASplash->edPassword->clear();
                QTest::keyClicks(ASplash->edPassword, kAdminPassword);
                Screenshot(ASplash, QStringLiteral("login_by_enter"));
                QTest::keyClick(ASplash->edPassword, Qt::Key_Return);
            } else {
                QTest::mouseClick(ASplash->btnCancel, Qt::LeftButton);
            }
        };
    };
    std::unique_ptr<kv::TfrmBaseMain> main = kv::RunApplication(options);
    ASSERT_TRUE(main) << prompts.texts.join(QStringLiteral(" | ")).toStdString() << " waits " << waits;
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(prompts.texts.size(), 1) << prompts.texts.join(QStringLiteral(" | ")).toStdString();
    main->close();
}

// A window's title as the desktop's title bar shows it: Qt appends an application display name,
// when one was given, to every top-level window's title that does not end with it already.
QString DesktopTitle(const QWidget* AWindow) {
    const QString name = QCoreApplication::applicationName();
    // Without a display name of its own, Qt's display name follows the application's name.
    QCoreApplication::setApplicationName(name + QStringLiteral("-probe"));
    const bool displayNameGiven =
        QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    QString title = AWindow->windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    if (displayNameGiven && !title.endsWith(display))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + display;
    return title;
}

class ShellFirstMinutes : public AdminWindowTest {
protected:
    kv::TfrmSingleGrid* Open(const char* AAction, const char* AForm) {
        main->ExecuteAction(QString::fromLatin1(AAction));
        QApplication::processEvents();
        return qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QString::fromLatin1(AForm)));
    }
    QAction* MainAction(const char* AName) {
        kv::TkvActionInfoEx* info = main->FindActionInfo(QString::fromLatin1(AName));
        return info ? info->Action : nullptr;
    }
    // Lets the idle update set the states of the main window's actions.
    static void Idle() { QTest::qWait(120); }
};

// New windows open inside the visible area, one below the other from the top-left corner, with
// their designed size or the stored one made to fit; Cascade lines them up keeping their sizes.
TEST_F(ShellFirstMinutes, NewWindowsCascadeInsideTheAreaAndCascadeKeepsTheirSizes) {
    // Windows left in normal state (a first window opens maximized until the user restores one).
    kv::Tools()->WriteIniValues(QStringLiteral("ApplicationLook"), {QStringLiteral("WindowState")}, {0},
                                kv::App()->GetUserIniFile());
    // A stored placement far outside the area and larger than it.
    kv::Tools()->WriteIniValues(
        QStringLiteral("frmTranType"),
        {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")},
        {4000, 3000, 620, 5000}, kv::App()->GetUserIniFile());
    const std::pair<const char*, const char*> lists[] = {
        {"actUOM", "frmUOM"}, {"actPriorityReg", "frmPriorityReg"}, {"actTranType", "frmTranType"}};
    QMdiArea* area = main->MdiArea();
    const QRect visible = area->viewport()->rect();
    QList<QMdiSubWindow*> windows;
    for (const auto& [action, form] : lists) {
        kv::TfrmSingleGrid* opened = Open(action, form);
        ASSERT_NE(opened, nullptr) << form;
        windows << qobject_cast<QMdiSubWindow*>(opened->parentWidget());
    }
    for (int i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(i);
        const QRect g = windows[i]->geometry();
        EXPECT_TRUE(visible.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
        EXPECT_GE(g.width(), 400);
        EXPECT_GE(g.height(), 300);
        if (i > 0) {
            EXPECT_GT(g.x(), windows[i - 1]->x());
            EXPECT_GT(g.y(), windows[i - 1]->y());
        }
    }
    EXPECT_EQ(windows.first()->pos(), QPoint(0, 0));
    // The stored size, cut to the area's height rather than running past it.
    EXPECT_EQ(windows.last()->width(), 620);
    EXPECT_EQ(windows.last()->height(), visible.height() - windows.last()->y());

    // Window > Cascade (the menu's action as the user clicks it), twice: the sizes stay.
    windows[1]->resize(520, 360);
    QList<QSize> sizes;
    for (QMdiSubWindow* w : windows)
        sizes << w->size();
    QAction* cascade = MainAction("actWindowCascade");
    ASSERT_NE(cascade, nullptr);
    cascade->trigger();
    cascade->trigger();
    QApplication::processEvents();
    for (int i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i]->size(), sizes[i]) << i;
        EXPECT_TRUE(visible.contains(windows[i]->geometry())) << i;
    }
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("windows_cascaded"));
}

// A window opened while the others are maximized is maximized as they are and fills the area,
// whatever place it stored as a normal window; restored by Window > Cascade, it has that size.
TEST_F(ShellFirstMinutes, AWindowOpenedAmongMaximizedOnesFillsTheAreaAndKeepsItsStoredSize) {
    kv::Tools()->WriteIniValues(
        QStringLiteral("frmPriorityReg"),
        {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"), QStringLiteral("Height")},
        {10, 10, 600, 300}, kv::App()->GetUserIniFile());
    QMdiArea* area = main->MdiArea();
    kv::TfrmSingleGrid* first = Open("actUOM", "frmUOM");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->parentWidget()->isMaximized()) << "a first window opens maximized";
    kv::TfrmSingleGrid* second = Open("actPriorityReg", "frmPriorityReg");
    ASSERT_NE(second, nullptr);
    auto* window = qobject_cast<QMdiSubWindow*>(second->parentWidget());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->geometry(), area->viewport()->rect()) << "the whole area, no blank band";
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("window_opened_among_maximized"));

    Idle();
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actWindowMenu"), QStringLiteral("actWindowCascade")});
    QApplication::processEvents();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->size(), QSize(600, 300)) << "the stored size";
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("window_opened_among_maximized_restored"));
}

// Window > Tile horizontally stacks the windows one above another across the whole area; Tile
// vertically sets them side by side down its whole height (both were one and the same grid).
TEST_F(ShellFirstMinutes, TileHorizontallyStacksTheWindowsAndTileVerticallySetsThemSideBySide) {
    const std::pair<const char*, const char*> lists[] = {
        {"actUOM", "frmUOM"}, {"actPriorityReg", "frmPriorityReg"}, {"actTranType", "frmTranType"}};
    QMdiArea* area = main->MdiArea();
    QList<QMdiSubWindow*> windows;
    for (const auto& [action, form] : lists) {
        kv::TfrmSingleGrid* opened = Open(action, form);
        ASSERT_NE(opened, nullptr) << form;
        windows << qobject_cast<QMdiSubWindow*>(opened->parentWidget());
    }
    const QSize visible = area->viewport()->size();
    struct Case {
        const char* entry;
        Qt::Orientation orientation;
    };
    for (const Case& c :
         {Case{"actWindowTileHoriz", Qt::Horizontal}, Case{"actWindowTileVert", Qt::Vertical}}) {
        SCOPED_TRACE(c.entry);
        ClickMenuPath(main->MainMenu(), {QStringLiteral("actWindowMenu"), QString::fromLatin1(c.entry)});
        QApplication::processEvents();
        int along = 0; // where the next window must begin
        for (QMdiSubWindow* w : windows) {
            const QRect g = w->geometry();
            EXPECT_FALSE(w->isMaximized());
            if (c.orientation == Qt::Horizontal) {
                EXPECT_EQ(g.left(), 0);
                EXPECT_EQ(g.width(), visible.width());
                EXPECT_EQ(g.top(), along);
                EXPECT_NEAR(g.height(), visible.height() / 3, 1);
                along = g.bottom() + 1;
            } else {
                EXPECT_EQ(g.top(), 0);
                EXPECT_EQ(g.height(), visible.height());
                EXPECT_EQ(g.left(), along);
                EXPECT_NEAR(g.width(), visible.width() / 3, 1);
                along = g.right() + 1;
            }
        }
        EXPECT_EQ(along, c.orientation == Qt::Horizontal ? visible.height() : visible.width());
        QTest::qWait(20);
        Screenshot(main.get(), c.orientation == Qt::Horizontal ? QStringLiteral("windows_tiled_horizontally")
                                                               : QStringLiteral("windows_tiled_vertically"));
    }
}

// Edit > Copy and Ctrl+C copy the grid's focused row; in a cell editor the Edit menu works on
// the text; what the focused widget cannot do is disabled.
TEST_F(ShellFirstMinutes, TheEditMenuActsOnTheFocusedGridOrCell) {
    kv::TfrmSingleGrid* form = Open("actUOM", "frmUOM");
    ASSERT_NE(form, nullptr);
    kv::TkvGridDBTableView* view = form->View();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_End); // the name column
    Idle();
    QAction* copy = MainAction("actEditCopy");
    QAction* paste = MainAction("actEditPaste");
    QAction* selectAll = MainAction("actEditSelectAll");
    ASSERT_TRUE(copy && paste && selectAll);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_FALSE(MainAction("actEditCut")->isEnabled());
    QGuiApplication::clipboard()->clear();
    copy->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Hour")))
        << QGuiApplication::clipboard()->text().toStdString();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Piece"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Piece")))
        << QGuiApplication::clipboard()->text().toStdString();

    // In the cell editor: select all and copy the cell's text, paste it back over it.
    QTest::keyClick(view, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    Idle();
    EXPECT_TRUE(paste->isEnabled());
    selectAll->trigger();
    Idle();
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Piece"));
    EXPECT_TRUE(MainAction("actEditCut")->isEnabled());
    QTest::keyClick(editor, Qt::Key_End);
    paste->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("PiecePiece"));
    QTest::keyClick(editor, Qt::Key_Escape);
}

// The SQL monitor is ticked while on, says in the status bar where its log goes (the user's log
// folder) and writes the statements there, not beside the program.
TEST_F(ShellFirstMinutes, TheSqlMonitorShowsItIsOnAndWhereItsLogGoes) {
    QAction* monitor = MainAction("actMonitorSql");
    ASSERT_NE(monitor, nullptr);
    const QString log = kv::TkvSQLTrace::UserLogFolder() + QStringLiteral("sql.log");
    QFile::remove(log);
    monitor->trigger();
    EXPECT_TRUE(monitor->isChecked());
    const QString status = main->StatusBar()->Panel(1)->Text();
    EXPECT_TRUE(status.contains(QDir::toNativeSeparators(log))) << status.toStdString();
    EXPECT_TRUE(monitor->toolTip().contains(QDir::toNativeSeparators(log)));
    ASSERT_NE(Open("actUOM", "frmUOM"), nullptr);
    EXPECT_TRUE(QFileInfo::exists(log));
    EXPECT_FALSE(QFileInfo::exists(kv::App()->GetAppDir() + QStringLiteral("/sql.log")));
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("sql_monitor_on"));
    monitor->trigger();
    EXPECT_FALSE(monitor->isChecked());
    EXPECT_TRUE(main->StatusBar()->Panel(1)->Text().isEmpty());
    QFile::remove(log);
    QFile::remove(kv::TkvSQLTrace::UserLogFolder() + QStringLiteral("sqlScript.log"));
}

// F1 in a grid opens the help of the focused column; System information works on the active
// window and tells why it is off without one.
TEST_F(ShellFirstMinutes, F1InAGridAndSystemInformationHelpTheUser) {
    QAction* info = MainAction("actSystemInfo");
    ASSERT_NE(info, nullptr);
    Idle();
    EXPECT_FALSE(info->isEnabled());
    EXPECT_TRUE(info->toolTip().contains(QStringLiteral("open a window first")))
        << info->toolTip().toStdString();
    kv::TfrmSingleGrid* form = Open("actUOM", "frmUOM");
    ASSERT_NE(form, nullptr);
    form->View()->setFocus();
    QTest::keyClick(form->View(), Qt::Key_Right);
    Idle();
    EXPECT_TRUE(info->isEnabled());
    EXPECT_FALSE(info->toolTip().contains(QStringLiteral("open a window first")));

    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened << QString::fromLatin1(w->metaObject()->className());
            Screenshot(w, QStringLiteral("help_") + QString::number(opened.size()));
            w->close();
        }
    });
    closer.start(100);
    QTest::keyClick(form->View(), Qt::Key_F1);
    QTest::qWait(50);
    info->trigger();
    QTest::qWait(50);
    closer.stop();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("kv::TfrmHelpForm"), QStringLiteral("kv::TfrmSystemInfo")}));
}

// The settings dialog's page list shows every entry whole.
TEST_F(ShellFirstMinutes, TheSettingsPageListShowsItsEntriesWhole) {
    QAction* settings = MainAction("actConfig");
    ASSERT_NE(settings, nullptr);
    QStringList clipped;
    bool seen = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        seen = true;
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
        if (tree)
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = tree->topLevelItem(i);
                const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
                if (tree->visualItemRect(item).width() < needed || tree->viewport()->width() < needed)
                    clipped << item->text(0);
            }
        Screenshot(dialog, QStringLiteral("settings_pages"));
        dialog->close();
    });
    closer.start(100);
    settings->trigger();
    closer.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral(", ")).toStdString();
}

// With the application named as the program names it: a maximized form puts its caption into the
// main window's title, which names the program once; the small message boxes' titles fit them
// whole, the window buttons beside them.
TEST_F(ShellFirstMinutes, TitlesNameTheProgramOnceAndSmallMessageBoxesShowTheirsWhole) {
    const QString testName = QCoreApplication::applicationName();
    const QString testOrganization = QCoreApplication::organizationName();
    const QString testVersion = QCoreApplication::applicationVersion();
    kvp::ScopeExit restoreNames([&] {
        QCoreApplication::setApplicationName(testName);
        QCoreApplication::setOrganizationName(testOrganization);
        QCoreApplication::setApplicationVersion(testVersion);
    });
    kv::NameApplication();

    kv::Tools()->WriteIniValues(QStringLiteral("ApplicationLook"), {QStringLiteral("WindowState")}, {2},
                                kv::App()->GetUserIniFile());
    kv::TfrmSingleGrid* form = Open("actUOM", "frmUOM");
    ASSERT_NE(form, nullptr);
    auto* window = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(window && window->isMaximized());
    QApplication::processEvents();
    const QString title = DesktopTitle(main.get());
    EXPECT_EQ(title.toStdString(),
              QStringLiteral("K\u2022DIDIZIVURAZ - [%1]").arg(form->windowTitle()).toStdString());
    EXPECT_EQ(title.count(QStringLiteral("DIDIZIVURAZ"), Qt::CaseInsensitive), 1) << title.toStdString();
    Screenshot(main.get(), QStringLiteral("main_window_title_with_a_maximized_form"));

    struct Case {
        kv::TMsgDlgType Type;
        const char* Text;
        kv::TMsgDlgButtons Buttons;
        const char* Title;
    };
    const Case cases[] = {
        {kv::mtWarning, "No.", {kv::mbOK}, "Warning"},
        {kv::mtError, "No.", {kv::mbOK}, "Error"},
        {kv::mtInformation, "Done.", {kv::mbOK}, "Information"},
        {kv::mtConfirmation, "Delete?", {kv::mbYes, kv::mbNo}, "Confirm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QString shown;
        int width = 0, needed = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<kv::TMessageForm*>(QApplication::activeModalWidget());
            if (!box) return;
            answer.stop();
            shown = DesktopTitle(box);
            width = box->width();
            // A title bar's text is usually bold; beside it the window's icon and close button.
            QFont font = box->font();
            font.setBold(true);
            const QFontMetrics metrics(font);
            needed = metrics.horizontalAdvance(shown) + 4 * metrics.height();
            Screenshot(box, QStringLiteral("message_box_%1").arg(QLatin1String(c.Title)));
            QTest::keyClick(box, Qt::Key_Escape);
        });
        answer.start(50);
        kv::MsgDialog(QString::fromLatin1(c.Text), c.Type, c.Buttons);
        answer.stop();
        EXPECT_EQ(shown.toStdString(), c.Title);
        EXPECT_GE(width, needed) << shown.toStdString();
    }
}

} // namespace

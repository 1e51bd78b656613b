// The window's help button and Help > About, driven as the user does.
#include "shell_AdminWindowTest.h"

#include "controls/grid/kvGridTableView.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "platform/tsql/EmbeddedConnection.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWhatsThis>

using namespace shelltest;

namespace {

// Drives the title-bar help button and the About command in the main window and checks the text of
// the dialogs they open. A modal dialog holds up the code that opened it, so each test starts a
// repeating timer first. Its callback runs inside the dialog's event loop, copies what is needed
// into local variables and closes the dialog, which lets the test go on to its checks.
class ShellHelpButton : public AdminWindowTest {};

// The centre of a child window's title-bar help button.
QPoint HelpButtonOf(QMdiSubWindow* ASub) {
    // The button is painted by the style and is no widget, so its place is asked of the style with
    // an option describing this window's title bar.
    QStyleOptionTitleBar option;
    option.initFrom(ASub);
    option.subControls = QStyle::SC_All;
    // The window flags tell the style which buttons the bar has, and so where the help button
    // sits.
    option.titleBarFlags = ASub->windowFlags();
    option.titleBarState = ASub->windowState();
    option.text = ASub->windowTitle();
    // The rectangle starts at the sub-window's own corner, so the resulting point can be used for
    // mouse events on it unchanged.
    option.rect =
        QRect(0, 0, ASub->width(), ASub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, ASub));
    return ASub->style()
        ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarContextHelpButton, ASub)
        .center();
}

TEST_F(ShellHelpButton, TheTitleBarHelpButtonOpensTheHelpOfTheClickedControl) {
    // Stored before the list opens, so that the new window can take it up. The test needs a
    // sub-window with a title bar of its own to click.
    kv::Tools()->WriteIniValues(QStringLiteral("ApplicationLook"), {QStringLiteral("WindowState")}, {0},
                                kv::App()->GetUserIniFile());
    main->ExecuteAction(QStringLiteral("actUOM"));
    QApplication::processEvents();
    auto* form = qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(QStringLiteral("frmUOM")));
    ASSERT_NE(form, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("help_button_window"));
    QWidget* seen = nullptr;
    bool modeInDialog = false;
    QString about;
    QStringList strays;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            // Kept only to show that a dialog appeared; it may be gone by the time of the check,
            // so it is compared with null and not used.
            seen = w;
            // Read while the dialog is open, as help mode has to end before the dialog shows, not
            // merely after it closes.
            modeInDialog = QWhatsThis::inWhatsThisMode();
            if (auto* info = w->findChild<QTextEdit*>(QStringLiteral("memInfo"))) about = info->toPlainText();
            // Nothing of its own stands above the tabs (a stray text did).
            if (auto* tabs = w->findChild<QTabWidget*>()) {
                // Both heights are taken in the dialog's coordinates. With the tabs at 40, a
                // visible label outside them at 12 counts as stray and one at 300 does not.
                const int top = tabs->mapTo(w, QPoint(0, 0)).y();
                for (auto* label : w->findChildren<QLabel*>())
                    if (label->isVisible() && !tabs->isAncestorOf(label) &&
                        label->mapTo(w, QPoint(0, 0)).y() < top)
                        strays << label->text();
            } else {
                strays << QStringLiteral("(no tabs)");
            }
            Screenshot(w, QStringLiteral("help_button_dialog"));
            Screenshot(w->window(), QStringLiteral("help_button_dialog_window"));
            w->close();
        }
    });
    closer.start(100);
    const QPoint button = HelpButtonOf(sub);
    // The pointer moves onto the button before the press, because the sub-window follows the
    // title-bar control under the mouse.
    QTest::mouseMove(sub, button);
    QTest::mouseClick(sub, Qt::LeftButton, {}, button);
    QTest::qWait(20);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    // The first click only entered help mode; this one picks the control. It goes to the viewport,
    // which is the widget that receives a scroll area's mouse events.
    QTest::mouseClick(form->View()->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    // Leaves room for several 100 ms ticks, so a dialog that opens after the click is still found
    // and closed.
    QTest::qWait(400);
    closer.stop();
    EXPECT_NE(seen, nullptr);
    // This would also hold if no dialog had come up, so it counts only together with the check
    // before it.
    EXPECT_FALSE(modeInDialog);
    EXPECT_TRUE(strays.isEmpty()) << strays.join(u'|').toStdString();
    // The help is of the clicked column, in the clicked window.
    EXPECT_TRUE(about.contains(QStringLiteral("Control name: grdMasteruomId"))) << about.toStdString();
    EXPECT_TRUE(about.contains(QStringLiteral("Form caption: Units of measure"))) << about.toStdString();
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
}

// Help > About names the database's file for an embedded database, whatever its entry says.
TEST_F(ShellHelpButton, AboutShowsTheDatabaseFile) {
    kv::TkvActionInfoEx* about = main->FindActionInfo(QStringLiteral("actAbout"));
    ASSERT_NE(about, nullptr);
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* label = w->findChild<QLabel*>(QStringLiteral("lblDatabase"))) shown = label->text();
            Screenshot(w, QStringLiteral("about_database_file"));
            w->close();
        }
    });
    closer.start(100);
    // No wait follows, so the trigger must return only after the timer has closed the dialog;
    // otherwise the shown text stays empty.
    about->Action->trigger();
    closer.stop();
    EXPECT_EQ(shown, QFileInfo(db).absoluteFilePath());
    // The entries a database list can hold.
    const struct {
        const char* host;
        const char* database;
        QString expected;
    } cases[] = {
        {"file:/srv/plant/main.sqlite", "Didizivuraz", QStringLiteral("/srv/plant/main.sqlite")},
        {" FILE:/srv/plant/main.sqlite ", "", QStringLiteral("/srv/plant/main.sqlite")},
        {"embedded", "Plant2", tsql::EmbeddedConnection::databaseFile(QStringLiteral("Plant2"))},
        {"sql01.plant.local", "Didizivuraz", QStringLiteral("Didizivuraz")},
    };
    // A file entry gives its path and ignores the database name, even with spaces around it or an
    // upper-case prefix. An embedded entry gets its path from the database name, and a server
    // entry shows that name, not the host.
    for (const auto& c : cases)
        EXPECT_EQ(
            kv::TfrmAbout::DatabaseLocation(QString::fromLatin1(c.host), QString::fromLatin1(c.database)),
            c.expected)
            << c.host;
}

} // namespace

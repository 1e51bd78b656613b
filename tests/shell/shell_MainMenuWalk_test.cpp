// Every entry of the main window's menus, clicked as a user does with the documents viewer open:
// an entry that is on does something the user sees (a window, a dialog, a question, the windows
// arranged, the clipboard, a tick), and an entry that is off says why in its hint.
#include "shell_OpenedFiles.h"
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/grid/RecordView.h"
#include "shell/kvMain.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

class ShellMainMenuWalk : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        prompts = std::make_unique<Prompts>();
        prompts->answer = kv::mrNo;
        main = ShowMainWindow();
        main->StartNotice = [this](const QStringList&) { return ++asked, true; };
        m_files = kv::SetFileNamePrompter([this](QString&, bool, const QString&) {
            ++asked;
            return false;
        });
        m_notices = kv::SetNotifier([this](const QString&) { ++asked; });
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        kv::SetFileNamePrompter(m_files);
        kv::SetNotifier(m_notices);
        if (main) main->close();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
    }
    // The documents viewer open in a window the user moved and sized, active, its grid focused,
    // and the window's commands brought up to date as they are while the program idles.
    void OpenDocuments() {
        if (!kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments")))
            main->ExecuteAction(QStringLiteral("actDocuments"));
        QApplication::processEvents();
        if (QWidget* form = kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments"))) {
            if (auto* w = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
                w->showNormal();
                w->setGeometry(37, 23, 520, 330);
                main->MdiArea()->setActiveSubWindow(w);
            }
            if (QWidget* grid = form->findChild<kvgrid::RecordView*>()) grid->setFocus();
        }
        QTest::qWait(120);
    }
    void CloseAllWindows() {
        main->MdiArea()->closeAllSubWindows();
        QTest::qWait(120);
    }
    // What a user can see of the program, as one text.
    QString Seen(QAction* AEntry) const {
        QStringList parts;
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            parts << QStringLiteral("%1@%2,%3,%4x%5%6")
                         .arg(w->windowTitle())
                         .arg(w->x())
                         .arg(w->y())
                         .arg(w->width())
                         .arg(w->height())
                         .arg(w == main->MdiArea()->activeSubWindow() ? QStringLiteral("*") : QString());
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w != main.get() && w->isVisible() && !qobject_cast<QMenu*>(w);
        parts << QString::number(windows) << QString::number(prompts->texts.size() + messages.size() + asked)
              << QString::number(m_opened.count) << QGuiApplication::clipboard()->text()
              << QString::number(AEntry->isChecked()) << main->windowTitle();
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) parts << line->text();
        return parts.join(u' ');
    }
    // The menu path of every entry of the menu bar that is no submenu.
    void Collect(QMenu* AMenu, QStringList APath, QList<QStringList>& AEntries) const {
        for (QAction* a : AMenu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty()) continue;
            QStringList path = APath;
            path << a->objectName();
            if (a->menu())
                Collect(a->menu(), path, AEntries);
            else
                AEntries << path;
        }
    }
    static QAction* Find(QMenu* AMenu, const QString& AName) {
        for (QAction* a : AMenu->actions())
            if (a->objectName() == AName) return a;
        return nullptr;
    }
    QTemporaryDir dir;
    QString db;
    QStringList messages;
    int asked = 0;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
    kv::TkvFileNamePrompter m_files;
    kv::TkvNotifier m_notices;
    OpenedFiles m_opened;
};

TEST_F(ShellMainMenuWalk, EveryEntryThatIsOnDoesSomethingAndEveryEntryThatIsOffSaysWhy) {
    // Exit ends the program (its own tests); the Window menu's list of windows only activates.
    const QStringList skipped = {QStringLiteral("actExit")};
    QList<QStringList> entries;
    for (QAction* top : main->MainMenu()->actions())
        if (top->menu() && top->isVisible()) Collect(top->menu(), {top->objectName()}, entries);
    ASSERT_GT(entries.size(), 20);
    QStringList idle, silent;
    int walked = 0;
    for (const QStringList& path : entries) {
        if (skipped.contains(path.last())) continue;
        SCOPED_TRACE(path.join(QStringLiteral(" > ")).toStdString());
        // The documents' own entry is walked with the viewer closed: it opens it.
        if (path.last() == QLatin1String("actDocuments"))
            CloseAllWindows();
        else
            OpenDocuments();
        QAction* entry = main->GetMainAction(path.last());
        ASSERT_NE(entry, nullptr);
        if (!entry->isEnabled()) {
            // Off: the hint says more than the caption does.
            const QString hint = entry->toolTip();
            if (hint.isEmpty() || hint == entry->text() || hint == QString(entry->text()).remove(u'&'))
                silent << entry->text();
            continue;
        }
        ++walked;
        const QString before = Seen(entry);
        bool modal = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = true;
                w->close();
            }
        });
        closer.start(100);
        // Through the menus with the mouse; the last click runs the entry.
        QMenuBar* bar = main->MainMenu();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == path.first()) top = a;
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        for (qsizetype i = 1; i < path.size(); ++i) {
            QAction* step = Find(menu, path[i]);
            ASSERT_NE(step, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(step).center());
            if (i + 1 == path.size()) break;
            menu = step->menu();
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        }
        const bool changed = QTest::qWaitFor([&] { return modal || Seen(entry) != before; }, 3000);
        closer.stop();
        if (!changed) idle << entry->text();
        // Back to a plain state: windows other than the documents closed, menus shut.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && !qobject_cast<QMenu*>(w) && w->isWindow()) w->close();
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (!w->widget() || w->widget()->objectName() != QLatin1String("vwDocuments")) w->close();
        if (entry->isCheckable() && entry->isChecked()) entry->trigger();
        QApplication::processEvents();
    }
    // With no window open, what is off still says why.
    CloseAllWindows();
    for (const QStringList& path : entries) {
        QAction* entry = main->GetMainAction(path.last());
        if (entry && !entry->isEnabled() && (entry->toolTip().isEmpty() || entry->toolTip() == entry->text()))
            silent << entry->text() + QStringLiteral(" (no window)");
    }
    EXPECT_GT(walked, 15);
    EXPECT_TRUE(idle.isEmpty()) << "on but doing nothing: " << idle.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(silent.isEmpty()) << "off without a reason: "
                                  << silent.join(QStringLiteral(", ")).toStdString();
    Screenshot(main.get(), QStringLiteral("main_menu_walk"));
}

} // namespace

// A newcomer on the demo plant clicks through every entry of the Modules menu's submenus: each
// opens its window with no message, and every viewer of the plant and its resources shows rows
// (code lists and the catalogue may start empty: they are the user's to fill).
#include "shell_TestSupport.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/grid/RecordView.h"
#include "shell/kvMain.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

class ShellDemoPlantWindows : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }
    // The rows a window shows in all its lists and trees.
    static int RowsShown(QWidget* AWindow) {
        int rows = 0;
        for (auto* view : AWindow->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model()) rows += view->model()->rowCount();
        for (auto* view : AWindow->findChildren<kvgrid::RecordView*>())
            if (view->isVisible()) rows += view->rowCount();
        return rows;
    }
    // Headers that show a column's field name instead of its caption.
    static QStringList RawHeaders(QWidget* AWindow) {
        QStringList raw;
        for (auto* view : AWindow->findChildren<kv::TkvCustomGridTableView*>()) {
            if (!view->isVisible()) continue;
            for (int i = 0; i < view->columnCount(); ++i)
                if (kv::TkvGridColumn* c = view->GetColumn(i);
                    c->isVisible() && !c->KitFieldName().isEmpty() && c->KitCaption() == c->KitFieldName())
                    raw << c->KitFieldName();
        }
        return raw;
    }
    // The texts of the window's visible record counters.
    static QStringList CountersShown(QWidget* AWindow) {
        QStringList texts;
        for (auto* label : AWindow->findChildren<QLabel*>(QStringLiteral("lblRecordCount")))
            if (label->isVisible()) texts << label->text();
        return texts;
    }
    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

TEST_F(ShellDemoPlantWindows, EveryModulesEntryOpensAWindowWithRows) {
    Prompts prompts;
    auto main = ShowMainWindow();
    QAction* modules = nullptr;
    for (QAction* a : main->MainMenu()->actions())
        if (a->objectName() == QLatin1String("actModulesMenu")) modules = a;
    ASSERT_TRUE(modules && modules->menu());
    QList<QStringList> entries;
    std::function<void(QMenu*, const QStringList&)> collect = [&](QMenu* AMenu, const QStringList& APath) {
        for (QAction* a : AMenu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->objectName().isEmpty()) continue;
            if (a->menu())
                collect(a->menu(), APath + QStringList{a->objectName()});
            else if (a->isEnabled() && APath.size() > 1) // the window entries of its submenus
                entries << (APath + QStringList{a->objectName()});
        }
    };
    collect(modules->menu(), {modules->objectName()});
    ASSERT_GT(entries.size(), 20);
    const QStringList viewers = {QStringLiteral("actPlantMenu"), QStringLiteral("actResourcesMenu")};
    // Windows that draw their rows rather than list them: the plan (its events, ShellViewerGantt)
    // and the chart whose series the user defines first (ViewerChartDemo).
    const QStringList drawn = {QStringLiteral("actDocumentPlan"), QStringLiteral("actDocumentDBChart")};
    QStringList empty, failed;
    for (const QStringList& path : entries) {
        SCOPED_TRACE(path.last().toStdString());
        messages.clear();
        prompts.texts.clear();
        // A dialog some entry opens is closed again; the entry's window is what counts.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        closer.start(100);
        ClickMenuPath(main->MainMenu(), path);
        QTest::qWait(50);
        closer.stop();
        QMdiSubWindow* window = main->MdiArea()->activeSubWindow();
        if (!window || !messages.isEmpty() || !prompts.texts.isEmpty()) {
            failed << path.last() + QStringLiteral(": ") + (messages + prompts.texts).join(u'|');
        } else {
            fprintf(stderr, "PROBE %s %s rows=%d raw=[%s] count=%s\n", qPrintable(path[1]), qPrintable(path.last()),
                    RowsShown(window), qPrintable(RawHeaders(window).join(u',')), qPrintable(CountersShown(window).join(u',')));
        }
        Screenshot(main.get(), QStringLiteral("probe_") + path.last());
        if (!window) {
        } else if (viewers.contains(path[1]) && !drawn.contains(path.last()) && RowsShown(window) == 0) {
            empty << path.last();
            Screenshot(main.get(), QStringLiteral("demo_plant_empty_") + path.last());
        }
        main->MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
    EXPECT_TRUE(empty.isEmpty()) << "no rows: " << empty.join(QStringLiteral(", ")).toStdString();
}

} // namespace

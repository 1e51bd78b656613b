// A newcomer on the demo plant clicks through every entry of the Modules menu's submenus: each
// opens its window with no message; every viewer, catalogue and code list shows rows, the lists
// under captions (never a field name), and each record counter counts what its window shows.
#include "shell_LoggedInTests.h"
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
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

class ShellDemoPlantWindows : public DemoPlantTest {
protected:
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
    // The submenus whose windows must show rows; in the catalogue and the code lists under captions.
    const QStringList filled = {QStringLiteral("actPlantMenu"), QStringLiteral("actResourcesMenu"),
                                QStringLiteral("actCatalogueMenu"), QStringLiteral("actCodeListsMenu")};
    const QStringList captioned = {QStringLiteral("actCatalogueMenu"), QStringLiteral("actCodeListsMenu")};
    // Windows that draw their rows rather than list them: the plan (its events, ShellViewerGantt)
    // and the chart whose series the user defines first (ViewerChartDemo).
    const QStringList drawn = {QStringLiteral("actDocumentPlan"), QStringLiteral("actDocumentDBChart")};
    // Windows that show the records of another window in another form: their counters count the
    // same records (the chart of the user's series counts the document types it would draw).
    const QList<std::pair<QString, QString>> sameCount = {
        {QStringLiteral("actDocumentPlan"), QStringLiteral("actDocuments")},
        {QStringLiteral("actDocumentPivot"), QStringLiteral("actDocuments")},
        {QStringLiteral("actDocumentDBChart"), QStringLiteral("actDocumentChart")},
    };
    QStringList empty, raw, uncounted, failed;
    QMap<QString, QStringList> counters;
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
        if (window && filled.contains(path[1]))
            Screenshot(main.get(), QStringLiteral("demo_plant_") + path.last());
        if (!window || !messages.isEmpty() || !prompts.texts.isEmpty()) {
            failed << path.last() + QStringLiteral(": ") + (messages + prompts.texts).join(u'|');
        } else if (filled.contains(path[1])) {
            const int rows = RowsShown(window);
            if (!drawn.contains(path.last()) && rows == 0) empty << path.last();
            if (captioned.contains(path[1]) && !RawHeaders(window).isEmpty())
                raw << path.last() + QStringLiteral(" (") + RawHeaders(window).join(u',') + u')';
            counters[path.last()] = CountersShown(window);
            // A window of a master list and its details counts on each: the details of the
            // master's first row may be empty.
            const QStringList& shown = counters[path.last()];
            if ((rows > 0 || drawn.contains(path.last())) && !shown.isEmpty() &&
                shown.count(QStringLiteral("000000")) == shown.size())
                uncounted << path.last();
        }
        main->MdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
    for (const auto& [window, like] : sameCount) {
        EXPECT_EQ(counters.value(window), counters.value(like)) << window.toStdString();
        EXPECT_FALSE(counters.value(window).isEmpty()) << window.toStdString();
    }
    EXPECT_TRUE(raw.isEmpty()) << "field names shown: " << raw.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(uncounted.isEmpty()) << "counted nothing: "
                                     << uncounted.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
    EXPECT_TRUE(empty.isEmpty()) << "no rows: " << empty.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// The demo pivot viewer as a user meets it: opened from the Plant menu of the Modules menu by
// mouse clicks on a fresh demo plant, its documents counted by type against the database.
#include "shell_TestSupport.h"

#include "controls/pivot/kvDBPivotGrid.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

using namespace shelltest;

namespace {

class ShellViewerPivot : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
    }
    void TearDown() override { kv::SetFormsMessageHook(nullptr); }
    // Clicks through the menu bar: each name but the last opens a sub-menu, the last is clicked.
    void ClickMenuPath(QMenuBar* ABar, const QStringList& APath) {
        auto find = [](const QList<QAction*>& AActions, const QString& AName) -> QAction* {
            for (QAction* a : AActions)
                if (a->objectName() == AName) return a;
            return nullptr;
        };
        QAction* top = find(ABar->actions(), APath.first());
        ASSERT_NE(top, nullptr) << APath.first().toStdString();
        QTest::mouseClick(ABar, Qt::LeftButton, {}, ABar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        for (qsizetype i = 1; i < APath.size(); ++i) {
            QAction* entry = find(menu->actions(), APath[i]);
            ASSERT_NE(entry, nullptr) << APath[i].toStdString();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
            if (i + 1 == APath.size()) break;
            menu = entry->menu();
            ASSERT_NE(menu, nullptr) << APath[i].toStdString();
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        }
        QTest::qWait(20);
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
};

TEST_F(ShellViewerPivot, TheDemoPivotOpensFromTheMenuAndCountsTheDocumentsByType) {
    Prompts prompts;
    auto main = ShowMainWindow();
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                     QStringLiteral("actDocumentPivot")});
    auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocumentPivot")));
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    if (viewer->parentWidget()) viewer->parentWidget()->resize(760, 460);
    kv::TkvDBPivotGrid* pivot = viewer->PivotGrid();
    ASSERT_NE(pivot, nullptr);
    pivot->BeginUpdate();
    pivot->FieldByName(QStringLiteral("ttName"))->Area = kv::TkvPivotGridField::faRow;
    kv::TkvPivotGridField* id = pivot->FieldByName(QStringLiteral("trId"));
    id->Area = kv::TkvPivotGridField::faData;
    id->SummaryType = kv::TkvPivotGridField::stCount;
    pivot->EndUpdate();
    const int documents = kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    const int types =
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT tr_ttId) FROM Transactions"));
    QAbstractItemModel* model = pivot->CellView()->model();
    ASSERT_EQ(model->rowCount(), types + 1);
    EXPECT_EQ(model->data(model->index(types, 0), Qt::EditRole).toInt(), documents);
    Screenshot(main.get(), QStringLiteral("pivot_demo"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

} // namespace

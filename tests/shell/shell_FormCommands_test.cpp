// Every command a form's tool bar offers either does something a user can see (a row, a state,
// a question, a window, a statement sent) or is disabled: a walk over the bars of each kind of
// form (viewers, single grids, a container docking one), clicking each enabled entry as the user
// does.
#include "shell_OpenedFiles.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "data/db/kvImpl_DBTrace.h"
#include "forms/bases/kvEditForm.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/grid/TreeListView.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

class ShellFormCommands : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        // A container docking the units of measure, with its menu entry.
        for (const char* sql :
             {"INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem,actValid) VALUES "
              "('AD000000000000000000000000000022','actUnitsDocked',1,5,'cntUnits',0,1)",
              "INSERT INTO _Containers (cnsID,cnsName,cnsType,cnsValid) VALUES "
              "('AD000000000000000000000000000031','cntUnits',3,1)",
              "INSERT INTO _ContainerRegister (ctrID,ctr_cnsID,ctrFrmName,ctrIsMaster,ctrOrder,ctrValid) "
              "VALUES "
              "('AD000000000000000000000000000032','AD000000000000000000000000000031','frmUOM',1,1,1)"})
            ASSERT_TRUE(kv::DB()->ExecSQL(QString::fromLatin1(sql), true, true)) << sql;
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        prompts = std::make_unique<Prompts>();
        // A delete or a cancel is asked and refused: the question is what the user sees.
        prompts->answer = kv::mrNo;
        main = ShowMainWindow();
        kv::DBSys()->SetSQLTrace(true);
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
        kv::DBSys()->SetSQLTrace(false);
        if (main) main->close();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
        QFile::remove(kv::TkvSQLTrace::UserLogFolder() + QStringLiteral("sql.log"));
        QFile::remove(kv::TkvSQLTrace::UserLogFolder() + QStringLiteral("sqlScript.log"));
    }
    static int Statements() {
        auto* db = dynamic_cast<kv::TkvDBImpl*>(kv::DB());
        return db ? int(db->TraceLines().size()) : 0;
    }
    // What a user can see of the form and the program, as one text.
    QString Seen(QWidget* AForm) {
        QStringList parts;
        for (auto* view : AForm->findChildren<kvgrid::RecordView*>()) {
            kvdata::DataSet* ds = view->dataSet();
            parts << QStringLiteral("v%1/%2/%3/%4/%5")
                         .arg(view->focusedRow())
                         .arg(view->rowCount())
                         .arg(view->isEditing())
                         .arg(view->selectedCount())
                         .arg(view->isVisible());
            if (ds)
                parts << QStringLiteral("d%1/%2/%3")
                             .arg(int(ds->state()))
                             .arg(ds->recNo())
                             .arg(ds->recordCount());
            parts << QString::number(view->activeEditor() != nullptr);
        }
        for (auto* tree : AForm->findChildren<kvgrid::TreeListView*>()) {
            // The focused node and how many nodes are in sight (expanding and collapsing).
            int shown = 0;
            for (QModelIndex i = tree->model() ? tree->model()->index(0, 0) : QModelIndex(); i.isValid();
                 i = tree->indexBelow(i))
                ++shown;
            parts << QStringLiteral("t%1/%2").arg(quintptr(tree->focusedNode())).arg(shown);
        }
        for (auto* pages : AForm->findChildren<QStackedWidget*>())
            parts << QString::number(pages->currentIndex());
        if (auto* bar = AForm->findChild<QToolBar*>())
            for (QAction* a : bar->actions())
                parts << QStringLiteral("%1%2%3").arg(a->isEnabled()).arg(a->isVisible()).arg(a->isChecked());
        parts << QString::number(main->MdiArea()->subWindowList().size());
        // Windows of their own (a print preview, a stack's tool window) besides the main window.
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w != main.get() && w->isVisible() && !w->isModal() && OwnWindow(w);
        parts << QString::number(windows);
        parts << QString::number(prompts->texts.size() + messages.size() + asked)
              << QString::number(Statements());
        parts << QGuiApplication::clipboard()->text() << QString::number(m_opened.count);
        return parts.join(u' ');
    }
    static bool OwnWindow(QWidget* AWindow) {
        return qobject_cast<QMainWindow*>(AWindow) || AWindow->windowType() == Qt::Tool;
    }
    // Clicks an entry of the bar (a button, or an entry of a button's menu) and closes any window
    // it opened; true when the user saw something happen.
    bool Run(QWidget* AForm, QAction* AEntry, QToolBar* ABar) {
        const QString before = Seen(AForm);
        bool modal = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                modal = true;
                w->close();
            }
        });
        closer.start(100);
        if (auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(AEntry));
            button && !button->menu())
            QTest::mouseClick(button, Qt::LeftButton);
        else
            AEntry->trigger();
        // Some effects come a moment later (a window shown, a page switched by a timer).
        const bool changed = QTest::qWaitFor([&] { return modal || Seen(AForm) != before; }, 3000);
        closer.stop();
        // Back to a plain state for the next entry.
        for (auto* view : AForm->findChildren<kvgrid::RecordView*>()) {
            view->closeEditor(false);
            if (kvdata::DataSet* ds = view->dataSet(); ds && ds->isActive() && ds->isEditingOrInserting())
                ds->cancel();
        }
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (w->widget() != AForm) w->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && OwnWindow(w)) w->close();
        QApplication::processEvents();
        return changed;
    }
    // The entries of the form's bar: its buttons and the entries of their menus.
    static QList<QAction*> Entries(QToolBar* ABar) {
        QList<QAction*> entries;
        for (QAction* a : ABar->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            QMenu* menu = a->menu();
            if (!menu)
                if (auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(a)))
                    menu = button->menu();
            if (menu) {
                for (QAction* m : menu->actions())
                    if (!m->isSeparator() && !m->menu()) entries << m;
                continue;
            }
            if (!a->text().isEmpty()) entries << a;
        }
        return entries;
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    int asked = 0; // file names asked, notices shown
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
    kv::TkvFileNamePrompter m_files;
    kv::TkvNotifier m_notices;
    OpenedFiles m_opened;
};

TEST_F(ShellFormCommands, EveryEnabledCommandOfEachFormKindDoesSomething) {
    struct Case {
        const char* kind;
        const char* action;
        const char* form;
    };
    const Case cases[] = {
        {"single grid", "actUOM", "frmUOM"},
        {"single grid with look-ups", "actUom2Uomst", "frmUom2Uomst"},
        {"single grid with two look-ups of one list", "actU2U", "frmU2U"},
        {"viewer", "actDocuments", "vwDocuments"},
        {"tree viewer", "actMachineTree", "vwMachineTree"},
        {"container docking a single grid", "actUnitsDocked", "cntUnits"},
        {"tree viewer with an edit sheet: groups", "actCatGroups", "vwCatGroups"},
        {"tree viewer with an edit sheet: locations", "actCatLocations", "vwCatLocations"},
        {"tree viewer with an edit sheet: resources", "actResourceTree", "vwResourceTree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        main->ExecuteAction(QString::fromLatin1(c.action));
        QApplication::processEvents();
        QWidget* form = kv::Forms()->FindOpenForm(QString::fromLatin1(c.form));
        if (!form) {
            ADD_FAILURE() << c.form << " did not open: " << messages.join('\n').toStdString();
            continue;
        }
        auto* bar = form->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        // Just opened, nothing edited: nothing to save or to cancel.
        for (const char* name : {"tb_actSave", "tb_actCancel"})
            if (QAction* entry = bar->findChild<QAction*>(QLatin1String(name)); entry && entry->isVisible()) {
                EXPECT_FALSE(entry->isEnabled()) << c.form << ": " << name << " on with nothing edited";
            }
        QStringList idle;
        int walked = 0;
        for (QAction* entry : Entries(bar)) {
            if (!entry->isEnabled() || !entry->isVisible()) continue;
            ++walked;
            if (!Run(form, entry, bar)) idle << entry->text();
        }
        EXPECT_GT(walked, 2);
        EXPECT_TRUE(idle.isEmpty()) << c.form << ": enabled but doing nothing: "
                                    << idle.join(QStringLiteral(", ")).toStdString();
        Screenshot(main.get(), QStringLiteral("form_commands_") + QLatin1String(c.form));
        if (auto* w = qobject_cast<QMdiSubWindow*>(form->parentWidget())) w->close();
        QApplication::processEvents();
    }
}

// On the edit sheet of a tree viewer Save and Cancel follow the record as the user works: off
// while nothing is changed, on with the first key typed, off again once the record is saved.
TEST_F(ShellFormCommands, SaveAndCancelOnAnEditSheetFollowTheTypingAtOnce) {
    struct Case {
        const char* action;
        const char* form;
    };
    const Case cases[] = {
        {"actCatGroups", "vwCatGroups"},
        {"actCatLocations", "vwCatLocations"},
        {"actResourceTree", "vwResourceTree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        main->ExecuteAction(QString::fromLatin1(c.action));
        QApplication::processEvents();
        QWidget* form = kv::Forms()->FindOpenForm(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr) << messages.join(u'\n').toStdString();
        auto* bar = form->findChild<QToolBar*>();
        ASSERT_NE(bar, nullptr);
        auto command = [bar](const char* AName) {
            return bar->findChild<QAction*>(QStringLiteral("tb_") + QLatin1String(AName));
        };
        auto offered = [&](const char* AName) {
            QAction* a = command(AName);
            return a && a->isVisible() && a->isEnabled();
        };
        ASSERT_TRUE(offered("actEdit"));
        QTest::mouseClick(bar->widgetForAction(command("actEdit")), Qt::LeftButton);
        QApplication::processEvents();
        kv::TkvEditForm* sheet = nullptr;
        for (auto* f : form->findChildren<kv::TkvEditForm*>())
            if (f->isVisible()) sheet = f;
        ASSERT_NE(sheet, nullptr) << "Edit shows the node on the edit sheet";
        EXPECT_FALSE(offered("actSave") || offered("actCancel")) << "opened, not yet changed";

        QLineEdit* line = nullptr;
        for (auto* l : sheet->findChildren<QLineEdit*>())
            if (!line && l->isVisible() && l->isEnabled() && !l->isReadOnly()) line = l;
        ASSERT_NE(line, nullptr);
        line->setFocus();
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClicks(line, QStringLiteral("x"));
        // No waiting: the bar follows the key before the user can reach for it.
        QApplication::processEvents();
        EXPECT_TRUE(offered("actSave")) << "typed: Save";
        EXPECT_TRUE(offered("actCancel")) << "typed: Cancel";
        Screenshot(main.get(), QStringLiteral("form_commands_typed_") + QLatin1String(c.form));

        const int sent = Statements();
        QTest::mouseClick(bar->widgetForAction(command("actSave")), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_GT(Statements(), sent) << "the save wrote the record";
        EXPECT_FALSE(offered("actSave") || offered("actCancel")) << "saved: nothing left to save";
        EXPECT_TRUE(messages.isEmpty() && prompts->texts.isEmpty())
            << (messages + prompts->texts).join(u'|').toStdString();
        Screenshot(main.get(), QStringLiteral("form_commands_saved_") + QLatin1String(c.form));
        if (auto* w = qobject_cast<QMdiSubWindow*>(form->parentWidget())) w->close();
        QApplication::processEvents();
    }
}

// A dialog over a form (the settings from the Modules menu): Apply is offered only once something
// changed and goes off once applied, and the record commands' keys pressed in the dialog act on
// nothing: the form below stays as it was and no statement is sent.
TEST_F(ShellFormCommands, ADialogOffersApplyOnlyAfterAChangeAndTheRecordKeysStayOutOfIt) {
    main->ExecuteAction(QStringLiteral("actUOM"));
    QApplication::processEvents();
    QWidget* form = kv::Forms()->FindOpenForm(QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join(u'\n').toStdString();
    bool seen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || seen) return;
        seen = true;
        auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("btnApply"));
        auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("edOpenExport"));
        auto* close = dialog->findChild<QPushButton*>(QStringLiteral("btnClose"));
        if (!apply || !box || !close) {
            ADD_FAILURE() << "not the settings dialog";
            dialog->close();
            return;
        }
        EXPECT_FALSE(apply->isEnabled()) << "opened: nothing to apply";
        const QString below = Seen(form);
        for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::Key_F2),
                                        QKeySequence(Qt::CTRL | Qt::Key_S),
                                        QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::Key_F5)}) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QTest::keyClick(target, key[0].key(), key[0].keyboardModifiers());
        }
        QApplication::processEvents();
        EXPECT_EQ(Seen(form), below) << "a record key reached the form below the dialog";
        // The box is as wide as the page: the click goes to its tick.
        const QPoint tick(box->height() / 2, box->height() / 2);
        QTest::mouseClick(box, Qt::LeftButton, {}, tick);
        EXPECT_TRUE(apply->isEnabled()) << "changed: Apply";
        Screenshot(dialog, QStringLiteral("form_commands_dialog_changed"));
        // Back as it was, applied: nothing left to apply.
        QTest::mouseClick(box, Qt::LeftButton, {}, tick);
        QTest::mouseClick(apply, Qt::LeftButton);
        EXPECT_FALSE(apply->isEnabled()) << "applied";
        QTest::mouseClick(close, Qt::LeftButton);
    });
    driver.start(50);
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actConfig")});
    driver.stop();
    EXPECT_TRUE(seen) << "the settings dialog did not open";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Close closed it";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

// The code lists of a fresh database as a user reaches them: Modules, then the "Code lists"
// submenu, then an entry that opens the list's single-grid form with its rows, in English and Czech.
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvDatMod.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSet>
#include <QTest>

using namespace shelltest;

namespace {

constexpr int kEnglish = 1033;
constexpr int kCzech = 1029;

class ShellCodeLists : public ConnectedSeededDatabaseTest {
protected:
    std::unique_ptr<kv::TfrmDidizivurazMain> LogInAndBuild(int ALanguage) {
        EXPECT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, ALanguage}), 0);
        EXPECT_EQ(kv::App()->GetLangID(), ALanguage);
        return ShowMainWindow();
    }
    static QAction* Named(QWidget* AOwner, const QString& AName) {
        for (QAction* a : AOwner->actions())
            if (a->objectName() == AName) return a;
        return nullptr;
    }
    // The Modules menu's submenu of the code lists, found without opening anything.
    static QMenu* CodeListsMenu(kv::TfrmBaseMain& AMain) {
        QAction* modules = Named(AMain.MainMenu(), QStringLiteral("actModulesMenu"));
        if (!modules || !modules->menu()) return nullptr;
        QAction* lists = Named(modules->menu(), QStringLiteral("actCodeListsMenu"));
        return lists ? lists->menu() : nullptr;
    }
    // Opens Modules and Code lists with the mouse; the open submenu, or null.
    QMenu* OpenCodeListsMenu(kv::TfrmBaseMain& AMain) {
        QMenuBar* bar = AMain.MainMenu();
        QAction* modules = Named(bar, QStringLiteral("actModulesMenu"));
        if (!modules) return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(modules).center());
        QMenu* menu = modules->menu();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) return nullptr;
        QAction* lists = Named(menu, QStringLiteral("actCodeListsMenu"));
        if (!lists || !lists->menu()) return nullptr;
        const QPoint at = menu->actionGeometry(lists).center();
        QTest::mouseMove(menu, at);
        QTest::mouseClick(menu, Qt::LeftButton, {}, at);
        QMenu* sub = lists->menu();
        return QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000) ? sub : nullptr;
    }
    // The entries of the submenu that open forms: action name to form name.
    static QList<std::pair<QString, QString>> Entries(QMenu* AMenu) {
        QList<std::pair<QString, QString>> entries;
        for (QAction* a : AMenu->actions())
            if (!a->isSeparator() && a->objectName().startsWith(QStringLiteral("act")))
                entries.push_back({a->objectName(), QStringLiteral("frm") + a->objectName().mid(3)});
        return entries;
    }
    // The main window with its open Modules menu and submenu painted where they stand on screen.
    static void ScreenshotWithMenus(kv::TfrmBaseMain& AMain, QMenu* ASubmenu) {
        QPixmap shot = AMain.grab();
        QPainter painter(&shot);
        for (QMenu* m : {Named(AMain.MainMenu(), QStringLiteral("actModulesMenu"))->menu(), ASubmenu})
            if (m->isVisible()) painter.drawPixmap(AMain.mapFromGlobal(m->pos()), m->grab());
        painter.end();
        QLabel holder;
        holder.setPixmap(shot);
        holder.resize(shot.size());
        Screenshot(&holder, QStringLiteral("shell_code_lists_menu"));
    }
    // Closes a form as its user does, with its window.
    static void CloseForm(kv::TfrmSingleGrid* AForm) {
        if (auto* w = qobject_cast<QMdiSubWindow*>(AForm->parentWidget()))
            w->close();
        else
            AForm->close();
        QApplication::processEvents();
    }
    static kv::TfrmSingleGrid* OpenForm(const QString& AForm) {
        return qobject_cast<kv::TfrmSingleGrid*>(kv::Forms()->FindOpenForm(AForm));
    }
};

// A user clicks through Modules, Code lists and an entry: the list opens with its seeded rows.
TEST_F(ShellCodeLists, ACodeListOpensFromTheModulesMenuWithItsRows) {
    struct Case {
        const char* action;
        const char* form;
        const char* caption;
    };
    const Case cases[] = {
        {"actUOM", "frmUOM", "Units of measure"},
        {"actPriorityReg", "frmPriorityReg", "Priorities"},
        {"actTranType", "frmTranType", "Document types"},
        {"actCatItemStandType", "frmCatItemStandType", "Standard catalogue item types"},
    };
    Prompts prompts;
    auto main = LogInAndBuild(kEnglish);
    bool shotMenu = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QMenu* menu = OpenCodeListsMenu(*main);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->title(), QStringLiteral("Code lists"));
        QAction* entry = Named(menu, QString::fromLatin1(c.action));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QString::fromUtf8(c.caption));
        if (!shotMenu) {
            ScreenshotWithMenus(*main, menu);
            shotMenu = true;
        }
        QTest::mouseMove(menu, menu->actionGeometry(entry).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
        kv::TfrmSingleGrid* form = OpenForm(QString::fromLatin1(c.form));
        ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
        ASSERT_TRUE(form->DataSet()->isActive());
        EXPECT_GT(form->DataSet()->recordCount(), 0);
        EXPECT_EQ(form->View()->rowCount(), form->DataSet()->recordCount());
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        if (QString::fromLatin1(c.form) == QStringLiteral("frmPriorityReg")) {
            QTest::qWait(50);
            Screenshot(main.get(), QStringLiteral("shell_code_list_priorities"));
        }
        CloseForm(form);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
}

// Every entry of the submenu opens a registered single-grid form without a complaint; together they
// cover every list that stands on its own (the link lists open from their master record instead).
TEST_F(ShellCodeLists, EveryEntryOpensItsSingleGridForm) {
    Prompts prompts;
    auto main = LogInAndBuild(kEnglish);
    QMenu* menu = CodeListsMenu(*main);
    ASSERT_NE(menu, nullptr);
    const auto entries = Entries(menu);
    const QStringList known = kv::TdmoGlobal::SingleGridFormNames();
    QStringList reached;
    for (const auto& [action, form] : entries) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_TRUE(known.contains(form));
        reached << form;
        main->ExecuteAction(action);
        QApplication::processEvents();
        kv::TfrmSingleGrid* opened = OpenForm(form);
        ASSERT_NE(opened, nullptr) << messages.join('\n').toStdString();
        EXPECT_TRUE(opened->DataSet()->isActive());
        EXPECT_EQ(opened->View()->rowCount(), opened->DataSet()->recordCount());
        CloseForm(opened);
    }
    const QStringList linkLists = {QStringLiteral("frmCat2Cat"),
                                   QStringLiteral("frmWorkType2Catg"),
                                   QStringLiteral("frmWorkTypeReason2Catg"),
                                   QStringLiteral("frmReservedIntStatus"),
                                   QStringLiteral("frmCirDefResource"),
                                   QStringLiteral("frmProjectPath"),
                                   QStringLiteral("frmCatg2Cat"),
                                   QStringLiteral("frmCatg2User"),
                                   QStringLiteral("frmMeasureDefinition"),
                                   QStringLiteral("frmResourceRate")};
    for (const QString& form : known)
        EXPECT_NE(reached.contains(form), linkLists.contains(form)) << form.toStdString();
    EXPECT_EQ(reached.size(), QSet<QString>(reached.begin(), reached.end()).size());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    main->close();
}

// The menu in Czech: the submenu and every entry carry a Czech caption of their own (not the English
// one, not the action's name), and the form opened from it takes its Czech caption too.
TEST_F(ShellCodeLists, TheEntriesHaveCzechCaptions) {
    Prompts prompts;
    auto main = LogInAndBuild(kCzech);
    QMenu* menu = CodeListsMenu(*main);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Číselníky"));
    std::unique_ptr<kvdata::DataSet> english(kv::DB()->CreateDataSet(
        QStringLiteral("SELECT A.actName,L.lntShortText FROM _Actions A INNER JOIN _LangText L ON "
                       "L.lntObjectID=A.actID AND L.lnt_obtID=6 AND L.lnt_lngID=1033"),
        false, true));
    english->open();
    QMap<QString, QString> englishCaptions;
    for (; !english->eof(); english->next())
        englishCaptions.insert(english->field(0)->asString(), english->field(1)->asString());
    const auto entries = Entries(menu);
    ASSERT_EQ(entries.size(), 23);
    for (const auto& [action, form] : entries) {
        SCOPED_TRACE(action.toStdString());
        const QString caption = Named(menu, action)->text();
        EXPECT_FALSE(caption.isEmpty());
        EXPECT_NE(caption, action);
        EXPECT_FALSE(englishCaptions.value(action).isEmpty());
        EXPECT_NE(caption, englishCaptions.value(action));
    }
    main->ExecuteAction(QStringLiteral("actUOM"));
    QApplication::processEvents();
    kv::TfrmSingleGrid* form = OpenForm(QStringLiteral("frmUOM"));
    ASSERT_NE(form, nullptr) << messages.join('\n').toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Měrné jednotky"));
    main->close();
}

} // namespace

// Every built-in picture is a real one: the desktop theme's icon by its freedesktop name where one
// means the same, else (and in these tests, which have no theme) the program's own drawing; no
// picture is a placeholder, neighbouring commands look different, and the main window's menus and
// form bar show them.
#include "shell_TestSupport.h"

#include "shell/kvImageList.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "shell/kvMain.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

TEST(ShellIcons, CommonCommandsShowThemeOrOwnPictures) {
    const std::pair<const char*, const char*> pictures[] = {{"add", "document-new"},
                                                            {"save", "document-save"},
                                                            {"storno", "dialog-cancel"},
                                                            {"delete", "edit-delete"},
                                                            {"refresh", "view-refresh"},
                                                            {"edit", "document-edit"},
                                                            {"first", "go-first"},
                                                            {"prev", "go-previous"},
                                                            {"next", "go-next"},
                                                            {"last", "go-last"},
                                                            {"edit_copy", "edit-copy"},
                                                            {"edit_cut", "edit-cut"},
                                                            {"edit_paste", "edit-paste"},
                                                            {"about", "help-about"},
                                                            {"close", "application-exit"},
                                                            {"filter_gray", "view-filter"},
                                                            {"sort_asc", "view-sort-ascending"},
                                                            {"sort_desc", "view-sort-descending"},
                                                            {"format_bold", "format-text-bold"},
                                                            {"format_italic", "format-text-italic"},
                                                            {"format_undeline", "format-text-underline"},
                                                            {"format_striked", "format-text-strikethrough"},
                                                            {"format_align_left", "format-justify-left"},
                                                            {"format_align_center", "format-justify-center"},
                                                            {"format_align_right", "format-justify-right"},
                                                            {"sql", "text-x-script"},
                                                            {"key", "dialog-password"},
                                                            {"user_rights", "system-users"},
                                                            {"grid", "x-office-spreadsheet"},
                                                            {"word", "x-office-document"},
                                                            {"printpreview_html_email", "mail-send"},
                                                            {"grid_preview", "document-print-preview"},
                                                            {"printpreview_exit", "window-close"},
                                                            {"tree_new", "folder-new"}};
    kv::TkvImageList images;
    const QStringList names = kv::TkvImageList::BuiltInNames();
    QPixmap sheet(24 * int(std::size(pictures)), 24);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int x = 0;
    for (const auto& [builtIn, theme] : pictures) {
        SCOPED_TRACE(builtIn);
        const QString file = QStringLiteral(":/icons/") + QLatin1String(theme) + QStringLiteral(".svg");
        ASSERT_TRUE(QFile::exists(file));
        const QIcon icon = images.Icon(int(names.indexOf(QLatin1String(builtIn))));
        const QImage shown = icon.pixmap(16, 16).toImage();
        ASSERT_FALSE(shown.isNull());
        // Without a theme the program's own drawing is the picture.
        if (QIcon::themeName().isEmpty() || !QIcon::hasThemeIcon(QLatin1String(theme))) {
            EXPECT_EQ(shown, QIcon(file).pixmap(16, 16).toImage());
        }
        painter.drawImage(x + 4, 4, shown);
        x += 24;
    }
    painter.end();
    QLabel holder;
    holder.setPixmap(sheet);
    holder.resize(sheet.size());
    Screenshot(&holder, QStringLiteral("icons_own"));
}

QImage Shown(const QIcon& AIcon, int ASize = 16) {
    return AIcon.pixmap(ASize, ASize).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Whether the desktop gives this picture from its theme (never in these tests, but a developer's
// machine may have one).
bool FromTheme(int AIndex) {
    const QString theme = kv::TkvImageList::ThemeName(AIndex);
    return !theme.isEmpty() && !QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(theme);
}

// How much of a 16-pixel picture is drawn (not transparent), in pixels.
int DrawnPixels(const QImage& AImage) {
    int drawn = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) > 0) ++drawn;
    return drawn;
}

// Every built-in picture is a drawing: the theme's icon or, without one, our own drawing of it,
// which exists, is drawn at 16 and 24 pixels and is not an empty or solid square. A sheet of them
// all, at both sizes with their names, goes to the screenshots.
TEST(ShellIcons, EveryBuiltInPictureIsADrawingOfItsOwn) {
    kv::TkvImageList images;
    const QStringList names = kv::TkvImageList::BuiltInNames();
    ASSERT_EQ(names.size(), kv::TkvImageList::BuiltInCount);
    ASSERT_EQ(images.Count(), kv::TkvImageList::BuiltInCount);
    QWidget sheet;
    sheet.setStyleSheet(QStringLiteral("background: white; color: #333; font-size: 10px"));
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(4);
    constexpr int kColumns = 4;
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        const QString file = kv::TkvImageList::OwnPictureFile(i);
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QImage own = Shown(QIcon(file));
        ASSERT_FALSE(own.isNull());
        // More than a dot, less than a filled square (which is what a badge is).
        EXPECT_GT(DrawnPixels(own), 20);
        EXPECT_LT(DrawnPixels(own), 16 * 16);
        EXPECT_FALSE(Shown(QIcon(file), 24).isNull());
        if (!FromTheme(i)) {
            EXPECT_EQ(Shown(images.Icon(i)), own);
        }
        auto* small = new QLabel;
        small->setPixmap(images.Icon(i).pixmap(16, 16));
        auto* large = new QLabel;
        large->setPixmap(images.Icon(i).pixmap(24, 24));
        // The 16-pixel picture three times enlarged, pixel for pixel, to judge it by eye.
        auto* enlarged = new QLabel;
        enlarged->setPixmap(
            images.Icon(i).pixmap(16, 16).scaled(48, 48, Qt::KeepAspectRatio, Qt::FastTransformation));
        auto* name = new QLabel(QStringLiteral("%1 %2").arg(i).arg(names[i]));
        const int row = i / kColumns, column = (i % kColumns) * 4;
        grid->addWidget(small, row, column);
        grid->addWidget(large, row, column + 1);
        grid->addWidget(enlarged, row, column + 2);
        grid->addWidget(name, row, column + 3);
    }
    sheet.adjustSize();
    Screenshot(&sheet, QStringLiteral("icons_all_built_in"));
}

// Commands that stand side by side on one bar or menu look different from each other.
TEST(ShellIcons, CommandsSideBySideLookDifferent) {
    const QStringList neighbours[] = {
        {"return_value", "grid", "form", "first", "prev", "next", "last", "treestate", "add", "tree_new",
         "edit", "storno", "save", "delete", "refresh", "grid_preview", "functions", "settings"},
        {"filter_gray", "filter_edit", "filter_cancel", "filter_ctx_cancel", "filter_refresh"},
        {"eye_save", "eye_saveto", "eye_load", "def_values", "delete", "grid_options"},
        {"gridview_new", "gridview_edit", "gridview_del", "grid", "grid_options", "grid_best_fit",
         "grid_group_by", "grid_column_edit", "treestate"},
        {"form_cascade", "form_horizontal", "form_vertical", "close", "printpreview_exit"},
        {"checkout", "checkin", "dms_open", "dms_gray", "edit_copy", "edit_copy_green"},
        {"sort_asc", "sort_desc", "sort_edit", "sort_cancel", "filter_edit", "filter_cancel"},
        {"folder", "report_page", "report_row", "report_rtf", "excel", "word", "print"},
        {"edit_lang", "translate_panel", "context_view", "favorities", "report_builder", "numreg",
         "connection", "styles", "sql", "format_bullets", "printpreview_pdf_exp"},
    };
    kv::TkvImageList images;
    const QStringList names = kv::TkvImageList::BuiltInNames();
    for (const QStringList& group : neighbours)
        for (qsizetype a = 0; a < group.size(); ++a)
            for (qsizetype b = a + 1; b < group.size(); ++b) {
                const int first = int(names.indexOf(group[a])), second = int(names.indexOf(group[b]));
                ASSERT_GE(first, 0) << group[a].toStdString();
                ASSERT_GE(second, 0) << group[b].toStdString();
                EXPECT_NE(Shown(images.Icon(first)), Shown(images.Icon(second)))
                    << group[a].toStdString() << " and " << group[b].toStdString() << " look alike";
            }
}

// The commands of the main window as a user meets them, with the documents viewer open: each
// shows its drawing on the main menus, the main tool bar and the form's bar.
class ShellIconsMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        main = ShowMainWindow();
    }
    // Every entry a user can reach from the menu bar, the window's tool bars and the form's bar,
    // submenus included.
    QList<QAction*> Reachable(QWidget* AForm) const {
        QList<QAction*> found;
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& AActions) {
            for (QAction* a : AActions) {
                if (a->isSeparator() || found.contains(a)) continue;
                found << a;
                if (a->menu()) walk(a->menu()->actions());
            }
        };
        walk(main->MainMenu()->actions());
        QList<QToolBar*> bars = main->findChildren<QToolBar*>();
        if (AForm) bars += AForm->findChildren<QToolBar*>();
        for (QToolBar* bar : bars) {
            walk(bar->actions());
            for (QAction* a : bar->actions())
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                    button && button->menu())
                    walk(button->menu()->actions());
        }
        return found;
    }
    // The main window with an open pop-up painted where it stands on screen.
    void ScreenshotWithPopup(QMenu* APopup, const QString& AName) const {
        QPixmap shot = main->grab();
        QPainter painter(&shot);
        painter.drawPixmap(main->mapFromGlobal(APopup->pos()), APopup->grab());
        painter.end();
        QLabel holder;
        holder.setPixmap(shot);
        holder.resize(shot.size());
        Screenshot(&holder, AName);
    }
    QTemporaryDir dir;
    QString db;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
};

// Each of these commands shows its own drawing where the user finds it: on the main menus, on the
// documents viewer's bar and in the bar's menus (entries found by name or, inside the menus, by
// caption). Screenshots of the window with the Window and Administration menus and the bar's
// "Other tools" open.
TEST_F(ShellIconsMainWindow, MenusAndFormBarShowTheirDrawings) {
    struct Case {
        const char* entry; // object name, or the caption of an entry without one
        const char* picture;
    };
    const Case cases[] = {
        {"actWindowCascade", "form_cascade"},
        {"actWindowTileHoriz", "form_horizontal"},
        {"actWindowTileVert", "form_vertical"},
        {"actFormControls", "form"},
        {"actStyleRepository", "styles"},
        {"actConnMan", "connection"},
        {"actNumReg", "numreg"},
        {"actRichEditBullets", "format_bullets"},
        {"tb_actTreeState", "treestate"},
        {"tb_actFormFilterRefresh", "filter_refresh"},
        {"tb_actFormFilterCancel", "filter_cancel"},
        {"tb_actFormFilterCancelAll", "filter_ctx_cancel"},
        {"tb_actReturnValue", "return_value"},
        {"tb_actExtFunctions", "functions"},
        {"tbContextViews", "context_view"},
        {"tbOtherTools", "settings"},
        {"Save grid layout", "eye_save"},
        {"Save grid layout to", "eye_saveto"},
        {"Load grid layout from", "eye_load"},
        {"Save default values", "def_values"},
        {"Add grid view", "gridview_new"},
        {"Edit grid view", "gridview_edit"},
        {"Delete grid view", "gridview_del"},
        {"Grid options", "grid_options"},
        {"Filter", "filter_edit"},
        {"Edit texts", "edit_lang"},
        {"Translation panel", "translate_panel"},
        {"Designer", "report_builder"},
    };
    Prompts prompts;
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                     QStringLiteral("actDocuments")});
    QApplication::processEvents();
    QWidget* form = kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments"));
    ASSERT_NE(form, nullptr);
    const QList<QAction*> reachable = Reachable(form);
    const QStringList names = kv::TkvImageList::BuiltInNames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const QString entry = QLatin1String(c.entry);
        QAction* action = nullptr;
        for (QAction* a : reachable)
            if (a->objectName() == entry || a->text() == entry) action = a;
        ASSERT_NE(action, nullptr);
        const int picture = int(names.indexOf(QLatin1String(c.picture)));
        ASSERT_GE(picture, 0);
        ASSERT_FALSE(action->icon().isNull());
        if (!FromTheme(picture)) {
            EXPECT_EQ(Shown(action->icon()), Shown(QIcon(kv::TkvImageList::OwnPictureFile(picture))));
        }
    }

    // The menus and the bar's drop-down as a user opens them.
    for (const char* menuName : {"actWindowMenu", "actAdministrationMenu"}) {
        QMenuBar* bar = main->MainMenu();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String(menuName)) top = a;
        ASSERT_NE(top, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        ScreenshotWithPopup(menu, QStringLiteral("icons_main_") + QLatin1String(menuName));
        menu->hide();
    }
    QToolButton* other = nullptr;
    QMenu* tools = nullptr;
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String("tbOtherTools")) {
                other = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                tools = a->menu();
            }
    ASSERT_NE(other, nullptr);
    ASSERT_NE(tools, nullptr);
    // The button's menu runs its own loop while open: it is photographed and closed from there.
    bool shown = false;
    QTimer::singleShot(0, tools, [&] {
        shown = QTest::qWaitFor([tools] { return tools->isVisible(); }, 2000);
        if (shown) ScreenshotWithPopup(tools, QStringLiteral("icons_main_other_tools"));
        tools->close();
    });
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(shown);
}

} // namespace

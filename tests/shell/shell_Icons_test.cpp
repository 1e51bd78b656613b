// The record commands, the main menu's common entries and the filter, sort, text-format, print
// preview and rights commands have real pictures: the desktop theme's
// icons by their freedesktop names, else the program's own drawings (no theme in these tests).
#include "shell_TestSupport.h"

#include "shell/kvImageList.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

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

} // namespace

// The record commands and the main menu's common entries have real pictures: the desktop theme's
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
    const std::pair<const char*, const char*> pictures[] = {
        {"add", "document-new"},      {"save", "document-save"},   {"storno", "dialog-cancel"},
        {"delete", "edit-delete"},    {"refresh", "view-refresh"}, {"edit", "document-edit"},
        {"first", "go-first"},        {"prev", "go-previous"},     {"next", "go-next"},
        {"last", "go-last"},          {"edit_copy", "edit-copy"},  {"edit_cut", "edit-cut"},
        {"edit_paste", "edit-paste"}, {"about", "help-about"},     {"close", "application-exit"}};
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

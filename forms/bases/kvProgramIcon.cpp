/*
 * Draws two icons, each in three pixel sizes, and hands out the one asked for. Both are built on
 * the first call and kept for the program's life; as they use QPixmap, that call must come after
 * the application object exists.
 */
#include "forms/bases/kvProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

namespace {

// A rounded square with a "D"; the child windows' square is lighter and framed.
QPixmap DrawIcon(int ASize, bool AMain) {
    QPixmap pixmap(ASize, ASize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = AMain ? QColor(0x1F, 0x4E, 0x8C) : QColor(0x5B, 0x8F, 0xD0);
    // Border and margin scale with the icon: 1, 2 and 3 pixels at sizes 16, 32 and 48.
    p.setPen(QPen(fill.darker(140), qMax(1.0, ASize / 16.0)));
    p.setBrush(fill);
    const qreal margin = ASize / 16.0;
    p.drawRoundedRect(QRectF(margin, margin, ASize - 2 * margin, ASize - 2 * margin), ASize / 6.0,
                      ASize / 6.0);
    QFont font = p.font();
    font.setBold(true);
    // Sized in pixels, not points, so screen resolution does not change the letter: 11 pixels at
    // size 16.
    font.setPixelSize(int(ASize * 0.7));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, ASize, ASize), Qt::AlignCenter, QStringLiteral("D"));
    return pixmap;
}

} // namespace

QIcon ProgramIcon(bool AMain) {
    static const QIcon mainIcon = [] {
        QIcon icon;
        for (int size : {16, 32, 48})
            icon.addPixmap(DrawIcon(size, true));
        return icon;
    }();
    static const QIcon childIcon = [] {
        QIcon icon;
        for (int size : {16, 32, 48})
            icon.addPixmap(DrawIcon(size, false));
        return icon;
    }();
    return AMain ? mainIcon : childIcon;
}

} // namespace kv

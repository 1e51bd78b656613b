/*
 * Paints two pictures from one shared emblem: two cogs, the name in bold and a smaller subtitle.
 * SplashPicture and WatermarkPicture prepare the ground and choose colours, then PaintEmblem
 * derives positions and font sizes from the rectangle it is given. The pictures are QPixmaps, so
 * the GUI application object must exist before either function is called.
 */
#include "shell/kvPictures.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace kv {

namespace {

const QString kName = QStringLiteral("K\u2022DIDIZIVURAZ");

// A cog wheel of ATeeth teeth centred at ACentre, outer radius ARadius, with a hole.
QPainterPath Cog(const QPointF& ACentre, qreal ARadius, int ATeeth) {
    QPainterPath path;
    const qreal inner = ARadius * 0.78;
    const int steps = ATeeth * 4;
    // Four points make one tooth: remainders 1 and 2 lie on the outer radius, 3 and 0 on the
    // inner. With 10 teeth there are 40 steps, and i = 40 lands on the starting point again.
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = 2 * M_PI * i / steps;
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? ARadius : inner;
        const QPointF p(ACentre.x() + r * qCos(angle), ACentre.y() + r * qSin(angle));
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    path.addEllipse(ACentre, ARadius * 0.32, ARadius * 0.32);
    // Odd-even filling leaves the inner ellipse unpainted, which makes the hole.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// The largest pixel size up to AMax at which AText fits AWidth.
int FittingPixelSize(QFont AFont, const QString& AText, qreal AWidth, int AMax) {
    int size = AMax;
    // The search stops at 8 even if the text is still too wide, and an AMax of 8 or less is
    // returned unmeasured.
    for (; size > 8; --size) {
        AFont.setPixelSize(size);
        if (QFontMetricsF(AFont).horizontalAdvance(AText) <= AWidth) break;
    }
    return size;
}

void PaintEmblem(QPainter& APainter, const QRectF& ARect, const QColor& ACog, const QColor& AText,
                 const QColor& ASubText) {
    // Height or width limits the radius, whichever is tighter. A 480 by 150 rectangle gives
    // min(45, 52.8) = 45, so the name may be up to 33 pixels high and the subtitle up to 13.
    const qreal radius = qMin(ARect.height() * 0.30, ARect.width() * 0.11);
    const QPointF centre(ARect.left() + radius * 1.3, ARect.center().y());
    APainter.setPen(Qt::NoPen);
    APainter.setBrush(ACog);
    APainter.drawPath(Cog(centre, radius, 10));
    APainter.drawPath(Cog(centre + QPointF(radius * 1.05, -radius * 0.95), radius * 0.5, 8));
    const QString subtitle = QStringLiteral("Maintenance management for industrial plants");
    // The small cog ends 1.05 + 0.5 = 1.55 radii right of the large cog's centre, so text starting
    // at 1.7 radii clears it.
    const qreal left = centre.x() + radius * 1.7;
    const qreal width = ARect.right() - left - 4;
    QFont font = APainter.font();
    font.setBold(true);
    font.setPixelSize(FittingPixelSize(font, kName, width, qMax(10, int(radius * 0.75))));
    APainter.setFont(font);
    APainter.setPen(AText);
    const QRectF text(left, ARect.top(), width, ARect.center().y() - ARect.top() + radius * 0.15);
    APainter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, kName);
    font.setBold(false);
    font.setPixelSize(FittingPixelSize(font, subtitle, width, qMax(8, int(radius * 0.3))));
    APainter.setFont(font);
    APainter.setPen(ASubText);
    APainter.drawText(QRectF(left, text.bottom() + 4, width, radius), Qt::AlignLeft | Qt::AlignTop, subtitle);
}

} // namespace

QPixmap SplashPicture(const QSize& ASize) {
    QPixmap picture(ASize);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, ASize.width(), ASize.height());
    ground.setColorAt(0, QColor(0x0E, 0x1F, 0x54));
    ground.setColorAt(1, QColor(0x31, 0x6A, 0xC5));
    p.fillRect(picture.rect(), ground);
    PaintEmblem(p, QRectF(ASize.width() * 0.06, 0, ASize.width() * 0.9, ASize.height()),
                QColor(0xFE, 0xD5, 0x47), Qt::white, QColor(0xD9, 0xEA, 0xF7));
    return picture;
}

QPixmap WatermarkPicture() {
    QPixmap picture(QSize(480, 150));
    // A new pixmap has undefined content, so it must be cleared before painting; in SplashPicture
    // the gradient covers the whole area instead.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    PaintEmblem(p, QRectF(0, 0, 480, 150), QColor(0xE4, 0xEA, 0xF2), QColor(0xDD, 0xE4, 0xEE),
                QColor(0xE4, 0xEA, 0xF2));
    return picture;
}

} // namespace kv

/*
 * Measures text height by laying it out in points with paintFont's font, then dividing by
 * kPointsPerMM.
 */
#include "platform/report/TextMeasure.h"

#include <QFontMetricsF>
#include <QTextDocument>

namespace kvreport {

QFont paintFont(const QFont& font) {
    QFont f = font;
    // A font set in pixels reports pointSizeF() as -1, so its pixel size counts as points.
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : (font.pixelSize() > 0 ? font.pixelSize() : 10);
    // Pixel sizes are whole numbers: 10.5 points become 11.
    f.setPixelSize(qMax(1, qRound(points)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textHeightMM(const QString& text, const QFont& font, double widthMM, bool wrap) {
    const QFontMetricsF fm(paintFont(font));
    // An empty text is measured as a blank, so it still takes one line's height.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMM * kPointsPerMM, 1e6), wrap ? Qt::TextWordWrap : 0,
                                     text.isEmpty() ? QStringLiteral(" ") : text);
    return r.height() / kPointsPerMM;
}

double richTextHeightMM(const QString& richText, const QFont& font, double widthMM) {
    QTextDocument doc;
    doc.setDefaultFont(paintFont(font));
    doc.setDocumentMargin(0);
    doc.setHtml(richText);
    doc.setTextWidth(widthMM * kPointsPerMM);
    return doc.size().height() / kPointsPerMM;
}

} // namespace kvreport

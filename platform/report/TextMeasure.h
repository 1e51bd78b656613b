#pragma once
// Text sizes in millimetres, measured as the pages paint them: fonts at their point size on a
// painter whose unit is the point (hinting off, so screen, printer and PDF agree).
#include <QFont>
#include <QString>

namespace kvreport {

constexpr double kPointsPerMM = 72.0 / 25.4;

// The font as painted in points.
QFont paintFont(const QFont& font);
// The height a plain text needs in `widthMM` (wrapped at words when `wrap`).
double textHeightMM(const QString& text, const QFont& font, double widthMM, bool wrap);
// The height a rich text needs in `widthMM`.
double richTextHeightMM(const QString& richText, const QFont& font, double widthMM);

} // namespace kvreport

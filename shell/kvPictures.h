#pragma once
// The program's own pictures, painted rather than shipped: the splash picture of the login window
// and the watermark in the empty area of the main window.
#include <QPixmap>
#include <QSize>

namespace kv {

// The splash picture at ASize: the program's emblem and name on the house blue.
QPixmap SplashPicture(const QSize& ASize);
// The watermark: the emblem and name in pale colours on a transparent ground.
QPixmap WatermarkPicture();

} // namespace kv

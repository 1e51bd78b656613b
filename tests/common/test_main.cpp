// Shared main of every test program: a QApplication on the offscreen platform,
// so widget tests and plain tests run the same way with no display.
#include "platform/common/TimeZone.h"
#include <gtest/gtest.h>
#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kvp::cacheLocalTimeZone(); // before any test starts a thread
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

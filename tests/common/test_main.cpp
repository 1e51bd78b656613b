// Shared main of every test program, on the offscreen platform so that it needs no display: a
// QApplication in a program that links widgets, a QGuiApplication in one that does not.
#include "platform/common/TimeZone.h"
#include <gtest/gtest.h>
#include <QTemporaryDir>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    kvp::cacheLocalTimeZone(); // before any test starts a thread
    // The user's data folder (trace logs among others) is the program's own: test programs run side
    // by side never write, read or remove one another's files there.
    QTemporaryDir dataHome;
    if (dataHome.isValid()) qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

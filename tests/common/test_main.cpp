// Shared main of every test program, on the offscreen platform so that it needs no display: a
// QApplication in a program that links widgets, a QGuiApplication in one that does not.
#include "platform/common/TimeZone.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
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
    // The user's data folder (trace logs among others) and the temporary folder (exports opened
    // directly, picking the first free name) are the program's own: test programs run side by side
    // never write, read or remove one another's files there. A program a test starts (a second
    // process of a cross-process test) inherits them and shares them with its parent. The folders
    // are open to others as /tmp is, for tests that drop privileges.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("KV_TEST_HOME") && home.isValid() && QDir(home.path()).mkpath("data") &&
        QDir(home.path()).mkpath("tmp")) {
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
        QFile::setPermissions(home.path(), open);
        QFile::setPermissions(home.filePath("tmp"), open | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        qputenv("KV_TEST_HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("TMPDIR", home.filePath("tmp").toUtf8());
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

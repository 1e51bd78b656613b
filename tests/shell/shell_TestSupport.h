#pragma once
// The services of the program once per test program, over per-user folders of a temporary home,
// a fresh embedded database made once and copied for each test, and the prompts answered and kept.
#include "core/services/kvPrompter.h"

#include <memory>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QMenuBar;
class QWidget;
namespace kv {
class TfrmDidizivurazMain;
}

namespace shelltest {

inline const QString kAdminPassword = QStringLiteral("admin-pw-for-shell-tests");

// Sets up the folders and the services (first call only).
void EnsureServices();
// A fresh copy of the seeded database file in ADir; its path.
QString FreshDatabase(const QString& ADir);
// A fresh copy of the seeded database in ADir with the tiny demo plant generated into it; its path.
QString FreshDemoPlantDatabase(const QString& ADir);
// The services with the program connected to a fresh demo-plant database in ADir and the
// administrator logged in; its path (empty when the login failed).
QString LoginToFreshDemoPlant(const QString& ADir, int ALanguage = 0);
// Connects the program's data layer to the embedded database file ADatabase.
void ConnectTo(const QString& ADatabase);
// A fresh database in ADir, connected, with the administrator logged in; its path.
QString AdminOnFreshDatabase(const QString& ADir);
// Writes a DB.ini naming one entry with AHost; its path.
QString WriteDbIni(const QString& ADir, const QString& AHost, const QString& AExtra = QString());
// The program's main window, initialised, shown at 1100x720 and exposed, with the notice program
// never started.
std::unique_ptr<kv::TfrmDidizivurazMain> ShowMainWindow();
// Clicks through the menu bar as a user does: each object name but the last opens a sub-menu, the
// last is clicked; every entry on the way must be visible and enabled (a test failure if not).
void ClickMenuPath(QMenuBar* ABar, const QStringList& APath);
// Writes a PNG of the widget into the build folder.
void Screenshot(QWidget* AWidget, const QString& AName);
// Gives a window of the MDI area (or any widget) the size as a user does: a maximized window is
// restored first. Qt keeps a maximized window that is given another size marked maximized while
// it covers only part of the area.
void ResizeWindow(QWidget* AWindow, int AWidth, int AHeight);
// Counts rows with plain SQLite (no service involved).
int CountRows(const QString& ADatabase, const QString& ATable);
// Runs statements with plain SQLite; an error fails the test.
void ExecSqlite(const QString& ADatabase, const QString& ASql);

// Answers every prompt while it lives (Yes / OK) and keeps the texts.
class Prompts {
public:
    Prompts();
    ~Prompts();
    QStringList texts;
    int answer = kv::mrYes;

private:
    kv::TkvPrompter m_previous;
};

} // namespace shelltest

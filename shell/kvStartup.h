#pragma once
// The program's start: the services, the single-instance hand-over, the splash window with the
// login, the version checks and the main window.
#include <functional>
#include <memory>
#include <QApplication>
#include <QStringList>

namespace kv {

class TfrmSplash;
class TfrmBaseMain;

// The application object: exceptions that reach the event loop go to the application's handler.
class TkvApplication : public QApplication {
public:
    TkvApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};

// Names the application object (name, organisation, version) as the program's own does. No
// display name: Qt would append it to every window's title, which already carries the program's
// name where it belongs, and small message boxes would lose their own titles.
void NameApplication();

// Installs the application, tools and database services, the module list, the message box behind
// every prompt and the application's data module. Once per process.
void InstallServices();
// Gives the application object its folders, its module list and the data module (part of
// InstallServices; again after a new application object replaced the old one).
void SetUpApplicationObject();

struct TkvStartOptions {
    // The command line, the program path first (default: the application's).
    QStringList Arguments;
    // The database list (default: the per-user one, else the program folder's).
    QString DbIniFile;
    // Called once the splash window exists (tests and the benchmark fill the login page here).
    std::function<void(TfrmSplash*)> OnSplash;
    // Called with the name of each start-up step as it ends, with its time in milliseconds.
    std::function<void(const QString& AStep, qint64 AMs)> OnStep;
};

// The start-up. The main window when the program is to run its event loop; nullptr when the
// command line was handed to a running instance, the login was cancelled or the start failed
// (the reason was shown).
std::unique_ptr<TfrmBaseMain> RunApplication(const TkvStartOptions& AOptions);

// True when this start handed its command line to a running instance.
bool HandedOver();

} // namespace kv

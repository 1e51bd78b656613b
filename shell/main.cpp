// The program: installs the services, starts (or hands over to a running instance) and runs the
// event loop until the main window closes.
#include "shell/kvBaseMain.h"
#include "shell/kvStartup.h"

int main(int argc, char** argv) {
    kv::TkvApplication app(argc, argv);
    kv::InstallServices();
    std::unique_ptr<kv::TfrmBaseMain> main = kv::RunApplication({});
    if (!main) return kv::HandedOver() ? 0 : 1;
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    const int code = app.exec();
    main.reset();
    return code;
}

// The disconnection notice program. The main program starts it, without waiting, when it
// loses its database connection: "DidizivurazNotice <locale id>".
#include "shell/notice/NoticeBox.h"
#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return kv::RunNotice(QApplication::arguments());
}

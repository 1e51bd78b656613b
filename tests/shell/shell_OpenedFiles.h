#pragma once
// Catches the files the program opens with the desktop's program (exports, prints to a file)
// instead of starting it: install it as the handler of "file" URLs.
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace shelltest {

class OpenedFiles : public QObject {
    Q_OBJECT
public:
    int count = 0;
    QStringList paths; // in the order they were opened
public slots:
    void open(const QUrl& AUrl) {
        ++count;
        paths << AUrl.toLocalFile();
    }
};

} // namespace shelltest

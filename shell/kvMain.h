#pragma once
// The application's main window and its about box.
#include "shell/kvBaseMain.h"

#include <QDialog>

class QLabel;

namespace kv {

class TfrmDidizivurazMain : public TfrmBaseMain {
    Q_OBJECT

public:
    explicit TfrmDidizivurazMain(QWidget* AParent = nullptr);
    bool Initialize() override;
    void ShowAbout() override;
    quint8 MainFormOptions() override { return 4; }

protected:
    void AddStatusPanels() override;
};

// The database alias shown in the status bar (set by the start-up before the window exists).
void SetMainFormDbAlias(const QString& AAlias);

class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* AParent = nullptr);
    QLabel* lblUser = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblServer = nullptr;
    QLabel* lblDatabase = nullptr;
    QLabel* lblNextVersion = nullptr;

    // What the Database line shows: the file of an embedded database ("file:<path>" or the user's
    // "embedded" one), else the database's name on its server.
    static QString DatabaseLocation(const QString& AHost, const QString& ADatabase);
    // The update number of a "DBUN" value: two Base64 bytes (without the padding), high first.
    static QString UpdateNumber(const QString& AValue);
};

} // namespace kv

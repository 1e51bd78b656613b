#pragma once
// The start panel: the user's favourite actions with their icons, run with one click; which are
// offered follows the rights and the metadata (actions marked for favourites), which the user
// sees and in what order is stored in the user's row of _UsersGroups, with the choice of the
// user's groups as the default. The favourites dialog edits that choice.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;
class QAction;

namespace kv {

class TfrmBaseMain;

// One offered action.
struct TkvSideBarItemData {
    QString Name;
    QString ShortText;
    QString LongText;
    QIcon Icon;
    QAction* Action = nullptr;
};

// The offered actions for a user: valid, marked for favourites, protected by a right the user
// holds through a group, of an object group above level 1 or the organisation's own; present
// in the main window and not denied.
QList<TkvSideBarItemData> ReadOfferedActions(TfrmBaseMain* AMain, const QString& AUserID);
// The chosen names of a user or group row; with AFromGroups the union of the valid groups' choices.
QStringList ReadChosenNames(const QString& AUsgID, bool AFromGroups);
// Stores the chosen names as the row's own choice (NULL when empty).
void StoreChosenNames(const QString& AUsgID, const QStringList& ANames);

class TkvStartPanelForm : public QWidget {
    Q_OBJECT

public:
    TkvStartPanelForm(TfrmBaseMain* AMain, QWidget* AParent);

    QListWidget* SideBar = nullptr;
    QAction* tbiCustomize = nullptr;
    const QStringList& ChosenNames() const { return m_chosen; }
    // Opens the favourites dialog (what "Customize..." does).
    void Customize();
    // Fills the side bar from the chosen names.
    void Rebuild();

private:
    TfrmBaseMain* m_main;
    QList<TkvSideBarItemData> m_offered;
    QStringList m_chosen;
};

// The favourites dialog: offered actions split into hidden and selected, moved between them by
// dragging or with the arrow buttons.
class TfrmStartPanelConfig : public QDialog {
    Q_OBJECT

public:
    // AUsgID empty: the caller fills the lists; otherwise the dialog loads that row's choice.
    TfrmStartPanelConfig(TfrmBaseMain* AMain, const QString& AUsgID, QWidget* AParent = nullptr);

    QListWidget* barHidden = nullptr;
    QListWidget* barSelected = nullptr;
    QPushButton* btnDefault = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;

    void Fill(const QList<TkvSideBarItemData>& AOffered, const QStringList& AChosen);
    QStringList SelectedNames() const;

private:
    void Load(bool AFromGroups);
    TfrmBaseMain* m_main;
    QString m_usgID;
};

} // namespace kv

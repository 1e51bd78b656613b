#pragma once
// The actions window "frmActions": the actions of the chosen selector ("Menu", "Popup menu",
// "Toolbar") in a list, and the focused one in the fields below it. The shortcut box turns any
// key pressed in it, with the held modifiers, into the shortcut text; changing the type empties
// the type's argument; an icon is read from an image file. The tool bar opens the language
// texts of the focused action and the translation panel of the listed ones. Saving and deleting
// go through TkvActionsStore.
#include "admin/kvActionsStore.h"
#include "forms/bases/kvMDIForm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace kv {

class TkvTreeList;

class TfrmActions : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmActions(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    void RefreshAll() override { Load(m_current.ID); }
    // The texts (object type 6) of the focused action; of every listed action.
    void EditLangTexts() override;
    void ShowTranslationPanel() override;

    // The action groups of each selector item (0 "Menu", 1 "Popup menu", 2 "Toolbar").
    static QList<int> SelectorGroups(int ASelector);
    // The row the fields show (a new one has no id yet).
    const TkvActionRow& Current() const { return m_current; }
    // The list's column of that caption ("Favorities", "Group", "System" …); -1 when none.
    int ColumnOf(const QString& ACaption) const;

    QComboBox* cbSelector = nullptr;
    TkvTreeList* tlActions = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edCaption = nullptr;
    QLineEdit* edHint = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edExtInfo = nullptr;
    QComboBox* cbHotKey = nullptr;
    QCheckBox* chkFavorities = nullptr;
    QComboBox* cbGroup = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnIcon = nullptr;
    QPushButton* btnClearIcon = nullptr;
    QLabel* lblIcon = nullptr;
    QToolBar* tbActions = nullptr;
    QAction* actEditLangText = nullptr;
    QAction* actTranslatePanel = nullptr;
    // The image file an icon is read from; empty cancels (a file dialog by default).
    std::function<QString()> ChooseIconFile;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void Load(const QString& AFocusID = QString());
    void ApplySelector();
    void Show(const TkvActionRow& ARow);
    void NewAction();
    void SaveAction();
    void DeleteAction();
    void ChooseIcon();
    void ShowIcon();

    QList<TkvActionRow> m_rows;
    TkvActionRow m_current;
    bool m_showing = false;
};

} // namespace kv

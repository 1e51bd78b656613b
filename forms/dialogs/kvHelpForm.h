#pragma once
// Context help of the framework's forms: the user help text kept in _Documentation for the
// control under the mouse, a page of system information, and for users with the write right on
// the form-controls editor, the control's _FormControls settings with saving, language texts
// and help-text editing. Controls are identified as the metadata knows them: a grid column by
// its field and view, another bound control by its field and parent, an unbound one by name.
#include "forms/bases/kvModalForm.h"

#include <QVariant>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QTextEdit;

namespace kv {

class TkvButton;

class TfrmHelpForm : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmHelpForm(QWidget* AParent = nullptr);

    // Fills the pages for AControl of AForm (no showing).
    void Prepare(QWidget* AForm, QObject* AControl);
    // Prepare, then shown modally; the modal result.
    int ShowFor(QWidget* AForm, QObject* AControl);

    bool CanEditProperties() const { return m_canEdit; }
    QString ControlRowID() const { return m_frcID; }
    QString HelpControlID() const { return m_helpControlID; }
    bool IsEditingHelp() const { return m_editingHelp; }
    bool IsChanged() const { return m_changed; }

    QTabWidget* Pages() const { return m_pages; }
    QTextEdit* HelpMemo() const { return m_memHelp; }
    QTextEdit* InfoMemo() const { return m_memInfo; }
    TkvButton* EditHelpButton() const { return m_btnEditHelp; }
    TkvButton* SaveChangesButton() const { return m_btnSaveChanges; }
    TkvButton* EditLangTextButton() const { return m_btnEditLangText; }
    QCheckBox* Check(const QString& AName) const;
    QLineEdit* Edit(const QString& AName) const;

    void EditHelpClick();
    void SaveChangesClick();
    void EditLangTextClick();
    void EditorChange();

private:
    void FillSystemInfo(QWidget* AForm, QObject* AControl);
    void LoadHelp(QWidget* AForm, QObject* AControl);
    // The control row of (parent, name) in the given parent column; false when none.
    bool ReadControlRow(const QString& AParent, const QString& AName, const QString& APattern,
                        const QString& AParentColumn);
    void LoadControlRow();
    void SaveHelpText();

    QTabWidget* m_pages = nullptr;
    QWidget* m_tbsEditProp = nullptr;
    QTextEdit* m_memHelp = nullptr;
    QTextEdit* m_memInfo = nullptr;
    TkvButton* m_btnEditHelp = nullptr;
    TkvButton* m_btnEditLangText = nullptr;
    TkvButton* m_btnSaveChanges = nullptr;
    TkvButton* m_btnClose = nullptr;

    bool m_canEdit = false;
    bool m_changed = false;
    bool m_editingHelp = false;
    bool m_loading = false;
    QString m_formViewID;
    QString m_formName;
    QString m_frcID;
    QString m_fieldName;
    QVariant m_iryID;
    QString m_helpControlID;
    QVariantMap m_row; // the control row's columns, lower-case names
};

// The framework control at a global position (a grid column for a grid cell or header);
// nullptr when there is none.
QObject* HelpControlAt(const QPoint& AGlobalPos);
// The framework control that has the focus (a grid's focused column); nullptr when none.
QObject* HelpControlOfFocus();
// Shows the help form from the keyboard (F1) for the control that has the focus, else for the
// control at AClickedAt (global; the mouse's position when not given).
void ShowContextHelp(bool AFromKeyboard = false, const QPoint& AClickedAt = QPoint());

} // namespace kv

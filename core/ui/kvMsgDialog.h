#pragma once
// The one message box of the program. Every subsystem shows its errors, warnings,
// notices and questions through it: a dialog type, a set of buttons and the modal
// result of the pressed button as the answer (Yes 6, No 7, OK 1, Cancel 2 ...).
// White background, "Calibri" 10 pt, the text in an HTML label, flat buttons, and
// Ctrl+C copies the whole box as text.
#include "core/services/kvPrompter.h"

#include <functional>
#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;

namespace kv {

class TkvButton;

// The box window. Built by CreateMsgDialog; the caller owns it.
class TMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TMessageForm(QWidget* AParent = nullptr);

    QLabel* Message = nullptr;
    int HelpContext = 0;
    QString HelpFile;

    // The text that Ctrl+C puts on the clipboard.
    QString ClipboardText() const;
    // The message as the box shows it, its line breaks written as "<BR>" (the label holds
    // the same with the text escaped).
    const QString& MessageCaption() const { return m_caption; }
    // The buttons in their order on the box.
    QList<TkvButton*> Buttons() const;
    TkvButton* CancelButton() const { return m_cancelButton; }

    // Shows the application help of a help context (installed by the help system).
    using THelpHandler = std::function<void(int AHelpContext, const QString& AHelpFile)>;
    static void SetHelpHandler(THelpHandler AHandler);

    // Closing the window by its frame gives mrCancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    friend TMessageForm* CreateMsgDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn);
    void ShowHelp();

    TkvButton* m_cancelButton = nullptr;
    QString m_caption;
};

// Builds the box (not shown).
TMessageForm* CreateMsgDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                              TMsgDlgBtn FocusButton);
// The common entry: the box with the focus on Yes (or the first button), shown
// modally; the modal result.
int MsgDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons);
// As MsgDialog, with the help context and help file of the box.
int MsgDialogHelp(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                  const QString& HelpFileName);
// As MsgDialog with a chosen first-focused button; a valid Color replaces the white
// background. Yes/No confirmations focus No.
int MsgDialogEx(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn FocusButton,
                const QColor& Color = QColor());

// Shows a prompt in the message box (the help context and the focused button as the prompt says).
int MessageBoxPrompt(const TkvPrompt& APrompt);
// Puts the message box behind every prompt of the program (SetPrompter), the status window's
// notice behind every notice (SetNotifier) and the file dialog behind every file-name question
// (SetFileNamePrompter); the start-up calls it.
void InstallMessageBoxPrompter();

} // namespace kv

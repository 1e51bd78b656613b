#pragma once
// How code below the windows asks the user something or tells them something: it fills a
// prompt (text, type, buttons, focused button, help context) and the installed prompter answers
// with the modal result of the pressed button, or with a file name; a notice (a text with an OK button that
// does not wait) goes to the installed notifier. The program installs the message box and the status window's
// notice and the file dialog (InstallMessageBoxPrompter in core/ui/kvMsgDialog.h); tests install a scripted
// answerer. Nothing here needs a window, so the data layer can ask without linking widgets.
#include <functional>
#include <initializer_list>
#include <optional>
#include <QString>
#include <QtGlobal>

namespace kv {

// The modal results of the dialogs.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The button kinds 0 to 10.
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
constexpr int MsgDlgBtnCount = 11;

// A set of button kinds: {mbYes, mbNo}.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> AButtons) {
        for (TMsgDlgBtn b : AButtons)
            m_bits |= quint16(1u << b);
    }
    constexpr bool Contains(TMsgDlgBtn AButton) const { return m_bits & (1u << AButton); }
    constexpr int Count() const {
        int n = 0;
        for (int b = 0; b < MsgDlgBtnCount; ++b)
            n += (m_bits >> b) & 1;
        return n;
    }
    constexpr quint16 Bits() const { return m_bits; }

private:
    quint16 m_bits = 0;
};

// One question or notice.
struct TkvPrompt {
    QString Text;
    TMsgDlgType Type = mtInformation;
    TMsgDlgButtons Buttons{mbOK};
    // The button that has the focus first; none: Yes, or the first button.
    std::optional<TMsgDlgBtn> FocusButton;
    int HelpContext = 0;
    QString HelpFile;
};

// Answers a prompt with the modal result of the pressed button (mrCancel when the box is closed).
using TkvPrompter = std::function<int(const TkvPrompt& APrompt)>;

// Installs APrompter (empty: none) and returns the one installed before.
TkvPrompter SetPrompter(TkvPrompter APrompter);

// Asks the installed prompter. Without one the text goes to the log and the answer is mrCancel,
// which changes nothing in any caller.
int Prompt(const TkvPrompt& APrompt);
// The same for a text, a type and buttons, optionally with a focused button.
int Prompt(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
           std::optional<TMsgDlgBtn> AFocusButton = std::nullopt);
// An error with an OK button.
void ShowError(const QString& AText);

// Shows a notice that does not wait for the user.
using TkvNotifier = std::function<void(const QString& AText)>;

// Installs ANotifier (empty: none) and returns the one installed before.
TkvNotifier SetNotifier(TkvNotifier ANotifier);
// Hands the text to the installed notifier; without one the text goes to the log.
void Notify(const QString& AText);

// Asks for the name of a file to open or save ("Text files|*.txt|All files|*.*" filter); false when
// the user cancels.
using TkvFileNamePrompter = std::function<bool(QString& AFileName, bool ASave, const QString& AFilter)>;

// Installs APrompter (empty: none) and returns the one installed before.
TkvFileNamePrompter SetFileNamePrompter(TkvFileNamePrompter APrompter);
// Asks the installed file-name prompter; without one the answer is a cancel.
bool AskFileName(QString& AFileName, bool ASave, const QString& AFilter);

// Installs a prompter for its lifetime and puts the previous one back on destruction.
class TkvPrompterScope {
public:
    explicit TkvPrompterScope(TkvPrompter APrompter) : m_previous(SetPrompter(std::move(APrompter))) {}
    ~TkvPrompterScope() { SetPrompter(std::move(m_previous)); }
    TkvPrompterScope(const TkvPrompterScope&) = delete;
    TkvPrompterScope& operator=(const TkvPrompterScope&) = delete;

private:
    TkvPrompter m_previous;
};

} // namespace kv

/*
 * Links action keys to the commands of the rich editor that has the focus. A command travels as a
 * plain int: RichEditCommandOf produces it, and the other two functions cast it back unchecked, so
 * pass them values obtained there. Both look the editor up anew on each call and keep no state.
 */
#include "shell/kvRichEditCommands.h"

#include "controls/editors/kvRichEdit.h"

#include <QAction>
#include <QHash>
#include <QString>

namespace kv {

using Command = TkvCustomRichEdit::TkvRichCommand;

std::optional<int> RichEditCommandOf(const QString& AKey) {
    // The keys must be in lower case, because the look-up lowers AKey first.
    static const QHash<QString, Command> commands = {
        {QStringLiteral("actricheditbold"), Command::Bold},
        {QStringLiteral("actrichedititalic"), Command::Italic},
        {QStringLiteral("actricheditunderline"), Command::Underline},
        {QStringLiteral("actricheditstrikeout"), Command::StrikeOut},
        {QStringLiteral("actricheditbullets"), Command::Bullets},
        {QStringLiteral("actricheditalignleft"), Command::AlignLeft},
        {QStringLiteral("actricheditaligncenter"), Command::AlignCenter},
        {QStringLiteral("actricheditalignright"), Command::AlignRight}};
    const auto it = commands.constFind(AKey.toLower());
    if (it == commands.constEnd()) return std::nullopt;
    return int(*it);
}

bool RunRichEditCommand(QWidget* AFocused, int ACommand) {
    TkvCustomRichEdit* edit = TkvCustomRichEdit::FromFocus(AFocused);
    return edit && edit->RunCommand(Command(ACommand));
}

void UpdateRichEditAction(QAction* AAction, QWidget* AFocused, int ACommand) {
    TkvCustomRichEdit* edit = TkvCustomRichEdit::FromFocus(AFocused);
    const bool usable = edit && edit->CanModify() && !edit->RichProperties()->PlainText;
    AAction->setEnabled(usable);
    AAction->setCheckable(true);
    // Testing usable first also guards against a null editor here.
    AAction->setChecked(usable && edit->CommandChecked(Command(ACommand)));
}

} // namespace kv

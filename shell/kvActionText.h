#pragma once
// How the main window reads the texts of its actions: the module code in the extra information
// of a module action, the program and arguments of a program action, the hint of a caption,
// and the hand-over text of a second start.
#include <QString>
#include <QStringList>

namespace kv {

// "[CODE] text": the four-character code and the trimmed rest; otherwise an empty code and the
// whole trimmed text.
void SplitModuleExtInfo(const QString& AExtInfo, QString& ACode, QString& AText);

// A program command line: the program is the text up to the first blank, or between a leading
// double quote and the next one; the arguments follow the usual quoting rules (blanks separate,
// double quotes group). No shell ever reads the text.
bool SplitProgramCommandLine(const QString& ACommandLine, QString& AProgram, QStringList& AArguments);

// The caption without its trailing dots (the hint of an action that has none of its own).
QString HintOfCaption(const QString& ACaption);

// The text a second start hands over: "X", then each argument after a blank, an argument with a
// blank enclosed in double quotes.
QString HandOverText(const QStringList& AArguments);

} // namespace kv

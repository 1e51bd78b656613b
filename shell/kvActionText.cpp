/*
 * Takes apart and builds the short texts behind the main window's actions, with plain string work
 * and no state kept between calls.
 */
#include "shell/kvActionText.h"

#include <QProcess>

namespace kv {

void SplitModuleExtInfo(const QString& AExtInfo, QString& ACode, QString& AText) {
    const QString s = AExtInfo.trimmed();
    // The length test comes first because at(5) needs six characters. "[AB12] Stock" gives the
    // code AB12 and the text Stock; a code of three or five characters leaves the whole text
    // uncoded.
    if (s.size() >= 6 && s.at(0) == QLatin1Char('[') && s.at(5) == QLatin1Char(']')) {
        ACode = s.mid(1, 4);
        AText = s.mid(6).trimmed();
    } else {
        ACode.clear();
        AText = s;
    }
}

bool SplitProgramCommandLine(const QString& ACommandLine, QString& AProgram, QStringList& AArguments) {
    const QString s = ACommandLine.trimmed();
    AProgram.clear();
    AArguments.clear();
    if (s.isEmpty()) return false;
    QString rest;
    if (s.startsWith(QLatin1Char('"'))) {
        const qsizetype close = s.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote all the remaining text is the program and there are no
        // arguments.
        if (close < 0) {
            AProgram = s.mid(1);
        } else {
            AProgram = s.mid(1, close - 1);
            rest = s.mid(close + 1);
        }
    } else {
        const qsizetype blank = s.indexOf(QLatin1Char(' '));
        AProgram = blank < 0 ? s : s.left(blank);
        rest = blank < 0 ? QString() : s.mid(blank + 1);
    }
    AArguments = QProcess::splitCommand(rest.trimmed());
    // False also for a text that starts with an empty pair of quotes, since no program is named.
    return !AProgram.isEmpty();
}

QString HintOfCaption(const QString& ACaption) {
    QString s = ACaption;
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString HandOverText(const QStringList& AArguments) {
    QString text = QStringLiteral("X");
    for (const QString& a : AArguments) {
        text += QLatin1Char(' ');
        text += a.contains(QLatin1Char(' ')) ? QLatin1Char('"') + a + QLatin1Char('"') : a;
    }
    return text;
}

} // namespace kv

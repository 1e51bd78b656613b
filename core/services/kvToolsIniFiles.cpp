// Settings files: one key or several keys of a section, read from or written to the given file
// or the user's settings file.
#include "core/services/kvToolsImpl.h"

#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "platform/win/IniFile.h"

#include <QThread>

namespace kv {

namespace {

QString IniFileOrUsers(const QString& AFileName) {
    return AFileName.isEmpty() ? App()->GetUserIniFile() : AFileName;
}

} // namespace

// A dot counts only after the last slash: "a.b/c" has its dot at 1 and its slash at 3, so it
// becomes "a.b/c.ini". With neither present both are -1 and the extension is appended.
QString TkvToolsImpl::ForceIniExtension(const QString& AFileName) {
    const qsizetype dot = AFileName.lastIndexOf(u'.');
    const qsizetype slash = AFileName.lastIndexOf(u'/');
    return (dot > slash ? AFileName.left(dot) : AFileName) + QStringLiteral(".ini");
}

bool TkvToolsImpl::SelectIniFile(QString& AFileName, bool ASave) {
    // The dialog works on a copy, so whatever it leaves in the name after a cancel does not reach
    // the caller.
    QString name = AFileName;
    if (!PromptFile ||
        !PromptFile(name, ASave, QStringLiteral("Ini file (*.ini)") + QStringLiteral("|*.ini")))
        return false;
    AFileName = ASave ? ForceIniExtension(name) : name;
    return true;
}

QVariant TkvToolsImpl::ReadIniValue(const QString& ASection, const QString& AKey, const QVariant& ADefault,
                                    const QString& AFileName) {
    const kvwin::IniFile ini(IniFileOrUsers(AFileName));
    // The empty default makes a missing key and an empty text look the same, so one test covers
    // both.
    const QString text = ini.ReadString(ASection, AKey, QString());
    return text.isEmpty() ? ADefault : QVariant(text);
}

void TkvToolsImpl::WriteIniValue(const QString& ASection, const QString& AKey, const QVariant& AValue,
                                 const QString& AFileName) {
    WriteIniValues(ASection, {AKey}, {AValue}, AFileName);
}

void TkvToolsImpl::WriteIniValues(const QString& ASection, const QStringList& AKeys,
                                  const QVariantList& AValues, const QString& AFileName) {
    // Tested before the file is opened, because the loop below uses one index for both lists.
    if (AKeys.size() != AValues.size())
        throw Exception(
            Format(QStringLiteral("Invalid parameter of %s!"), {QStringLiteral("WriteIniValues")}));
    kvwin::IniFile ini(IniFileOrUsers(AFileName));
    for (qsizetype i = 0; i < AKeys.size(); ++i)
        ini.WriteString(ASection, AKeys[i], VarToStr(AValues[i]));
    ini.UpdateFile();
    // Blocks the calling thread after the file is written; zero or less turns the wait off.
    if (WriteDelayMs > 0) QThread::msleep(ulong(WriteDelayMs));
}

} // namespace kv

/*
 * Splits the text at character 29, then each part at its first character 31, so a value may
 * contain further characters 31 but no 29.
 */
#include "shell/kvPackedNotify.h"

#include "core/util/kvProperties.h"
#include "core/util/kvTypedText.h"

namespace kv {

QString UnpackNotification(const QString& APacked, TkvParams& AParams) {
    const QStringList tokens = APacked.split(QChar(29));
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const qsizetype split = tokens[i].indexOf(QChar(31));
        const QString name = split < 0 ? tokens[i] : tokens[i].left(split);
        if (name.isEmpty()) continue;
        // A part without character 31 stores an invalid QVariant under its name.
        AParams.SetValue(name, split < 0 ? QVariant() : TypedTextToVar(tokens[i].mid(split + 1)));
    }
    return tokens.value(0);
}

} // namespace kv

/*
 * Turns the command line into a language, the language into texts and the texts into one modal
 * message box.
 */
#include "shell/notice/NoticeBox.h"
#include <QMessageBox>

namespace kv {

// The number is read as decimal only: " 1029 " gives 1029, while "0x405" fails to convert and
// gives the default 1033.
int NoticeLocale(const QStringList& AArguments) {
    if (AArguments.size() < 2) return kvNoticeDefaultLocale;
    bool ok = false;
    const int locale = AArguments.at(1).trimmed().toInt(&ok, 10);
    return ok ? locale : kvNoticeDefaultLocale;
}

NoticeTexts NoticeTextsFor(int ALocale) {
    if (ALocale == kvNoticeCzechLocale)
        return {QStringLiteral("Informace"),
                QStringLiteral("Došlo k přerušení spojení s db serverem.\nAplikaci je nutné restartovat.")};
    return {QStringLiteral("Information"),
            QStringLiteral("Db server connection lost.\nNeed to restart the application.")};
}

std::unique_ptr<QMessageBox> CreateNoticeBox(const NoticeTexts& ATexts) {
    auto box =
        std::make_unique<QMessageBox>(QMessageBox::Information, ATexts.caption, ATexts.text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("NoticeBox"));
    box->setTextFormat(Qt::PlainText);
    // Set before the box is first shown, since changing window flags hides a visible window.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

int RunNotice(const QStringList& AArguments) {
    const auto box = CreateNoticeBox(NoticeTextsFor(NoticeLocale(AArguments)));
    box->exec();
    return 0;
}

} // namespace kv

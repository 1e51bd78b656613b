#pragma once
// The disconnection notice: one message box telling the user, in Czech or English, that the
// database connection was lost and the program must be restarted.
#include <memory>
#include <QString>
#include <QStringList>

class QMessageBox;

namespace kv {

// The locale id of the notice's language as a Windows locale identifier.
inline constexpr int kvNoticeCzechLocale = 1029;
inline constexpr int kvNoticeDefaultLocale = 1033;

struct NoticeTexts {
    QString caption;
    QString text;
};

// The locale id from the program's arguments (the program path first, then the id as a
// decimal number): kvNoticeDefaultLocale when missing or not a number.
int NoticeLocale(const QStringList& AArguments);
// Czech texts for kvNoticeCzechLocale, English for any other id.
NoticeTexts NoticeTextsFor(int ALocale);
// The box: information icon, one OK button, kept above other windows.
std::unique_ptr<QMessageBox> CreateNoticeBox(const NoticeTexts& ATexts);
// Shows the box for these arguments until the user closes it; the program's exit code (0).
int RunNotice(const QStringList& AArguments);

} // namespace kv

// The notice as a user meets it: the program's own code path shows the box, the user reads it
// and closes it with a click or the Escape key, and the program ends with exit code 0.
#include "shell/notice/NoticeBox.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

struct Seen {
    QString caption;
    QString text;
    bool onTop = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool textShown = false;
};

// Runs the notice with these arguments; once its box is up, records it, saves a screenshot
// and closes it as the user would (a click on OK, or Escape).
Seen RunAndClose(const QStringList& AArguments, const QString& AScreenshot, bool AUseEscape, int* AExitCode) {
    Seen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        poll.stop();
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.icon = box->icon();
        seen.buttonCount = int(box->buttons().size());
        for (const QLabel* label : box->findChildren<QLabel*>())
            seen.textShown = seen.textShown || (label->isVisible() && label->text() == seen.text);
        if (!AScreenshot.isEmpty()) {
            EXPECT_TRUE(box->grab().save(QDir::current().absoluteFilePath(AScreenshot)));
        }
        if (AUseEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    poll.start();
    *AExitCode = kv::RunNotice(AArguments);
    return seen;
}

const QString kCzechText =
    QStringLiteral("Došlo k přerušení spojení s db serverem.\nAplikaci je nutné restartovat.");
const QString kEnglishText = QStringLiteral("Db server connection lost.\nNeed to restart the application.");

TEST(NoticeBox, ShowsTheLanguageOfItsArgumentAndEndsWithZero) {
    const struct {
        QStringList args;
        const char* caption;
        QString text;
        const char* screenshot;
        bool escape;
    } cases[] = {
        {{"notice", "1029"}, "Informace", kCzechText, "notice_czech.png", false},
        {{"notice", "1033"}, "Information", kEnglishText, "notice_english.png", false},
        {{"notice", "1031"}, "Information", kEnglishText, "", true},
        {{"notice"}, "Information", kEnglishText, "", false},
        {{"notice", "cs"}, "Information", kEnglishText, "", true},
        {{"notice", "1029x"}, "Information", kEnglishText, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        int exitCode = -1;
        const Seen seen = RunAndClose(c.args, QLatin1String(c.screenshot), c.escape, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(seen.text, c.text);
        EXPECT_TRUE(seen.textShown);
        EXPECT_TRUE(seen.onTop);
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(seen.buttonCount, 1);
    }
}

} // namespace

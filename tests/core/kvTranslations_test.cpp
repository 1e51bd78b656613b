// The resource strings in the session language: the translators a language installs, and the
// translation sources complete for the texts the program claims translated.
#include "core/services/kvTranslations.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

class kvTranslations : public ::testing::Test {
protected:
    void TearDown() override { kv::InstallTranslations(1033); }
};

// What a language's session reads: a text of the program's own, one of Qt's own buttons.
TEST_F(kvTranslations, ALanguageInstallsItsTranslatorsAndReplacesTheOnesBefore) {
    struct Case {
        int language;
        int installed; // the program's translation in use, 0 none
        const char* yes;
        const char* grandTotal;
        const char* qtCancel;
    };
    // In order: each language replaces the one before; German has no translation of the
    // program, so its session keeps the source texts, Qt's too, rather than a mixture.
    const Case cases[] = {
        {1029, 1029, "&Ano", "Celkový součet", "Zrušit"},
        {1033, 0, "&Yes", "Grand Total", "Cancel"},
        {1029, 1029, "&Ano", "Celkový součet", "Zrušit"},
        {1031, 0, "&Yes", "Grand Total", "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        kv::InstallTranslations(c.language);
        EXPECT_EQ(kv::InstalledTranslationLanguage(), c.installed);
        EXPECT_EQ(QCoreApplication::translate("kvMsgDialog", "&Yes"), QString::fromUtf8(c.yes));
        EXPECT_EQ(QCoreApplication::translate("kvgrid::PivotEngine", "Grand Total"),
                  QString::fromUtf8(c.grandTotal));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.qtCancel));
    }
}

// The messages of one context in a translation source: source text -> finished translation
// (empty while unfinished).
using Messages = QMap<QString, QMap<QString, QString>>;

Messages ReadTs(const QString& APath) {
    Messages result;
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly)) return result;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (xml.name() == u"translation") {
            const bool finished = xml.attributes().value(QStringLiteral("type")).isEmpty();
            const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
            result[context][source] = finished ? text : QString();
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// Gathering the marked strings of the whole tree (as scripts/update-translations does) into a copy
// of the Czech source finds every text of the translated contexts translated: a new text marked in
// one of them, or a translation left unfinished, fails here.
TEST_F(kvTranslations, TheTranslatedContextsHaveNoUnfinishedText) {
    const QStringList translated = {
        QStringLiteral("kvgrid::ColumnChooser"), QStringLiteral("kvgrid::GridExport"),
        QStringLiteral("kvgrid::GridNavigator"), QStringLiteral("kvgrid::PivotEngine"),
        QStringLiteral("kvgrid::RecordView"),    QStringLiteral("kv::GridMenus"),
        QStringLiteral("kv::TkvDBPivotGrid"),    QStringLiteral("kv::TkvPivotFilterPopup"),
        QStringLiteral("kvMsgDialog"),           QStringLiteral("kv::Messages"),
    };
    const QDir root(QStringLiteral(KV_SOURCE_DIR));
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("didizivuraz_cs.ts"));
    ASSERT_TRUE(QFile::copy(root.filePath(QStringLiteral("translations/didizivuraz_cs.ts")), ts));
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.setWorkingDirectory(root.path());
    QStringList args = {QStringLiteral("-silent"),      QStringLiteral("-locations"), QStringLiteral("none"),
                        QStringLiteral("-no-obsolete"), QStringLiteral("-I"),         QStringLiteral(".")};
    for (const char* folder : {"platform", "core", "data", "controls", "forms", "domain", "reports", "admin",
                               "dms", "shell", "orvex"})
        args << QString::fromLatin1(folder);
    args << QStringLiteral("-ts") << ts;
    lupdate.start(QStringLiteral(KV_LUPDATE), args);
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const Messages messages = ReadTs(ts);
    for (const QString& context : translated) {
        SCOPED_TRACE(context.toStdString());
        ASSERT_TRUE(messages.contains(context)) << "no text marked in this context";
        for (auto it = messages[context].cbegin(); it != messages[context].cend(); ++it)
            EXPECT_FALSE(it.value().isEmpty()) << "unfinished: " << it.key().toStdString();
    }
}

} // namespace

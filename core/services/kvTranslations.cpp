// Translators of the session language, replaced whenever the language changes.
#include "core/services/kvTranslations.h"

#include "core/services/kvLanguage.h"

#include <memory>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kv {

namespace {

struct Installed {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
    int language = 0;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

// A translator of the locale's file "<name>_<language>.qm" in AFolder, or none.
std::unique_ptr<QTranslator> Load(const QLocale& ALocale, const QString& AName, const QString& AFolder) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(ALocale, AName, QStringLiteral("_"), AFolder)) return nullptr;
    return translator;
}

void Remove(std::unique_ptr<QTranslator>& ATranslator) {
    if (!ATranslator) return;
    QCoreApplication::removeTranslator(ATranslator.get());
    ATranslator.reset();
}

} // namespace

void InstallTranslations(int ALangID) {
    Installed& installed = Current();
    Remove(installed.program);
    Remove(installed.qt);
    installed.language = 0;

    const QLocale locale = LocaleOfLCID(ALangID);
    // English is the source language: Qt's English file only holds plural rules, not worth a
    // translator of its own.
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return;

    installed.program = Load(locale, QStringLiteral("didizivuraz"), QStringLiteral(":/i18n"));
    if (!installed.program) return;
    installed.qt = Load(locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The program's own texts come first: installed last, searched first.
    if (installed.qt) QCoreApplication::installTranslator(installed.qt.get());
    QCoreApplication::installTranslator(installed.program.get());
    installed.language = ALangID;
}

int InstalledTranslationLanguage() {
    return Current().language;
}

} // namespace kv

#pragma once
// The translators of the session language: the program's own resource strings (the
// translation files built into the program, ":/i18n/didizivuraz_<language>.qm") and Qt's
// own texts (standard buttons and dialogs, from Qt's translations folder). English is the
// source language and has no file: an English session installs none.
namespace kv {

// Installs the translators of a Windows locale identifier (1029 Czech, 1033 English ...),
// replacing those of the language before; a language without files leaves the source texts.
void InstallTranslations(int ALangID);

// The language whose program translation is installed; 0 while none is.
int InstalledTranslationLanguage();

} // namespace kv

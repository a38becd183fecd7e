#pragma once

#include <QString>

// The language the running program shows. Windows read their texts once,
// when they are created; switching the language therefore changes every
// window created afterwards and leaves the open ones as they are.
namespace RunningLanguage {

// Makes `language` (a section of the language file) the running language:
// the language file's texts, the shared message table and Qt's own dialog
// texts (file dialogs, their replace prompt, standard buttons).
void switchTo(const QString &language);

// Loads Qt's own translation for `language`, replacing the one loaded
// before. English needs none (Qt's texts are English); for another
// language the translation of its locale comes from Qt's translation
// folder. False when the language has a locale but no translation file is
// there (Qt's texts then stay English).
bool loadQtTranslation(const QString &language);

// The locale whose Qt translation `language` uses ("es" for SPANISH): the
// section's LANG_QT_LOCALE text, else a built-in guess from the name.
QString qtLocaleOf(const QString &language);

} // namespace RunningLanguage

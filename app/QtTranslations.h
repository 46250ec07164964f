// Qt's own dialogs and widgets (the print dialog, Qt's message boxes, the
// edit menus of text fields) in the program's language: Qt's translations
// of its base module for the language chosen in the program's language list.
#pragma once

#include <QLocale>
#include <QString>

#include <string>

namespace velto {

// The language Qt knows by the name a language of the program's list goes
// by, in English ("German") or in its own words ("Deutsch"), compared
// without regard to case and outer blanks; AnyLanguage when none is.
QLocale::Language QtLanguageOf(const std::string& Name);

// Puts Qt's translations for the named language of the program's list into
// force in place of those in force before, from Folder (Qt's own
// translations folder when empty). Without translations for it (an unknown
// language, a missing or unreadable file) Qt's texts stay in English, and
// the program goes on. Returns whether a translation is in force.
bool UseQtTranslations(const std::string& LanguageName, const QString& Folder = QString());

// The same for the language in use (SprachDatei): by the name of its entry
// in the language list, else by the language file's own name.
bool UseQtTranslationsOfActiveLanguage(const QString& Folder = QString());

} // namespace velto

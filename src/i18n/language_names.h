#pragma once
// The three-letter language codes of language files ("DEU", "RUS"): their display names, and
// the code for a locale, from one table.

#include <QLocale>
#include <QString>

namespace glintra {

// The English display name of a code ("German (Germany)"), compared in upper case; empty when unknown.
QString languageDisplayName(const QString &code);

// The name of a code's language in that language ("Deutsch", "Русский", "English"), capitalised
// as a menu item is; empty when the code is unknown.
QString languageNativeName(const QString &code);

// The code for a locale: its language and country when listed, else the language's main
// country, else "ENU".
QString windowsLanguageCode(const QLocale &locale);

// The locale a code stands for ("DEU": German, Germany); English (United States) when unknown.
QLocale localeOfLanguageCode(const QString &code);

} // namespace glintra

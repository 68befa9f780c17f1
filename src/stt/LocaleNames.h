#pragma once

#include <QString>

namespace vesk {

// Names of speech locales as the user reads them.
namespace LocaleNames {

// "English (United States)" for "en-US", "German" for "de"; the identifier itself when it
// names no language the system knows. In the language of the translation in use: "inglés
// (Estados Unidos)" in Spanish.
QString displayName(const QString& identifier);
// The same name as an entry of a list or a menu shows it, with a capital: "Inglés (Estados
// Unidos)" in Spanish, whose names are written in lower case inside a sentence; an identifier
// that names no language as it is.
QString listName(const QString& identifier);

} // namespace LocaleNames

} // namespace vesk

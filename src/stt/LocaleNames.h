#pragma once

#include <QString>

namespace vesk {

// Names of speech locales as the user reads them.
namespace LocaleNames {

// "English (United States)" for "en-US", "German" for "de"; the identifier itself when it
// names no language the system knows. In the language of the translation in use: "inglés
// (Estados Unidos)" in Spanish.
QString displayName(const QString& identifier);

} // namespace LocaleNames

} // namespace vesk

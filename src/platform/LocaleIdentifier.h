#pragma once

#include <QString>

// Locale identifiers as the speech recognisers use them: "en-US", "es-CO", "zh-Hans-CN".
namespace vesk::LocaleIdentifier {

// The identifier in its usual spelling: pieces separated by "-", the language in lower case, a
// four-letter script in title case, a region in upper case; "en_us" and "EN-us" give "en-US",
// "de_DE.UTF-8" gives "de-DE". Returns an empty string for anything that is not a locale
// identifier (empty, "C", "POSIX", characters other than letters and digits), so an identifier
// that came from outside can never name anything but a locale.
QString canonical(const QString& identifier);

// The lower-case language of a canonical identifier: "pt" for "pt-BR".
QString language(const QString& canonicalIdentifier);

} // namespace vesk::LocaleIdentifier

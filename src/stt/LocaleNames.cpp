#include "stt/LocaleNames.h"

#include "platform/LocaleIdentifier.h"

#include <QCoreApplication>
#include <QLocale>

#include <unicode/uloc.h>

namespace vesk {

namespace LocaleNames {

namespace {

// The language of the texts a name goes into: the translation in use names it, English where
// none is (the command line, whose output stays English).
QString textLanguage() {
    //: The code of this translation's language (es, fr, ...): Vesk writes the names of
    //: languages and regions in it.
    return QCoreApplication::translate("LocaleNames", "en");
}

// ICU's name of a language or region in another language; Qt has names in English only.
using IcuName = int32_t (*)(const char*, const char*, UChar*, int32_t, UErrorCode*);
QString icuName(IcuName name, const QString& locale, const QString& in) {
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        name(locale.toLatin1().constData(), in.toLatin1().constData(), buffer, 128, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return QString();
    return QString(reinterpret_cast<const QChar*>(buffer), qMin(length, 128));
}

} // namespace

QString displayName(const QString& identifier) {
    const QString canonical = LocaleIdentifier::canonical(identifier);
    if (canonical.isEmpty())
        return identifier;
    const QLocale locale(canonical);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage ||
        QLocale::languageToCode(locale.language()) != LocaleIdentifier::language(canonical))
        return identifier;
    // QLocale fills in a likely region ("en" becomes en-US): name one only when it was given.
    const bool hasRegion = canonical.split('-').size() > 1 &&
                           locale.territory() != QLocale::AnyTerritory &&
                           canonical.endsWith(QLocale::territoryToCode(locale.territory()));
    QString language = QLocale::languageToString(locale.language());
    QString region = hasRegion ? QLocale::territoryToString(locale.territory()) : QString();
    if (const QString in = textLanguage(); in != QLatin1String("en")) {
        // Where ICU has no name, the English one stays.
        const QString icuLocale = locale.name(); // es_CO
        if (const QString named = icuName(&uloc_getDisplayLanguage, icuLocale, in);
            !named.isEmpty())
            language = named;
        if (const QString named = icuName(&uloc_getDisplayCountry, icuLocale, in);
            hasRegion && !named.isEmpty())
            region = named;
    }
    return hasRegion ? QStringLiteral("%1 (%2)").arg(language, region) : language;
}

QString listName(const QString& identifier) {
    const QString name = displayName(identifier);
    // An identifier that names no language stays as it is written.
    if (name == identifier)
        return name;
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace LocaleNames

} // namespace vesk

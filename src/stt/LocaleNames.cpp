#include "stt/LocaleNames.h"

#include "platform/LocaleIdentifier.h"

#include <QLocale>

namespace vesk {

namespace LocaleNames {

QString displayName(const QString& identifier) {
    const QString canonical = LocaleIdentifier::canonical(identifier);
    if (canonical.isEmpty())
        return identifier;
    const QLocale locale(canonical);
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage ||
        QLocale::languageToCode(locale.language()) != LocaleIdentifier::language(canonical))
        return identifier;
    QString name = QLocale::languageToString(locale.language());
    // QLocale fills in a likely region ("en" becomes en-US): name one only when it was given.
    const bool hasRegion = canonical.split('-').size() > 1 &&
                           locale.territory() != QLocale::AnyTerritory &&
                           canonical.endsWith(QLocale::territoryToCode(locale.territory()));
    if (hasRegion)
        name += QStringLiteral(" (%1)").arg(QLocale::territoryToString(locale.territory()));
    return name;
}

} // namespace LocaleNames

} // namespace vesk

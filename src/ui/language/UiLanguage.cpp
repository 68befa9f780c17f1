#include "ui/language/UiLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace vesk {

namespace {

// Where the build puts the compiled catalogues: inside the binary, so an installed vesk and
// one in the build folder find them alike.
const QString kCatalogues = QStringLiteral(":/i18n");

} // namespace

QString UiLanguage::chooseForDesktop() {
    return choose(QLocale::system());
}

QString UiLanguage::choose(const QLocale& locale) {
    removeTranslators();
    language_ = QStringLiteral("en");
    // Tries vesk_es_CO.qm, vesk_es.qm, ... for each of the locale's languages in turn.
    if (vesk_.load(locale, QStringLiteral("vesk"), QStringLiteral("_"), kCatalogues)) {
        language_ = QLocale(vesk_.language()).name().section(QLatin1Char('_'), 0, 0);
        QCoreApplication::installTranslator(&vesk_);
        // Qt's texts in the same language as Vesk's, never in a later language of the list.
        if (qt_.load(QLocale(language_), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt_);
    }
    QLocale::setDefault(formatLocale(locale, language_));
    return language_;
}

QLocale UiLanguage::formatLocale(const QLocale& desktop, const QString& language) {
    const QLocale chosen(language);
    return desktop.language() == chosen.language() ? desktop : chosen;
}

void UiLanguage::removeTranslators() {
    QCoreApplication::removeTranslator(&vesk_);
    QCoreApplication::removeTranslator(&qt_);
}

} // namespace vesk

#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace vesk {

// The language of Vesk's windows, tray menu, bar and status lines: the first language the
// desktop asks for that Vesk has a catalogue of (Spanish), English when it has none. Only the
// running app chooses one; the command line stays English, since scripts read its output.
//
// Choosing installs Vesk's translator and, where the system has it, Qt's own (the standard
// buttons, the context menu of a field) into the application, and points QLocale's default at
// a locale of the chosen language, so dates and numbers read in the language of the texts
// around them. Destroying the object takes the translators out again.
class UiLanguage {
  public:
    UiLanguage() = default;
    UiLanguage(const UiLanguage&) = delete;
    UiLanguage& operator=(const UiLanguage&) = delete;

    // From the desktop's languages as Qt reads them (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG).
    QString chooseForDesktop();
    // From `locale.uiLanguages()`, in order. Returns the language chosen ("es", "en").
    QString choose(const QLocale& locale);

    // "en" until a catalogue was chosen.
    QString language() const { return language_; }

    // The locale for dates and numbers: the desktop's own when it speaks the chosen language
    // (its regional formats, es-CO or en-GB), otherwise the language's default region.
    static QLocale formatLocale(const QLocale& desktop, const QString& language);

  private:
    void removeTranslators();

    QTranslator vesk_;
    QTranslator qt_;
    QString language_ = QStringLiteral("en");
};

} // namespace vesk

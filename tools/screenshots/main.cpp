// Renders Vesk's windows in their main states, light and dark, in English and in Spanish, to PNG
// files for people to look at: vesk-screenshots [FOLDER] (default: screenshots/ in the current
// folder).
#include "ShotWriter.h"
#include "Shots.h"
#include "ui/language/UiLanguage.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Drawn offscreen at twice the size, so details can be judged; the fonts of the machine.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vesk"));
    QCoreApplication::setApplicationName(QStringLiteral("Vesk"));
    const QStringList arguments = QCoreApplication::arguments();
    vesk::ShotWriter writer(arguments.size() > 1 ? arguments.at(1) : QStringLiteral("screenshots"));
    vesk::UiLanguage language;
    for (const auto* locale : {"en_US", "es_CO"}) {
        // Every window is made anew for each pass, so it takes the language chosen here.
        writer.setLanguage(language.choose(QLocale(QString::fromLatin1(locale))));
        for (const auto theme : {vesk::ShotWriter::Theme::light, vesk::ShotWriter::Theme::dark}) {
            writer.setTheme(theme);
            vesk::renderBarShots(writer);
            vesk::renderTrayShots(writer);
            vesk::renderHubShots(writer);
            vesk::renderHomeShots(writer);
            vesk::renderDictionaryShots(writer);
            vesk::renderOnboardingShots(writer);
            vesk::renderMicrophoneShots(writer);
            vesk::renderWhisperCardShots(writer);
            vesk::renderSettingsShots(writer);
            vesk::renderUpdateShots(writer);
        }
    }
    return writer.failed() == 0 && writer.written() > 0 ? 0 : 1;
}

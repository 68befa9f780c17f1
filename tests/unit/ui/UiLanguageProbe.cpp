// Prints the language Vesk chooses for its windows from this process's environment, and a
// window's text in it: the title of the Home pane's first gesture. UiLanguageTest runs it with
// the desktop's language variables set, since Qt reads them once per process.
#include "state/Prefs.h"
#include "ui/home/GestureGuide.h"
#include "ui/language/UiLanguage.h"

#include "fakes/MemorySettingsStore.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vesk::UiLanguage language;
    const QString chosen = language.chooseForDesktop();
    vesk::MemorySettingsStore store;
    vesk::Prefs prefs(store, vesk::kRecommendedModel);
    vesk::GestureGuide guide(prefs);
    QTextStream(stdout) << chosen << '\n' << guide.holdTitle() << '\n';
    return 0;
}

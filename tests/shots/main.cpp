// vesk-ui-shots [FOLDER]: renders the Hub, its Home pane and the onboarding window in their main
// states, light and dark, to PNG files in FOLDER (default: screenshots), for a person to look at.
#include "ShotContext.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    vesk::ShotContext context(argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QStringLiteral("screenshots"));
    vesk::renderHubShots(context);
    vesk::renderHomeShots(context);
    vesk::renderOnboardingShots(context);
    return 0;
}

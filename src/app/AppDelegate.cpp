#include "app/AppDelegate.h"

#include "app/AppContext.h"
#include "app/AppLog.h"
#include "app/DictationController.h"
#include "app/DictationService.h"
#include "app/DictationWindows.h"
#include "app/HotKeyArming.h"
#include "state/AppState.h"
#include "state/LoginItem.h"
#include "state/Prefs.h"
#include "ui/onboarding/OnboardingWindow.h"

namespace vesk {

AppDelegate::AppDelegate(AppContext& context, bool verboseLog, QObject* parent)
    : QObject(parent), context_(context), verboseLog_(verboseLog) {
}

void AppDelegate::start() {
    context_.buildDictation(verboseLog_);
    HotKeyArming& arming = context_.hotKeyArming();
    Prefs& prefs = context_.prefs();

    QString problem;
    if (context_.dictationService().publish(&problem)) {
        qCInfo(lcApp).noquote() << QStringLiteral("Control interface on the session bus: %1 %2.")
                                       .arg(DictationService::kServiceName,
                                            DictationService::kObjectPath);
    } else {
        qCInfo(lcApp).noquote()
            << QStringLiteral("No control interface on the session bus: %1.").arg(problem);
    }

    context_.state().refreshPermissions();
    // The preference follows the system: the user may have removed the autostart entry while
    // Vesk was not running. Only the preference changes here; the entry is left as it is.
    const bool startsAtLogin = context_.loginItem().enabled();
    if (prefs.launchAtLogin() != startsAtLogin)
        prefs.setLaunchAtLogin(startsAtLogin);
    // The floating bar starts shown only when the user keeps it always shown.
    context_.windows().onBarVisibilityChange(false);
    if (prefs.onboardingComplete()) {
        arming.armWithRetry();
        return;
    }
    // Until onboarding has been through its steps the hotkeys stay unarmed; the onboarding
    // window arms them when it is done.
    qCInfo(lcApp) << "Hotkeys not armed until onboarding is complete: showing the walkthrough.";
    context_.onboarding().present();
}

void AppDelegate::stop() {
    context_.hotKeyArming().shutdown();
    context_.controller().shutdown();
    qCInfo(lcApp) << "Stopped: hotkeys released, recorder closed, recordings deleted.";
}

} // namespace vesk

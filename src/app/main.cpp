#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/CommandLine.h"
#include "app/DictationService.h"
#include "app/QuitSignals.h"
#include "ui/language/UiLanguage.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

namespace {

void identify() {
    QCoreApplication::setOrganizationName("Vesk");
    QCoreApplication::setApplicationName("Vesk");
}

} // namespace

int main(int argc, char** argv) {
    using namespace vesk;
    // The command line gets the first chance: a mode prints its report without any window.
    const CommandLine::Request request = CommandLine::parse(argc, argv);
    if (request.kind != CommandLine::Request::Kind::app) {
        std::unique_ptr<QCoreApplication> app;
        if (request.mode && request.mode->guiApplication && qEnvironmentVariableIsSet("DISPLAY")) {
            // The clipboard of the X windows that XTest and AT-SPI write into, also under
            // XWayland; no window is opened.
            qputenv("QT_QPA_PLATFORM", "xcb");
            app = std::make_unique<QGuiApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        identify();
        AppContext context;
        return CommandLine::run(request, context);
    }

    QApplication app(argc, argv);
    identify();
    // The application id: desktop portals and the desktop file know Vesk by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vesk.Vesk"));
    QApplication::setQuitOnLastWindowClosed(false);
    qSetMessagePattern(
        QStringLiteral("%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"));

    // One Vesk per session: the control interface's name on the session bus says who runs.
    QString problem;
    switch (DictationService::claimName(&problem)) {
    case DictationService::Claim::claimed:
        break;
    case DictationService::Claim::taken:
        QTextStream(stdout) << "Vesk is already running.\n";
        // The running one brings its Hub forward instead.
        if (!DictationService::showRunningHub(&problem))
            qCInfo(lcApp).noquote() << "Could not ask it to show its window:" << problem;
        return 0;
    case DictationService::Claim::noBus:
        qCInfo(lcApp).noquote()
            << "No session bus (" << problem
            << "): Vesk cannot tell whether another Vesk runs, and cannot be controlled "
               "with vesk --begin/--end.";
        break;
    }

    // The windows speak the desktop's language where Vesk has it; before anything makes a text.
    UiLanguage language;
    qCInfo(lcApp).noquote() << "Language of the windows:" << language.chooseForDesktop();

    AppContext context;
    AppDelegate delegate(context, request.verbose);
    QuitSignals quitSignals([](int signal) {
        qCInfo(lcApp) << "Signal" << signal << "received: quitting.";
        QCoreApplication::quit();
    });
    delegate.start();
    const int status = app.exec();
    delegate.stop();
    return status;
}

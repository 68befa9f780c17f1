#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/CommandLine.h"
#include "app/DictationService.h"
#include "app/QuitSignals.h"

#include <QApplication>
#include <QTextStream>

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
        QCoreApplication app(argc, argv);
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
        return 0;
    case DictationService::Claim::noBus:
        qCInfo(lcApp).noquote()
            << "No session bus (" << problem
            << "): Vesk cannot tell whether another Vesk runs, and cannot be controlled "
               "with vesk --begin/--end.";
        break;
    }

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

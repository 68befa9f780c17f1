#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"

#include <QApplication>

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
    QApplication::setQuitOnLastWindowClosed(false);
    AppContext context;
    AppDelegate delegate(context);
    delegate.start();
    return app.exec();
}

#include "app/AppContext.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"

#include <QApplication>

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
    QApplication::setQuitOnLastWindowClosed(false);
    AppContext context;
    AppDelegate delegate(context);
    delegate.start();
    return app.exec();
}

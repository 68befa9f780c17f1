#include "app/AppDelegate.h"
#include "app/CommandLine.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (const auto status = CommandLine::runIfRequested(argc, argv))
        return *status;

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Vesk");
    QApplication::setApplicationName("Vesk");
    QApplication::setQuitOnLastWindowClosed(false);
    AppDelegate delegate;
    delegate.start();
    return app.exec();
}

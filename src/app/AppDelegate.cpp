#include "app/AppDelegate.h"

#include <QTextStream>

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
}

void AppDelegate::start() {
    QTextStream(stdout) << "Vesk is running.\n";
}

#pragma once

#include <QObject>

// The composition root: creates the long-lived objects in start-up order and wires them.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    explicit AppDelegate(QObject* parent = nullptr);
    void start();
};

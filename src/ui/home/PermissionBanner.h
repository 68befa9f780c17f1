#pragma once

#include "ui/style/Card.h"

#include <QString>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace vesk {

class AppState;
class Permissions;

// Shown while something Vesk needs from the desktop is missing: one row per missing grant, each
// with a button that opens the place that fixes it. Hidden when all three are granted.
class PermissionBanner : public Card {
    Q_OBJECT
  public:
    struct Row {
        QString text;
        QString button;
        std::function<void()> action;
    };

    PermissionBanner(AppState& state, Permissions& permissions, QWidget* parent = nullptr);

    // The rows for the missing grants, in the order microphone, speech, accessibility.
    static std::vector<Row> rows(const AppState& state, Permissions& permissions);

  private:
    void refresh();

    AppState& state_;
    Permissions& permissions_;
    QVBoxLayout* rows_;
};

} // namespace vesk

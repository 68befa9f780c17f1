#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace vesk {

// What the walkthrough offers on a desktop that must bind the hotkey to Vesk's command line
// (sway, Hyprland, GNOME before its GlobalShortcuts portal): the bindings for the desktop it
// runs on, shown as they will be written, and a way to write them.
struct KeyBindingOffer {
    // The desktop's name as people know it ("sway", "GNOME").
    QString desktop;
    // What applying writes, as `vesk --bind DESKTOP` prints it.
    std::function<QString()> preview;
    // Writes the bindings; what was done, line by line, and whether all of it could be.
    struct Result {
        bool ok = false;
        QStringList lines;
    };
    std::function<Result()> apply;
};

} // namespace vesk

#include "app/WalkthroughBinding.h"

#include "app/BindCommand.h"
#include "app/BindSetup.h"
#include "app/DesktopBinding.h"
#include "state/Prefs.h"

namespace vesk::WalkthroughBinding {

namespace {

std::optional<DesktopBinding::Desktop> waylandDesktop() {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return std::nullopt;
    return DesktopBinding::fromCurrentDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

QString title(DesktopBinding::Desktop desktop) {
    switch (desktop) {
    case DesktopBinding::Desktop::sway:
        return QStringLiteral("sway");
    case DesktopBinding::Desktop::hyprland:
        return QStringLiteral("Hyprland");
    case DesktopBinding::Desktop::gnome:
        return QStringLiteral("GNOME");
    case DesktopBinding::Desktop::kde:
        return QStringLiteral("KDE Plasma");
    }
    return {};
}

} // namespace

std::optional<KeyBindingOffer> forThisDesktop(const Prefs& prefs) {
    const std::optional<DesktopBinding::Desktop> desktop = waylandDesktop();
    if (!desktop)
        return std::nullopt;
    const auto keys = [&prefs] {
        return DesktopBinding::Keys{prefs.hotKey(), prefs.handsFreeKey(), BindCommand::command()};
    };
    KeyBindingOffer offer;
    offer.desktop = title(*desktop);
    offer.preview = [desktop = *desktop, keys] {
        return DesktopBinding::snippet(desktop, keys(), DesktopBinding::Places::current());
    };
    offer.apply = [desktop = *desktop, keys] {
        const BindSetup::Report report =
            BindSetup::apply(desktop, keys(), DesktopBinding::Places::current(),
                             BindSetup::gsettingsProgram(), BindSetup::runningSway());
        return KeyBindingOffer::Result{report.ok, report.lines};
    };
    return offer;
}

bool keysBoundByDesktop() {
    const std::optional<DesktopBinding::Desktop> desktop = waylandDesktop();
    return desktop && BindSetup::applied(*desktop, DesktopBinding::Places::current(),
                                         BindSetup::gsettingsProgram());
}

} // namespace vesk::WalkthroughBinding

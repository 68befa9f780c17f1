/*
 * Opens the desktop's own settings page for a place the user has to visit, and switches on the
 * session's accessibility flag over D-Bus. open() asks commandFor() for a program and starts it
 * detached. commandFor() goes from the most specific answer to the least: a GNOME panel, a KDE
 * module, an audio mixer, then a section of the readme in the browser. gio.h stands before the Qt
 * headers because Qt's signals macro would break a field of that name in it.
 */
#include <gio/gio.h>

#include "platform/linux/LinuxDesktopSettings.h"

#include <QProcess>
#include <QStandardPaths>

namespace vesk {

namespace {

// Bounds the blocking property call, though not the connection to the bus before it.
constexpr int kBusTimeoutMs = 500;

// The variable is a colon-separated list, so "ubuntu:GNOME" matches "gnome" but not "ubu": whole
// entries are compared.
bool onDesktop(const QString& desktops, const char* name) {
    return desktops.split(QLatin1Char(':')).contains(QLatin1String(name), Qt::CaseInsensitive);
}

QString readmeSection(SettingsPlace place) {
    switch (place) {
    case SettingsPlace::microphone:
        return QStringLiteral("checking-the-microphone");
    case SettingsPlace::accessibility:
        return QStringLiteral("writing-into-other-applications");
    case SettingsPlace::speech:
    case SettingsPlace::dictation:
        return QStringLiteral("adding-languages");
    }
    return QString();
}

} // namespace

QString LinuxDesktopSettings::defaultReadmeUrl() {
    return QStringLiteral(VESK_README_URL);
}

LinuxDesktopSettings::LinuxDesktopSettings(QString readmeUrl) : readmeUrl_(std::move(readmeUrl)) {
}

bool LinuxDesktopSettings::enableAccessibility() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        g_clear_error(&error);
        return false;
    }
    // The call takes over the floating parameter variant, which leaves only the connection and the
    // reply to release here.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", "IsEnabled", g_variant_new_boolean(TRUE)),
        nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
    g_object_unref(bus);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

LinuxDesktopSettings::Command
LinuxDesktopSettings::commandFor(SettingsPlace place, const QString& desktops,
                                 const std::function<bool(const QString&)>& installed) const {
    // Speech and dictation have no panel in either desktop branch and fall through to the readme.
    if (onDesktop(desktops, "GNOME") && installed("gnome-control-center")) {
        if (place == SettingsPlace::microphone)
            return {"gnome-control-center", {"sound"}};
        if (place == SettingsPlace::accessibility)
            return {"gnome-control-center", {"universal-access"}};
    }
    if (onDesktop(desktops, "KDE")) {
        for (const char* program : {"systemsettings", "systemsettings5"}) {
            if (!installed(program))
                continue;
            if (place == SettingsPlace::microphone)
                return {program, {"kcm_pulseaudio"}};
            if (place == SettingsPlace::accessibility)
                return {program, {"kcm_access"}};
        }
    }
    // Any desktop: the audio server's own mixer shows the inputs.
    if (place == SettingsPlace::microphone && installed("pavucontrol"))
        return {"pavucontrol", {"--tab=4"}};
    // An empty readme address turns this last resort off; the empty command below then makes
    // open() do nothing.
    if (!readmeUrl_.isEmpty() && installed("xdg-open"))
        return {"xdg-open", {readmeUrl_ + "#" + readmeSection(place)}};
    return {};
}

void LinuxDesktopSettings::open(SettingsPlace place) {
    const Command command =
        commandFor(place, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), [](const QString& program) {
            return !QStandardPaths::findExecutable(program).isEmpty();
        });
    if (!command.program.isEmpty())
        QProcess::startDetached(command.program, command.arguments);
}

} // namespace vesk

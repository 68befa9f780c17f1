/*
 * Opens the desktop's own settings panel for a place or the README section about it, reads whether
 * animations are switched off, and switches accessibility on over the session bus. open() hands
 * the desktop names and a program lookup to commandFor(), which only chooses, and starts what
 * comes back. reduceMotion() reads KDE's config file or GNOME's settings schema, depending on the
 * desktop. The README address is the only state kept between calls. gio.h has to stay ahead of the
 * Qt headers, because GLib uses "signals" as a member name and Qt defines it as a macro.
 */
#include <gio/gio.h>

#include "linux/LinuxDesktopSettings.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace vesk {

namespace {

constexpr int kBusTimeoutMs = 500;

// Whole entries are compared, without regard to case: "ubuntu:GNOME" is on "GNOME", while
// "GNOME-Classic" alone is not.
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
    // Reached only by a value outside the enum; the README then opens with an empty anchor.
    return QString();
}

// GNOME's switch, when its schema is installed (g_settings_new aborts on a missing schema).
std::optional<bool> gnomeAnimationsEnabled() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return std::nullopt;
    std::optional<bool> enabled;
    // Reading a key the schema lacks aborts the program just as a missing schema does, so an older
    // schema leaves the answer empty.
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        enabled = g_settings_get_boolean(settings, "enable-animations") != FALSE;
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return enabled;
}

// KDE turns animations off with an animation speed of zero.
bool kdeAnimationsOff() {
    const QString file =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (file.isEmpty())
        return false;
    QSettings globals(file, QSettings::IniFormat);
    bool ok = false;
    // A missing or non-numeric entry leaves ok false and counts as animations on; "0" gives true,
    // "0.5" gives false.
    const double factor =
        globals.value(QStringLiteral("KDE/AnimationDurationFactor")).toDouble(&ok);
    return ok && factor <= 0.0;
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
    // True means that the bus answered the Set call within the timeout; the property is not read
    // back. The floating variants built here are consumed by the call and need no unref.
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

// Tries the desktop's panel, then the mixer, then the README. On "ubuntu:GNOME" the microphone
// gives gnome-control-center with "sound"; speech matches no panel there and falls through to
// xdg-open with "#adding-languages".
LinuxDesktopSettings::Command
LinuxDesktopSettings::commandFor(SettingsPlace place, const QString& desktops,
                                 const std::function<bool(const QString&)>& installed) const {
    if (onDesktop(desktops, "GNOME") && installed("gnome-control-center")) {
        if (place == SettingsPlace::microphone)
            return {"gnome-control-center", {"sound"}};
        if (place == SettingsPlace::accessibility)
            return {"gnome-control-center", {"universal-access"}};
    }
    if (onDesktop(desktops, "KDE")) {
        // The unversioned name wins when both are installed.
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

// On KDE only kdeglobals decides. Elsewhere an absent schema or key means no preference is known,
// so motion stays on.
bool LinuxDesktopSettings::reduceMotion() const {
    if (onDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"), "KDE"))
        return kdeAnimationsOff();
    const std::optional<bool> animations = gnomeAnimationsEnabled();
    return animations.has_value() && !*animations;
}

} // namespace vesk

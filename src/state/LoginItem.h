#pragma once

#include <QByteArray>
#include <QString>

namespace vesk {

class AppState;

// Makes Vesk start, or stop starting, when the user logs in, through an XDG autostart entry
// (~/.config/autostart/org.vesk.Vesk.desktop) that runs the program given here. The
// launchAtLogin preference records the user's wish; this carries it out. Main thread.
class LoginItem {
  public:
    // `autostartFolder`: where the desktop looks for autostart entries; `program`: the absolute
    // path of the vesk binary the entry starts.
    LoginItem(AppState& state, QString autostartFolder, QString program);

    // $XDG_CONFIG_HOME/autostart.
    static QString defaultAutostartFolder();
    static constexpr const char* kEntryName = "org.vesk.Vesk.desktop";

    QString entryPath() const;
    // The entry is there and neither hidden nor switched off (as GNOME's and KDE's autostart
    // settings do it).
    bool enabled() const;
    // Writes or removes the entry so that Vesk starts at login when `wanted`; true when the
    // system now matches. A failure shows "Could not change Launch at login: " and the reason
    // in the status line, and returns false.
    bool set(bool wanted);

    // The entry's text for `program`.
    static QByteArray entryText(const QString& program);
    // `program` as the single argument of an Exec key: quoted where the desktop entry rules ask
    // for it, with field codes and the string escapes of the format taken care of.
    static QString execArgument(const QString& program);

  private:
    bool fail(const QString& reason);

    AppState& state_;
    QString autostartFolder_;
    QString program_;
};

} // namespace vesk

// The headless KDE Plasma or GNOME Shell of scripts/test-session --kde or --gnome, driven as a
// user at its keyboard drives it (tests/e2e/wayland_desktop.py, kept running so that its remote
// desktop session, and the keys it holds, last between commands).
#pragma once

#include <QProcess>
#include <QString>

namespace e2e {

// X key symbols the tests press.
constexpr unsigned kPauseKeysym = 0xff13;

class WaylandDesktopDriver {
  public:
    WaylandDesktopDriver();
    ~WaylandDesktopDriver();
    // Each is true once the desktop did it; lastAnswer() says why not.
    bool focus(qint64 pid);
    bool press(unsigned keysym);
    bool release(unsigned keysym);
    // KDE: a shortcut group bound to Pause as a run of an older Vesk left it, and a group freed
    // of the shortcuts no program holds.
    bool leaveOldShortcutGroup(const QString& token);
    bool freeShortcutGroup(const QString& name);
    // GNOME: answers the RemoteDesktop portal's consent dialog, allowing the keyboard.
    bool allowTyping();
    QString lastAnswer() const { return answer_; }

  private:
    bool command(const QString& line);

    QProcess process_;
    QString answer_;
};

} // namespace e2e

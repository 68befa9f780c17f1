#pragma once

#include "platform/DesktopSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vesk {

// GNOME's and KDE's own settings panels where they have one for the place; otherwise (other
// desktops, and the places no desktop has: the recogniser and its languages) the section of
// Vesk's README that explains it. Programs are started directly with their arguments, never
// through a shell.
class LinuxDesktopSettings final : public DesktopSettings {
  public:
    struct Command {
        QString program;
        QStringList arguments;
        friend bool operator==(const Command&, const Command&) = default;
    };

    // Where the README is read; its sections are appended as anchors.
    explicit LinuxDesktopSettings(QString readmeUrl = defaultReadmeUrl());

    // The README this build points its help at.
    static QString defaultReadmeUrl();

    bool enableAccessibility() override;
    void open(SettingsPlace place) override;
    // GNOME's "enable-animations" switched off, or KDE's animation speed at zero.
    bool reduceMotion() const override;

    // The command that shows `place` on the desktop named by `desktops` (XDG_CURRENT_DESKTOP, a
    // colon-separated list) with the programs `installed` says are there. No program when
    // nothing can be shown.
    Command commandFor(SettingsPlace place, const QString& desktops,
                       const std::function<bool(const QString&)>& installed) const;

  private:
    QString readmeUrl_;
};

} // namespace vesk

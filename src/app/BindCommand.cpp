/*
 * Carries out `vesk --bind`: run() reads the arguments, settles on a desktop, prints the snippet
 * and, when asked, lets BindSetup change the configuration. The bindings are built from the keys
 * in the settings and from command(), which picks a program name that leads back to this very
 * build. The exit status is 0 for success, 1 when a change failed and 2 when the arguments cannot
 * be used.
 */
#include "app/BindCommand.h"

#include "app/AppContext.h"
#include "app/BindSetup.h"
#include "app/DesktopBinding.h"
#include "state/Prefs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace vesk::BindCommand {

namespace {

constexpr const char* kDesktops = "sway|hyprland|gnome|kde";

} // namespace

QString command() {
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("vesk"));
    // Both sides are canonical paths, so a symbolic link on the PATH that leads to this program
    // still counts as this program. The plain name is also the fallback when the program's own
    // path cannot be resolved.
    if (self.isEmpty() || (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self))
        return QStringLiteral("vesk");
    return self;
}

namespace {

int run(AppContext& context, const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::optional<DesktopBinding::Desktop> desktop;
    bool apply = false;
    bool remove = false;
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--apply")) {
            apply = true;
        } else if (argument == QLatin1String("--remove")) {
            remove = true;
        } else if (!desktop && DesktopBinding::fromName(argument)) {
            // Only the first desktop name is taken: with "sway kde" the second one falls through
            // to the error below and the status is 2.
            desktop = DesktopBinding::fromName(argument);
        } else {
            err << "vesk: --bind does not take " << argument << " (desktops: " << kDesktops
                << ")\n";
            return 2;
        }
    }
    if (apply && remove) {
        err << "vesk: --bind takes --apply or --remove, not both\n";
        return 2;
    }
    // A desktop named on the command line wins over the one the session reports.
    if (!desktop)
        desktop = DesktopBinding::fromCurrentDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    if (!desktop) {
        err << "vesk: name the desktop: vesk --bind " << kDesktops << " [--apply|--remove]\n";
        return 2;
    }

    const DesktopBinding::Places places = DesktopBinding::Places::current();
    const DesktopBinding::Keys keys{context.prefs().hotKey(), context.prefs().handsFreeKey(),
                                    command()};
    BindSetup::Report report;
    if (remove) {
        report = BindSetup::remove(*desktop, places, BindSetup::gsettingsProgram());
    } else {
        // Without --apply the snippet is the whole result and no file is touched.
        out << DesktopBinding::snippet(*desktop, keys, places);
        if (!apply)
            return 0;
        out << "\n";
        report = BindSetup::apply(*desktop, keys, places, BindSetup::gsettingsProgram(),
                                  BindSetup::runningSway());
    }
    // The line that says what failed is the last one, and goes to the error output.
    for (qsizetype i = 0; i < report.lines.size(); ++i) {
        if (!report.ok && i == report.lines.size() - 1) {
            // The two streams buffer separately; flushing first keeps the failure after the lines
            // that led to it.
            out.flush();
            err << report.lines.at(i) << "\n";
        } else {
            out << report.lines.at(i) << "\n";
        }
    }
    return report.ok ? 0 : 1;
}

} // namespace

CommandLine::Mode mode() {
    return {QStringLiteral("--bind"), QStringLiteral("DESKTOP [--apply|--remove]"),
            QStringLiteral("print the key bindings that make DESKTOP (sway, hyprland, gnome, kde) "
                           "call vesk --begin/--end/--toggle; --apply adds them to its "
                           "configuration (a backup kept), --remove takes them out"),
            run};
}

QString suggestedDesktop() {
    const auto desktop =
        DesktopBinding::fromCurrentDesktop(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    return desktop ? DesktopBinding::name(*desktop) : QString::fromLatin1(kDesktops);
}

} // namespace vesk::BindCommand

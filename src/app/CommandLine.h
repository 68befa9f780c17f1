#pragma once

#include <QStringList>
#include <functional>
#include <optional>

// The command line gets the first chance at every start. A recognised mode runs without any
// window (DISPLAY unset, QCoreApplication only, unless it says otherwise), prints its report and
// returns an exit status.
namespace CommandLine {

struct Mode {
    QString option;   // e.g. "--transcribe"
    QString synopsis; // argument summary for --help, e.g. "FILE [LOCALE ...] [--out FILE]"
    QString summary;  // one line for --help
    // Receives the arguments after the program name (the option included).
    std::function<int(const QStringList& arguments)> run;
    // Keeps DISPLAY (and WAYLAND_DISPLAY) for a mode that only asks the X server questions (can the
    // keyboard be watched?). No mode ever opens a window: they all run under QCoreApplication.
    bool queriesDisplay = false;
    // Runs under a QGuiApplication on the X display (without opening a window), for a mode that
    // needs the clipboard. Without a display it gets a QCoreApplication all the same.
    bool guiApplication = false;
};

// Every mode the program knows, in the order --help lists them.
const std::vector<Mode>& modes();

// Runs the mode named by the first argument and returns its exit status, or nothing when the
// app should start normally. Unknown options starting with "--" print a hint and return 2.
std::optional<int> runIfRequested(int argc, char** argv);

} // namespace CommandLine

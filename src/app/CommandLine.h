#pragma once

#include <QStringList>
#include <functional>
#include <vector>

namespace vesk {
class AppContext;
}

// The command line gets the first chance at every start. A recognised mode runs without any
// window (DISPLAY unset, QCoreApplication only, unless it says otherwise), prints its report and
// returns an exit status.
namespace vesk::CommandLine {

struct Mode {
    QString option;   // e.g. "--transcribe"
    QString synopsis; // argument summary for --help, e.g. "FILE [LOCALE ...] [--out FILE]"
    QString summary;  // one line for --help
    // Receives the application's objects and the arguments after the program name (the option
    // included).
    std::function<int(AppContext& context, const QStringList& arguments)> run;
    // Keeps DISPLAY (and WAYLAND_DISPLAY) for a mode that only asks the X server questions (can the
    // keyboard be watched?). No mode ever opens a window: they all run under QCoreApplication.
    bool queriesDisplay = false;
    // Runs under a QGuiApplication on the X display (without opening a window), for a mode that
    // needs the clipboard. Without a display it gets a QCoreApplication all the same.
    bool guiApplication = false;
};

// Every mode the program knows, in the order --help lists them.
const std::vector<Mode>& modes();

// What the command line asks for: the app itself, one mode, or an option nobody knows.
struct Request {
    enum class Kind { app, mode, unknown } kind = Kind::app;
    const Mode* mode = nullptr;
    QString option; // as typed
    // The app was started with --verbose: its log shows the dictated text too.
    bool verbose = false;
};

// Reads the first argument. For a mode that must not touch the display, DISPLAY and
// WAYLAND_DISPLAY are unset here, before any Qt application object exists.
Request parse(int argc, char** argv);

// Runs a mode (or reports an unknown option: status 2) and returns the exit status. Needs the
// QCoreApplication of main().
int run(const Request& request, AppContext& context);

} // namespace vesk::CommandLine

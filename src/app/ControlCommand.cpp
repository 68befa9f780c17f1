/*
 * Passes a command line option on to the Vesk that is already running, as a method call on the
 * D-Bus session bus, and turns the outcome into an exit status. modes() pairs options with method
 * names, mode() binds each pair into a function for the command line's table, and call() does the
 * work when that function runs.
 */
#include "app/ControlCommand.h"

#include "app/DictationService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QTextStream>

namespace vesk::ControlCommand {

namespace {

// Calls `method` on the running Vesk and waits for its answer. Exit status 1 when no Vesk runs
// or the call fails, 2 for arguments it does not take.
int call(const QStringList& arguments, const QString& method, const QStringList& allowed) {
    QTextStream err(stderr);
    bool write = false;
    // Starts after the option itself. Arguments are checked before the bus is used, so a usage
    // error gives 2 whether or not Vesk runs.
    for (const QString& argument : arguments.mid(1)) {
        if (!allowed.contains(argument)) {
            err << "vesk: " << arguments.first() << " does not take " << argument << "\n";
            return 2;
        }
        write = write || argument == QLatin1String("--write");
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    // Must come before bus.interface() is used, which can be null without a connection.
    if (!bus.isConnected()) {
        err << "vesk: no session bus, so no running Vesk can be reached ("
            << bus.lastError().message() << ").\n";
        return 1;
    }
    // A failed query yields false here too, and so counts as not running.
    if (!bus.interface()->isServiceRegistered(DictationService::kServiceName).value()) {
        err << "vesk: Vesk is not running (start it with: vesk).\n";
        return 1;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(DictationService::kServiceName,
                                                          DictationService::kObjectPath,
                                                          DictationService::kInterface, method);
    // The flag is sent even when false, so this method always gets one boolean; the others get no
    // arguments.
    if (method == QLatin1String("BeginDictation"))
        message << write;
    // Blocks until the reply; a timeout also arrives as an error message and ends in status 1.
    const QDBusMessage reply = bus.call(message);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        err << "vesk: the running Vesk did not take " << arguments.first() << ": "
            << reply.errorMessage() << "\n";
        return 1;
    }
    return 0;
}

// With `allowed` left empty, every extra argument is refused: "--end now" prints an error and
// returns 2. The function keeps its own copies of `method` and `allowed`, as it runs long after
// this call.
CommandLine::Mode mode(const char* option, const char* synopsis, const char* summary,
                       const char* method, QStringList allowed = {}) {
    return {QString::fromLatin1(option), QString::fromLatin1(synopsis),
            QString::fromLatin1(summary),
            [method = QString::fromLatin1(method), allowed](AppContext&, const QStringList& args) {
                return call(args, method, allowed);
            }};
}

} // namespace

// The method names go over the bus as written, and call() compares against "BeginDictation" to add
// its flag, so a renamed method has to change in both places.
std::vector<CommandLine::Mode> modes() {
    return {
        mode("--begin", "[--write]",
             "the hold key went down, for a running Vesk (bind to the key's press): a hold "
             "dictation; after a quick --begin and --end, in the other language of the pair, as "
             "is --write at once",
             "BeginDictation", {QStringLiteral("--write")}),
        mode("--end", "",
             "the hold key went up: the hold dictation ends and is written (bind to the key's "
             "release)",
             "EndDictation"),
        mode("--toggle", "", "starts a hands-free dictation, or finishes the one under way",
             "ToggleHandsFree"),
        mode("--cancel", "", "throws away the dictation being recorded", "Cancel"),
        mode("--insert-last", "", "writes the last transcript again at the caret",
             "InsertLastTranscript"),
    };
}

} // namespace vesk::ControlCommand

/*
 * Prints the audio inputs as tab-separated lines on stdout and sends problems to stderr, so a
 * script can read the list without filtering; the status is 2 for extra arguments, 1 for an error
 * or an empty list.
 */
#include "app/DevicesCommand.h"

#include "app/AppContext.h"
#include "platform/AudioInput.h"

#include <QTextStream>

namespace vesk::DevicesCommand {

int run(AppContext& context, const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() > 1) {
        err << "vesk: --devices takes no arguments (got " << arguments[1] << ")\n";
        return 2;
    }
    vesk::AudioInput& input = context.audioInput();
    const vesk::AudioSourceList list = input.sources();
    // Tested before the empty list, so the source's own message is shown rather than the general
    // one.
    if (!list.error.isEmpty()) {
        err << "vesk: " << list.error << "\n";
        return 1;
    }
    if (list.sources.empty()) {
        err << "vesk: the audio server has no input device (monitors of outputs are not "
               "offered as microphones)\n";
        return 1;
    }
    for (const vesk::AudioSource& source : list.sources) {
        // An unnamed source repeats its identifier, which keeps the second field filled.
        out << source.id << '\t' << (source.name.isEmpty() ? source.id : source.name);
        if (source.isDefault)
            out << "\t(default)";
        out << '\n';
    }
    return 0;
}

} // namespace vesk::DevicesCommand

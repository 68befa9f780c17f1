#include "app/DevicesCommand.h"

#include "platform/linux/PulseAudioInput.h"

#include <QTextStream>

namespace DevicesCommand {

int run(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() > 1) {
        err << "vesk: --devices takes no arguments (got " << arguments[1] << ")\n";
        return 2;
    }
    vesk::PulseAudioInput input;
    const vesk::AudioSourceList list = input.sources();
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
        out << source.id << '\t' << (source.name.isEmpty() ? source.id : source.name);
        if (source.isDefault)
            out << "\t(default)";
        out << '\n';
    }
    return 0;
}

} // namespace DevicesCommand

/*
 * Checks the single model name, hands it to the local Whisper engine to download and install, and
 * maps the outcome to the exit code. Progress and the result go to standard output, errors to
 * standard error.
 */
#include "app/DownloadModelCommand.h"

#include "app/ProgressPrinter.h"
#include "base/AppFiles.h"
#include "stt/LocalWhisperEngine.h"
#include "whisper/HubUrl.h"
#include "whisper/ModelLayout.h"

#include <QTextStream>

namespace vesk::DownloadModelCommand {

namespace {

int usageError(const QString& message) {
    QTextStream(stderr) << "vesk --download-model: " << message << "\n"
                        << "usage: vesk --download-model NAME   (see vesk --models)\n";
    return 2;
}

} // namespace

int run(AppContext&, const QStringList& arguments) {
    // A second argument that starts with "--" counts as a stray option, so `--download-model
    // --models` is a usage error.
    if (arguments.size() != 2 || arguments[1].startsWith(QLatin1String("--")))
        return usageError(arguments.size() < 2 ? "no model name given" : "give one model name");
    const QString name = arguments[1];
    if (!whisper::isValidModelName(name.toStdString()))
        return usageError("\"" + name +
                          "\" is not a model name: use letters, digits, \".\", \"_\" and \"-\", "
                          "not starting with \".\"");

    QTextStream out(stdout);
    out << name << " from " << QString::fromStdString(whisper::hubEndpoint()) << "/"
        << QString::fromStdString(whisper::modelRepository()) << "\n";
    out.flush();
    ProgressPrinter progress(out);
    LocalWhisperEngine engine;
    // Passed by reference so that the engine drives this very printer: a copy would keep to itself
    // whether a bar was drawn, and finish() would not know.
    const auto installed =
        engine.download(name, AppFiles::supportDirectory(), std::ref(progress), {});
    // Comes before the error check, or a failure message would continue the bar's line.
    progress.finish();
    if (!installed) {
        QTextStream(stderr) << "vesk --download-model: "
                            << QString::fromStdString(installed.error().message) << "\n";
        return 1;
    }
    out << name << " is installed in " << installed.value() << "\n";
    return 0;
}

} // namespace vesk::DownloadModelCommand

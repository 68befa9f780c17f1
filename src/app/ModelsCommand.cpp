/*
 * Prints two lists: the models the engine recommends, with notes on the default and on those it
 * disables for this computer, and the model folders found on disk with their sizes. The second
 * list is read from the support directory and not matched against the first, so a model can appear
 * in either or in both.
 */
#include "app/ModelsCommand.h"

#include "base/AppFiles.h"
#include "stt/LocalWhisperEngine.h"
#include "stt/WhisperModelFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace vesk::ModelsCommand {

namespace {

// Decimal megabytes with one digit: 2340000 bytes give "2.3 MB".
QString megabytes(qint64 bytes) {
    return QString::number(double(bytes) / 1e6, 'f', 1) + " MB";
}

// Everything in the model's folder but the unfinished download and the lock.
qint64 sizeOnDisk(const QString& folder) {
    qint64 total = 0;
    // Hidden files and files in nested folders count too.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (!file.fileName().endsWith(QLatin1String(".part")))
            total += file.size();
    }
    return total;
}

} // namespace

int run(AppContext&, const QStringList& arguments) {
    if (arguments.size() > 1) {
        QTextStream(stderr) << "vesk --models: takes no arguments\nusage: vesk --models\n";
        return 2;
    }
    QTextStream out(stdout);
    const LocalWhisperEngine engine;
    const whisper::RecommendedModels recommended = engine.recommendedModels();
    const QString defaultModel = QString::fromStdString(recommended.defaultModel);

    out << "Whisper models (vesk --download-model NAME), smallest first:\n";
    for (const std::string& model : recommended.supported) {
        QStringList notes;
        if (model == recommended.defaultModel)
            notes << "default";
        // A disabled model stays in the list and can carry both notes, joined by a comma.
        if (std::find(recommended.disabled.begin(), recommended.disabled.end(), model) !=
            recommended.disabled.end())
            notes << "too large for this computer's memory";
        const QString name = QString::fromStdString(model);
        out << "  " << (notes.isEmpty() ? name : name.leftJustified(28) + notes.join(", ")) << "\n";
    }

    const QString root = WhisperModelFolder::root(AppFiles::supportDirectory());
    out << "\nInstalled in " << root << ":\n";
    int installed = 0;
    // A root folder that does not exist gives an empty list, so the output ends with "none" and
    // the exit code is still 0.
    const QStringList names = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString folder = WhisperModelFolder::path(AppFiles::supportDirectory(), name);
        // Folders without a model are not counted either, so "none" also appears when only such
        // folders exist.
        if (!WhisperModelFolder::hasModel(folder))
            continue;
        ++installed;
        out << "  " << name.leftJustified(28) << megabytes(sizeOnDisk(folder))
            << (name == defaultModel ? "  (default)" : "") << "\n";
    }
    if (installed == 0)
        out << "  none\n";
    return 0;
}

} // namespace vesk::ModelsCommand

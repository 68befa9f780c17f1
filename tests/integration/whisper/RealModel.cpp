/*
 * Gives the Whisper tests their weights, their speech and a score for what was heard. Speech comes
 * from external programs, so a run depends on flite, espeak-ng and sox. The score is a word-level
 * edit distance over normalized words, so case and punctuation cost nothing.
 */
#include "RealModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <vector>

namespace vesk::realmodel {

// `problem` is written only on failure. A variable that names a missing file fails too, with no
// fallback to the installed path.
QString weightsFile(QString* problem) {
    QString path = qEnvironmentVariable("VESK_TEST_WHISPER_MODEL");
    if (path.isEmpty())
        path = QStringLiteral(VESK_INSTALLED_TEST_MODEL);
    if (!QFileInfo(path).isFile()) {
        *problem = QStringLiteral("no Whisper test model at ") + path +
                   QStringLiteral(": run scripts/test-model install (scripts/test does), or set "
                                  "VESK_TEST_WHISPER_MODEL to the file scripts/test-model path "
                                  "prints");
        return {};
    }
    return path;
}

QString installInto(const QString& dataHome, const QString& weights) {
    const QString name = QStringLiteral("ggml-base");
    const QString folder = dataHome + QStringLiteral("/Vesk/models/ggerganov/whisper.cpp/") + name;
    QDir().mkpath(folder);
    QFile::link(weights, folder + "/" + name + ".bin");
    QFile manifest(folder + QStringLiteral("/model.json"));
    if (manifest.open(QIODevice::WriteOnly))
        manifest.write(
            "{\n    \"name\": \"ggml-base\",\n    \"repository\": \"ggerganov/whisper.cpp\"\n}\n");
    return name;
}

bool speak(const QString& text, const QString& language, const QString& path) {
    const QString raw = path + QStringLiteral(".raw.wav");
    const int spoken = language == QLatin1String("es")
                           ? QProcess::execute("espeak-ng", {"-v", "es", "-w", raw, text})
                           : QProcess::execute("flite", {"-voice", "slt", "-t", text, "-o", raw});
    if (spoken != 0)
        return false;
    // The recorder's format, as a dictation's recording has it.
    const int converted =
        QProcess::execute("sox", {raw, "-r", "16000", "-c", "1", "-b", "16", path});
    QFile::remove(raw);
    return converted == 0;
}

QStringList words(const QString& text) {
    QString lower = text.toLower();
    // Digits become spaces too, so "8" heard for "ocho" scores as a missing word.
    lower.replace(QRegularExpression(QStringLiteral("[^\\p{L}' ]")), QStringLiteral(" "));
    return lower.split(' ', Qt::SkipEmptyParts);
}

int wordErrors(const QString& reference, const QString& hypothesis) {
    const QStringList a = words(reference);
    const QStringList b = words(hypothesis);
    // Two rows of the edit-distance table are enough: `previous[j]` is the cost of turning the
    // first i - 1 reference words into the first j heard ones. "turn left now" heard as "turn
    // left" costs 1.
    std::vector<int> previous(b.size() + 1), current(b.size() + 1);
    std::iota(previous.begin(), previous.end(), 0);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1),
                                   previous[j] + 1, current[j - 1] + 1});
        std::swap(previous, current);
    }
    // The last swap left the final row in `previous`. With an empty reference it is still the
    // starting row, so each heard word counts as an error.
    return previous[b.size()];
}

} // namespace vesk::realmodel

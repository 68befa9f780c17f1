// How long the text of a dictation takes in the running app, as a user meets it: the real vesk on
// a fresh profile, a GTK entry with the focus, Right Alt held through XTest while a sentence is
// spoken into the FIFO microphone, then let go. N dictations in a row from the first after the
// start (the first ones are where a decoder that is still busy shows). Each dictation's time from
// the release to its text in the entry is read from vesk's log line (tail + recognition +
// insertion), with the way its text was recognised (live, or from the file and why).
//
//   scripts/test-session build/bench/hotkey/bench_hotkey [--dictations N] [--vesk PATH]
//                                                        [--settings "key=value;key=value"]
//                                                        [--clips FOLDER]
//
// --clips speaks the recordings (*.wav) of FOLDER in turn instead of the synthetic sentences.
// --settings starts from a profile with those settings instead of English alone (for example
// "localeID=mixed", the languages a new user starts with).
//
// Prints a line per dictation, then `release_to_text_max_ms:`, `release_to_text_median_ms:` and
// `from_file:` (how many dictations fell back to the recording). Exit status 1 when a dictation
// wrote nothing, 2 for bad arguments or a missing desktop; the times are for the reader to judge.
#include "DesktopHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace e2e;

namespace {

// About 3 s of speech each, as an everyday dictation.
const QStringList kSentences = {
    QStringLiteral("Please send the quarterly report to the finance team before Friday."),
    QStringLiteral("Can you call me back when you get this message."),
    QStringLiteral("The weather is lovely today so we will walk to the park."),
    QStringLiteral("Remember to buy milk, bread and eggs on the way home."),
    QStringLiteral("The meeting has been moved to Thursday afternoon."),
};

const QRegularExpression kDictationLine(QStringLiteral("dictation \\(transcribe\\): [^\\n]*\\n"));

void report(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

struct Options {
    int dictations = 20;
    QString vesk = QStringLiteral(VESK_BINARY);
    QByteArray settings = "localeID=en-US";
    QString clips;
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        bool ok = true;
        if (args[i] == QLatin1String("--dictations"))
            options.dictations = args[i + 1].toInt(&ok);
        else if (args[i] == QLatin1String("--vesk"))
            options.vesk = args[i + 1];
        else if (args[i] == QLatin1String("--clips"))
            options.clips = args[i + 1];
        else if (args[i] == QLatin1String("--settings"))
            options.settings = args[i + 1].toUtf8().replace(';', '\n');
        else
            return std::nullopt;
        if (!ok || options.dictations < 1)
            return std::nullopt;
    }
    if (args.size() % 2 == 0)
        return std::nullopt;
    return options;
}

// One part's milliseconds in a dictation line ("tail 250 ms"), or -1.
int partMs(const QString& line, const QString& part) {
    const QRegularExpression pattern("\\b" + part + " (\\d+) ms");
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// How the text was recognised, as the line says it ("live", "from the file: …").
QString way(const QString& line) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("recognised ([^;]*)")).match(line);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("?");
}

double median(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + "/vesk-hotkey-XXXXXX");
    isolateUserFolders(root.path());
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        report("usage: bench_hotkey [--dictations N] [--vesk PATH] [--settings LINES] "
               "[--clips FOLDER]");
        return 2;
    }
    BenchDesktop desktop(QStringLiteral("bench_hotkey"), root.path(), QStringLiteral("hotkey"),
                         kSentences.front());
    if (!desktop.problem.isEmpty()) {
        report(desktop.problem);
        return 2;
    }
    if (!writeFreshProfile(options->settings)) {
        report("bench_hotkey: the settings could not be written");
        return 2;
    }
    std::vector<std::vector<std::int16_t>> spoken;
    if (options->clips.isEmpty()) {
        spoken.push_back(desktop.samples);
        for (qsizetype i = 1; i < kSentences.size(); ++i)
            spoken.push_back(speech(root.path(), kSentences[i]));
    } else {
        const QDir folder(options->clips);
        for (const QString& name : folder.entryList({"*.wav"}, QDir::Files, QDir::Name))
            spoken.push_back(recorded(root.path(), folder.filePath(name)));
    }
    if (spoken.empty() || std::any_of(spoken.begin(), spoken.end(),
                                      [](const auto& samples) { return samples.empty(); })) {
        report("bench_hotkey: the speech could not be made (flite, sox, the clips)");
        return 2;
    }

    Child vesk;
    if (!startArmed(vesk, options->vesk)) {
        report("bench_hotkey: vesk did not arm\n" + vesk.output());
        return 1;
    }
    std::vector<int> times;
    int fromFile = 0;
    int unwritten = 0;
    for (int i = 0; i < options->dictations; ++i) {
        const std::vector<std::int16_t>& samples = spoken[size_t(i) % spoken.size()];
        if (!eventually([] { return !recordingOpen(); }, 5))
            report(QStringLiteral("dictation %1: the previous recording stayed open").arg(i + 1));
        desktop.keyboard.key(kRightAlt, true);
        const bool recording = waitForRecording(5);
        if (recording)
            speak(samples);
        desktop.keyboard.key(kRightAlt, false);
        const QStringList lines = vesk.waitForMatches(kDictationLine, i + 1, 60);
        if (!recording || lines.size() <= i) {
            report(QStringLiteral("dictation %1: no dictation\n%2").arg(i + 1).arg(vesk.output()));
            return 1;
        }
        const QString line = lines.at(i).trimmed();
        const int tail = partMs(line, "tail"), recognition = partMs(line, "recognition"),
                  insertion = partMs(line, "insertion");
        if (insertion < 0) {
            ++unwritten;
            report(QStringLiteral("dictation %1: nothing written: %2").arg(i + 1).arg(line));
            continue;
        }
        const int total = tail + recognition + insertion;
        times.push_back(total);
        const QString how = way(line);
        if (how != QLatin1String("live"))
            ++fromFile;
        std::printf("%2d  release->text %5d ms  tail %3d  recognition %4d  insertion %3d  %s\n",
                    i + 1, total, tail, recognition, insertion, qPrintable(how));
        std::fflush(stdout);
    }
    if (times.empty())
        return 1;
    std::printf("release_to_text_max_ms: %d\n", *std::max_element(times.begin(), times.end()));
    std::printf("release_to_text_median_ms: %.0f\n", median(times));
    std::printf("from_file: %d of %zu\n", fromFile, times.size());
    return unwritten ? 1 : 0;
}

// What Vesk costs the machine while it waits in the tray: the real vesk on a fresh profile
// (walkthrough done, English), started as a user starts it on the test desktop, driven over its
// D-Bus controls with speech in the FIFO microphone, as the soak benchmark drives it.
//
//   scripts/test-session build/bench/footprint/bench_footprint [--dictations N] [--vesk PATH]
//
// Prints `name: value` lines: how long the start takes until the hotkey is armed, the resident
// memory once the start has settled (idle), after N dictations (20) once it has settled again,
// and at idle with a second language whose model is a copy of the English one; the second
// model's size on disk; where the idle memory is (anonymous, that is heap and other private
// memory, against mapped files); the same two starts once their languages, after a dictation,
// have sat idle long enough to be unloaded (the idle time made a few seconds through
// VESK_SPEECH_IDLE_UNLOAD_MS); and whether the goals are met:
//   idle_rss_mb <= 120 with one language; a second language adds at most its model's size plus
//   10 %; after_dictations_rss_mb within 5 MB of idle_rss_mb; start_to_armed_ms <= 1000;
//   idle_unloaded_rss_mb <= 60, and a second unloaded language adds at most 5 MB.
// Exit status 1 when vesk did not arm or a dictation did not finish, 2 for bad arguments or a
// missing desktop; goals that are not met are reported, not failed.
#include "DesktopHarness.h"
#include "VeskControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace e2e;

namespace {

const QString kSentence = QStringLiteral("Please call me back.");
const QRegularExpression kDictationLine(QStringLiteral("dictation \\([^)]*\\): [^\\n]*\\n"));
const QString kSystemEnglish = QStringLiteral("/usr/share/pocketsphinx/model/en-us");
// The second language's locale: a model folder of that name in the user's model folder.
const QString kSecondLocale = QStringLiteral("de-DE");

constexpr double kIdleGoalMb = 120;
constexpr double kSecondLanguageMargin = 0.10;
constexpr double kAfterDictationsGoalMb = 5;
constexpr qint64 kStartGoalMs = 1000;
constexpr double kUnloadedGoalMb = 60;
constexpr double kSecondUnloadedGoalMb = 5;
// The idle time before a language is unloaded, made short for the benchmark.
constexpr int kIdleUnloadMs = 3000;

void report(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

void print(const char* name, double value) {
    std::printf("%s: %.1f\n", name, value);
    std::fflush(stdout);
}

struct Options {
    int dictations = 20;
    QString vesk = QStringLiteral(VESK_BINARY);
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        bool ok = true;
        if (args[i] == QLatin1String("--dictations"))
            options.dictations = args[i + 1].toInt(&ok);
        else if (args[i] == QLatin1String("--vesk"))
            options.vesk = args[i + 1];
        else
            return std::nullopt;
        if (!ok || options.dictations < 0)
            return std::nullopt;
    }
    if (args.size() % 2 == 0)
        return std::nullopt;
    return options;
}

// A process's resident memory from /proc/PID/smaps_rollup, in MB: all of it, the anonymous
// part (heap, thread stacks, other private memory) and the part that maps files (libraries,
// fonts, models mapped rather than read).
struct Memory {
    double residentMb = 0;
    double anonymousMb = 0;
    double fileMb() const { return residentMb - anonymousMb; }
};

Memory memoryOf(qint64 pid) {
    Memory memory;
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Rss:")
            memory.residentMb = fields[1].toDouble() / 1024.0;
        else if (fields[0] == "Anonymous:")
            memory.anonymousMb = fields[1].toDouble() / 1024.0;
    }
    return memory;
}

// The memory once it has stopped changing: models load and caches fill in the background
// after the start and after a dictation. Readings 250 ms apart until the last 3 s stayed within
// 0.5 MB (30 s at most).
Memory settledMemory(qint64 pid) {
    constexpr int kStepMs = 250;
    constexpr int kQuietReadings = 12;
    QList<double> recent;
    Memory memory;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        memory = memoryOf(pid);
        recent << memory.residentMb;
        if (recent.size() > kQuietReadings)
            recent.removeFirst();
        if (recent.size() == kQuietReadings &&
            *std::max_element(recent.begin(), recent.end()) -
                    *std::min_element(recent.begin(), recent.end()) <
                0.5)
            break;
        QThread::msleep(kStepMs);
    }
    return memory;
}

// Starts vesk on the current profile; the time from the start until its hotkey is armed, or
// nothing when it did not arm.
std::optional<qint64> startTimed(Child& vesk, const QString& program) {
    QElapsedTimer timer;
    timer.start();
    if (!startArmed(vesk, program))
        return std::nullopt;
    return timer.elapsed();
}

bool stop(Child& vesk) {
    vesk.process().terminate();
    return vesk.process().waitForFinished(20000);
}

// `count` dictations in a row, each a sentence into the microphone between BeginDictation and
// EndDictation; false once one did not start or did not end.
bool dictate(Child& vesk, const std::vector<std::int16_t>& samples, int count) {
    for (int number = 1; number <= count; ++number) {
        if (!eventually([] { return !recordingOpen(); }, 5) ||
            !control(QStringLiteral("BeginDictation"), {false}) || !waitForRecording(5)) {
            report(QStringLiteral("dictation %1 did not start").arg(number));
            return false;
        }
        speak(samples);
        control(QStringLiteral("EndDictation"));
        if (vesk.waitForMatches(kDictationLine, number, 60).size() < number) {
            report(QStringLiteral("dictation %1 did not end").arg(number));
            return false;
        }
    }
    return true;
}

// Copies the English model into the user's model folder under `locale`, as a user adds a
// language; its size on disk in MB, or nothing when it could not be copied.
std::optional<double> addModelCopy(const QString& locale) {
    const QString target =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vesk/speech-models/") + locale;
    qint64 bytes = 0;
    QDirIterator files(kSystemEnglish, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString copy = target + source.mid(kSystemEnglish.size());
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(source, copy))
            return std::nullopt;
        bytes += QFileInfo(copy).size();
    }
    return bytes > 0 ? std::optional(static_cast<double>(bytes) / (1024.0 * 1024.0)) : std::nullopt;
}

// Starts vesk on the current profile, dictates once and waits until its `languages` have been
// idle long enough to be unloaded (vesk logs each unload); the settled memory then, or nothing
// when vesk did not arm, the dictation did not end or the languages stayed loaded.
std::optional<Memory> unloadedMemory(const QString& program,
                                     const std::vector<std::int16_t>& samples, int languages) {
    static const QRegularExpression unloadLine(QStringLiteral("Speech model \\S+ unloaded"));
    Child vesk;
    if (!startTimed(vesk, program) || !dictate(vesk, samples, 1)) {
        report("bench_footprint: vesk did not arm or dictate with a short idle time\n" +
               vesk.output());
        return std::nullopt;
    }
    // The idle time starts again at the dictation's press.
    if (vesk.waitForMatches(unloadLine, languages, 30).size() < languages) {
        report("bench_footprint: the idle languages were not unloaded\n" + vesk.output());
        return std::nullopt;
    }
    const Memory memory = settledMemory(vesk.process().processId());
    stop(vesk);
    return memory;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + "/vesk-footprint-XXXXXX");
    isolateUserFolders(root.path());
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        report("usage: bench_footprint [--dictations N] [--vesk PATH]");
        return 2;
    }
    BenchDesktop desktop(QStringLiteral("bench_footprint"), root.path(),
                         QStringLiteral("footprint"), kSentence);
    if (!desktop.problem.isEmpty()) {
        report(desktop.problem);
        return 2;
    }
    const std::vector<std::int16_t>& samples = desktop.samples;
    std::printf("vesk: %s\ndictations: %d\n", qPrintable(options->vesk), options->dictations);

    // One language, as a fresh profile has it.
    Memory idle, afterDictations;
    qint64 startMs = 0;
    {
        Child vesk;
        const std::optional<qint64> armedAfter = startTimed(vesk, options->vesk);
        if (!armedAfter) {
            report("bench_footprint: vesk did not arm\n" + vesk.output());
            return 1;
        }
        startMs = *armedAfter;
        const qint64 pid = vesk.process().processId();
        idle = settledMemory(pid);
        print("start_to_armed_ms", static_cast<double>(startMs));
        print("idle_rss_mb", idle.residentMb);
        print("idle_anonymous_mb", idle.anonymousMb);
        print("idle_file_mapped_mb", idle.fileMb());
        if (!dictate(vesk, samples, options->dictations)) {
            report(vesk.output());
            return 1;
        }
        afterDictations = settledMemory(pid);
        print("after_dictations_rss_mb", afterDictations.residentMb);
        print("after_dictations_growth_mb", afterDictations.residentMb - idle.residentMb);
        print("after_dictations_anonymous_mb", afterDictations.anonymousMb);
        print("after_dictations_file_mapped_mb", afterDictations.fileMb());
        stop(vesk);
    }

    // Two languages: the second one's model is a copy of the English one.
    const std::optional<double> secondModelMb =
        writeFreshProfile("localeID=mixed\nmixedA=" + kSecondLocale.toLatin1() + "\nmixedB=en-US")
            ? addModelCopy(kSecondLocale)
            : std::nullopt;
    if (!secondModelMb) {
        report("bench_footprint: could not add a second model under " + kSecondLocale);
        return 2;
    }
    Memory twoLanguages;
    {
        Child vesk;
        if (!startTimed(vesk, options->vesk)) {
            report("bench_footprint: vesk with two languages did not arm\n" + vesk.output());
            return 1;
        }
        twoLanguages = settledMemory(vesk.process().processId());
        stop(vesk);
    }
    const double added = twoLanguages.residentMb - idle.residentMb;
    const double allowed = *secondModelMb * (1 + kSecondLanguageMargin);
    print("idle_rss_two_languages_mb", twoLanguages.residentMb);
    print("second_model_mb", *secondModelMb);
    print("second_language_added_mb", added);
    print("second_language_allowed_mb", allowed);

    // Both again, the languages unloaded after a short idle time.
    qputenv("VESK_SPEECH_IDLE_UNLOAD_MS", QByteArray::number(kIdleUnloadMs));
    const std::optional<Memory> unloaded =
        writeFreshProfile() ? unloadedMemory(options->vesk, samples, 1) : std::nullopt;
    if (!unloaded)
        return 1;
    print("idle_unloaded_rss_mb", unloaded->residentMb);
    print("idle_unloaded_anonymous_mb", unloaded->anonymousMb);
    print("idle_unloaded_file_mapped_mb", unloaded->fileMb());
    // A fresh profile removes the user's models: the copy is made again.
    const std::optional<Memory> unloadedTwo =
        writeFreshProfile("localeID=mixed\nmixedA=" + kSecondLocale.toLatin1() +
                          "\nmixedB=en-US") &&
                addModelCopy(kSecondLocale)
            ? unloadedMemory(options->vesk, samples, 2)
            : std::nullopt;
    if (!unloadedTwo)
        return 1;
    const double unloadedAdded = unloadedTwo->residentMb - unloaded->residentMb;
    print("idle_unloaded_two_languages_mb", unloadedTwo->residentMb);
    print("second_language_unloaded_added_mb", unloadedAdded);

    QStringList missed;
    if (idle.residentMb > kIdleGoalMb)
        missed
            << QStringLiteral("idle %1 MB > %2").arg(idle.residentMb, 0, 'f', 1).arg(kIdleGoalMb);
    if (added > allowed)
        missed << QStringLiteral("second language +%1 MB > %2")
                      .arg(added, 0, 'f', 1)
                      .arg(allowed, 0, 'f', 1);
    if (std::abs(afterDictations.residentMb - idle.residentMb) > kAfterDictationsGoalMb)
        missed << QStringLiteral("after dictations %1 MB from idle")
                      .arg(afterDictations.residentMb - idle.residentMb, 0, 'f', 1);
    if (unloaded->residentMb > kUnloadedGoalMb)
        missed << QStringLiteral("unloaded %1 MB > %2")
                      .arg(unloaded->residentMb, 0, 'f', 1)
                      .arg(kUnloadedGoalMb);
    if (unloadedAdded > kSecondUnloadedGoalMb)
        missed << QStringLiteral("second unloaded language +%1 MB > %2")
                      .arg(unloadedAdded, 0, 'f', 1)
                      .arg(kSecondUnloadedGoalMb);
    if (startMs > kStartGoalMs)
        missed << QStringLiteral("armed after %1 ms > %2").arg(startMs).arg(kStartGoalMs);
    const QString verdict =
        missed.isEmpty() ? QStringLiteral("yes") : QStringLiteral("no (%1)").arg(missed.join("; "));
    std::printf("goals_met: %s\n", qPrintable(verdict));
    return 0;
}

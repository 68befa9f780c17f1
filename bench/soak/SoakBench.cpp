// What a long session does to Vesk: the real vesk on a fresh profile dictates N times in a row
// into one GTK entry, driven over its D-Bus controls as a desktop's key binding drives it (begin,
// a short sentence into the FIFO microphone, end); every tenth dictation is cancelled halfway
// and then ended, as a key released after Esc. Each dictation is judged by what the user would
// see: its text in the entry or at least in the history, and nothing at all from a cancelled
// one. Vesk's resident memory, open files and threads are read from /proc after the warm-up and
// at the end.
//
//   scripts/test-session build/bench/soak/bench_soak [--dictations N] [--warmup W] [--vesk PATH]
//
// Prints `name: value` lines. Exit status 1 when a dictation was lost, did not start or reached
// only the history, a cancelled one left text, a history entry or a recording behind, a
// recording was left at the end, or vesk did not end cleanly on SIGTERM (what a short run in CI
// must catch); the memory, file and thread figures are for a long run to judge. 2 for bad
// arguments or a missing desktop.
#include "DesktopHarness.h"
#include "VeskControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using namespace e2e;

namespace {

// About 1.5 s of speech: long enough to be recognised, short enough for hundreds of dictations.
const QString kSentence = QStringLiteral("Please call me back.");
const QRegularExpression kDictationLine(QStringLiteral("dictation \\([^)]*\\): [^\\n]*\\n"));

// Progress and problems go to standard error, the figures to standard output.
void report(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

struct Options {
    int dictations = 300;
    int warmup = 10;
    QString vesk = QStringLiteral(VESK_BINARY);
};

std::optional<Options> parse(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& name = args[i];
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString value = args[++i];
        bool ok = true;
        if (name == QLatin1String("--dictations"))
            options.dictations = value.toInt(&ok);
        else if (name == QLatin1String("--warmup"))
            options.warmup = value.toInt(&ok);
        else if (name == QLatin1String("--vesk"))
            options.vesk = value;
        else
            return std::nullopt;
        if (!ok || options.dictations < 1 || options.warmup < 0)
            return std::nullopt;
    }
    return options;
}

struct ProcessFigures {
    double residentMb = 0;
    // One entry per thread (its name) and per open file (what it is: a path, "socket", "pipe",
    // "anon_inode:[eventfd]"), sorted, so that two readings show what came and what went.
    QStringList threads;
    QStringList files;
};

QString fileKind(const QString& link) {
    const QByteArray path = QFile::encodeName(link);
    char target[4096];
    const ssize_t size = ::readlink(path.constData(), target, sizeof target - 1);
    if (size < 0)
        return QStringLiteral("?");
    const QString kind = QString::fromLocal8Bit(target, size);
    // Sockets and pipes differ only by their inode number.
    if (kind.startsWith(QLatin1String("socket:[")) || kind.startsWith(QLatin1String("pipe:[")))
        return kind.section(':', 0, 0);
    return kind;
}

ProcessFigures figuresOf(qint64 pid) {
    ProcessFigures figures;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QFile status(proc + "/status");
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "VmRSS:")
                figures.residentMb = fields[1].toDouble() / 1024.0;
        }
    }
    const QDir::Filters entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
    for (const QString& task : QDir(proc + "/task").entryList(entries)) {
        QFile name(proc + "/task/" + task + "/comm");
        if (name.open(QIODevice::ReadOnly))
            figures.threads << QString::fromUtf8(name.readAll()).trimmed();
    }
    for (const QString& fd : QDir(proc + "/fd").entryList(entries))
        figures.files << fileKind(proc + "/fd/" + fd);
    figures.threads.sort();
    figures.files.sort();
    return figures;
}

QString describe(const ProcessFigures& figures) {
    return QStringLiteral("%1 MB, %2 files, %3 threads")
        .arg(figures.residentMb, 0, 'f', 1)
        .arg(figures.files.size())
        .arg(figures.threads.size());
}

// What `later` has that `earlier` lacks, as "+name", and the other way round, as "-name".
QString changes(QStringList earlier, const QStringList& later) {
    QStringList added;
    for (const QString& item : later) {
        if (!earlier.removeOne(item))
            added << "+" + item;
    }
    for (const QString& item : std::as_const(earlier))
        added << "-" + item;
    return added.join(", ");
}

QString newestHistoryId() {
    const std::vector<HistoryEntry> entries = historyEntries();
    return entries.empty() ? QString() : entries.front().id;
}

struct Tally {
    int completed = 0;
    int written = 0;
    int keptOnly = 0; // in the history, not in the entry
    int lost = 0;
    int cancelled = 0;
    int cancelLeaks = 0;
    int notStarted = 0;
};

class Soak {
  public:
    Soak(Child& vesk, GtkEntryWindow& entry, std::vector<std::int16_t> samples)
        : vesk_(vesk), entry_(entry), samples_(std::move(samples)) {}

    // One dictation; false once vesk is gone.
    bool dictate(int number, bool cancel) {
        const QString fieldBefore = entry_.text();
        const QString historyBefore = newestHistoryId();
        // The previous dictation's stream must be gone, or the next wait would see it open.
        if (!eventually([] { return !recordingOpen(); }, 5))
            problem(number, "the previous recording stream stayed open");
        if (!control(QStringLiteral("BeginDictation"), {false}) || !waitForRecording(5)) {
            ++tally_.notStarted;
            problem(number, "no recording started");
            control(QStringLiteral("EndDictation"));
            nextDictationLine(10);
            return running();
        }
        if (cancel) {
            speak(samples_, 0, samples_.size() / 2);
            control(QStringLiteral("Cancel"));
            // The key comes up after Esc: the end of a dictation already thrown away.
            control(QStringLiteral("EndDictation"));
        } else {
            speak(samples_);
            control(QStringLiteral("EndDictation"));
        }
        const QString line = nextDictationLine(60).trimmed();
        if (line.isEmpty())
            problem(number, "no dictation line");
        if (cancel)
            judgeCancelled(number, line, fieldBefore, historyBefore);
        else
            judgeCompleted(number, line, fieldBefore, historyBefore);
        return running();
    }

    const Tally& tally() const { return tally_; }
    bool running() const { return vesk_.process().state() == QProcess::Running; }

  private:
    // The log line of the dictation that just ended, waiting up to `seconds` for it.
    QString nextDictationLine(int seconds) {
        const QStringList lines = vesk_.waitForMatches(kDictationLine, lines_ + 1, seconds);
        return lines.size() > lines_ ? lines.at(lines_++) : QString();
    }

    void judgeCompleted(int number, const QString& line, const QString& fieldBefore,
                        const QString& historyBefore) {
        ++tally_.completed;
        const std::vector<HistoryEntry> history = historyEntries();
        const bool kept = !history.empty() && history.front().id != historyBefore;
        const QString text = kept ? history.front().text : QString();
        // The entry saves its text a moment after the change.
        const bool arrived = eventually(
            [&] {
                const QString field = entry_.text();
                return field.size() > fieldBefore.size() && field.endsWith(text);
            },
            3);
        if (arrived) {
            ++tally_.written;
        } else if (kept) {
            ++tally_.keptOnly;
            problem(number, "kept in the history only: " + line);
        } else {
            ++tally_.lost;
            problem(number, "lost: " + line);
        }
    }

    void judgeCancelled(int number, const QString& line, const QString& fieldBefore,
                        const QString& historyBefore) {
        ++tally_.cancelled;
        QStringList leaks;
        if (!line.contains(QLatin1String("recording > idle;")))
            leaks << "went on after the cancel";
        if (!eventually([] { return recordings().isEmpty(); }, 5))
            leaks << "its recording stayed";
        if (newestHistoryId() != historyBefore)
            leaks << "a history entry";
        if (entry_.text() != fieldBefore)
            leaks << "text in the entry";
        if (!leaks.isEmpty()) {
            ++tally_.cancelLeaks;
            problem(number, "cancelled, yet " + leaks.join(", ") + ": " + line);
        }
    }

    void problem(int number, const QString& what) {
        report(QStringLiteral("dictation %1: %2").arg(number).arg(what));
    }

    Child& vesk_;
    GtkEntryWindow& entry_;
    std::vector<std::int16_t> samples_;
    Tally tally_;
    qsizetype lines_ = 0; // dictation lines read so far
};

void print(const char* name, double value) {
    std::printf("%s: %.1f\n", name, value);
}

void print(const char* name, int value) {
    std::printf("%s: %d\n", name, value);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir root(QDir::tempPath() + "/vesk-soak-XXXXXX");
    isolateUserFolders(root.path());
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        report("usage: bench_soak [--dictations N] [--warmup W] [--vesk PATH]");
        return 2;
    }
    BenchDesktop desktop(QStringLiteral("bench_soak"), root.path(), QStringLiteral("soak"),
                         kSentence);
    if (!desktop.problem.isEmpty()) {
        report(desktop.problem);
        return 2;
    }

    Child vesk;
    if (!startArmed(vesk, options->vesk)) {
        report("bench_soak: vesk did not arm\n" + vesk.output());
        return 1;
    }
    const qint64 pid = vesk.process().processId();
    std::printf("vesk: %s\ndictations: %d\nwarmup: %d\n", qPrintable(options->vesk),
                options->dictations, options->warmup);
    std::fflush(stdout);
    report("armed: " + describe(figuresOf(pid)));

    Soak soak(vesk, *desktop.entry, std::move(desktop.samples));
    ProcessFigures afterWarmup, end;
    QElapsedTimer timer;
    timer.start();
    int done = 0;
    while (done < options->dictations) {
        const int number = ++done;
        if (!soak.dictate(number, number % 10 == 0))
            break;
        if (number == std::min(options->warmup, options->dictations))
            afterWarmup = figuresOf(pid);
        if (number % 10 == 0) {
            const Tally& tally = soak.tally();
            report(QStringLiteral("after %1: written %2, lost %3, cancel leaks %4; vesk %5")
                       .arg(number)
                       .arg(tally.written)
                       .arg(tally.lost)
                       .arg(tally.cancelLeaks)
                       .arg(describe(figuresOf(pid))));
        }
    }
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    const bool ranThrough = soak.running();
    if (ranThrough)
        end = figuresOf(pid);
    else
        report(QStringLiteral("vesk ended during dictation %1:\n").arg(done) + vesk.output());
    if (ranThrough && (end.files != afterWarmup.files || end.threads != afterWarmup.threads))
        report("since the warm-up: files " + changes(afterWarmup.files, end.files) + "; threads " +
               changes(afterWarmup.threads, end.threads));
    eventually([] { return recordings().isEmpty(); }, 5);
    const int recordingsLeft = static_cast<int>(recordings().size());

    // A clean stop is part of a long session too (and where a sanitizer reports at exit).
    vesk.process().terminate();
    const bool stopped = vesk.process().waitForFinished(20000);
    const bool clean = ranThrough && stopped &&
                       vesk.process().exitStatus() == QProcess::NormalExit &&
                       vesk.process().exitCode() == 0;
    if (!clean && ranThrough)
        report("vesk did not end cleanly:\n" + vesk.output());

    const Tally& tally = soak.tally();
    print("completed", tally.completed);
    print("written", tally.written);
    print("kept_only", tally.keptOnly);
    print("lost", tally.lost);
    print("cancelled", tally.cancelled);
    print("cancel_leaks", tally.cancelLeaks);
    print("not_started", tally.notStarted);
    print("seconds_per_dictation", done > 0 ? seconds / done : 0.0);
    print("rss_mb_after_warmup", afterWarmup.residentMb);
    print("rss_mb_end", end.residentMb);
    print("rss_growth_mb", end.residentMb - afterWarmup.residentMb);
    print("open_files_after_warmup", static_cast<int>(afterWarmup.files.size()));
    print("open_files_end", static_cast<int>(end.files.size()));
    print("threads_after_warmup", static_cast<int>(afterWarmup.threads.size()));
    print("threads_end", static_cast<int>(end.threads.size()));
    print("recordings_left", recordingsLeft);
    print("clean_exit", clean ? 1 : 0);
    const bool faultless = tally.lost == 0 && tally.keptOnly == 0 && tally.cancelLeaks == 0 &&
                           tally.notStarted == 0 && recordingsLeft == 0 && clean;
    return faultless ? 0 : 1;
}

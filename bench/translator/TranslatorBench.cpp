// Measures Apertium translation of one dictation-sized sentence: a cold call (a new backend,
// so the pipeline starts for it) and calls through the warm pipeline, each the median of
// several runs. Usage: bench_translator [--cold N] [--warm N] [--from CODE] [--to CODE]
#include "linux/ApertiumBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <future>
#include <vector>

using namespace vesk;

namespace {

const QString kSentence =
    QStringLiteral("Mañana por la mañana tengo una reunión con el equipo de ventas, ¿vienes?");

struct Timed {
    double ms;
    TranslationReply reply;
};

// Turns the callback interface into a blocking call: the callback fulfils the promise and get()
// waits for it. The promise is shared because std::promise can't be copied, while a callback held
// in a std::function must be copyable. No event loop runs on this thread while it waits, so a
// reply that needed one here would never arrive.
Timed timedTranslation(ApertiumBackend& backend, const QString& from, const QString& to) {
    auto promise = std::make_shared<std::promise<TranslationReply>>();
    auto answer = promise->get_future();
    QElapsedTimer timer;
    timer.start();
    backend.translate(kSentence, from, to,
                      [promise](const TranslationReply& reply) { promise->set_value(reply); });
    TranslationReply reply = answer.get();
    // Braced initialisers are evaluated left to right, so the clock is read before the reply is
    // moved.
    return {timer.nsecsElapsed() / 1e6, std::move(reply)};
}

// Takes a copy, so sorting leaves the caller's run order alone. The list must not be empty. For 1,
// 2, 4, 9 the middle index is 2 and the result is (2 + 4) / 2 = 3.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString spread(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1..%2 ms over %3 runs")
        .arg(*low, 0, 'f', 2)
        .arg(*high, 0, 'f', 2)
        .arg(values.size());
}

// The fallback applies only when the name is absent or is the last argument. Text that isn't a
// number converts to 0 and is raised to 1, so there is at least one run and median() and spread()
// get a value.
int option(const QStringList& arguments, const QString& name, int fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? std::max(1, arguments[at + 1].toInt()) : fallback;
}

QString textOption(const QStringList& arguments, const QString& name, const QString& fallback) {
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int coldRuns = option(arguments, "--cold", 5);
    const int warmRuns = option(arguments, "--warm", 50);
    const QString from = textOption(arguments, "--from", "es");
    const QString to = textOption(arguments, "--to", "en");
    QTextStream out(stdout);

    std::vector<double> cold;
    QString translation;
    for (int run = 0; run < coldRuns; ++run) {
        // Built inside the loop so that each run gets its own backend, destroyed before the next
        // one. Its construction falls outside the timed span, which starts just before
        // translate().
        ApertiumBackend backend;
        const Timed timed = timedTranslation(backend, from, to);
        if (!timed.reply.text) {
            QTextStream(stderr) << "bench_translator: " << timed.reply.error << "\n";
            return 1;
        }
        translation = *timed.reply.text;
        cold.push_back(timed.ms);
    }

    ApertiumBackend backend;
    timedTranslation(backend, from, to); // starts the pipeline
    std::vector<double> warm;
    for (int run = 0; run < warmRuns; ++run)
        warm.push_back(timedTranslation(backend, from, to).ms);

    out << "pair: " << from << "->" << to << "\n"
        << "sentence: " << kSentence << "\n"
        << "translation: " << translation << "\n"
        << "build: " << VESK_BUILD_TYPE << "\n"
        << "cold_spread: " << spread(cold) << "\n"
        << "warm_spread: " << spread(warm) << "\n"
        << "cold_ms: " << QString::number(median(cold), 'f', 2) << "\n"
        << "warm_ms: " << QString::number(median(warm), 'f', 2) << "\n";
    return 0;
}

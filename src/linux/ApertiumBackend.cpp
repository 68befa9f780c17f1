/*
 * Turns a request for a language direction into text sent through one of Apertium's installed
 * modes. The modes folder is read again for each request, and its file names become directions of
 * two-letter codes that lead to a mode file. The text then goes to a Worker, made on first need,
 * which queues it to its own thread, where a map keeps one pipeline per mode file. Requests that
 * cannot or need not reach a pipeline are answered on the calling thread before translate()
 * returns; the others are answered on the worker thread.
 */
#include "linux/ApertiumBackend.h"

#include "linux/ApertiumPipeline.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

namespace vesk {

// Owns the pipelines and the thread they live on; every pipeline is created, used and
// destroyed on that thread.
class ApertiumBackend::Worker {
  public:
    // The context object does no work itself: calls invoked on it run on the thread it lives on.
    // It is moved before the thread starts, and calls posted early wait in its event queue.
    Worker(QString modeScriptProgram, std::chrono::milliseconds timeout)
        : modeScriptProgram_(std::move(modeScriptProgram)), timeout_(timeout) {
        context_ = std::make_unique<QObject>();
        context_->moveToThread(&thread_);
        thread_.setObjectName(QStringLiteral("apertium"));
        thread_.start();
    }

    ~Worker() {
        // Texts still queued are answered at once instead of translated.
        stopping_ = true;
        // Taken here because inside the lambda the current thread is the worker's.
        QThread* here = QThread::currentThread();
        QMetaObject::invokeMethod(
            context_.get(),
            [this, here] {
                // This call is queued behind the waiting texts, so each of their handlers has run
                // by now. A text already being translated is finished first, which can hold the
                // destructor up for the length of its timeout.
                pipelines_.clear();
                // Qt lets an object be moved away only from the thread it lives on, so the worker
                // hands the context back before it quits; the destroying thread can then delete
                // it.
                context_->moveToThread(here);
            },
            Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    void translate(const QString& modeFile, const QString& text, TranslationHandler done) {
        // Queued, so the caller does not wait; the lambda therefore holds its own copies of the
        // file name, the text and the handler.
        QMetaObject::invokeMethod(
            context_.get(),
            [this, modeFile, text, done = std::move(done)] {
                if (stopping_) {
                    done(TranslationReply::failed(QStringLiteral("Apertium is shutting down")));
                    return;
                }
                // A first use puts an empty slot in the map, filled just below; later texts for
                // the same mode file find the pipeline there.
                std::unique_ptr<ApertiumPipeline>& pipeline = pipelines_[modeFile];
                if (!pipeline)
                    pipeline = std::make_unique<ApertiumPipeline>(
                        ApertiumPipeline::Options{modeFile, modeScriptProgram_});
                // The deadline is made when the text's turn comes, so time spent waiting behind
                // other texts does not count against it.
                done(pipeline->translate(text, QDeadlineTimer(timeout_)));
            },
            Qt::QueuedConnection);
    }

    qint64 processGroup(const QString& modeFile) {
        qint64 group = 0;
        QMetaObject::invokeMethod(
            context_.get(),
            [&] {
                // Looked up with find, since operator[] would leave an empty pointer in the map
                // for a mode that was never used.
                const auto found = pipelines_.find(modeFile);
                if (found != pipelines_.end())
                    group = found->second->processGroup();
            },
            Qt::BlockingQueuedConnection);
        return group;
    }

  private:
    const QString modeScriptProgram_;
    const std::chrono::milliseconds timeout_;
    QThread thread_;
    std::unique_ptr<QObject> context_;
    // Set by the destroying thread while the worker thread may be reading it.
    std::atomic<bool> stopping_{false};
    // By mode file; worker thread only.
    std::map<QString, std::unique_ptr<ApertiumPipeline>> pipelines_;
};

ApertiumBackend::ApertiumBackend() : ApertiumBackend(Options()) {
}

ApertiumBackend::ApertiumBackend(Options options) : options_(std::move(options)) {
}

ApertiumBackend::~ApertiumBackend() {
    std::lock_guard lock(workerMutex_);
    worker_.reset();
}

QString ApertiumBackend::languageCode(const QString& apertiumCode) {
    // "pt_BR", "eng_US": the variant does not change the language.
    const QString base = apertiumCode.section(QLatin1Char('_'), 0, 0).toLower();
    const bool letters = std::all_of(base.begin(), base.end(), [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z');
    });
    // An empty code passes the letter test, as there is no letter to fail it; the size test turns
    // it away.
    if (!letters || (base.size() != 2 && base.size() != 3))
        return QString();
    const QLocale::Language language = QLocale::codeToLanguage(
        base, base.size() == 2 ? QLocale::ISO639Alpha2 : QLocale::ISO639Alpha3);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return QString();
    const QString twoLetters = QLocale::languageToCode(language, QLocale::ISO639Alpha2);
    return twoLetters.isEmpty() ? base : twoLetters;
}

std::map<ApertiumBackend::Direction, QString> ApertiumBackend::modes() const {
    std::map<Direction, QString> found;
    std::map<Direction, bool> plain;
    const QFileInfoList files =
        QDir(options_.modesFolder)
            .entryInfoList({QStringLiteral("*.mode")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        // "spa-eng", "es-pt_BR"; names of three pieces ("eco-es-fr") are not plain pairs.
        const QStringList codes = file.completeBaseName().split(QLatin1Char('-'));
        if (codes.size() != 2)
            continue;
        // Codes of either length meet here: "spa-eng" and "es-en" both become {"es", "en"}, and
        // the first in name order is kept.
        const Direction direction{languageCode(codes[0]), languageCode(codes[1])};
        if (direction.first.isEmpty() || direction.second.isEmpty() ||
            direction.first == direction.second)
            continue;
        // The mode without a regional variant serves the language; a variant only stands in.
        const bool isPlain = !file.completeBaseName().contains(QLatin1Char('_'));
        // With "es-pt_BR" and "spa-por" installed, the variant comes first by name and is taken
        // for {"es", "pt"}; the plain "spa-por" then replaces it. A second variant or a second
        // plain mode changes nothing.
        if (!found.count(direction) || (isPlain && !plain[direction])) {
            found[direction] = file.absoluteFilePath();
            plain[direction] = isPlain;
        }
    }
    return found;
}

bool ApertiumBackend::isInstalled() const {
    return !QStandardPaths::findExecutable(options_.modeScriptProgram).isEmpty();
}

QList<TranslationDirection> ApertiumBackend::installedPairs() const {
    QList<TranslationDirection> pairs;
    if (!isInstalled())
        return pairs;
    for (const auto& [direction, file] : modes())
        pairs.append({direction.first, direction.second});
    return pairs;
}

void ApertiumBackend::translate(const QString& text, const QString& source, const QString& target,
                                TranslationHandler done) {
    if (!isInstalled()) {
        done(TranslationReply::failed(QStringLiteral("Apertium is not installed")));
        return;
    }
    const auto all = modes();
    const auto mode = all.find({source, target});
    if (mode == all.end()) {
        done(TranslationReply::failed(
            QStringLiteral("no installed Apertium pair translates %1 to %2").arg(source, target)));
        return;
    }
    // Nothing to translate is no reason to start a pipeline.
    if (QString(text).remove(QChar(0)).trimmed().isEmpty()) {
        // A text of nothing but blanks and NULs counts as translated, with an empty result, not as
        // a failure.
        done(TranslationReply::translated(QString()));
        return;
    }
    worker().translate(mode->second, text, std::move(done));
}

qint64 ApertiumBackend::pipelineProcessGroup(const QString& source, const QString& target) {
    const auto all = modes();
    const auto mode = all.find({source, target});
    if (mode == all.end())
        return 0;
    {
        // The lock must end with this block: worker() locks the same mutex, which is not
        // recursive. Asking for a process group thus never starts a worker thread.
        std::lock_guard lock(workerMutex_);
        if (!worker_)
            return 0;
    }
    return worker().processGroup(mode->second);
}

// Callers on several threads get the same worker, and the reference outlives the lock because only
// the destructor resets the pointer.
ApertiumBackend::Worker& ApertiumBackend::worker() {
    std::lock_guard lock(workerMutex_);
    if (!worker_)
        worker_ = std::make_unique<Worker>(options_.modeScriptProgram, options_.timeout);
    return *worker_;
}

} // namespace vesk

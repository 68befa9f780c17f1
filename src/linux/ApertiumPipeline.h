#pragma once

#include "platform/TranslationBackend.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <chrono>
#include <memory>

class QProcess;

namespace vesk {

// One warm Apertium pipeline for one installed mode (one language direction). Starting a mode
// costs a few hundred milliseconds, so the pipeline is started once and then answers each text
// in a few milliseconds: it runs the mode's null-flush form, which translates everything up to
// a NUL byte and answers with a NUL.
//
// The pipeline is a bash script made by apertium-wblank-mode from the installed mode file; the
// user's text only ever reaches it on standard input. The script's stages run in a process
// group of their own, so that stopping the pipeline stops every stage.
//
// Not thread-safe: one thread creates, uses and destroys it.
class ApertiumPipeline {
  public:
    struct Options {
        QString modeFile;          // e.g. /usr/share/apertium/modes/spa-eng.mode
        QString modeScriptProgram; // apertium-wblank-mode
    };

    explicit ApertiumPipeline(Options options);
    ~ApertiumPipeline();
    ApertiumPipeline(const ApertiumPipeline&) = delete;
    ApertiumPipeline& operator=(const ApertiumPipeline&) = delete;

    // Translates one text, starting the pipeline when it is not running. A pipeline that ends
    // before it answers is started again once; one that has not answered by `deadline` is
    // stopped and the text fails.
    TranslationReply translate(const QString& text, QDeadlineTimer deadline);

    // The process group of the running pipeline, 0 when none runs.
    qint64 processGroup() const;

    // Stops every stage: the stages finish on the end of their input, and whatever is still
    // running after a moment (or at once, when `graceful` is false) is killed.
    void stop(bool graceful = true);

    // Apertium's stream format: a backslash before each of its special characters; NUL bytes,
    // which would end the request early, are dropped.
    static QByteArray escape(const QString& text);
    static QString unescape(const QByteArray& stream);

  private:
    enum class Exchange { answered, ended, timedOut };

    bool running() const;
    // An error sentence, or an empty string once the pipeline runs.
    QString start(QDeadlineTimer deadline);
    QString loadScript(QDeadlineTimer deadline);
    Exchange exchange(const QByteArray& request, QDeadlineTimer deadline, QByteArray& answer);
    QString endedReason();

    Options options_;
    QString script_;
    std::unique_ptr<QProcess> process_;
    qint64 processGroup_ = 0;
    // Output read past the end of the last answer.
    QByteArray pending_;
};

} // namespace vesk

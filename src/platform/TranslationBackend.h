#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace vesk {

// One direction the machine can translate in, as two-letter language codes ("es" -> "en").
struct TranslationDirection {
    QString source;
    QString target;

    friend bool operator==(const TranslationDirection&, const TranslationDirection&) = default;
};

// The answer to one translation: the translated text, or why there is none.
struct TranslationReply {
    std::optional<QString> text;
    QString error;

    static TranslationReply translated(QString text) { return {std::move(text), QString()}; }
    static TranslationReply failed(QString why) { return {std::nullopt, std::move(why)}; }
};

using TranslationHandler = std::function<void(const TranslationReply&)>;

// The machine's own translator. Only language pairs whose data is installed translate; nothing
// is ever downloaded or sent anywhere. Every member may be called from any thread.
class TranslationBackend {
  public:
    virtual ~TranslationBackend() = default;

    // Whether the translation software itself is on this machine.
    virtual bool isInstalled() const = 0;
    // The directions installed now; a pair counts only in the direction its data translates.
    virtual QList<TranslationDirection> installedPairs() const = 0;

    // Translates `text` from `source` into `target` off the calling thread. `done` is called
    // exactly once, on a thread of the backend's choosing (possibly the calling one, for an
    // answer known at once such as a pair that is not installed).
    virtual void translate(const QString& text, const QString& source, const QString& target,
                           TranslationHandler done) = 0;
};

} // namespace vesk

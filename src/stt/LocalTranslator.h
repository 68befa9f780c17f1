#pragma once

#include "platform/TranslationBackend.h"
#include "stt/VeskSpeechError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace vesk {

// Translates a transcript on this computer, only between languages whose translation data is
// installed: nothing is sent anywhere and nothing is downloaded. Write mode uses it to turn a
// dictation into the other language of the pair; the translation settings ask it which target
// languages to offer. Main thread only; the translating itself happens off the main thread.
class LocalTranslator : public QObject {
    Q_OBJECT
  public:
    using Outcome = std::variant<QString, VeskSpeechError>;
    using Completion = std::function<void(const Outcome&)>;

    // `localeLanguage` is the language of the user's locale ("de"), used for a text whose
    // language is not known; empty means none, and then English is assumed.
    explicit LocalTranslator(TranslationBackend& backend,
                             QString localeLanguage = systemLocaleLanguage(),
                             QObject* parent = nullptr);

    // Translates `text` from `from` (the language it was recognised in, when known) into `to`.
    // The completion runs once, later, on the main thread, with the trimmed translation or
    // translationUnavailable(to); never when the translator is destroyed first. A blank text
    // gives "" and a text already in `to` comes back trimmed, neither touching the backend.
    void translate(const QString& text, const std::optional<QString>& from, const QString& to,
                   Completion completion);

    // The languages of Languages::all() that a text in one of `from` can be written in, in the
    // order of Languages::all(). English is always offered; it is all that is offered when the
    // translation software is missing. Cheap: it reads which pairs are installed.
    QStringList availableTargets(const QStringList& from) const;

    // Whether the translation software is on this computer at all.
    bool isInstalled() const;

    // The primary language of the system's locale, empty for the "C" locale.
    static QString systemLocaleLanguage();

    // Removes the blanks the translator leaves before punctuation ("una prueba ." ->
    // "una prueba.") and trims the ends.
    static QString tidy(const QString& translated);

  private:
    void deliver(Completion completion, Outcome outcome);

    TranslationBackend& backend_;
    const QString localeLanguage_;
};

} // namespace vesk

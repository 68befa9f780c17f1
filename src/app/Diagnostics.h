#pragma once

#include "base/SpeechSettings.h"
#include "dictionary/DictionaryEntry.h"
#include "platform/SpeechBackend.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {

class SpeechTranscriber;
class WhisperTranscriber;

// The command-line reports that need no window: the permissions as the desktop grants them,
// the recogniser's languages, and the system recogniser run over an audio file in several
// languages. Every line goes to standard output and, when a report file is given, into that
// file, rewritten whole after every line so that it holds everything printed so far.
class Diagnostics {
  public:
    // What the reports read from the machine.
    struct Environment {
        SpeechBackend& backend;
        // Whether an audio input can be opened, and whether the hotkey can be watched and the
        // accessibility bus is on.
        std::function<bool()> microphoneGranted;
        std::function<bool()> accessibilityTrusted;
        // The dictionary's entries, read only for --context.
        std::function<QList<DictionaryEntry>()> dictionaryEntries;
        // The application's identity and executable, for --permissions.
        QString applicationId;
        QString executablePath;
        // Extra lines of --locales about translation (TranslationTargetsReport); may be empty.
        std::function<QStringList()> translationTargets;
        // For --transcribe --write and --whisper: the routing, the Whisper transcriber and the
        // settings they read; absent where they are not available.
        SpeechTranscriber* transcriber = nullptr;
        WhisperTranscriber* whisper = nullptr;
        std::function<SpeechSettings()> settings;
        // For --transcribe --engine whisper --model NAME: a transcriber of that model alone,
        // under the app's models folder; absent where Whisper is not available.
        std::function<std::unique_ptr<WhisperTranscriber>(const QString& model)> whisperForModel;
    };

    // The languages tried when --transcribe names none.
    static const QStringList& defaultLocales();

    explicit Diagnostics(Environment environment, QTextStream& out);

    // Each takes the arguments after the program name, the option first, and returns the exit
    // status. runTranscribe runs the main event loop until the last language has reported.
    int runPermissions(const QStringList& arguments);
    int runLocales(const QStringList& arguments);
    int runTranscribe(const QStringList& arguments);

    // Every line printed so far.
    const QStringList& lines() const { return lines_; }

    // Authorization names as the permission report prints them.
    static QString authorizationName(SpeechAuthorization status);

  private:
    void write(const QString& line);
    // The argument after the first `option`, if there is one.
    static std::optional<QString> valueAfter(const QStringList& arguments, const QString& option);
    int writeTranslated(const QString& filePath, const QString& target);
    int transcribeWithWhisper(const QString& filePath, const std::optional<QString>& language,
                              bool sweep);
    int transcribeWithWhisperEngine(const QString& filePath, const std::optional<QString>& model,
                                    const std::optional<QString>& language);
    void transcribeNext(const QString& filePath, QStringList locales, const QStringList& contextual,
                        std::function<void()> done);

    Environment environment_;
    QTextStream& out_;
    std::optional<QString> report_;
    QStringList lines_;
};

} // namespace vesk

#pragma once

#include "platform/TranslationBackend.h"

#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace vesk {

// The machine's translator on Linux: Apertium with the language pairs installed from the
// distribution. A direction is installed when its mode file is in Apertium's modes folder;
// Apertium's language codes ("spa", "eng", "pt_BR") are reported as two-letter codes ("es",
// "en", "pt"). A mode translates only in the direction its name says (spa-eng: "es" -> "en").
//
// Each direction that has been used keeps a warm pipeline (ApertiumPipeline), so only its first
// text pays for starting Apertium. All pipelines live on one worker thread, started with the
// first translation, which handles one text at a time; every text has a bounded time. The
// pipelines are stopped when the backend is destroyed.
class ApertiumBackend final : public TranslationBackend {
  public:
    struct Options {
        QString modesFolder = QStringLiteral("/usr/share/apertium/modes");
        // Turns a mode file into its null-flush script; found on the PATH unless absolute.
        QString modeScriptProgram = QStringLiteral("apertium-wblank-mode");
        // The longest one translation may take, starting its pipeline included.
        std::chrono::milliseconds timeout{15'000};
    };

    ApertiumBackend();
    explicit ApertiumBackend(Options options);
    // Stops every pipeline. Never call it from a translation's handler.
    ~ApertiumBackend() override;
    ApertiumBackend(const ApertiumBackend&) = delete;
    ApertiumBackend& operator=(const ApertiumBackend&) = delete;

    bool isInstalled() const override;
    QList<TranslationDirection> installedPairs() const override;
    void translate(const QString& text, const QString& source, const QString& target,
                   TranslationHandler done) override;

    // The process group of the warm pipeline of a direction, 0 when none runs. Waits for the
    // text being translated, if any.
    qint64 pipelineProcessGroup(const QString& source, const QString& target);

    // The two-letter code of an Apertium language code ("spa" -> "es", "pt_BR" -> "pt",
    // "es" -> "es"); a language without one keeps its three letters; empty for anything that
    // is not a language code.
    static QString languageCode(const QString& apertiumCode);

  private:
    class Worker;
    using Direction = std::pair<QString, QString>;

    // Each installed direction with the path of its mode file.
    std::map<Direction, QString> modes() const;
    Worker& worker();

    const Options options_;
    std::mutex workerMutex_;
    std::unique_ptr<Worker> worker_;
};

} // namespace vesk

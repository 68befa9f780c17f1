/*
 * Pictures the whole Settings pane in three setups, each at the normal font and at one 1.4 times
 * as large. SettingsWorld adds to HubWorld what the sections need: a Whisper transcriber on a fake
 * engine, a translator on a fake backend, an executor run by hand and a fake audio input. Each
 * setup changes its preferences first and then passes the world to writeBothSizes, which has a new
 * Hub built for each font. makeSettingsHub finishes the language scan and runs the queued jobs
 * itself, so the pane is filled in before the picture.
 */
#include "HubWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "stt/LocalTranslator.h"
#include "stt/WhisperModelFolder.h"
#include "stt/WhisperTranscriber.h"
#include "ui/hub/HubWindow.h"
#include "ui/settings/MicrophoneSettings.h"
#include "ui/settings/OutputSettings.h"
#include "ui/settings/SettingsPane.h"
#include "ui/whisper/WhisperCard.h"

#include "fakes/FakeAudioInput.h"
#include "fakes/FakeTranslationBackend.h"
#include "fakes/FakeUpdateStatus.h"
#include "fakes/FakeWhisperEngine.h"
#include "fakes/ManualExecutor.h"

#include <QDir>
#include <QFile>
#include <QLabel>

namespace vesk {

namespace {

// The Hub on its Settings pane, tall enough to show the whole pane, with every section as the
// app builds it: translation into four languages, three microphones, a model on disk.
struct SettingsWorld : HubWorld {
    // The HubWorld base is complete before whisper is built, so clock, folder and prefs can be
    // used in the initialiser. The function reads the model name at each call, so a later
    // setWhisperModel is seen.
    SettingsWorld()
        : whisper(std::make_shared<FakeWhisperEngine>(), clock, folder.path(),
                  [this] { return prefs->whisperModel(); }) {
        const QString tiny = WhisperModelFolder::path(folder.path(), QStringLiteral("ggml-tiny"));
        QDir().mkpath(tiny);
        // The file stays empty; the temporary QFile closes it at the end of the statement.
        QFile(tiny + QStringLiteral("/model.json")).open(QIODevice::WriteOnly);
        for (const char* target : {"es", "pt", "fr", "it"})
            backend.pairs << TranslationDirection{QStringLiteral("en"),
                                                  QString::fromLatin1(target)};
        input.devices = {
            {{"builtin", "Built-in Audio Analog Stereo", true}, {48000, 2}},
            {{"usb", "USB PnP Sound Device Mono", false}, {48000, 1}},
        };
    }

    // The sections built here refer to members of this world, so the Hub has to be destroyed
    // before the world is. Sections other than Settings get no pane.
    std::unique_ptr<HubWindowController> makeSettingsHub() {
        auto hub = std::make_unique<HubWindowController>(
            *state, *prefs, *watch, [this](HubSection section) -> QWidget* {
                if (section != HubSection::settings)
                    return nullptr;
                return new SettingsPane(SettingsPane::Collaborators{
                    .prefs = *prefs,
                    .state = *state,
                    .languages = languages,
                    .whisper = whisper,
                    .updates = updates,
                    .wordsFolder = QDir::homePath() + QStringLiteral("/.local/share/Vesk"),
                    .speechModelsFolder =
                        QDir::homePath() + QStringLiteral("/.local/share/Vesk/speech-models"),
                    .openFolder = {},
                    .showWalkthrough = {},
                    .systemLocale = QStringLiteral("en_US"),
                    .translateSection =
                        [this](QWidget* parent) {
                            return new OutputSettings(*prefs, translator, jobs.executor(), parent);
                        },
                    .whisperCard =
                        [this](QWidget* parent) {
                            return new WhisperCard(*prefs, whisper, false, parent);
                        },
                    .microphone =
                        [this](QWidget* parent) {
                            return new MicrophoneSettings(
                                MicrophoneSettings::Collaborators{*prefs, *state, input, clock},
                                parent);
                        },
                });
            });
        hub->show(HubSection::settings);
        languages.finishScan();
        // The translation targets, asked for when the section showed.
        while (jobs.runNext())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        hub->window()->resize(900, 2750);
        settle();
        return hub;
    }

    WhisperTranscriber whisper;
    FakeUpdateStatus updates;
    FakeTranslationBackend backend;
    // Built from backend, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    LocalTranslator translator{backend, QStringLiteral("en")};
    ManualExecutor jobs;
    FakeAudioInput input;
};

void writeBothSizes(ShotWriter& writer, const QString& name, SettingsWorld& world) {
    auto hub = world.makeSettingsHub();
    writer.write(name, *hub->window());
    // A larger font, as a user who reads better with one sets it.
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSizeF(before.pointSizeF() * 1.4);
    QApplication::setFont(larger);
    // A second Hub is built under the larger font, so its sections are laid out with it from the
    // start. The first Hub stays alive and observes the same world until the function returns.
    auto large = world.makeSettingsHub();
    writer.write(name + QStringLiteral("-large-font"), *large->window());
    QApplication::setFont(before);
}

} // namespace

// The Settings pane under PocketSphinx with two languages (one without its model), under
// Whisper held to one language, and with Fn as the hold key.
void renderSettingsShots(ShotWriter& writer) {
    {
        SettingsWorld world;
        // HubWorld filled the list of installed languages before these choices, and it is not
        // refreshed here, which is how one of the two comes to lack its model.
        world.prefs->setMixedA(QStringLiteral("es-CO"));
        world.prefs->setMixedB(QStringLiteral("en-US"));
        world.prefs->setLocaleID(QStringLiteral("mixed"));
        writeBothSizes(writer, QStringLiteral("settings-pocketsphinx-mixed"), world);
    }
    {
        SettingsWorld world;
        world.prefs->setEngine(QStringLiteral("whisper"));
        world.prefs->setLocaleID(QStringLiteral("de-DE"));
        // This is the model whose folder SettingsWorld created on disk; HubWorld starts the
        // preferences with ggml-base.
        world.prefs->setWhisperModel(QStringLiteral("ggml-tiny"));
        // As the app does when the model changes: the card shows the chosen model on disk.
        world.whisper.unload();
        // Counted back from the present, so the time given is three hours (10800 s) old on every
        // run.
        world.updates.set(true, QStringLiteral("1.3.0"),
                          QDateTime::currentDateTime().addSecs(-3 * 3600));
        writeBothSizes(writer, QStringLiteral("settings-whisper"), world);
    }
    {
        SettingsWorld world;
        // Set before writeBothSizes, so both Hubs are built with Fn already chosen.
        world.prefs->setHotKey(HotKeyChoice::fn);
        world.prefs->setHandsFreeKey(HotKeyChoice::rightShift);
        writeBothSizes(writer, QStringLiteral("settings-fn-warning"), world);
    }
}

} // namespace vesk

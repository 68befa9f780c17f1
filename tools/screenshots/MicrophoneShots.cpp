#include "ShotWorld.h"
#include "ShotWriter.h"
#include "Shots.h"

#include "audio/Recorder.h"
#include "ui/settings/MicrophoneSettings.h"
#include "ui/style/Card.h"
#include "ui/style/Style.h"

#include "fakes/FakeAudioInput.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace vesk {

namespace {

// A voice at `rms` of full scale, one buffer of it.
std::vector<std::int16_t> voice(double rms) {
    std::vector<std::int16_t> samples(Recorder::kFramesPerBuffer);
    const auto amplitude = static_cast<std::int16_t>(rms * 32768.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    return samples;
}

} // namespace

// The Microphone section as the Settings pane shows it (its title over a card, on the pane's
// background): devices with a voice on the meter, a chosen device that is unplugged, and a
// sound server that cannot be reached.
void renderMicrophoneShots(ShotWriter& writer) {
    struct Shot {
        const char* name;
        std::function<void(ShotWorld&, FakeAudioInput&)> set;               // before it is shown
        std::function<void(FakeAudioInput&)> then = [](FakeAudioInput&) {}; // once it is shown
    };
    const std::vector<Shot> shots = {
        {"microphone-devices",
         [](ShotWorld& w, FakeAudioInput&) { w.prefs->setInputDeviceUID("usb"); }},
        {"microphone-not-connected",
         [](ShotWorld& w, FakeAudioInput&) { w.prefs->setInputDeviceUID("usb"); },
         [](FakeAudioInput& input) { input.unplug(QStringLiteral("usb")); }},
        {"microphone-no-server",
         [](ShotWorld&, FakeAudioInput& input) { input.error = "Connection refused"; }},
    };
    for (const Shot& shot : shots) {
        ShotWorld world;
        FakeAudioInput input;
        input.devices = {
            {{"builtin", "Built-in Audio Analog Stereo", true}, {48000, 2}},
            {{"usb", "USB PnP Sound Device Mono", false}, {48000, 1}},
            {{"webcam", "HD Webcam C270 Analog Mono", false}, {16000, 1}},
        };
        shot.set(world, input);

        QWidget pane;
        pane.setAutoFillBackground(true);
        QPalette palette = pane.palette();
        palette.setColor(QPalette::Window, Style::paneBackground(palette));
        pane.setPalette(palette);
        pane.setFixedWidth(560 + 2 * 34);
        auto* column = new QVBoxLayout(&pane);
        column->setContentsMargins(34, 24, 34, 24);
        column->setSpacing(8);
        column->addWidget(Style::label(QStringLiteral("Microphone"), 13, QFont::DemiBold,
                                       Style::Tone::secondary, &pane));
        auto* card = new Card(0.05, 12, &pane);
        auto* inside = new QVBoxLayout(card);
        inside->setContentsMargins(14, 14, 14, 14);
        auto* section = new MicrophoneSettings(
            MicrophoneSettings::Collaborators{*world.prefs, *world.state, input, world.clock},
            card);
        inside->addWidget(section);
        column->addWidget(card);
        pane.show();
        QApplication::processEvents();
        shot.then(input);
        QApplication::processEvents();
        input.deliver(voice(0.04));
        QApplication::processEvents();
        pane.adjustSize();
        writer.write(shot.name, pane);
    }
}

} // namespace vesk

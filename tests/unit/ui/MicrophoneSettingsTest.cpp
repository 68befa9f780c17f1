/*
 * Exercises the microphone section of the settings: the picker of input devices, the note that
 * goes with it and the meter that listens to the chosen device. A fake audio input plays the sound
 * server; tests plug and unplug devices, move the default or deliver samples, and then call
 * settle() so that the posted news reaches the section. The preference and the picker are checked
 * in both directions, and the application phase decides whether the meter captures by itself or
 * shows the recorder's level. Watching, capturing and retrying are all expected to stop when the
 * section is hidden.
 */
#include "ui/settings/MicrophoneSettings.h"
#include "ui/settings/InputLevelMeter.h"

#include "audio/Recorder.h"

#include "UiFixture.h"
#include "fakes/FakeAudioInput.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QCoreApplication>

namespace vesk {
namespace {

using Choice = MicrophoneSettings::Choice;

FakeAudioInput::Device device(const QString& id, const QString& name, bool isDefault = false) {
    return {{id, name, isDefault}, {16000, 1}};
}

// A square wave whose first channel has the root mean square `rms` (of full scale).
std::vector<std::int16_t> tone(double rms) {
    // One buffer of the recorder's own size, so a single delivery is a complete measurement.
    std::vector<std::int16_t> samples(Recorder::kFramesPerBuffer);
    // In a square wave every sample has the same magnitude, so the amplitude is the root mean
    // square itself: 0.05 gives 1638.4, cut to 1638. Keep `rms` below 1, because 32768 does not
    // fit a 16-bit sample.
    const auto amplitude = static_cast<std::int16_t>(rms * 32768.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = i % 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    return samples;
}

class MicrophoneSettingsTest : public UiFixture {
  protected:
    MicrophoneSettingsTest() {
        // The built-in device is the default, so it is what the "system" choice resolves to until
        // a test moves the default.
        input.devices = {device("builtin", "Built-in Audio", true), device("usb", "USB Mic")};
    }

    MicrophoneSettings& makeSection() {
        section = std::make_unique<MicrophoneSettings>(
            MicrophoneSettings::Collaborators{*prefs, *state, input, clock});
        // Showing starts the watch and the capture; settling right after means the caller gets a
        // section whose list has already been filled.
        section->show();
        settle();
        return *section;
    }
    // Hands what the watch and the capture posted to this thread over; nothing waits.
    static void settle() { QCoreApplication::processEvents(); }

    QStringList titles() const {
        QStringList result;
        for (int i = 0; i < section->picker()->count(); ++i)
            result << section->picker()->itemText(i);
        return result;
    }
    // The item's data is the device identifier that the preference stores, while its text is the
    // title shown to the user.
    QString chosen() const { return section->picker()->currentData().toString(); }

    FakeAudioInput input;
    // Declared after the input so that it is destroyed first, while the input it refers to is
    // still alive.
    std::unique_ptr<MicrophoneSettings> section;
};

TEST(MicrophoneChoices, SystemInputThenDevicesThenTheStoredOneWhenUnplugged) {
    const std::vector<AudioDevices::Device> devices = {{"builtin", "Built-in Audio"},
                                                       {"usb", "USB Mic"}};
    const Choice system{"system", "System input"};
    const Choice builtin{"builtin", "Built-in Audio"};
    const Choice usb{"usb", "USB Mic"};
    struct Case {
        std::vector<AudioDevices::Device> devices;
        QString stored;
        QString storedName;
        std::vector<Choice> expected;
    };
    // The system entry leads in each case, and a stored identifier adds a row only when no device
    // carries it: "usb" is found in the list and adds nothing, while "headset" is not and goes
    // last. An empty stored value adds nothing either.
    const Case cases[] = {
        {devices, "system", "", {system, builtin, usb}},
        {devices, "usb", "USB Mic", {system, builtin, usb}},
        {devices,
         "headset",
         "Headset",
         {system, builtin, usb, {"headset", "Headset — not connected"}}},
        // Never seen in this session: its identifier stands for its name.
        {{},
         "alsa_input.usb-x",
         "",
         {system, {"alsa_input.usb-x", "alsa_input.usb-x — not connected"}}},
        {{}, "", "", {system}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(MicrophoneSettings::choices(c.devices, c.stored, c.storedName), c.expected);
    }
}

TEST_F(MicrophoneSettingsTest, PickingADeviceStoresItAndTheMeterListensToIt) {
    MicrophoneSettings& mic = makeSection();
    EXPECT_EQ(mic.picker()->accessibleName(), "Input");
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "USB Mic"}));
    EXPECT_EQ(chosen(), "system");
    // The system input: the meter hears the server's default, as a dictation would record it.
    EXPECT_TRUE(input.isCapturing());
    EXPECT_EQ(input.capturingSource(), "builtin");

    // Index 2 is "USB Mic", after "System input" at 0 and "Built-in Audio" at 1.
    mic.picker()->setCurrentIndex(2);
    EXPECT_EQ(prefs->inputDeviceUID(), "usb");
    EXPECT_EQ(input.capturingSource(), "usb");

    // Changed elsewhere: the picker and the meter follow.
    prefs->setInputDeviceUID("system");
    EXPECT_EQ(chosen(), "system");
    EXPECT_EQ(input.capturingSource(), "builtin");
    // The note is for a chosen device that is missing or a server that does not answer; neither is
    // the case here.
    EXPECT_TRUE(mic.note().isEmpty());
}

TEST_F(MicrophoneSettingsTest, DevicesComingAndGoingShowWhileShownAndOnlyThen) {
    MicrophoneSettings& mic = makeSection();
    EXPECT_EQ(input.watchCount(), 1);

    // The news is posted, not delivered at once, so each change needs settle() before the list is
    // read.
    input.plug(device("headset", "Headset"));
    settle();
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "USB Mic", "Headset"}));
    input.unplug("usb");
    settle();
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "Headset"}));
    // The default moving to another device moves the meter with it.
    input.setDefault("headset");
    settle();
    EXPECT_EQ(input.capturingSource(), "headset");

    mic.hide();
    EXPECT_EQ(input.watchCount(), 0);
    EXPECT_FALSE(input.isCapturing());
    input.plug(device("usb", "USB Mic"));
    settle();
    // Plugged in while hidden, the device is not listed yet; the stale list shows that nothing was
    // listening.
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "Headset"}));

    mic.show();
    settle();
    // Showing the section again reads the devices afresh. "USB Mic" now comes last because it was
    // plugged in after the headset.
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "Headset", "USB Mic"}));
}

TEST_F(MicrophoneSettingsTest, AChosenDeviceThatIsNotPluggedInStaysChosen) {
    // Chosen before any section has seen the device, so no name is known and the identifier has to
    // serve as the title.
    prefs->setInputDeviceUID("headset");
    MicrophoneSettings& mic = makeSection();
    EXPECT_EQ(mic.picker()->currentText(), "headset — not connected");
    EXPECT_FALSE(mic.note().isEmpty());
    // Meanwhile a dictation records from the default, and so the meter listens there.
    EXPECT_EQ(input.capturingSource(), "builtin");

    input.plug(device("headset", "Headset"));
    settle();
    EXPECT_EQ(mic.picker()->currentText(), "Headset");
    EXPECT_EQ(input.capturingSource(), "headset");
    EXPECT_TRUE(mic.note().isEmpty());

    input.unplug("headset");
    settle();
    // The name was learnt while the device was plugged in, so the title now reads "Headset" and
    // not the bare identifier.
    EXPECT_EQ(mic.picker()->currentText(), "Headset — not connected");
    // Unplugging must not rewrite the preference, or the device would no longer be picked up when
    // it returns.
    EXPECT_EQ(prefs->inputDeviceUID(), "headset");
    EXPECT_EQ(input.capturingSource(), "builtin");
    EXPECT_FALSE(mic.note().isEmpty());
}

TEST_F(MicrophoneSettingsTest, MeterShowsTheRecordersLevelAndGivesTheDeviceUpToADictation) {
    MicrophoneSettings& mic = makeSection();
    const std::vector<std::int16_t> speech = tone(0.05);
    ASSERT_TRUE(input.deliver(speech));
    settle();
    // Taken from the recorder's own function, so the test fails if the meter ever uses a different
    // scale from a dictation.
    const float expected = Recorder::level(speech, 1);
    EXPECT_NEAR(expected, 0.6f, 0.01f);
    EXPECT_FLOAT_EQ(mic.meter()->level(), expected);
    QAccessibleInterface* meter = QAccessible::queryAccessibleInterface(mic.meter());
    ASSERT_TRUE(meter && meter->valueInterface());
    EXPECT_EQ(meter->text(QAccessible::Name), "Input level");
    // Assistive technology gets the level as a whole number out of a hundred: 0.6 reads as 60.
    EXPECT_EQ(meter->valueInterface()->currentValue().toInt(), 60);

    // The dictation opens the device as the phase leaves idle: the meter has let go of it by
    // then and shows what the recorder hears.
    state->setPhase(Phase::arming);
    // Checked straight after the phase changes, with no settle() between: the device has to be
    // free before the recorder opens it, not some events later.
    EXPECT_FALSE(input.isCapturing());
    state->setPhase(Phase::recording);
    // With its own capture stopped, the meter takes its value from the application state.
    state->setLevel(0.3f);
    EXPECT_FLOAT_EQ(mic.meter()->level(), 0.3f);
    state->setPhase(Phase::idle);
    EXPECT_TRUE(input.isCapturing());

    mic.hide();
    EXPECT_FALSE(input.isCapturing());
    EXPECT_EQ(mic.meter()->level(), 0.0f);
}

TEST_F(MicrophoneSettingsTest, AnUnreachableServerIsAskedAgainWhileShown) {
    // Set before the section exists, so its very first question fails.
    input.error = "Connection refused";
    MicrophoneSettings& mic = makeSection();
    EXPECT_EQ(titles(), QStringList({"System input"}));
    EXPECT_FALSE(mic.note().isEmpty());
    EXPECT_FALSE(input.isCapturing());

    input.error.clear();
    // The retry hangs on the manual clock, so one delay is enough for the section to ask again and
    // recover.
    clock.advance(MicrophoneSettings::kRetryDelay);
    EXPECT_EQ(titles(), QStringList({"System input", "Built-in Audio", "USB Mic"}));
    EXPECT_TRUE(mic.note().isEmpty());
    EXPECT_TRUE(input.isCapturing());

    // Hidden, nobody asks.
    input.error = "Connection refused";
    // Gives the section news to react to while the server refuses; any retry that leaves waiting
    // has to be cancelled by hiding.
    input.unplug("usb");
    settle();
    mic.hide();
    EXPECT_EQ(clock.pending(), 0u);
}

} // namespace
} // namespace vesk

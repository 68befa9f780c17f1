/*
 * Checks what AudioDevices makes of an input's device list: identifiers with names to show, the
 * lookup of a stored identifier, and the name of the input a recording would open. Each test fills
 * the fake's list first and sets its error last, because an input with an error must give no
 * device at all.
 */
#include "audio/AudioDevices.h"
#include "fakes/FakeAudioInput.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(AudioDevicesTest, ListsInputsByIdentifierAndName) {
    vesk::FakeAudioInput input;
    // The second device has no name, so the expected list shows its identifier in place of one.
    input.devices = {{{"alsa_input.usb", "USB Mic", false}}, {{"bluez_source.headset", "", true}}};
    const std::vector<AudioDevices::Device> expected = {
        {"alsa_input.usb", "USB Mic"}, {"bluez_source.headset", "bluez_source.headset"}};
    EXPECT_EQ(AudioDevices::inputDevices(input), expected);

    EXPECT_EQ(AudioDevices::deviceID(input, "alsa_input.usb"), QString("alsa_input.usb"));
    // The match is exact: the last value differs from a listed device only in case.
    for (const QString& uid :
         {QString("system"), QString(), QString("alsa_input.unplugged"), QString("ALSA_INPUT.USB")})
        EXPECT_EQ(AudioDevices::deviceID(input, uid), std::nullopt) << uid.toStdString();

    // The devices stay in the fake's list, so the empty results below come from the error alone.
    input.error = "Connection refused";
    EXPECT_TRUE(AudioDevices::inputDevices(input).empty());
    EXPECT_EQ(AudioDevices::deviceID(input, "alsa_input.usb"), std::nullopt);
}

// The input the walkthrough names is the one a recording opens: the stored device while it is
// there, else the server's default.
TEST(AudioDevicesTest, NamesTheInputARecordingOpens) {
    vesk::FakeAudioInput input;
    input.devices = {{{"alsa_input.usb", "USB Mic", false}},
                     {{"alsa_input.pci", "Built-in Audio Analog Stereo", true}},
                     {{"bluez_source.headset", "", false}}};
    const struct {
        const char* stored;
        std::optional<QString> named;
    } cases[] = {
        {"system", "Built-in Audio Analog Stereo"},
        {"", "Built-in Audio Analog Stereo"},
        {"alsa_input.usb", "USB Mic"},
        {"bluez_source.headset", "bluez_source.headset"},
        {"alsa_input.unplugged", "Built-in Audio Analog Stereo"},
    };
    for (const auto& [stored, named] : cases)
        EXPECT_EQ(AudioDevices::recordingInputName(input, stored), named) << stored;

    // With no device flagged as the default, "system" gives no name instead of borrowing the first
    // device's.
    input.devices = {{{"alsa_input.usb", "USB Mic", false}}};
    EXPECT_EQ(AudioDevices::recordingInputName(input, "system"), std::nullopt);
    input.error = "Connection refused";
    EXPECT_EQ(AudioDevices::recordingInputName(input, "alsa_input.usb"), std::nullopt);
}

} // namespace

/*
 * Runs the device listing over a fake input with two devices, then resolves stored identifiers
 * against that same list, and repeats both once listing fails.
 */
#include "audio/AudioDevices.h"
#include "fakes/FakeAudioInput.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

TEST(AudioDevicesTest, ListsInputsByIdentifierAndName) {
    vesk::FakeAudioInput input;
    // The headset reports an empty name, so its identifier has to stand in as the name.
    input.devices = {{{"alsa_input.usb", "USB Mic", false}}, {{"bluez_source.headset", "", true}}};
    const std::vector<AudioDevices::Device> expected = {
        {"alsa_input.usb", "USB Mic"}, {"bluez_source.headset", "bluez_source.headset"}};
    EXPECT_EQ(AudioDevices::inputDevices(input), expected);

    // Only an exact, case-sensitive identifier of a listed device resolves.
    EXPECT_EQ(AudioDevices::deviceID(input, "alsa_input.usb"), QString("alsa_input.usb"));
    for (const QString& uid :
         {QString("system"), QString(), QString("alsa_input.unplugged"), QString("ALSA_INPUT.USB")})
        EXPECT_EQ(AudioDevices::deviceID(input, uid), std::nullopt) << uid.toStdString();

    // The fake still holds both devices, but a failed listing counts as none.
    input.error = "Connection refused";
    EXPECT_TRUE(AudioDevices::inputDevices(input).empty());
    EXPECT_EQ(AudioDevices::deviceID(input, "alsa_input.usb"), std::nullopt);
}

} // namespace

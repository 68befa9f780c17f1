/*
 * Checks the permissions probe in two settings: on the test desktop, where audio input, keyboard
 * watching and the accessibility bus must all be found, and with the audio and bus addresses
 * pointed at sockets that do not exist, where both must read as unavailable.
 */
#include "linux/LinuxPermissionsProbe.h"

#include "support/TestEnvironment.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace vesk;

using vesk::LinuxPermissionsProbe;

namespace {
// Sets an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name), had_(std::getenv(name)) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (had_)
            old_ = std::getenv(name);
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.constData(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals below
    // do.
    const char* name_;
    bool had_;
    QByteArray old_;
};
} // namespace

TEST(LinuxPermissionsProbe, GrantsEverythingOnTheTestDesktop) {
    if (!testenv::hasDisplay() || !testenv::hasAudioServer())
        GTEST_SKIP() << "needs the test desktop (scripts/test-session)";
    const auto grants = LinuxPermissionsProbe().read();
    EXPECT_TRUE(LinuxPermissionsProbe::audioInputAvailable());
    EXPECT_TRUE(LinuxPermissionsProbe::keyboardWatchable());
    EXPECT_TRUE(LinuxPermissionsProbe::accessibilityBusEnabled());
    EXPECT_EQ(grants, (vesk::PermissionGrants{true, true, true}));
}

TEST(LinuxPermissionsProbe, MissingServicesReadAsNotGranted) {
    // Both variables are put back at the end of the test, so later tests find the real services
    // again.
    ScopedEnv pulse("PULSE_SERVER", "unix:/nonexistent/vesk-no-audio-server");
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vesk-no-bus");
    EXPECT_FALSE(LinuxPermissionsProbe::audioInputAvailable());
    EXPECT_FALSE(LinuxPermissionsProbe::accessibilityBusEnabled());
}

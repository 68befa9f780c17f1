#include "fakes/ManualClock.h"
#include "linux/EvdevKeySource.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vesk;

// Real keyboards cannot be made here (no /dev/input), but a start that finds none must fail
// with a reason a user can act on, and must not trip over nodes that are not input devices.
TEST(EvdevKeySource, WithoutAReadableKeyboardStartFailsAndSaysWhy) {
    ManualClock clock;
    const QString missing = testenv::root() + "/no-such-input";
    EvdevKeySource absent(clock, missing);
    EXPECT_FALSE(absent.start());
    EXPECT_FALSE(absent.isRunning());
    EXPECT_TRUE(absent.problem().contains("does not exist")) << absent.problem().toStdString();

    const QString folder = testenv::root() + "/input";
    QDir().mkpath(folder);
    for (const char* name : {"event0", "event1", "mice"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an input device");
    }
    EvdevKeySource keys(clock, folder);
    EXPECT_FALSE(keys.start());
    EXPECT_TRUE(keys.devices().isEmpty());
    EXPECT_TRUE(keys.problem().contains("input")) << keys.problem().toStdString();
}

#include "state/PermissionCache.h"
#include "fakes/FakePermissionsProbe.h"
#include "fakes/ManualExecutor.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// Runs the looks queued in the background and the answers they post back to the main thread.
void settle(ManualExecutor& background) {
    while (background.runNext()) {
    }
    QCoreApplication::processEvents();
}

// A press answers from the last look and asks the desktop again in the background; a change
// found there is announced, and the next press sees it.
TEST(PermissionCacheTest, APressAnswersAtOnceAndTheLookRunsInTheBackground) {
    FakePermissionsProbe probe;
    ManualExecutor background;
    PermissionCache cache(probe, background.executor());
    int changes = 0;
    QObject::connect(&cache, &PermissionCache::changed, [&] { ++changes; });

    EXPECT_EQ(cache.read(), (PermissionGrants{true, true, true}));
    EXPECT_EQ(probe.reads, 1) << "the first read looks at once";

    probe.grants.accessibility = false;
    EXPECT_EQ(cache.read(), (PermissionGrants{true, true, true})) << "no waiting at a press";
    cache.read();
    EXPECT_EQ(probe.reads, 1);
    EXPECT_EQ(background.pending(), 1u) << "one look at a time";
    settle(background);
    EXPECT_EQ(probe.reads, 2);
    EXPECT_EQ(changes, 1);

    // Something is missing: the next read looks at once, since that press would fail otherwise.
    probe.grants.accessibility = true;
    EXPECT_EQ(cache.read(), (PermissionGrants{true, true, true}));
    EXPECT_EQ(probe.reads, 3);

    // A look that finds what was known announces nothing.
    cache.read();
    settle(background);
    EXPECT_EQ(changes, 1);
}

// A look still queued when the cache goes away runs without touching it or the probe.
TEST(PermissionCacheTest, ALookAfterTheCacheIsGoneDoesNothing) {
    FakePermissionsProbe probe;
    ManualExecutor background;
    {
        PermissionCache cache(probe, background.executor());
        cache.read();
        cache.read();
        ASSERT_EQ(background.pending(), 1u);
    }
    settle(background);
    EXPECT_EQ(probe.reads, 1);
}

} // namespace
} // namespace vesk

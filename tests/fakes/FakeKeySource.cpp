/*
 * Counts real openings only: starting while already running succeeds without raising opened.
 */
#include "fakes/FakeKeySource.h"

namespace vesk {

bool FakeKeySource::start() {
    if (running_)
        return true;
    if (!canStart)
        return false;
    ++opened;
    running_ = true;
    return true;
}

} // namespace vesk

#pragma once

#include <QString>

namespace testenv {
// The private temporary folder the test main points XDG_DATA_HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR into; removed when the test program ends.
QString root();
// Whether a test desktop (X display, session bus, audio server) is available.
bool hasDisplay();
bool hasAudioServer();
// Whether the tests run inside scripts/test-session, where every part of the test desktop must
// be there: a test that needs one fails rather than skips when it is missing.
bool inTestDesktop();
} // namespace testenv

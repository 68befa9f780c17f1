// The running Vesk's D-Bus controls, as a desktop's key binding calls them (BeginDictation,
// EndDictation, Cancel): for the benchmarks that drive many dictations without a keyboard.
#pragma once

#include <QString>
#include <QVariantList>

namespace e2e {

// Calls `method` of the running Vesk's control interface on the session bus and waits for its
// answer; false (the error on standard error) when it failed.
bool control(const QString& method, const QVariantList& arguments = {});

} // namespace e2e

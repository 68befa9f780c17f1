#pragma once

#include <QLoggingCategory>

// The running app's log (standard error). "vesk.app" says what the app does and why (key
// source, arming, D-Bus, shutdown); "vesk.dictation" has one debug line per dictation with its
// phases and timings. Silence them with QT_LOGGING_RULES, e.g. "vesk.dictation.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcDictation)

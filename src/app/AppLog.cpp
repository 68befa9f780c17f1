/*
 * Defines the app's two logging categories once, for every file that logs.
 */
#include "app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "vesk.app")
Q_LOGGING_CATEGORY(lcDictation, "vesk.dictation")

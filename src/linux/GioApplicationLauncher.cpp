/*
 * Starts the first listed id that has a desktop entry; the outcome of that launch is final, so
 * later ids only stand in for missing entries.
 */
#include <gio/gdesktopappinfo.h>

#include "linux/GioApplicationLauncher.h"

namespace vesk {

bool GioApplicationLauncher::launch(const QStringList& desktopIds) {
    for (const QString& id : desktopIds) {
        GDesktopAppInfo* info = g_desktop_app_info_new(id.toUtf8().constData());
        if (!info)
            continue;
        GError* error = nullptr;
        const bool started = g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        g_clear_error(&error);
        g_object_unref(info);
        return started;
    }
    return false;
}

} // namespace vesk

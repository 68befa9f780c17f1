/*
 * Turns a request into one info line that names the section's title or, without a section, "its
 * last section".
 */
#include "app/LoggingHubOpener.h"

#include "app/AppLog.h"

namespace vesk {

void LoggingHubOpener::show(std::optional<HubSection> section) {
    const QString where =
        section ? HubSections::title(*section) : QStringLiteral("its last section");
    qCInfo(lcApp).noquote()
        << QStringLiteral("The Hub window would open on %1 now (Vesk has no Hub window yet).")
               .arg(where);
}

} // namespace vesk

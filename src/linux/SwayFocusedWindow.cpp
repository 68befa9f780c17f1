/*
 * Asks sway for its layout tree and searches it for the focused window. An answer that is not a
 * JSON object parses to an empty one, in which nothing is found.
 */
#include "linux/SwayFocusedWindow.h"

#include "linux/SwayIpc.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vesk::SwayFocusedWindow {

namespace {

constexpr quint32 kGetTree = 4;

} // namespace

std::optional<FocusedWindow> findFocused(const QJsonObject& node) {
    // An empty workspace can have the focus too, but has no pid, so it is not taken for a window.
    if (node.value(QLatin1String("focused")).toBool() &&
        node.value(QLatin1String("pid")).toInteger() > 0) {
        QString application = node.value(QLatin1String("app_id")).toString();
        if (application.isEmpty())
            application = node.value(QLatin1String("window_properties"))
                              .toObject()
                              .value(QLatin1String("class"))
                              .toString();
        // Keeps the id above 0: 42 stays 42, while a missing one becomes 1.
        const qint64 id = node.value(QLatin1String("id")).toInteger();
        return FocusedWindow{quint64(id > 0 ? id : 1), node.value(QLatin1String("pid")).toInteger(),
                             application};
    }
    // Goes depth first, tiled children before floating ones, and stops at the first match.
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = findFocused(child.toObject()))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<FocusedWindow> read() {
    const std::optional<QByteArray> tree = SwayIpc::request(kGetTree);
    if (!tree)
        return std::nullopt;
    return findFocused(QJsonDocument::fromJson(*tree).object());
}

} // namespace vesk::SwayFocusedWindow

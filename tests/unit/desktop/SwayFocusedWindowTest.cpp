// Reading sway's layout tree: the focused window, wherever it sits, with its process and
// application.
#include "linux/SwayFocusedWindow.h"
#include "linux/SwayWindowRules.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using vesk::FocusedWindow;

namespace {

// A sway tree: root, an output, a workspace with a tiled GTK window and a floating window.
QJsonObject tree(const char* focusedWindow) {
    const QString json = QStringLiteral(R"({"id": 1, "type": "root", "focused": %1, "nodes": [
        {"id": 3, "type": "output", "focused": false, "nodes": [
          {"id": 4, "type": "workspace", "focused": false, "nodes": [
            {"id": 7, "type": "con", "focused": %2, "pid": 321, "app_id": "org.gnome.gedit"}],
           "floating_nodes": [
            {"id": 9, "type": "floating_con", "focused": %3, "pid": 654, "app_id": null,
             "window_properties": {"class": "XTerm"}}]}]}]})");
    const QString name = QString::fromLatin1(focusedWindow);
    auto focused = [&](const char* which) {
        return name == QLatin1String(which) ? QStringLiteral("true") : QStringLiteral("false");
    };
    return QJsonDocument::fromJson(
               json.arg(focused("root"), focused("tiled"), focused("floating")).toUtf8())
        .object();
}

} // namespace

TEST(SwayFocusedWindow, FindsTheFocusedWindowAnywhereInTheTree) {
    const struct {
        const char* focused;
        std::optional<FocusedWindow> expected;
    } cases[] = {
        {"tiled", FocusedWindow{7, 321, "org.gnome.gedit"}},
        // Under XWayland the application id is empty and the X class names the program.
        {"floating", FocusedWindow{9, 654, "XTerm"}},
        // The focus on the root (an empty workspace): no window has it.
        {"root", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        EXPECT_EQ(vesk::SwayFocusedWindow::findFocused(tree(c.focused)), c.expected);
    }
}

TEST(SwayWindowRules, TheBarIsFoundByItsApplicationAndTitleAndNeverFocused) {
    const QStringList config = vesk::SwayWindowRules::floatingBar();
    const QString criteria = R"([app_id="org.vesk.Vesk" title="^Vesk floating bar$"])";
    EXPECT_EQ(config, QStringList({"no_focus " + criteria,
                                   "for_window " + criteria + " floating enable, sticky enable"}));
    // Over IPC a comma separates commands: the rule's own commands are quoted.
    EXPECT_EQ(vesk::SwayWindowRules::floatingBarCommands().last(),
              "for_window " + criteria + " \"floating enable, sticky enable\"");
}

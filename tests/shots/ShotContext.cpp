/*
 * Holds the fake surroundings for the shots and saves each widget as a light and a dark PNG. The
 * constructor empties the history folder and calls reset(), which every group of shots calls again
 * to start from the same state.
 */
#include "ShotContext.h"

#include "ui/style/Style.h"

#include <QApplication>
#include <QTextStream>

namespace vesk {

ShotContext::ShotContext(QString folder)
    : prefs(store, kRecommendedModel), folder_(std::move(folder)) {
    QDir().mkpath(folder_);
    historyFolder_ = QDir(folder_ + "/.history");
    historyFolder_.removeRecursively();
    QDir().mkpath(historyFolder_.path());
    reset();
}

void ShotContext::reset() {
    // The watch was built on the permissions and these on the state, so they are released in
    // reverse order.
    watch.reset();
    permissions.reset();
    state.reset();
    history.reset();
    store.values.clear();
    probe.grants = {true, true, true};
    // Read after the store was cleared, so these are the languages of the default preferences.
    languages.installed = prefs.resolvedLanguageIDs();
    state = std::make_unique<AppState>(prefs, probe, languages, clock);
    languages.finishScan();
    permissions = std::make_unique<Permissions>(*state, desktop, clock);
    watch = std::make_unique<PermissionWatch>(*permissions);
    // Entries left by earlier shots must be gone before the new history store opens the file.
    QFile::remove(historyFolder_.filePath("history.json"));
    history = std::make_unique<HistoryStore>(historyFolder_.filePath("history.json"), [] {
        // A fixed clock keeps the dates in the pictures the same on every run.
        return QDateTime(QDate(2026, 3, 14), QTime(9, 26), Qt::UTC);
    });
}

void ShotContext::grant(bool microphone, bool speech, bool accessibility) {
    probe.grants = {microphone, speech, accessibility};
    state->refreshPermissions();
}

void ShotContext::shoot(const QString& name, QWidget& widget,
                        const std::function<void()>& arrange) {
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? Style::darkPalette() : Style::lightPalette());
        // Runs after the palette change and before showing, once for each of the two pictures.
        if (arrange)
            arrange();
        QWidget* window = widget.window();
        window->show();
        // Two rounds: wrapped texts settle their height once the first layout has given
        // them their width.
        QApplication::processEvents();
        QApplication::processEvents();
        const QString path = folder_ + "/" + name +
                             (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + ".png";
        window->grab().save(path);
        QTextStream(stdout) << path << "\n";
    }
}

} // namespace vesk

#include "app/AppDelegate.h"

#include "hotkey/HotKeyCenter.h"
#include "platform/QtScheduler.h"
#include "platform/linux/KeySourceChooser.h"
#include "state/Prefs.h"

#include <QTextStream>

using namespace vesk;

namespace {

void say(const QString& line) {
    QTextStream out(stdout);
    out << line << Qt::endl; // flushed at once: the log is read while Vesk runs
}

// How often arming is tried again while the keyboard cannot be watched.
constexpr Duration kArmRetry{2.0};

} // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent) {
}

AppDelegate::~AppDelegate() {
    if (hotKeys_)
        hotKeys_->stop();
}

void AppDelegate::start() {
    Scheduler& scheduler = QtScheduler::shared();
    KeySourceChooser::Choice choice = KeySourceChooser::choose(scheduler);
    keys_ = std::move(choice.source);
    say(QStringLiteral("Key source: %1 (%2).").arg(keys_->name(), choice.reason));

    hotKeys_ = std::make_unique<HotKeyCenter>(*keys_, scheduler);
    Prefs& prefs = Prefs::shared();
    hotKeys_->setHoldKey(prefs.hotKey());
    hotKeys_->setHandsFreeKey(prefs.handsFreeKey());
    connect(&prefs, &Prefs::hotKeyChanged, this,
            [this] { hotKeys_->setHoldKey(Prefs::shared().hotKey()); });
    connect(&prefs, &Prefs::handsFreeKeyChanged, this,
            [this] { hotKeys_->setHandsFreeKey(Prefs::shared().handsFreeKey()); });
    hotKeys_->onPress = [](HotKeyRole role, HotKeyRhythm rhythm) {
        if (role == HotKeyRole::handsFree)
            say(QStringLiteral("Hands-free key pressed."));
        else if (rhythm == HotKeyRhythm::doubleHold)
            say(QStringLiteral("Double-hold started."));
        else
            say(QStringLiteral("Hold started."));
    };
    hotKeys_->onRelease = [](HotKeyRole) { say(QStringLiteral("Hold ended.")); };
    armHotKeys();
}

void AppDelegate::armHotKeys() {
    if (hotKeys_->start()) {
        say(QStringLiteral("Vesk is armed: hold %1 to dictate.")
                .arg(hotKeys_->holdKey().shortTitle()));
        return;
    }
    if (!waitingToArm_) {
        say(QStringLiteral("Vesk cannot watch the keyboard yet: %1. Trying again every %2 s.")
                .arg(keys_->problem())
                .arg(kArmRetry.count()));
    }
    waitingToArm_ = true;
    QtScheduler::shared().schedule(
        kArmRetry, [this] { armHotKeys(); }, this);
}

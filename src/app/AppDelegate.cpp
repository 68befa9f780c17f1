#include "app/AppDelegate.h"

#include "app/AppContext.h"

#include "hotkey/HotKeyCenter.h"
#include "platform/linux/KeySourceChooser.h"
#include "state/Prefs.h"

#include <QTextStream>

namespace vesk {

namespace {

void say(const QString& line) {
    QTextStream out(stdout);
    out << line << Qt::endl; // flushed at once: the log is read while Vesk runs
}

// How often arming is tried again while the keyboard cannot be watched.
constexpr Duration kArmRetry{2000};

} // namespace

AppDelegate::AppDelegate(AppContext& context, QObject* parent)
    : QObject(parent), context_(context) {
}

AppDelegate::~AppDelegate() {
    if (hotKeys_)
        hotKeys_->stop();
}

void AppDelegate::start() {
    Scheduler& scheduler = context_.scheduler();
    KeySourceChooser::Choice choice = KeySourceChooser::choose(scheduler);
    keys_ = std::move(choice.source);
    say(QStringLiteral("Key source: %1 (%2).").arg(keys_->name(), choice.reason));

    hotKeys_ = std::make_unique<HotKeyCenter>(*keys_, scheduler);
    Prefs& prefs = context_.prefs();
    hotKeys_->setHoldKey(prefs.hotKey());
    hotKeys_->setHandsFreeKey(prefs.handsFreeKey());
    connect(&prefs, &Prefs::hotKeyChanged, this,
            [this, &prefs] { hotKeys_->setHoldKey(prefs.hotKey()); });
    connect(&prefs, &Prefs::handsFreeKeyChanged, this,
            [this, &prefs] { hotKeys_->setHandsFreeKey(prefs.handsFreeKey()); });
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
                .arg(static_cast<double>(kArmRetry.count()) / 1000));
    }
    waitingToArm_ = true;
    context_.scheduler().schedule(
        kArmRetry, [this] { armHotKeys(); }, this);
}

} // namespace vesk

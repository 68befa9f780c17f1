/*
 * Shows a fixed warning whose only changing part is whether it is visible. Everything that could
 * alter the answer, namely the button, either key setting and the return to Vesk, leads to
 * check(), which asks again and stores the result. The constructor runs no check, so the owner has
 * to start the first one.
 */
#include "ui/home/ShortcutClashBanner.h"

#include "platform/ApplicationLauncher.h"
#include "state/Prefs.h"
#include "state/ShortcutClash.h"
#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

ShortcutClashBanner::ShortcutClashBanner(Prefs& prefs, ApplicationLauncher& launcher,
                                         Check clashCheck, QWidget* parent)
    : Card(0, 12, parent), prefs_(prefs), check_(std::move(clashCheck)) {
    setTint(Brand::accentA());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(Style::label(tr("The Claude app is using your Alt key too"), 14,
                                   QFont::DemiBold, Style::Tone::primary, this));
    column->addWidget(Style::label(
        tr("Claude opens its Quick Entry box when you double-tap Alt, so a double-tap for Vesk "
           "lands your words in Claude instead. In Claude, open Settings › General and change "
           "the Quick Entry shortcut to something else, like Alt + Space. Then quit and reopen "
           "Claude."),
        12, QFont::Normal, Style::Tone::secondary, this));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The handler below holds the launcher by reference, so the launcher must outlive this banner.
    QPushButton* open = Style::button(tr("Open Claude"), this);
    QPushButton* again = Style::button(tr("Check again"), this);
    buttons->addWidget(open);
    buttons->addWidget(again);
    buttons->addStretch();
    column->addLayout(buttons);

    // Nothing happens when Claude is not installed.
    connect(open, &QPushButton::clicked, this,
            [&launcher] { launcher.launch(ShortcutClash::desktopEntryIds()); });
    connect(again, &QPushButton::clicked, this, &ShortcutClashBanner::check);
    // Either key can bring Alt into use or drop it, so both settings are watched.
    connect(&prefs, &Prefs::hotKeyChanged, this, &ShortcutClashBanner::check);
    connect(&prefs, &Prefs::handsFreeKeyChanged, this, &ShortcutClashBanner::check);
    // The user changes the shortcut inside Claude, so coming back to Vesk is when the answer may
    // be different. Other state changes, such as losing the focus, are ignored.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    check();
            });
    // No room is taken until a check finds a clash.
    setVisible(false);
}

// Reads both keys from the settings at each call, so a check started by a key change sees the new
// key.
bool ShortcutClashBanner::usesOptionKey() const {
    return ShortcutClash::usesOptionKey(prefs_.hotKey().rawValue(),
                                        prefs_.handsFreeKey().rawValue());
}

void ShortcutClashBanner::check() {
    // A check passed to the constructor replaces the real one; an empty function falls through to
    // it. The answer is stored because Qt's own visibility would also be false while the pane is
    // hidden.
    clashes_ = check_ ? check_(usesOptionKey()) : ShortcutClash::check(usesOptionKey());
    setVisible(clashes_);
}

} // namespace vesk

/*
 * Lets the user pick the hold key and the hands-free key and explains what the current pair means
 * on this desktop. Picks are written to Prefs, and refresh() then rebuilds both lists and both
 * notes from the stored values. A change in how the desktop binds the key runs the same refresh
 * once followKeys() has been given a key center.
 */
#include "ui/settings/HotKeySettings.h"

#include "hotkey/HotKeyCenter.h"
#include "hotkey/HotKeyChoice.h"
#include "state/Prefs.h"
#include "ui/home/HoldKey.h"
#include "ui/settings/ChoicePicker.h"
#include "ui/settings/SettingsControls.h"
#include "ui/style/Style.h"

#include <QLabel>
#include <QVBoxLayout>
#include <optional>

namespace vesk {

namespace {

// Lists the keys in the order of allCases(), leaving out the "none" entry unless withOff is set.
QList<SettingsLists::Choice> keyChoices(bool withOff) {
    QList<SettingsLists::Choice> choices;
    for (HotKeyChoice key : HotKeyChoice::allCases()) {
        if (key != HotKeyChoice::none || withOff)
            choices.append({key.rawValue(), key.title()});
    }
    return choices;
}

} // namespace

HotKeySettings::HotKeySettings(Prefs& prefs, QWidget* parent)
    : QWidget(parent), prefs_(prefs), hold_(new ChoicePicker(tr("Hold to talk"), this)),
      handsFree_(new ChoicePicker(tr("Hands-free toggle"), this)),
      warning_(Style::label(QString(), 11, QFont::Normal, Style::Tone::danger, this)),
      binding_(SettingsControls::note(QString(), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(hold_);
    column->addWidget(handsFree_);
    column->addWidget(SettingsControls::note(
        tr("Hold the first key while you speak. The hands-free key starts and stops without "
           "holding. Press Esc while recording to throw the audio away."),
        this));
    column->addWidget(warning_);
    column->addWidget(binding_);

    // An id that matches no known key is ignored and the stored key stays.
    connect(hold_, &ChoicePicker::chosen, this, [this](const QString& id) {
        if (const auto key = HotKeyChoice::fromRawValue(id))
            prefs_.setHotKey(*key);
    });
    connect(handsFree_, &ChoicePicker::chosen, this, [this](const QString& id) {
        if (const auto key = HotKeyChoice::fromRawValue(id))
            prefs_.setHandsFreeKey(*key);
    });
    connect(&prefs_, &Prefs::hotKeyChanged, this, &HotKeySettings::refresh);
    connect(&prefs_, &Prefs::handsFreeKeyChanged, this, &HotKeySettings::refresh);
    refresh();
}

void HotKeySettings::refresh() {
    // "Off" is no hold key; it is listed only while it is what the settings hold.
    hold_->setChoices(keyChoices(prefs_.hotKey() == HotKeyChoice::none),
                      prefs_.hotKey().rawValue());
    // The hands-free key is optional, so its list offers "Off" at all times. In the hold list,
    // "Off" disappears on the refresh after a real key is picked.
    handsFree_->setChoices(keyChoices(true), prefs_.handsFreeKey().rawValue());
    // The hold key's caveat first, else the hands-free key's.
    std::optional<QString> note = prefs_.hotKey().note();
    if (!note)
        note = prefs_.handsFreeKey().note();
    warning_->setText(note.value_or(QString()));
    // Hidden when neither key has a caveat, so the empty label takes no room in the column.
    warning_->setVisible(note.has_value());

    // A desktop that binds the key itself (a shortcuts portal) may bind another key, or report
    // presses only, which turns the hold into press to start, press to finish.
    const HoldKey key = HoldKey::of(prefs_, keys_);
    QString binding;
    // Toggling is tested first because it changes how the key is used, which matters more than who
    // bound it. If neither applies, the text stays empty and the label is hidden.
    if (key.toggles)
        binding = tr("This desktop reports key presses only: press %1 to start, and again to "
                     "finish.")
                      .arg(key.title);
    else if (key.bound)
        binding = tr("This desktop binds the key itself: hold %1.").arg(key.title);
    binding_->setText(binding);
    binding_->setVisible(!binding.isEmpty());
}

// Stores the pointer without taking ownership, and later refreshes read through it, so the key
// center must stay alive for as long as it is followed. Null makes no connection but still
// refreshes, which updates the binding note.
void HotKeySettings::followKeys(const HotKeyCenter* keys) {
    keys_ = keys;
    if (keys)
        connect(keys, &HotKeyCenter::keyBindingChanged, this, &HotKeySettings::refresh);
    refresh();
}

} // namespace vesk

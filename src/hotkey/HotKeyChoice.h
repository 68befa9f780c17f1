#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace vesk {

// The hotkey vocabulary: which key a user can pick, which role a reported key plays and which
// rhythm a hold-key press had.

// Which key produced a callback of the hotkey center.
enum class HotKeyRole { hold, handsFree };

// How the hold key was pressed: a plain hold, or a tap followed at once by a hold.
enum class HotKeyRhythm { hold, doubleHold };

// A key the user can choose for a role. The stored raw values keep their original names
// ("rightOption" is Right Alt, "rightCommand" Right Super) so existing settings stay valid.
class HotKeyChoice {
  public:
    enum Value {
        none,
        rightOption,
        leftOption,
        rightCommand,
        leftCommand,
        rightControl,
        rightShift,
        fn
    };

    constexpr HotKeyChoice(Value value = none) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // Every choice, in the order the settings list them.
    static const std::array<HotKeyChoice, 8>& allCases();
    // Nothing for an unknown raw value.
    static std::optional<HotKeyChoice> fromRawValue(QStringView raw);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The X keycode of the physical key (evdev code + 8); nothing for `none`.
    std::optional<int> keyCode() const;
    QString title() const;
    QString shortTitle() const;
    // A caveat shown under the choice in the settings; only Fn has one.
    std::optional<QString> note() const;

  private:
    Value value_;
};

} // namespace vesk

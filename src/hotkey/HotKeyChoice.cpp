/*
 * Answers questions about a key choice from one constant table whose row number is the choice's
 * enum value. A stored name goes the other way, by a search over the same table, so saving and
 * loading share one spelling. Rows, enum values and the list of cases must therefore stay in step.
 * Titles are looked up for translation at each call rather than kept translated.
 */
#include "hotkey/HotKeyChoice.h"

#include "hotkey/KeyCodes.h"

#include <QCoreApplication>

namespace vesk {

namespace {

struct ChoiceInfo {
    const char* raw;
    int keyCode; // 0: no key
    const char* title;
    const char* shortTitle;
};

// Indexed by HotKeyChoice::Value.
constexpr std::array<ChoiceInfo, 8> kChoices = {{
    {"none", 0, QT_TRANSLATE_NOOP("HotKeyChoice", "Off"), QT_TRANSLATE_NOOP("HotKeyChoice", "off")},
    {"rightOption", KeyCode::rightAlt, QT_TRANSLATE_NOOP("HotKeyChoice", "Right Alt"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Right Alt")},
    {"leftOption", KeyCode::leftAlt, QT_TRANSLATE_NOOP("HotKeyChoice", "Left Alt"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Left Alt")},
    {"rightCommand", KeyCode::rightSuper, QT_TRANSLATE_NOOP("HotKeyChoice", "Right Super"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Right Super")},
    {"leftCommand", KeyCode::leftSuper, QT_TRANSLATE_NOOP("HotKeyChoice", "Left Super"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Left Super")},
    {"rightControl", KeyCode::rightCtrl, QT_TRANSLATE_NOOP("HotKeyChoice", "Right Ctrl"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Right Ctrl")},
    {"rightShift", KeyCode::rightShift, QT_TRANSLATE_NOOP("HotKeyChoice", "Right Shift"),
     QT_TRANSLATE_NOOP("HotKeyChoice", "Right Shift")},
    {"fn", KeyCode::fn, "Fn", "Fn"}, // a key label, the same in every language
}};

// Indexes by enum value, so a row out of order would silently give one key another's code and
// title. at() throws for a value beyond the last row.
const ChoiceInfo& info(HotKeyChoice::Value value) {
    return kChoices.at(value);
}

QString translated(const char* text) {
    return QCoreApplication::translate("HotKeyChoice", text);
}

} // namespace

const std::array<HotKeyChoice, 8>& HotKeyChoice::allCases() {
    static const std::array<HotKeyChoice, 8> all = {
        none, rightOption, leftOption, rightCommand, leftCommand, rightControl, rightShift, fn};
    return all;
}

std::optional<HotKeyChoice> HotKeyChoice::fromRawValue(QStringView raw) {
    for (HotKeyChoice choice : allCases()) {
        // The match is exact and case-sensitive: "rightOption" yields the second row's choice,
        // "RightOption" yields nothing.
        if (raw == QLatin1String(info(choice).raw))
            return choice;
    }
    return std::nullopt;
}

QString HotKeyChoice::rawValue() const {
    return QString::fromLatin1(info(value_).raw);
}

std::optional<int> HotKeyChoice::keyCode() const {
    const int code = info(value_).keyCode;
    // Code 0 becomes an empty optional, so a caller cannot mistake it for a real key; rightAlt
    // comes out as 100 + 8 = 108.
    return code ? std::optional<int>(code) : std::nullopt;
}

QString HotKeyChoice::title() const {
    // Fn's label is not marked for translation in the table, so it skips the lookup.
    return value_ == fn ? QString::fromLatin1(info(fn).title) : translated(info(value_).title);
}

QString HotKeyChoice::shortTitle() const {
    return value_ == fn ? QString::fromLatin1(info(fn).shortTitle)
                        : translated(info(value_).shortTitle);
}

std::optional<QString> HotKeyChoice::note() const {
    if (value_ != fn)
        return std::nullopt;
    return QCoreApplication::translate(
        "HotKeyChoice",
        "Fn is not a normal shortcut key. Many keyboards handle it themselves and never pass it "
        "on to the system, so Vesk may never see it; it can only be seen when Vesk reads the "
        "keyboard devices directly. If holding Fn does nothing, choose another key.");
}

} // namespace vesk

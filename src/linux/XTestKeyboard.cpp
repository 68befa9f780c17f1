#include "linux/XTestKeyboard.h"

#include "insert/TypingPlan.h"

#include "linux/XConnection.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace vesk {

namespace {

void settle(Display* display) {
    XSync(display, False);
    std::this_thread::sleep_for(XTestKeyboard::kSettle);
}

// Puts `keysyms[i]` on both levels of `keycodes[i]` (NoSymbol empties the key), so that neither
// Shift nor a one-level guess changes the character (a lone upper-case letter would otherwise
// type in lower case). One request per run of consecutive keycodes: every change of the key
// mapping makes each X client on the desktop fetch the whole keymap again, which takes the
// slower ones longer than the typing waits for.
void mapKeys(Display* display, const std::vector<unsigned char>& keycodes,
             const std::vector<KeySym>& keysyms) {
    std::size_t i = 0;
    while (i < keycodes.size()) {
        std::size_t end = i + 1;
        while (end < keycodes.size() && keycodes[end] == keycodes[end - 1] + 1)
            ++end;
        std::vector<KeySym> run;
        for (std::size_t k = i; k < end; ++k)
            run.insert(run.end(), {keysyms[k], keysyms[k]});
        XChangeKeyboardMapping(display, keycodes[i], 2, run.data(), int(end - i));
        i = end;
    }
}

// Empties the spare keys listed in `keycodes` (as it is when the scope ends) so that the user's
// keymap is as before, whatever happened meanwhile.
class BorrowedKeys {
  public:
    BorrowedKeys(Display* display, const std::vector<unsigned char>& keycodes)
        : display_(display), keycodes_(keycodes) {}
    ~BorrowedKeys() {
        if (keycodes_.empty())
            return;
        mapKeys(display_, keycodes_, std::vector<KeySym>(keycodes_.size(), NoSymbol));
        XSync(display_, False);
    }
    BorrowedKeys(const BorrowedKeys&) = delete;
    BorrowedKeys& operator=(const BorrowedKeys&) = delete;

  private:
    Display* display_;
    const std::vector<unsigned char>& keycodes_;
};

} // namespace

XTestKeyboard::XTestKeyboard(Display* display, std::vector<unsigned char> ourKeys)
    : display_(display), ourKeys_(std::move(ourKeys)) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!display_)
        problem_ = QStringLiteral("no X display to send keys to (DISPLAY is not set or refused)");
    else if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        problem_ = QStringLiteral("the X server has no XTest extension");
}

unsigned long XTestKeyboard::keysymFor(char32_t character) {
    if (character == '\t')
        return XK_Tab;
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return character;
    return 0x01000000 | character;
}

std::vector<unsigned char> XTestKeyboard::spareKeycodes() const {
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    const int count = maxKeycode - minKeycode + 1;
    int perKeycode = 0;
    KeySym* map = XGetKeyboardMapping(display_, KeyCode(minKeycode), count, &perKeycode);
    std::vector<unsigned char> spare;
    if (!map)
        return spare;
    // From the top: the low keycodes are the ones real keyboards have.
    for (int i = count - 1; i >= 0 && int(spare.size()) < kMaxSpareKeys; --i) {
        const KeySym* syms = map + i * perKeycode;
        const auto keycode = static_cast<unsigned char>(minKeycode + i);
        if (std::all_of(syms, syms + perKeycode, [](KeySym s) { return s == NoSymbol; }) ||
            std::find(ourKeys_.begin(), ourKeys_.end(), keycode) != ourKeys_.end())
            spare.push_back(keycode);
    }
    XFree(map);
    std::sort(spare.begin(), spare.end());
    return spare;
}

void XTestKeyboard::waitForModifiersReleased() {
    XModifierKeymap* modifiers = XGetModifierMapping(display_);
    if (!modifiers)
        return;
    // Shift, Control, Mod1 (Alt), Mod3, Mod4 (Super), Mod5 (AltGr); not Lock or Mod2 (NumLock),
    // which are toggles.
    std::vector<KeyCode> watched;
    for (int modifier :
         {ShiftMapIndex, ControlMapIndex, Mod1MapIndex, Mod3MapIndex, Mod4MapIndex, Mod5MapIndex}) {
        for (int k = 0; k < modifiers->max_keypermod; ++k) {
            const KeyCode keycode = modifiers->modifiermap[modifier * modifiers->max_keypermod + k];
            if (keycode)
                watched.push_back(keycode);
        }
    }
    XFreeModifiermap(modifiers);

    auto held = [&] {
        char keys[32] = {};
        XQueryKeymap(display_, keys);
        std::vector<KeyCode> down;
        for (KeyCode keycode : watched) {
            if (keys[keycode / 8] & (1 << (keycode % 8)))
                down.push_back(keycode);
        }
        return down;
    };
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + kModifierPatience;
    std::vector<KeyCode> down = held();
    while (!down.empty() && steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
        down = held();
    }
    // Still held: type without them rather than fire shortcuts.
    for (KeyCode keycode : down)
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    XSync(display_, False);
}

void XTestKeyboard::tap(unsigned char keycode) {
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
}

unsigned char XTestKeyboard::keycodeFor(unsigned long keysym,
                                        std::vector<unsigned char>& borrowed) {
    if (const KeyCode own = XKeysymToKeycode(display_, keysym))
        return own;
    const std::vector<unsigned char> spare = spareKeycodes();
    for (unsigned char keycode : spare) {
        if (std::find(borrowed.begin(), borrowed.end(), keycode) != borrowed.end())
            continue;
        mapKeys(display_, {keycode}, {keysym});
        borrowed.push_back(keycode);
        settle(display_);
        return keycode;
    }
    return 0;
}

std::unordered_map<unsigned long, unsigned char> XTestKeyboard::ownKeys() const {
    std::unordered_map<unsigned long, unsigned char> keys;
    XkbStateRec state{};
    if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success)
        return keys;
    // With Caps Lock on, a letter's own key types the other case: use spare keys for everything.
    if ((state.locked_mods | state.mods) & LockMask)
        return keys;
    int minKeycode = 0, maxKeycode = 0;
    XDisplayKeycodes(display_, &minKeycode, &maxKeycode);
    for (int keycode = minKeycode; keycode <= maxKeycode; ++keycode) {
        const KeySym keysym = XkbKeycodeToKeysym(display_, KeyCode(keycode), state.group, 0);
        if (keysym != NoSymbol)
            keys.emplace(keysym, static_cast<unsigned char>(keycode));
    }
    return keys;
}

WriteResult XTestKeyboard::type(const QString& text, const CatchUp& catchUp) {
    if (!problem_.isEmpty())
        return WriteResult::failed(problem_);
    XErrorTrap trap(display_);
    const std::vector<unsigned char> spare = spareKeycodes();
    if (spare.empty())
        return WriteResult::failed(QStringLiteral("the keyboard layout leaves no key free to "
                                                  "carry characters"));
    waitForModifiersReleased();
    // Characters on the layout's own keys (without a modifier, in the current group) are
    // pressed there: the fewer changes of the key mapping, the better for every X client.
    const std::unordered_map<unsigned long, unsigned char> own = ownKeys();
    const TypingPlan::OwnKey hasOwnKey = [&](char32_t c) { return own.count(keysymFor(c)) > 0; };
    const std::vector<TypingBatch> batches =
        TypingPlan::batches(text, int(spare.size()), hasOwnKey);
    const bool needsSpare = std::any_of(batches.begin(), batches.end(), [&](const TypingBatch& b) {
        return !TypingPlan::spareCharacters(b, hasOwnKey).empty();
    });
    if (needsSpare)
        inUse_ = spare;

    const unsigned char returnKeycode = XKeysymToKeycode(display_, XK_Return);
    std::u32string typed;
    for (const TypingBatch& batch : batches) {
        if (batch.returnKey) {
            if (!returnKeycode)
                return WriteResult::failed(QStringLiteral("no key for Return"));
            tap(returnKeycode);
            typed += U'\n';
            continue;
        }
        const std::vector<char32_t> characters = TypingPlan::spareCharacters(batch, hasOwnKey);
        if (!characters.empty()) {
            std::vector<KeySym> keysyms(spare.size(), NoSymbol);
            for (std::size_t i = 0; i < characters.size(); ++i)
                keysyms[i] = keysymFor(characters[i]);
            mapKeys(display_, spare, keysyms);
            settle(display_);
        }
        for (char32_t c : batch.characters) {
            const auto at = std::find(characters.begin(), characters.end(), c);
            tap(at != characters.end() ? spare[std::size_t(at - characters.begin())]
                                       : own.at(keysymFor(c)));
        }
        typed += std::u32string(batch.characters.begin(), batch.characters.end());
        // The keys must be read with this mapping before the next one replaces it.
        if (!characters.empty() && &batch != &batches.back()) {
            settle(display_);
            if (catchUp)
                catchUp(QString::fromStdU32String(typed));
        }
    }
    XSync(display_, False);
    if (trap.failed())
        return WriteResult::failed(QStringLiteral("the X server refused a key mapping or press"));
    return WriteResult::done();
}

void XTestKeyboard::emptyKeys(Display* display, const std::vector<unsigned char>& keys) {
    if (!display || keys.empty())
        return;
    XErrorTrap trap(display);
    std::vector<unsigned char> ours;
    for (unsigned char keycode : keys) {
        int perKeycode = 0;
        KeySym* syms = XGetKeyboardMapping(display, keycode, 1, &perKeycode);
        // What type() puts on a key: one symbol on every level (the server repeats it for the
        // second group), nothing else.
        if (syms && perKeycode >= 2 && syms[0] != NoSymbol &&
            std::all_of(syms, syms + perKeycode,
                        [&](KeySym s) { return s == NoSymbol || s == syms[0]; }))
            ours.push_back(keycode);
        if (syms)
            XFree(syms);
    }
    mapKeys(display, ours, std::vector<KeySym>(ours.size(), NoSymbol));
    XSync(display, False);
}

WriteResult XTestKeyboard::shortcut(const std::vector<unsigned long>& modifiers,
                                    unsigned long key) {
    if (!problem_.isEmpty())
        return WriteResult::failed(problem_);
    XErrorTrap trap(display_);
    waitForModifiersReleased();
    std::vector<unsigned char> borrowed;
    const BorrowedKeys emptyAtTheEnd(display_, borrowed);
    std::vector<unsigned char> held;
    for (unsigned long modifier : modifiers) {
        const unsigned char keycode = keycodeFor(modifier, borrowed);
        if (!keycode)
            return WriteResult::failed(QStringLiteral("the keyboard has no key for a modifier"));
        held.push_back(keycode);
    }
    const unsigned char keycode = keycodeFor(key, borrowed);
    if (!keycode)
        return WriteResult::failed(QStringLiteral("the keyboard has no key for the shortcut"));
    for (unsigned char modifier : held)
        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    tap(keycode);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(display_, *it, False, CurrentTime);
    // The key must be read before a borrowed key is emptied again.
    if (!borrowed.empty())
        settle(display_);
    if (trap.failed())
        return WriteResult::failed(QStringLiteral("the X server refused a key press"));
    return WriteResult::done();
}

} // namespace vesk

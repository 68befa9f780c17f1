#pragma once

#include "platform/InsertionBackend.h"

#include <QString>
#include <chrono>
#include <functional>
#include <unordered_map>
#include <vector>

typedef struct _XDisplay Display;

namespace vesk {

// Synthesized key presses through the XTest extension, sent to whichever window has the X input
// focus. Nothing is grabbed, so the user's own typing goes on meanwhile. Blocks the calling
// (main) thread while it types: a few tens of milliseconds per batch of characters.
class XTestKeyboard {
  public:
    // How long the X clients get to take a new key mapping, and to read the keys pressed with
    // it before the keys are mapped to other characters. Measured on Xvfb with a loaded CPU: a
    // Qt window lost characters now and then at 20 ms, none at 50 ms.
    static constexpr std::chrono::milliseconds kSettle{50};
    // How long a modifier the user still holds (Ctrl, Alt, Super, AltGr, Shift) may delay the
    // typing before it is released for them: typed letters would otherwise become shortcuts.
    static constexpr std::chrono::milliseconds kModifierPatience{1000};
    // At most this many characters are put on spare keys at once (the measured batch).
    static constexpr int kMaxSpareKeys = 18;

    // `ourKeys`: spare keys an earlier typing left carrying characters (see keysInUse()); they
    // count as spare again.
    explicit XTestKeyboard(Display* display, std::vector<unsigned char> ourKeys = {});

    // Why keys cannot be sent, or empty when they can.
    QString problem() const { return problem_; }

    // Types `text` exactly, a Return key press between lines. A character the layout has on a
    // key without a modifier is typed there; the others go on spare keys (keys the layout
    // leaves empty) in batches.
    //
    // An X client fetches a new key mapping only when it gets to the notice of the change: a
    // busy one that gets there after the keys were mapped anew reads our key presses as other
    // characters. So before the spare keys change, `catchUp` (when given) waits until the
    // window shows the text typed so far (its argument); without it a fixed pause must do.
    // The spare keys of the last batch keep their characters when type() returns; the caller
    // empties keysInUse() with emptyKeys() once the window had time to read them.
    using CatchUp = std::function<void(const QString& typedSoFar)>;
    WriteResult type(const QString& text, const CatchUp& catchUp = {});

    // The spare keys that carry characters now (after type()).
    const std::vector<unsigned char>& keysInUse() const { return inUse_; }

    // Takes the characters off those of `keys` that still carry what type() put there.
    static void emptyKeys(Display* display, const std::vector<unsigned char>& keys);

    // Presses `key` while holding `modifiers` (key symbols such as XK_Control_L), as a shortcut.
    WriteResult shortcut(const std::vector<unsigned long>& modifiers, unsigned long key);

    // Key symbol for a character: Latin-1 characters are their own symbols, the rest are
    // Unicode symbols; Tab is the Tab key.
    static unsigned long keysymFor(char32_t character);

  private:
    std::vector<unsigned char> spareKeycodes() const;
    // Key symbol -> key, for the keys of the current group without a modifier.
    std::unordered_map<unsigned long, unsigned char> ownKeys() const;
    void waitForModifiersReleased();
    // The key for `keysym`: the layout's own, else a spare key mapped to it. 0 when neither.
    unsigned char keycodeFor(unsigned long keysym, std::vector<unsigned char>& borrowed);
    void tap(unsigned char keycode);

    Display* display_;
    QString problem_;
    std::vector<unsigned char> ourKeys_;
    std::vector<unsigned char> inUse_;
};

} // namespace vesk

// Typing through XTest and pasting through the clipboard into real GTK 3 and Qt 6 fields, each
// way on its own; the keymap and the user's clipboard as they were afterwards.
#include "InsertTestDesktop.h"
#include "TextTarget.h"

#include "linux/ClipboardPaster.h"
#include "linux/XConnection.h"

#include <QClipboard>
#include <QMimeData>

#include <X11/Xlib.h>

#include <vector>

using namespace std::chrono_literals;
using Toolkit = TextTarget::Toolkit;

namespace {

// The whole core key mapping of the X server.
std::vector<KeySym> keymap() {
    // Every call opens a connection of its own and asks the server again, so the snapshot taken
    // after typing shows the server's state at that moment and not a copy kept by an earlier
    // connection.
    const vesk::XConnection display = vesk::openXConnection();
    int minKeycode = 0, maxKeycode = 0, perKeycode = 0;
    XDisplayKeycodes(display.get(), &minKeycode, &maxKeycode);
    KeySym* map = XGetKeyboardMapping(display.get(), KeyCode(minKeycode),
                                      maxKeycode - minKeycode + 1, &perKeycode);
    // The keycode range includes both ends, hence the + 1: keycodes 8 to 255 with 7 keysyms each
    // give 248 * 7 = 1736 entries. They are copied because the array belongs to Xlib and goes with
    // XFree.
    std::vector<KeySym> all(map, map + (maxKeycode - minKeycode + 1) * perKeycode);
    XFree(map);
    return all;
}

} // namespace

TEST_F(InsertTestDesktop, TypingWritesEveryScriptAndLeavesTheKeymapAsItWas) {
    // Taken before the first key is typed, as the reference for the comparison at the end.
    const std::vector<KeySym> before = keymap();
    // More than the spare keys' worth of different characters: several batches.
    const QString greek =
        "Ελληνικά και кириллица: ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ абвгдежзийклмнопрстуфхцчшщ";
    const struct {
        Toolkit toolkit;
        QString field;
        QString text;
    } cases[] = {
        {Toolkit::gtk, "entry", "Hello, World! 123 #@"},
        {Toolkit::gtk, "entry", "¿Qué tal, señor? Ñandú"},
        {Toolkit::gtk, "view", "ok 😀👍\n你好世界"},
        {Toolkit::gtk, "view", greek},
        {Toolkit::qt, "line", "Hello, World! 123 #@"},
        {Toolkit::qt, "line", "¿Qué tal, señor? Ñandú 😀 你好"},
        {Toolkit::qt, "view", "línea uno\nlínea dos"},
        {Toolkit::qt, "view", greek},
    };
    // One target process per toolkit takes all of that toolkit's cases in turn, so the spare keys
    // are reused from case to case while the clock stands still.
    for (Toolkit toolkit : {Toolkit::gtk, Toolkit::qt}) {
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());
        for (const auto& c : cases) {
            if (c.toolkit != toolkit)
                continue;
            SCOPED_TRACE(c.field.toStdString() + ": " + c.text.toStdString());
            ASSERT_TRUE(target.focus(c.field));
            // With the caret between two brackets, "[" + text + "]" proves that the text went in
            // at the caret and that the characters on both sides survived. An append would give
            // "[]text".
            target.set(c.field, "[]");
            target.select(c.field, 1, 1);
            const vesk::WriteResult result = backend->type(c.text);
            ASSERT_TRUE(result.written) << result.problem.toStdString();
            const QString expected = "[" + c.text + "]";
            // The keys are sent before the other process has handled them, so the field is polled.
            // Comparing std::string lets a failure print readable text.
            EXPECT_EQ(target.valueOnceEqual(c.field, expected).toStdString(),
                      expected.toStdString());
        }
    }
    // Nothing has moved the manual clock yet, so the emptying of the spare keys must still be due;
    // only the advance below lets it happen.
    EXPECT_TRUE(backend->restorePending()) << "the spare keys wait for slow windows";
    clock.advance(vesk::LinuxInsertionBackend::kKeysReadDelay);
    EXPECT_FALSE(backend->restorePending());
    EXPECT_EQ(keymap(), before);
}

TEST_F(InsertTestDesktop, PastingRestoresEveryFormatOfTheUsersClipboard) {
    TextTarget qt(Toolkit::qt);
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(qt.ready() && gtk.ready());
    // The copy is owned by the Qt target's process and clipboard() reads it through a further
    // process, so the formats are compared as other applications get them.
    qt.copyRichText();
    const QString copied = TextTarget::clipboard();
    ASSERT_TRUE(copied.contains("text/html=") && copied.contains("application/x-vesk-test="))
        << copied.toStdString();

    const QString text = "pegado ñ é ¿ 😀 你好";
    // The second round pastes over the clipboard that the first one restored, so it also shows
    // that a restored copy can be saved again.
    for (auto [target, field] : {std::pair{&gtk, "entry"}, {&qt, "line"}}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(target->focus(field));
        target->set(field, "");
        ASSERT_TRUE(backend->paste(text).written);
        // While it is pasted, the text is marked for clipboard managers to skip.
        const QMimeData* ours = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->data("x-kde-passwordManagerHint"), "secret");
        // The polling also runs this process's event loop, which has to answer the field's request
        // for the text. It must therefore come before the clock is advanced by kAfterServed.
        EXPECT_EQ(target->valueOnceEqual(field, text), text);

        EXPECT_TRUE(backend->restorePending());
        clock.advance(vesk::ClipboardPaster::kAfterServed);
        EXPECT_FALSE(backend->restorePending()) << "restored soon after the paste was served";
        EXPECT_EQ(TextTarget::clipboard().toStdString(), copied.toStdString());
    }

    // A second paste before the first restore: what comes back is still the user's copy, not
    // the first dictation.
    gtk.set("entry", "");
    ASSERT_TRUE(gtk.focus("entry"));
    ASSERT_TRUE(backend->paste("uno ").written);
    EXPECT_EQ(gtk.valueOnceEqual("entry", "uno "), "uno ");
    // The clock has not moved since the paste of "uno ", so its restore is still pending and the
    // clipboard holds dictated text, which must not be saved as the user's.
    ASSERT_TRUE(backend->paste("dos").written);
    EXPECT_EQ(gtk.valueOnceEqual("entry", "uno dos"), "uno dos");
    clock.advance(vesk::ClipboardPaster::kUnserved);
    EXPECT_EQ(TextTarget::clipboard().toStdString(), copied.toStdString());
}

TEST_F(InsertTestDesktop, PastingKeepsWhatTheUserCopiedMeanwhileAndAnEmptyClipboardEmpty) {
    TextTarget qt(Toolkit::qt);
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(qt.ready() && gtk.ready());
    ASSERT_TRUE(gtk.focus("entry"));

    // Copied something new after Vesk pasted, before the restore was due.
    qt.copy("old");
    ASSERT_TRUE(backend->paste("dictado").written);
    EXPECT_EQ(gtk.valueOnceEqual("entry", "dictado"), "dictado");
    // This takes the clipboard away while the restore is pending. Putting "old" back now would
    // destroy the newer copy, so the restore has to be given up.
    qt.copy("new copy");
    clock.advance(vesk::ClipboardPaster::kUnserved);
    EXPECT_FALSE(backend->restorePending());
    EXPECT_TRUE(TextTarget::clipboard().contains("text/plain=" + QByteArray("new copy").toHex()));

    // Nothing on the clipboard before: nothing after.
    QGuiApplication::clipboard()->setText("ours");
    // Setting a text first makes this process the owner in place of the Qt target, so that clear()
    // really empties the clipboard; the check below confirms it before the paste.
    QGuiApplication::clipboard()->clear();
    ASSERT_EQ(TextTarget::clipboard(), "clip");
    gtk.set("entry", "");
    ASSERT_TRUE(backend->paste("otra vez").written);
    EXPECT_EQ(gtk.valueOnceEqual("entry", "otra vez"), "otra vez");
    clock.advance(vesk::ClipboardPaster::kUnserved);
    EXPECT_EQ(TextTarget::clipboard(), "clip");
}

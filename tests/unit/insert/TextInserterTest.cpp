/*
 * Tests how a dictated text gets into the focused program: which ways are tried, in what order,
 * with what text, and when nothing may be written. A fake backend records each attempt with its
 * text and can be told which ways fail, so a test checks both the outcome and the trail of
 * attempts. Separate tables cover the leading space, the window captured at the start, and Vesk's
 * own text fields, for which a second fake takes the text. The last test checks the wording of the
 * status lines.
 */
#include "insert/TextInserter.h"

#include "fakes/FakeInsertionBackend.h"
#include "fakes/FakeOwnTextField.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vesk;
using Way = FakeInsertionBackend::Way;

namespace {

std::vector<Way> ways(const FakeInsertionBackend& backend) {
    std::vector<Way> out;
    for (const auto& call : backend.calls)
        out.push_back(call.way);
    return out;
}

} // namespace

// Accessibility is tried first. After it come typing and then pasting, except that a text of more
// than 400 characters is pasted first and typed if that fails. Without permission for the
// clipboard, pasting drops out whatever the length: 1000 characters are typed, and when typing
// fails nothing is left. No way is tried twice.
TEST(TextInserter, TriesTheWaysInOrderWithTheLongTextRuleAndTheClipboardPermission) {
    // The pair sits on both sides of the limit: 400 is typed first, 401 pasted first.
    const QString t400(400, 'a');
    const QString t401(401, 'a');
    // 401 UTF-16 units but 400 characters: an emoji counts once.
    const QString emoji400 = QString(399, 'a') + QStringLiteral("😀");
    // 401 characters of two units each (an accent written as e + combining mark counts once).
    QString combined401;
    // Gives 802 UTF-16 units in 401 characters, so the text is pasted; the emoji text has 401
    // units but is typed. Counting units would get the emoji text wrong.
    for (int i = 0; i < 401; ++i)
        combined401 += QStringLiteral("e\u0301");
    const struct {
        const char* name;
        QString text;
        bool allowClipboard, accessibility, typing, paste;
        std::optional<InsertMethod> method;
        std::vector<Way> tried;
    } cases[] = {
        {"accessibility first",
         "hola",
         true,
         true,
         true,
         true,
         InsertMethod::accessibility,
         {Way::accessibility}},
        {"typed when accessibility fails",
         "hola",
         false,
         false,
         true,
         true,
         InsertMethod::typed,
         {Way::accessibility, Way::typing}},
        {"long text typed without the clipboard",
         QString(1000, 'a'),
         false,
         false,
         true,
         true,
         InsertMethod::typed,
         {Way::accessibility, Way::typing}},
        {"nothing without the clipboard",
         "hola",
         false,
         false,
         false,
         true,
         std::nullopt,
         {Way::accessibility, Way::typing}},
        {"401 characters pasted",
         t401,
         true,
         false,
         true,
         true,
         InsertMethod::clipboard,
         {Way::accessibility, Way::paste}},
        {"401 typed when the paste fails",
         t401,
         true,
         false,
         true,
         false,
         InsertMethod::typed,
         {Way::accessibility, Way::paste, Way::typing}},
        {"401 not pasted twice",
         t401,
         true,
         false,
         false,
         false,
         std::nullopt,
         {Way::accessibility, Way::paste, Way::typing}},
        {"400 characters typed",
         t400,
         true,
         false,
         true,
         true,
         InsertMethod::typed,
         {Way::accessibility, Way::typing}},
        {"400 pasted when typing fails",
         t400,
         true,
         false,
         false,
         true,
         InsertMethod::clipboard,
         {Way::accessibility, Way::typing, Way::paste}},
        {"characters, not UTF-16 units",
         emoji400,
         true,
         false,
         true,
         true,
         InsertMethod::typed,
         {Way::accessibility, Way::typing}},
        {"combined characters count once",
         combined401,
         true,
         false,
         true,
         true,
         InsertMethod::clipboard,
         {Way::accessibility, Way::paste}},
        {"all ways fail",
         "hola",
         true,
         false,
         false,
         false,
         std::nullopt,
         {Way::accessibility, Way::typing, Way::paste}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInsertionBackend backend;
        backend.accessibilityWorks = c.accessibility;
        backend.typingWorks = c.typing;
        backend.pasteWorks = c.paste;
        TextInserter inserter(backend);
        const InsertOutcome outcome = inserter.insert(c.text, c.allowClipboard);
        EXPECT_EQ(outcome.method, c.method);
        EXPECT_EQ(ways(backend), c.tried);
        for (const auto& call : backend.calls)
            EXPECT_EQ(call.text, c.text) << "every way gets the text exactly";
        // Each failed way adds one problem, and the way that worked adds none: a paste that fails
        // before typing succeeds gives three attempts and two problems.
        EXPECT_EQ(outcome.problems.size(), qsizetype(c.tried.size()) - (c.method ? 1 : 0));
        // No captured window was passed to insert(), so there is nothing to compare the focus
        // with.
        EXPECT_FALSE(outcome.windowChanged);
    }
}

// The characters before the caret decide whether a space goes in front; every way gets the
// same text, whichever of them takes it.
TEST(TextInserter, PutsASpaceBetweenTheTextBeforeTheCaretAndANewWord) {
    // A space is needed when the text before ends a word or a sentence and the new text starts a
    // word. Spaces, line breaks and opening marks before the caret need none, and neither does a
    // new text that starts with closing punctuation or white space. A straight quote is judged by
    // what stands before it: after "say " it follows a space, so it opens and "hi" joins it; after
    // "hi" it follows a letter, so it closes and a space comes next. After Japanese text even "OK"
    // gets no space.
    const struct {
        const char* name;
        QString before, text, written;
    } cases[] = {
        {"after a word", "tonight", "Please send it.", " Please send it."},
        {"after a full stop", "It works.", "Next", " Next"},
        {"after a comma, a digit", "one,", "2", " 2"},
        {"after a closing bracket", "(yes)", "and", " and"},
        {"after an emoji", "ok 😀", "fine", " fine"},
        {"after an accent made of two code points", "cafe\u0301", "ole", " ole"},
        {"a currency sign starts a word", "costs", "$5", " $5"},
        {"an inverted mark starts a word", "Hola.", "¿Qué tal?", " ¿Qué tal?"},
        {"an opening quote starts a word", "said", "“hi”", " “hi”"},
        {"after a space", "tonight ", "Please", "Please"},
        {"after a line break", "Dear Ann,\n", "Thanks", "Thanks"},
        {"after a no-break space", "Nr.\u00a0", "5", "5"},
        {"after an opening bracket", "see (", "page 4", "page 4"},
        {"after a guillemet", "«", "Bonjour", "Bonjour"},
        {"after an inverted question mark", "¿", "Qué", "Qué"},
        {"after an inverted exclamation mark", "¡", "Hola", "Hola"},
        {"after a straight quote that opens", "say \"", "hi", "hi"},
        {"after a straight quote at the start", "'", "tis", "tis"},
        {"after a straight quote opening after a bracket", "(\"", "a", "a"},
        {"after a straight quote that closes", "said \"hi\"", "and", " and"},
        {"after an apostrophe that closes", "the students'", "books", " books"},
        {"a zero-width space is looked through", "word\u200b", "next", " next"},
        {"only a zero-width space", "\u200b", "next", "next"},
        {"a comma stays attached", "tonight", ", please", ", please"},
        {"a closing bracket stays attached", "(see page 4", ")", ")"},
        {"a text starting with a space", "tonight", " please", " please"},
        {"a text starting with a line break", "tonight", "\nPlease", "\nPlease"},
        {"Chinese after Chinese", "你好", "世界", "世界"},
        {"English after Japanese", "です", "OK", "OK"},
        {"nothing readable before the caret", "", "Please", "Please"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool accessibilityWorks : {true, false}) {
            FakeInsertionBackend backend;
            backend.beforeCaret = c.before;
            backend.accessibilityWorks = accessibilityWorks;
            // With typing broken, a failing accessibility makes insert() go on to typing and then
            // to pasting, so one call covers all three ways; with accessibility working, only that
            // way is seen.
            backend.typingWorks = false;
            TextInserter inserter(backend);
            EXPECT_TRUE(inserter.insert(c.text, true));
            ASSERT_FALSE(backend.calls.empty());
            for (const auto& call : backend.calls)
                EXPECT_EQ(call.text.toStdString(), c.written.toStdString()) << "every way";
            backend.calls.clear();
            // Typing is set to fail, so the result is not checked; the backend still records the
            // attempt with its text, which shows that a named way gets the same space.
            inserter.insertVia(InsertMethod::typed, c.text);
            ASSERT_EQ(backend.calls.size(), 1u);
            EXPECT_EQ(backend.calls.front().text.toStdString(), c.written.toStdString());
        }
    }
}

TEST(TextInserter, WritesOnlyIntoTheWindowCapturedWhenTheDictationStarted) {
    const FocusedWindow editor{0x400007, 4242, "Gedit"};
    const FocusedWindow terminal{0x600003, 777, "Gnome-terminal"};
    const struct {
        const char* name;
        // A captured window must still be the focused one, so a focus that is unknown by now also
        // refuses. Without a captured window there is nothing to hold the text to, and it goes
        // wherever the focus is.
        std::optional<FocusedWindow> captured, now;
        bool writes;
    } cases[] = {
        {"same window", editor, editor, true},
        {"another window", editor, terminal, false},
        {"focus lost since", editor, std::nullopt, false},
        {"nothing captured: writes where the focus is", std::nullopt, terminal, true},
        {"nothing captured, no focus known", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInsertionBackend backend;
        backend.focus = c.captured;
        TextInserter inserter(backend);
        const auto captured = inserter.captureFocus();
        EXPECT_EQ(captured, c.captured);
        backend.focus = c.now;
        const InsertOutcome outcome = inserter.insert("hola", true, captured);
        EXPECT_EQ(bool(outcome), c.writes);
        // windowChanged marks exactly the refusals, which sets them apart from an insert where the
        // ways were tried and failed.
        EXPECT_EQ(outcome.windowChanged, !c.writes);
        // A refused insert must not reach the backend at all, since one attempt could already
        // write into the wrong window.
        EXPECT_EQ(backend.calls.empty(), !c.writes);
    }
}

// A field of Vesk's own windows is written through the toolkit, with the space read from that
// field; the desktop's ways, which would type into Vesk's own window, are left alone. The
// desktop's focused window decides first whether the focus is Vesk's at all.
TEST(TextInserter, VeskOwnFocusedFieldIsWrittenDirectlyAndNothingElseIsTyped) {
    const qint64 vesk = QCoreApplication::applicationPid();
    const FocusedWindow walkthrough{0x1200004, vesk, "vesk"};
    // Process id 0 stands for a desktop that does not say whose window it is.
    const FocusedWindow unknownProcess{0x1200004, 0, ""};
    const FocusedWindow editor{0x400007, 4242, "Gedit"};
    // When the desktop names another process, its ways are used, even if the toolkit still reports
    // a focused text field. Otherwise, with Vesk's own process, an unknown one or no window, the
    // toolkit's answer decides: a text field is handed the text, while another control of Vesk's
    // gets nothing and the insert fails, because typed keys could press it.
    const struct {
        const char* name;
        std::optional<FocusedWindow> desktopFocus;
        OwnFocus own;
        bool takesText;
        QString ownBefore;
        // What the field was handed, including a text it then refused.
        QStringList ownWritten;
        std::optional<InsertMethod> method;
        std::vector<Way> tried;
    } cases[] = {
        {"a second dictation gets its space",
         walkthrough,
         OwnFocus::textField,
         true,
         "a walk",
         {" Please send it."},
         InsertMethod::accessibility,
         {}},
        {"at the start of the field",
         walkthrough,
         OwnFocus::textField,
         true,
         "",
         {"Please send it."},
         InsertMethod::accessibility,
         {}},
        {"the desktop does not say whose window",
         unknownProcess,
         OwnFocus::textField,
         true,
         "walk.",
         {" Please send it."},
         InsertMethod::accessibility,
         {}},
        {"no focused window known",
         std::nullopt,
         OwnFocus::textField,
         true,
         "walk",
         {" Please send it."},
         InsertMethod::accessibility,
         {}},
        {"a field that refuses the text",
         walkthrough,
         OwnFocus::textField,
         false,
         "",
         {"Please send it."},
         std::nullopt,
         {}},
        {"a button of Vesk's: no keys to press it",
         walkthrough,
         OwnFocus::otherControl,
         true,
         "",
         {},
         std::nullopt,
         {}},
        {"another program's window",
         editor,
         OwnFocus::elsewhere,
         true,
         "",
         {},
         InsertMethod::accessibility,
         {Way::accessibility}},
        {"the desktop moved on before the toolkit did",
         editor,
         OwnFocus::textField,
         true,
         "",
         {},
         InsertMethod::accessibility,
         {Way::accessibility}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInsertionBackend backend;
        backend.focus = c.desktopFocus;
        // A word that would call for a leading space. The row at the start of Vesk's field expects
        // none, so it fails if this text is read instead of the field's own.
        backend.beforeCaret = "other program's word";
        FakeOwnTextField own;
        own.focusIs = c.own;
        own.takesText = c.takesText;
        own.beforeCaret = c.ownBefore;
        TextInserter inserter(backend, &own);
        const InsertOutcome outcome =
            inserter.insert("Please send it.", true, inserter.captureFocus());
        EXPECT_EQ(outcome.method, c.method);
        EXPECT_FALSE(outcome.windowChanged);
        EXPECT_EQ(own.written, c.ownWritten);
        EXPECT_EQ(ways(backend), c.tried);
        // Here a problem means failure: each row has at most one attempt, so no failed way comes
        // before a successful one.
        EXPECT_EQ(outcome.problems.isEmpty(), bool(c.method))
            << outcome.problems.join("; ").toStdString();
        // Re-inserting the last transcript goes the same way.
        own.written.clear();
        backend.calls.clear();
        EXPECT_EQ(inserter.insert("Please send it.", true).method, c.method);
        EXPECT_EQ(own.written, c.ownWritten);
    }
}

TEST(TextInserter, AnEmptyTextTouchesNothing) {
    FakeInsertionBackend backend;
    TextInserter inserter(backend);
    EXPECT_FALSE(inserter.insert("", true));
    // A named way also stops at an empty text before it reaches the backend.
    EXPECT_FALSE(inserter.insertVia(InsertMethod::typed, ""));
    EXPECT_TRUE(backend.calls.empty());
}

TEST(TextInserter, OneNamedWayIsTheOnlyOneTriedAndSaysWhyItFailed) {
    FakeInsertionBackend backend;
    backend.typingWorks = false;
    TextInserter inserter(backend);
    EXPECT_EQ(inserter.insertVia(InsertMethod::clipboard, "hola").method, InsertMethod::clipboard);
    // Pasting has just worked, but a named way has no fallback, so the outcome fails with this one
    // reason.
    const InsertOutcome typed = inserter.insertVia(InsertMethod::typed, "hola");
    EXPECT_FALSE(typed);
    EXPECT_EQ(typed.problems, QStringList{"typing: refused"});
    // One attempt for each call; accessibility, which insert() would try first, is absent.
    EXPECT_EQ(ways(backend), (std::vector<Way>{Way::paste, Way::typing}));
}

TEST(InsertMethod, StatusLinesNameHowManyCharactersWentInAndWhere) {
    const struct {
        InsertMethod method;
        // With no target the " in EN" part drops out; the line for the last transcript names
        // neither count nor target.
        std::optional<QString> target;
        QString status;
        QString lastTranscript;
        QString raw;
    } cases[] = {
        {InsertMethod::accessibility, "EN", "12 characters inserted in EN.",
         "Last transcript inserted.", "accessibility"},
        {InsertMethod::accessibility, std::nullopt, "12 characters inserted.",
         "Last transcript inserted.", "accessibility"},
        {InsertMethod::typed, "EN", "12 characters typed in EN.", "Last transcript typed.",
         "typed"},
        {InsertMethod::typed, std::nullopt, "12 characters typed.", "Last transcript typed.",
         "typed"},
        {InsertMethod::clipboard, "ES", "12 characters pasted in ES.", "Last transcript pasted.",
         "clipboard"},
        {InsertMethod::clipboard, std::nullopt, "12 characters pasted.", "Last transcript pasted.",
         "clipboard"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InsertMethods::status(c.method, 12, c.target), c.status);
        EXPECT_EQ(InsertMethods::lastTranscriptStatus(c.method), c.lastTranscript);
        EXPECT_EQ(InsertMethods::rawValue(c.method), c.raw);
    }
    // The rows all use 12; another number shows that the count comes from the argument.
    EXPECT_EQ(InsertMethods::status(InsertMethod::clipboard, 5, std::nullopt),
              "5 characters pasted.");
}

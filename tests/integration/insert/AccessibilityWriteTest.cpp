// Writing through AT-SPI into real GTK 3 and Qt 6 fields: the text must arrive exactly, around
// the caret or over the selection, whatever the script, and the caret must end after it.
#include "InsertTestDesktop.h"
#include "TextTarget.h"

#include <QStringList>

using Toolkit = TextTarget::Toolkit;

namespace {

int codePoints(const QString& text) {
    return int(text.toUcs4().size());
}

struct Situation {
    const char* name;
    QString before;
    int selectionStart, selectionEnd; // equal: the caret
    // The value after writing `text`.
    QString (*after)(const QString& text);
    int caretBeforeText;
};

const Situation situations[] = {
    {"caret in the middle", "Hello world", 5, 5,
     [](const QString& t) { return "Hello" + t + " world"; }, 5},
    {"selection replaced", "Hello world", 6, 11, [](const QString& t) { return "Hello " + t; }, 6},
    {"after an emoji", "a😀b", 2, 2, [](const QString& t) { return "a😀" + t + "b"; }, 2},
    {"empty field", "", 0, 0, [](const QString& t) { return t; }, 0},
};

const QStringList texts = {"Hello there", "¿Qué tal, señor? Ñandú", "ok 😀👍", "你好世界"};

void writeEverywhere(vesk::LinuxInsertionBackend& backend, Toolkit toolkit,
                     const QStringList& fields) {
    TextTarget target(toolkit);
    ASSERT_TRUE(target.ready());
    for (const QString& field : fields) {
        ASSERT_TRUE(target.focus(field)) << field.toStdString();
        for (const Situation& s : situations) {
            for (const QString& text : texts) {
                SCOPED_TRACE(field.toStdString() + ", " + s.name + ": " + text.toStdString());
                target.set(field, s.before);
                target.select(field, s.selectionStart, s.selectionEnd);
                const vesk::WriteResult result = backend.writeViaAccessibility(text);
                ASSERT_TRUE(result.written) << result.problem.toStdString();
                EXPECT_EQ(target.value(field), s.after(text));
                EXPECT_EQ(target.position(field), s.caretBeforeText + codePoints(text));
            }
        }
    }
}

} // namespace

TEST_F(InsertTestDesktop, AccessibilityWritesExactlyIntoGtkFields) {
    writeEverywhere(*backend, Toolkit::gtk, {"entry", "view"});
}

// Qt counts in UTF-16 units and needs the exact length: a wrong one cuts or pads the text after
// the caret, which "caret in the middle" and "after an emoji" would show.
TEST_F(InsertTestDesktop, AccessibilityWritesExactlyIntoQtFields) {
    writeEverywhere(*backend, Toolkit::qt, {"line", "view"});
}

TEST_F(InsertTestDesktop, AccessibilityReplacesNoPlaceholderAndLeavesPasswordsAlone) {
    for (const auto& [toolkit, name] : {std::pair{Toolkit::gtk, "GTK"}, {Toolkit::qt, "Qt"}}) {
        SCOPED_TRACE(name);
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());

        // The placeholder ("Search…") is shown, never part of the value.
        ASSERT_TRUE(target.focus("search"));
        ASSERT_TRUE(backend->writeViaAccessibility("¿Dónde?").written);
        EXPECT_EQ(target.value("search"), "¿Dónde?");

        ASSERT_TRUE(target.focus("secret"));
        target.set("secret", "hunter2");
        const vesk::WriteResult result = backend->writeViaAccessibility("more");
        EXPECT_FALSE(result.written);
        EXPECT_FALSE(result.problem.contains("hunter2"));
        EXPECT_EQ(target.value("secret"), "hunter2");
    }
}

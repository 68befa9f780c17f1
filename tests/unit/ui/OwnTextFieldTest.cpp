#include "ui/field/QtOwnTextField.h"

#include <QApplication>
#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

enum class Kind { line, plain, rich, editableCombo };

// One window of Vesk's with a field of each kind and a button, active, as a user's click into
// it leaves it.
class OwnTextFieldTest : public ::testing::Test {
  protected:
    OwnTextFieldTest() {
        auto* column = new QVBoxLayout(&window);
        for (QWidget* widget :
             std::initializer_list<QWidget*>{line, plain, rich, combo, spin, button})
            column->addWidget(widget);
        combo->setEditable(true);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* field(Kind kind) {
        switch (kind) {
        case Kind::line:
            return line;
        case Kind::plain:
            return plain;
        case Kind::rich:
            return rich;
        case Kind::editableCombo:
            return combo;
        }
        return nullptr;
    }

    // Fills the field and puts its caret at `caret`, or selects from `caret` on for `selected`.
    void prepare(Kind kind, const QString& text, int caret, int selected) {
        QLineEdit* edit = kind == Kind::line            ? line
                          : kind == Kind::editableCombo ? combo->lineEdit()
                                                        : nullptr;
        if (edit) {
            edit->setText(text);
            if (selected > 0)
                edit->setSelection(caret, selected);
            else
                edit->setCursorPosition(caret);
        } else {
            auto* document = kind == Kind::plain ? plain->document() : rich->document();
            document->setPlainText(text);
            QTextCursor cursor(document);
            cursor.setPosition(caret);
            cursor.setPosition(caret + selected, QTextCursor::KeepAnchor);
            if (kind == Kind::plain)
                plain->setTextCursor(cursor);
            else
                rich->setTextCursor(cursor);
        }
        field(kind)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    }

    QString textOf(Kind kind) const {
        switch (kind) {
        case Kind::line:
            return line->text();
        case Kind::plain:
            return plain->toPlainText();
        case Kind::rich:
            return rich->toPlainText();
        case Kind::editableCombo:
            return combo->currentText();
        }
        return {};
    }

    int caretOf(Kind kind) const {
        switch (kind) {
        case Kind::line:
            return line->cursorPosition();
        case Kind::plain:
            return plain->textCursor().position();
        case Kind::rich:
            return rich->textCursor().position();
        case Kind::editableCombo:
            return combo->lineEdit()->cursorPosition();
        }
        return -1;
    }

    QWidget window;
    QLineEdit* line = new QLineEdit;
    QPlainTextEdit* plain = new QPlainTextEdit;
    QTextEdit* rich = new QTextEdit;
    QComboBox* combo = new QComboBox;
    QSpinBox* spin = new QSpinBox;
    QPushButton* button = new QPushButton(QStringLiteral("Add"));
    QtOwnTextField own;
};

// Every kind of field: the characters before the caret (or the selection) are read, the text
// goes in at the caret or over the selection, and the caret ends after it.
TEST_F(OwnTextFieldTest, WritesAtTheCaretOrOverTheSelectionOfEveryKindOfField) {
    const struct {
        const char* name;
        QString text;
        int caret, selected;
        QString written, before, after;
        int caretAfter;
    } cases[] = {
        {"into an empty field", "", 0, 0, "Hello.", "", "Hello.", 6},
        {"after a walk", "go for a walk", 13, 0, " Please", "walk", "go for a walk Please", 20},
        {"in the middle", "one three", 4, 0, "two ", "one ", "one two three", 8},
        {"over a selection", "one TWO three", 4, 3, "two", "one ", "one two three", 7},
        {"after an emoji", "ok 😀", 5, 0, " fine", "k 😀", "ok 😀 fine", 10},
    };
    for (const Kind kind : {Kind::line, Kind::plain, Kind::rich, Kind::editableCombo}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in field kind " + std::to_string(int(kind)));
            prepare(kind, c.text, c.caret, c.selected);
            ASSERT_EQ(own.focus(), OwnFocus::textField);
            EXPECT_EQ(own.textBeforeCaret().toStdString(), c.before.toStdString());
            EXPECT_TRUE(own.write(c.written).written);
            EXPECT_EQ(textOf(kind).toStdString(), c.after.toStdString());
            EXPECT_EQ(caretOf(kind), c.caretAfter);
        }
    }
}

// A line break of the dictation: a new paragraph in an editor, a space in a one-line field
// (where a Return would have pressed the window's default button).
TEST_F(OwnTextFieldTest, LineBreaksAreSpacesInAOneLineField) {
    prepare(Kind::line, "", 0, 0);
    EXPECT_TRUE(own.write("Dear Ann,\nThanks.\r\nBye").written);
    EXPECT_EQ(line->text(), "Dear Ann, Thanks. Bye");
    prepare(Kind::plain, "", 0, 0);
    EXPECT_TRUE(own.write("Dear Ann,\nThanks.").written);
    EXPECT_EQ(plain->toPlainText(), "Dear Ann,\nThanks.");
    EXPECT_EQ(plain->document()->blockCount(), 2);
    // The next dictation sees the paragraph's start as a space.
    plain->moveCursor(QTextCursor::Start);
    plain->moveCursor(QTextCursor::Down);
    EXPECT_EQ(own.textBeforeCaret(), QStringLiteral("nn,\u2029"));
}

// As typing would be: the field's listeners hear of it, and one undo takes it back, the
// selection it replaced included.
TEST_F(OwnTextFieldTest, AWriteIsAnEditTheFieldAnnouncesAndUndoesInOneStep) {
    for (const Kind kind : {Kind::line, Kind::plain}) {
        SCOPED_TRACE(int(kind));
        prepare(kind, "one TWO three", 4, 3);
        std::unique_ptr<QSignalSpy> changed =
            kind == Kind::line ? std::make_unique<QSignalSpy>(line, &QLineEdit::textChanged)
                               : std::make_unique<QSignalSpy>(plain, &QPlainTextEdit::textChanged);
        ASSERT_TRUE(own.write("two").written);
        EXPECT_GE(changed->count(), 1);
        if (kind == Kind::line)
            line->undo();
        else
            plain->undo();
        EXPECT_EQ(textOf(kind), "one TWO three");
    }
}

// A field that would keep only part of the text (its maximum length) or none of it (its
// validator) is left as the user had it, and the write says it failed.
TEST_F(OwnTextFieldTest, AFieldThatDoesNotTakeAllOfTheTextIsLeftAsItWas) {
    line->setMaxLength(8);
    prepare(Kind::line, "abc", 3, 0);
    EXPECT_FALSE(own.write(" defghijk").written);
    EXPECT_EQ(line->text(), "abc");
    EXPECT_EQ(line->cursorPosition(), 3);
    line->setMaxLength(32767);

    QIntValidator digits;
    line->setValidator(&digits);
    prepare(Kind::line, "12", 1, 0);
    EXPECT_FALSE(own.write("apples").written);
    EXPECT_EQ(line->text(), "12");
    EXPECT_TRUE(own.write("3").written);
    EXPECT_EQ(line->text(), "132");
    line->setValidator(nullptr);

    // A spin box's field: its digits go in, words do not.
    spin->setRange(0, 999);
    spin->setValue(0);
    spin->setFocus();
    spin->selectAll();
    ASSERT_EQ(own.focus(), OwnFocus::textField);
    EXPECT_FALSE(own.write("twelve").written);
    EXPECT_TRUE(own.write("12").written);
    EXPECT_EQ(spin->value(), 12);
}

TEST_F(OwnTextFieldTest, PasswordsAreNeverReadButAreWrittenInto) {
    line->setEchoMode(QLineEdit::Password);
    prepare(Kind::line, "secret", 6, 0);
    EXPECT_EQ(own.textBeforeCaret(), QString());
    EXPECT_TRUE(own.write("word").written);
    EXPECT_EQ(line->text(), "secretword");
}

// Where the focus is: a field that takes text, a control of Vesk's that takes none (a button, a
// read-only field: nothing is written there), or no window of Vesk's at all.
TEST_F(OwnTextFieldTest, TellsWhetherTheFocusIsOnAFieldOfVeskOwnActiveWindow) {
    prepare(Kind::plain, "", 0, 0);
    EXPECT_EQ(own.focus(), OwnFocus::textField);

    plain->setReadOnly(true);
    EXPECT_EQ(own.focus(), OwnFocus::otherControl);
    EXPECT_FALSE(own.write("hello").written);
    EXPECT_EQ(plain->toPlainText(), QString());
    plain->setReadOnly(false);

    button->setFocus();
    EXPECT_EQ(own.focus(), OwnFocus::otherControl);
    EXPECT_FALSE(own.write("hello").written);

    combo->setEditable(false);
    combo->setFocus();
    EXPECT_EQ(own.focus(), OwnFocus::otherControl);

    window.hide();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == nullptr; }));
    EXPECT_EQ(own.focus(), OwnFocus::elsewhere);
    EXPECT_FALSE(own.write("hello").written);
}

} // namespace
} // namespace vesk

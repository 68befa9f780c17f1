// The text goes only into the window that had the focus when the dictation started; and
// `vesk --insert`, the real program, writes into real fields and says how, or why not.
#include "InsertTestDesktop.h"
#include "TextTarget.h"

#include "insert/TextInserter.h"

#include <QProcess>

using Toolkit = TextTarget::Toolkit;

namespace {

struct Outcome {
    // Stays -1 if the program cannot be started or does not finish in time, which matches none of
    // the statuses the tests expect.
    int status = -1;
    QString out;
    QString err;
};

Outcome runVesk(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(VESK_EXECUTABLE, arguments);
    process.write(input);
    // Ends the program's standard input. Without it `--insert -` would wait for more text until
    // the timeout.
    process.closeWriteChannel();
    Outcome run;
    if (process.waitForFinished(30000))
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TEST_F(InsertTestDesktop, NothingIsWrittenOnceAnotherWindowHasTheFocus) {
    TextTarget gtk(Toolkit::gtk);
    TextTarget qt(Toolkit::qt);
    ASSERT_TRUE(gtk.ready() && qt.ready());
    vesk::TextInserter inserter(*backend);

    ASSERT_TRUE(gtk.focus("entry"));
    // Remembers the window and process that have the focus now. insert() is given this later and
    // compares it with the focus of that moment.
    const auto captured = inserter.captureFocus();
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->window, gtk.window());
    EXPECT_EQ(captured->pid, gtk.pid());

    ASSERT_TRUE(qt.focus("line"));
    const vesk::InsertOutcome moved = inserter.insert("hola", true, captured);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(moved.windowChanged);
    // Neither field may have changed: the text must not land in the newly focused window, nor be
    // sent to the old one behind the user's back.
    EXPECT_EQ(qt.value("line"), "");
    EXPECT_EQ(gtk.value("entry"), "");

    ASSERT_TRUE(gtk.focus("entry"));
    // The same capture is used again, so a refused insert does not use it up. Once the focus is
    // back in the captured window, the text goes in.
    EXPECT_EQ(inserter.insert("hola", true, captured).method, vesk::InsertMethod::accessibility);
    EXPECT_EQ(gtk.value("entry"), "hola");
}

TEST_F(InsertTestDesktop, TheCommandLineWritesIntoTheFocusedFieldAndSaysHow) {
    const QString text = "¿Qué tal? 😀";
    for (auto [toolkit, field] : {std::pair{Toolkit::gtk, "entry"}, {Toolkit::qt, "line"}}) {
        SCOPED_TRACE(field);
        TextTarget target(toolkit);
        ASSERT_TRUE(target.ready());
        ASSERT_TRUE(target.focus(field));

        Outcome run = runVesk({"--insert", text});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "Inserted via accessibility.\n");
        EXPECT_EQ(target.value(field), text);

        // Emptied first, because the next run would otherwise add to the text already there and
        // the comparison would fail.
        target.set(field, "");
        run = runVesk({"--insert", "-", "--method", "typing"}, text.toUtf8());
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "Inserted via typing.\n");
        // Typed keys travel through the desktop to the field and may still be on their way when
        // the program exits, so the value is not read just once as it is above.
        EXPECT_EQ(target.valueOnceEqual(field, text), text);

        // A password field is never written through the accessibility bus.
        ASSERT_TRUE(target.focus("secret"));
        // Naming the method rules out falling back to another, so the refusal itself becomes
        // visible as status 1 and a reason on standard error.
        run = runVesk({"--insert", "x", "--method", "accessibility"});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("accessibility: a password field")) << run.err.toStdString();
    }
}

// Needs no desktop fixture, since the arguments are rejected before anything is written. The rows
// are a missing text, two texts, a method without a value, an unknown method and an unknown
// option. Status 2 marks wrong usage, while 1 marks a valid command that could not insert.
TEST(InsertCommand, RefusesBadArgumentsWithAHint) {
    for (const QStringList& arguments : {QStringList{"--insert"},
                                         {"--insert", "a", "b"},
                                         {"--insert", "a", "--method"},
                                         {"--insert", "a", "--method", "telepathy"},
                                         {"--insert", "--bogus", "a"}}) {
        const Outcome run = runVesk(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("usage: vesk --insert")) << run.err.toStdString();
    }
    // runVesk closes the input at once, so "-" reads an empty text. The command itself is well
    // formed, hence status 1 and no usage hint.
    const Outcome empty = runVesk({"--insert", "-"});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "Nothing to insert: the text is empty.\n");
}

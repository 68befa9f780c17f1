// The text goes only into the window that had the focus when the dictation started; and
// `vesk --insert`, the real program, writes into real fields and says how, or why not.
#include "InsertTestDesktop.h"
#include "TextTarget.h"

#include "insert/TextInserter.h"

#include <QFile>
#include <QProcess>
#include <QThread>

#include <functional>

using Toolkit = TextTarget::Toolkit;

namespace {

struct Outcome {
    // Stays -1 if the program cannot be started or does not finish in time, which matches none of
    // the statuses the tests expect.
    int status = -1;
    QString out;
    QString err;
};

Outcome runVesk(const QStringList& arguments, const QByteArray& input = {},
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(VESK_EXECUTABLE, arguments);
    process.write(input);
    process.closeWriteChannel();
    Outcome run;
    if (process.waitForFinished(30000))
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

bool eventually(const std::function<bool()>& condition) {
    for (int tries = 0; tries < 100; ++tries) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

// A session bus of the test's own, so that accessibility switched off there leaves the test
// desktop's alone (other tests use it meanwhile). It starts no services on demand: the
// accessibility bus is there only once the test starts it.
class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        QFile config(testenv::root() + "/private-session-bus.conf");
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write("<busconfig><type>session</type><listen>unix:tmpdir=" +
                     QFile::encodeName(testenv::root()) +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                     "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                     "</policy></busconfig>");
        config.close();
        daemon_.start("dbus-daemon",
                      {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateSessionBus() {
        for (QProcess* process : {&launcher_, &daemon_}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
    bool ready() const { return !address_.isEmpty(); }
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        return environment;
    }
    // The desktop's accessibility bus launcher, as a session starts it: accessibility is off
    // until a setting of the desktop (none here) or a program turns it on.
    bool startAccessibilityBus() {
        // Without the display: a launcher given one announces its bus on the X server's root
        // window, where the test desktop's applications would find it instead of their own.
        QProcessEnvironment launcher = environment();
        launcher.remove("DISPLAY");
        launcher_.setProcessEnvironment(launcher);
        launcher_.start("/usr/libexec/at-spi-bus-launcher", {});
        QProcess ask;
        ask.setProcessEnvironment(environment());
        for (int tries = 0; tries < 100; ++tries) {
            ask.start("gdbus",
                      {"call", "--session", "-d", "org.a11y.Bus", "-o", "/org/a11y/bus", "-m",
                       "org.freedesktop.DBus.Properties.Get", "org.a11y.Status", "IsEnabled"});
            ask.waitForFinished(5000);
            if (ask.exitCode() == 0 && ask.readAllStandardOutput().contains("false"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

  private:
    QProcess daemon_, launcher_;
    QString address_;
};

} // namespace

TEST_F(InsertTestDesktop, AnAccessibilityBusSwitchedOffIsToldFromNone) {
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(gtk.ready());
    ASSERT_TRUE(gtk.focus("entry"));
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ready());
    Outcome run = runVesk({"--insert", "x", "--method", "accessibility"}, {}, bus.environment());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Ways of writing: accessibility off (no accessibility bus)"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("accessibility: there is no accessibility bus"))
        << run.err.toStdString();

    ASSERT_TRUE(bus.startAccessibilityBus());
    run = runVesk({"--insert", "x", "--method", "accessibility"}, {}, bus.environment());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("Ways of writing: accessibility off (the accessibility bus is "
                                 "switched off in the desktop's settings)"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("accessibility: the accessibility bus is switched off"))
        << run.err.toStdString();
    EXPECT_EQ(gtk.value("entry"), "");
}

// Whether a keeper of the clipboard (vesk --keep-clipboard) runs.
bool keeperRuns() {
    return QProcess::execute("pgrep", {"-f", "vesk --keep-clipboard"}) == 0;
}

TEST_F(InsertTestDesktop, TheUsersCopyOutlivesThePasteCommand) {
    TextTarget qt(Toolkit::qt);
    TextTarget gtk(Toolkit::gtk);
    ASSERT_TRUE(qt.ready() && gtk.ready());
    // Copied in an application that stays open, with several formats.
    qt.copyRichText();
    const QString before = TextTarget::clipboard();
    ASSERT_TRUE(before.contains("application/x-vesk-test=")) << before.toStdString();

    ASSERT_TRUE(gtk.focus("entry"));
    const Outcome run = runVesk({"--insert", "dictated", "--method", "paste"});
    EXPECT_EQ(run.out, "Inserted via paste.\n") << run.err.toStdString();
    EXPECT_EQ(gtk.valueOnceEqual("entry", "dictated"), "dictated");
    // The command has ended: what the user had copied is still there, every format of it.
    EXPECT_EQ(TextTarget::clipboard(), before);

    // The keeper leaves once something else is copied.
    ASSERT_TRUE(keeperRuns());
    qt.copy("newer");
    EXPECT_TRUE(eventually([] { return !keeperRuns(); }));
    EXPECT_EQ(TextTarget::clipboard(),
              "clip text/plain=" + QString::fromLatin1(QByteArray("newer").toHex()));
}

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

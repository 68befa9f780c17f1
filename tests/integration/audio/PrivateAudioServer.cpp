/*
 * Runs a pulseaudio child process on a socket in the test's folder and redirects PULSE_SERVER to
 * it for the object's lifetime. The constructor prepares only the folder and the environment;
 * start() launches the process and polls pactl until it answers. The destructor kills the process
 * before it puts the saved PULSE_SERVER back.
 */
#include "PrivateAudioServer.h"

#include "PipeMicrophone.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace {

bool pactlAnswers() {
    bool ok = false;
    pactl({"info"}, &ok);
    return ok;
}

} // namespace

PrivateAudioServer::PrivateAudioServer()
    : socket_(testenv::root() + "/private-pulse/native"), session_(qgetenv("PULSE_SERVER")) {
    QDir().mkpath(testenv::root() + "/private-pulse");
    // Off the session bus, where the session's server holds the names a server takes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    server_.setProcessEnvironment(environment);
    qputenv("PULSE_SERVER", QFile::encodeName("unix:" + socket_));
}

PrivateAudioServer::~PrivateAudioServer() {
    crash();
    qputenv("PULSE_SERVER", session_);
}

bool PrivateAudioServer::start() {
    // -n skips the default startup script, so only the socket module is loaded at launch; the idle
    // time of -1 keeps the server up without clients.
    server_.start("pulseaudio",
                  {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                   "--log-target=file:" + testenv::root() + "/private-pulse/log",
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_});
    if (!server_.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(10000);
    while (!pactlAnswers() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pactlAnswers();
}

void PrivateAudioServer::crash() {
    server_.kill();
    server_.waitForFinished(10000);
}

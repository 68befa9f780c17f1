#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A PulseAudio server in the test's folder, which the test may crash and start again on the
// same socket; PULSE_SERVER points at it while it exists (the session's server stays untouched
// for the other tests).
class PrivateAudioServer {
  public:
    PrivateAudioServer();
    ~PrivateAudioServer();

    bool start();
    // Ends the server the way a crash does.
    void crash();

  private:
    QString socket_;
    QByteArray session_;
    QProcess server_;
};

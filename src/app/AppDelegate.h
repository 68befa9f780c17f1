#pragma once

#include <QObject>

namespace vesk {

class AppContext;

// Starts and stops the running app: builds the dictation in the application context, puts
// its control interface on the session bus, and arms the hotkeys once onboarding is complete.
class AppDelegate : public QObject {
    Q_OBJECT
  public:
    AppDelegate(AppContext& context, bool verboseLog, QObject* parent = nullptr);
    void start();
    // Stops the hotkeys and the recorder and deletes the recordings; nothing is written after.
    void stop();

  private:
    AppContext& context_;
    bool verboseLog_;
};

} // namespace vesk

#pragma once

#include "audio/AudioDevices.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;

namespace vesk {

class AppState;
class AudioInput;
class AudioSourceWatch;
class InputLevelMeter;
class LevelMonitor;
class Prefs;

// The Microphone section of the settings: the picker "Input" (the system input, then the sound
// server's input devices) bound to the inputDeviceUID setting, and beside it a live level of the
// input a dictation would record from. While the section is on screen it follows devices being
// plugged in and removed, and the meter listens to the microphone (never recording it); hidden,
// it does neither. While a dictation is under way the meter closes its own stream, leaving the
// device to the recorder, and shows the recorder's level instead.
class MicrophoneSettings final : public QWidget {
    Q_OBJECT
  public:
    struct Collaborators {
        Prefs& prefs;
        AppState& state;
        AudioInput& input;
        Scheduler& scheduler;
    };

    // How long to wait before asking a sound server that could not be reached again.
    static constexpr Duration kRetryDelay{2000};

    // One entry of the picker: the value stored, and what the user reads.
    struct Choice {
        QString value;
        QString title;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    // "System input", the devices in the server's order, then the stored device when it is not
    // plugged in (under `storedName`, or its identifier when that is empty), so that it stays
    // chosen and visible.
    static std::vector<Choice> choices(const std::vector<AudioDevices::Device>& devices,
                                       const QString& stored, const QString& storedName = {});

    explicit MicrophoneSettings(Collaborators collaborators, QWidget* parent = nullptr);
    ~MicrophoneSettings() override;

    QComboBox* picker() const { return picker_; }
    InputLevelMeter* meter() const { return meter_; }
    // The line under the picker, empty when all is well.
    QString note() const;
    // Whether the device list is being watched and the meter's own stream is open.
    bool isWatching() const { return watching_; }
    bool isListening() const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void startWatching();
    void stopWatching();
    // Reads the devices again, then updates the picker and the meter.
    void refresh();
    void rebuildPicker();
    // Points the meter at the input a dictation would record from now, or stops it.
    void updateMeter();
    void followPhase();
    void updateNote();
    void retryLater();
    void sourcesChanged();

    Prefs& prefs_;
    AppState& state_;
    AudioInput& input_;
    Scheduler& scheduler_;
    QComboBox* picker_;
    InputLevelMeter* meter_;
    QLabel* note_;
    LevelMonitor* monitor_;

    bool watching_ = false;
    std::unique_ptr<AudioSourceWatch> watch_;
    // Set by the watch (on the server's thread) while a refresh is on its way to this thread.
    std::atomic<bool> refreshPosted_ = false;
    Scheduler::TaskId retry_ = Scheduler::kNoTask;

    std::vector<AudioDevices::Device> devices_;
    QString listError_;
    bool noInput_ = false;
    // Names of the devices seen in this session, for a chosen one that is then unplugged.
    QHash<QString, QString> knownNames_;
};

} // namespace vesk

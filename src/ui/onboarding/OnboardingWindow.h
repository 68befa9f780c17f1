#pragma once

#include "ui/onboarding/KeyBindingOffer.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vesk {

class AppState;
class HubOpener;
class PermissionWatch;
class Permissions;
class Prefs;
class StepDots;

// The first-run walkthrough: a fixed window of five steps (welcome, microphone, speech
// recognition, accessibility, a first dictation) with a Back button and one primary button that
// Return presses. Finishing marks onboarding complete, arms the hotkeys and opens the Hub on
// Home. Closing only hides it: the step and the try-it text stay for the rest of the run.
// While it is on screen the permissions are re-read every 1.5 seconds. Main thread.
class OnboardingWindow : public QDialog {
    Q_OBJECT
  public:
    struct Collaborators {
        AppState& state;
        Prefs& prefs;
        Permissions& permissions;
        PermissionWatch& watch;
        HubOpener& hub;
        // Arms the hotkeys (retrying until the keyboard can be watched): when the key step shows,
        // and at the end.
        std::function<void()> armHotKeys;
        // On a desktop that must bind the hotkey to Vesk's command line: the accessibility step
        // offers to bind it there while no key reaches Vesk.
        std::optional<KeyBindingOffer> keyBinding = std::nullopt;
        // The description of the input a recording opens, asked while the microphone step
        // shows; none: the step does not name it.
        std::function<std::optional<QString>()> microphoneName = {};
    };

    explicit OnboardingWindow(const Collaborators& with, QWidget* parent = nullptr);
    ~OnboardingWindow() override;

    // Re-reads the permissions, centres the window and brings it forward.
    void present();

    int step() const { return step_; }
    void setStep(int step);
    // What the primary button does on the current step.
    void primaryAction();

    QPushButton* primaryButton() const { return primary_; }
    QPushButton* backButton() const { return back_; }
    QPlainTextEdit* tryItField() const { return field_; }
    // The button that writes the desktop's key bindings; none without an offer.
    QPushButton* bindButton() const { return bindButton_; }
    QString stepTitle() const;
    QString stepStatus() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QWidget* makeStepPage(int step);
    QWidget* makeTryItPage();
    QWidget* makeBindingPanel(QWidget* page);
    void applyKeyBinding();
    void refresh();
    void fitField();

    Collaborators with_;
    int step_ = 0;
    QStackedWidget* pages_;
    StepDots* dots_;
    QPushButton* back_;
    QPushButton* primary_;
    QPlainTextEdit* field_ = nullptr;
    QLabel* dictationStatus_ = nullptr;
    QWidget* bindingPanel_ = nullptr;
    QPlainTextEdit* bindingPreview_ = nullptr;
    QPushButton* bindButton_ = nullptr;
    QLabel* bindingResult_ = nullptr;
    // The microphone last found, kept while its step is not shown.
    std::optional<QString> microphone_;
};

} // namespace vesk

#pragma once

#include <QWidget>

namespace vesk {

class ChoicePicker;
class Prefs;
class WhisperTranscriber;

// The Engine section: PocketSphinx or Whisper, what each costs, the Whisper model (only under
// Whisper: each model with its download size and whether it is on this computer), and the
// Whisper card below.
class EngineSettings : public QWidget {
    Q_OBJECT
  public:
    EngineSettings(Prefs& prefs, WhisperTranscriber& whisper, QWidget* parent = nullptr);

    // Puts the full Whisper card at the end of the section.
    void setWhisperCard(QWidget* card);

    ChoicePicker* enginePicker() const { return engine_; }
    ChoicePicker* modelPicker() const { return model_; }
    // The title of a model in the Model picker.
    static QString modelTitle(const QString& name, int downloadMb, bool onDisk);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    Prefs& prefs_;
    WhisperTranscriber& whisper_;
    ChoicePicker* engine_;
    ChoicePicker* model_;
};

} // namespace vesk

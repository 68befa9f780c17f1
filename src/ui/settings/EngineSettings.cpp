/*
 * Connects two pickers to the stored speech engine and Whisper model. A pick goes straight to
 * Prefs, whose change signal leads back to refresh(), so the pickers show what was stored rather
 * than what was clicked. Refilling a picker announces nothing, which keeps that circle from
 * repeating.
 */
#include "ui/settings/EngineSettings.h"

#include "state/Prefs.h"
#include "stt/WhisperModels.h"
#include "stt/WhisperTranscriber.h"
#include "ui/settings/ChoicePicker.h"
#include "ui/settings/SettingsControls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vesk {

EngineSettings::EngineSettings(Prefs& prefs, WhisperTranscriber& whisper, QWidget* parent)
    : QWidget(parent), prefs_(prefs), whisper_(whisper),
      engine_(new ChoicePicker(tr("Speech engine"), this)),
      model_(new ChoicePicker(tr("Model"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(engine_);
    column->addWidget(SettingsControls::note(
        tr("PocketSphinx is instant but can only do the languages whose model is installed on "
           "this computer. Whisper is one model that covers them all, is slower to start, and "
           "unloads itself after five idle minutes so Vesk stays small."),
        this));
    column->addWidget(model_);

    connect(engine_, &ChoicePicker::chosen, &prefs_, &Prefs::setEngine);
    connect(model_, &ChoicePicker::chosen, &prefs_, &Prefs::setWhisperModel);
    connect(&prefs_, &Prefs::engineChanged, this, &EngineSettings::refresh);
    connect(&prefs_, &Prefs::whisperModelChanged, this, &EngineSettings::refresh);
    // A finished download puts its model on this computer.
    connect(&whisper_, &WhisperTranscriber::stateChanged, this, &EngineSettings::refresh);
    refresh();
}

void EngineSettings::setWhisperCard(QWidget* card) {
    // The layout appends, so the card lands below the model picker. A null card is ignored.
    if (card)
        layout()->addWidget(card);
}

// Being on disk wins over the size. A model named small gives "small — 480 MB download" for 480,
// and just "small" when the size is zero or negative.
QString EngineSettings::modelTitle(const QString& name, int downloadMb, bool onDisk) {
    if (onDisk)
        return tr("%1 — on this computer").arg(name);
    if (downloadMb <= 0)
        return name;
    return tr("%1 — %2 MB download").arg(name).arg(downloadMb);
}

void EngineSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A model may have been downloaded or removed from the command line meanwhile.
    refresh();
}

void EngineSettings::refresh() {
    engine_->setChoices({{QStringLiteral("apple"), tr("PocketSphinx (on-device)")},
                         {QStringLiteral("whisper"), tr("Whisper (on-device, multilingual)")}},
                        storedName(prefs_.speechEngine()));
    const bool whisper = prefs_.speechEngine() == SpeechEngine::whisper;
    model_->setVisible(whisper);
    // The model list is not built while another engine is chosen. Switching to Whisper emits
    // engineChanged, and the refresh that follows fills it.
    if (!whisper)
        return;
    QList<SettingsLists::Choice> models;
    for (const QString& name : whisper_.supportedModels()) {
        // Decimal megabytes, rounded down: 1,624,500,000 bytes become 1624. Anything under one
        // million bytes becomes 0 and is shown without a size.
        const int downloadMb = int(WhisperModels::downloadSize(name) / (1000 * 1000));
        models.append({name, modelTitle(name, downloadMb, whisper_.isModelOnDisk(name))});
    }
    model_->setChoices(models, prefs_.whisperModel());
}

} // namespace vesk

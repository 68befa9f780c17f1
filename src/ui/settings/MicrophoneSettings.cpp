#include "ui/settings/MicrophoneSettings.h"

#include "ui/settings/PickerAccessible.h"

#include "audio/LevelMonitor.h"
#include "audio/Recorder.h"
#include "base/Phase.h"
#include "platform/AudioInput.h"
#include "state/AppState.h"
#include "state/Prefs.h"
#include "ui/settings/InputLevelMeter.h"
#include "ui/style/Style.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

const QString kSystemInput = QStringLiteral("system");

bool contains(const std::vector<AudioDevices::Device>& devices, const QString& id) {
    return std::any_of(devices.begin(), devices.end(),
                       [&id](const AudioDevices::Device& device) { return device.id == id; });
}

} // namespace

std::vector<MicrophoneSettings::Choice>
MicrophoneSettings::choices(const std::vector<AudioDevices::Device>& devices, const QString& stored,
                            const QString& storedName) {
    std::vector<Choice> result{{kSystemInput, tr("System input")}};
    for (const AudioDevices::Device& device : devices)
        result.push_back({device.id, device.name});
    if (stored != kSystemInput && !stored.isEmpty() && !contains(devices, stored)) {
        result.push_back(
            {stored, tr("%1 — not connected").arg(storedName.isEmpty() ? stored : storedName)});
    }
    return result;
}

MicrophoneSettings::MicrophoneSettings(Collaborators collaborators, QWidget* parent)
    : QWidget(parent), prefs_(collaborators.prefs), state_(collaborators.state),
      input_(collaborators.input), scheduler_(collaborators.scheduler),
      picker_(new PickerComboBox(this)), meter_(new InputLevelMeter(this)),
      note_(Style::label(QString(), 11, QFont::Normal, Style::Tone::secondary, this)),
      monitor_(new LevelMonitor(input_, this)) {
    // Named by its label, its entries chosen over the accessibility bus, as the other pickers.
    QAccessible::installFactory(&PickerAccessible::create);
    auto* title = Style::label(tr("Input"), 13, QFont::Normal, Style::Tone::primary, this, false);
    title->setBuddy(picker_);
    picker_->setAccessibleName(tr("Input"));
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker_->setMinimumContentsLength(18);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(title);
    row->addWidget(picker_, 1);
    row->addWidget(meter_, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(note_);
    note_->hide();

    // Until it is shown the picker holds what is stored, without asking the server.
    rebuildPicker();

    // The arrow keys and screen readers change the current entry without a popup: every change
    // of it is the user's choice (rebuilding the list blocks the signal).
    connect(picker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            prefs_.setInputDeviceUID(picker_->itemData(index).toString());
    });
    connect(&prefs_, &Prefs::inputDeviceUIDChanged, this, [this] {
        rebuildPicker();
        updateMeter();
    });
    connect(monitor_, &LevelMonitor::levelChanged, meter_, &InputLevelMeter::setLevel);
    // Unplugged, or the server went away: the list says which, and the meter follows it.
    connect(monitor_, &LevelMonitor::inputLost, this, &MicrophoneSettings::refresh);
    connect(&state_, &AppState::phaseChanged, this, &MicrophoneSettings::followPhase);
    connect(&state_, &AppState::levelChanged, this, [this] {
        if (watching_ && Phases::isBusy(state_.phase()))
            meter_->setLevel(state_.level());
    });
}

MicrophoneSettings::~MicrophoneSettings() {
    // The watch calls into this object until it is gone.
    stopWatching();
}

bool MicrophoneSettings::isListening() const {
    return monitor_->isRunning();
}

QString MicrophoneSettings::note() const {
    return note_->text();
}

void MicrophoneSettings::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startWatching();
}

void MicrophoneSettings::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    stopWatching();
}

void MicrophoneSettings::startWatching() {
    if (watching_)
        return;
    watching_ = true;
    // Watching first: a device plugged in while the list is read is not missed.
    watch_ = input_.watchSources([this] {
        if (!refreshPosted_.exchange(true))
            QMetaObject::invokeMethod(this, &MicrophoneSettings::sourcesChanged,
                                      Qt::QueuedConnection);
    });
    refresh();
}

void MicrophoneSettings::stopWatching() {
    if (!watching_)
        return;
    watching_ = false;
    watch_.reset();
    scheduler_.cancel(retry_);
    retry_ = Scheduler::kNoTask;
    monitor_->stop();
    meter_->setLevel(0);
}

void MicrophoneSettings::sourcesChanged() {
    refreshPosted_ = false;
    if (watching_)
        refresh();
}

void MicrophoneSettings::refresh() {
    devices_ = AudioDevices::inputDevices(input_, &listError_);
    for (const AudioDevices::Device& device : devices_)
        knownNames_.insert(device.id, device.name);
    rebuildPicker();
    updateMeter();
    if (!listError_.isEmpty())
        retryLater();
}

void MicrophoneSettings::rebuildPicker() {
    const QString stored = prefs_.inputDeviceUID();
    const QSignalBlocker blocker(picker_);
    picker_->clear();
    for (const Choice& choice : choices(devices_, stored, knownNames_.value(stored)))
        picker_->addItem(choice.title, choice.value);
    picker_->setCurrentIndex(std::max(0, picker_->findData(stored)));
    updateNote();
}

void MicrophoneSettings::updateMeter() {
    if (!watching_ || Phases::isBusy(state_.phase())) {
        monitor_->stop();
        return;
    }
    // As the recorder chooses: the stored device when it is plugged in, else the default.
    const QString stored = prefs_.inputDeviceUID();
    const QString source = contains(devices_, stored) ? stored : QString();
    // The default input may have become another device, so it is opened afresh.
    if (monitor_->isRunning() && !source.isEmpty() && monitor_->source() == source)
        return;
    AudioInput::OpenError error = AudioInput::OpenError::none;
    const bool listening = monitor_->start(source, &error);
    if (!listening)
        meter_->setLevel(0);
    noInput_ = error == AudioInput::OpenError::noDevice;
    updateNote();
    // A server that failed now may answer later; a missing device is reported by the watch.
    if (error == AudioInput::OpenError::failed)
        retryLater();
}

void MicrophoneSettings::followPhase() {
    if (!watching_)
        return;
    if (Phases::isBusy(state_.phase()))
        meter_->setLevel(state_.level());
    updateMeter();
}

void MicrophoneSettings::updateNote() {
    const QString stored = prefs_.inputDeviceUID();
    QString text;
    if (!listError_.isEmpty()) {
        text = tr("Vesk cannot reach the sound server, so it cannot list the microphones. It "
                  "tries again while this is open.");
    } else if (watching_ && stored != kSystemInput && !contains(devices_, stored)) {
        text = tr("This microphone is not connected: Vesk records from the system input until "
                  "it is.");
    } else if (noInput_) {
        text = Recorder::RecorderError::noInputDevice().description();
    }
    note_->setText(text);
    note_->setVisible(!text.isEmpty());
}

void MicrophoneSettings::retryLater() {
    if (!watching_ || retry_ != Scheduler::kNoTask)
        return;
    retry_ = scheduler_.schedule(
        kRetryDelay,
        [this] {
            retry_ = Scheduler::kNoTask;
            if (watching_)
                refresh();
        },
        this);
}

} // namespace vesk

/*
 * Builds five blocks in one column, one for each state of the transcriber, and shows the one that
 * fits. Clicks don't touch the blocks: they change the engine setting or ask the transcriber to
 * prepare, and the change signals of both lead back to refresh(). That method reads state, model
 * and engine anew on every call, so it doesn't matter which signal came first. The settings and
 * the transcriber are held by reference and must outlive the card.
 */
#include "ui/whisper/WhisperCard.h"

#include "state/Prefs.h"
#include "stt/WhisperModels.h"
#include "stt/WhisperTranscriber.h"
#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vesk {

namespace {

// Both stored as the chosen engine and compared with the stored one, so the two uses must keep the
// same spelling.
const QString kWhisperEngine = QStringLiteral("whisper");
// The progress bar counts in tenths of a percent, so it moves smoothly on a slow download.
constexpr int kProgressSteps = 1000;

using Kind = WhisperTranscriber::State::Kind;

// The ready symbol: a filled circle in the brand's live colour with a white check mark.
class ReadyMark final : public QWidget {
  public:
    explicit ReadyMark(QWidget* parent) : QWidget(parent) {
        setFixedSize(16, 16);
        setAccessibleName(WhisperCard::tr("Ready"));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side, which leaves a 15 by 15 circle in the 16 by 16
        // widget and keeps its smoothed edge from being cut off.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::accentB());
        painter.drawEllipse(circle);
        QPainterPath check;
        // The points are shares of the circle, so the mark scales with it: here it runs from (4.7,
        // 8.3) down to (7.1, 10.7) and up to (11.45, 5.75).
        check.moveTo(circle.left() + circle.width() * 0.28, circle.top() + circle.height() * 0.52);
        check.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.68);
        check.lineTo(circle.left() + circle.width() * 0.73, circle.top() + circle.height() * 0.35);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(check);
    }
};

// A vertical block of the card, 8 apart, shown for one state.
QWidget* block(QWidget* parent) {
    auto* result = new QWidget(parent);
    auto* layout = new QVBoxLayout(result);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return result;
}

// A row of widgets on the leading side, 8 apart, at their natural width; a wrapping text at its
// end takes the rest of the width, so it wraps only where the card ends.
void row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    // The list must not be empty, since its last element is read here. The cast gives null for
    // anything but a label, such as a button, and the row then ends in empty space.
    const auto* text = qobject_cast<const QLabel*>(*std::prev(widgets.end()));
    if (text && text->wordWrap())
        layout->setStretch(layout->count() - 1, 1);
    else
        layout->addStretch();
    // The cast is unchecked: the parent must come from block(), which gives it a vertical layout.
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(layout);
}

} // namespace

WhisperCard::WhisperCard(Prefs& prefs, WhisperTranscriber& whisper, bool compact, QWidget* parent)
    : QWidget(parent), prefs_(prefs), whisper_(whisper), compact_(compact) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // The blocks' widgets are made in the order they are read, because shownTexts() lists them in
    // order of creation. A new widget belongs at its place in that order.
    offer_ = block(this);
    pitch_ = Style::label(tr("Whisper is one multilingual model that runs on this computer. It "
                             "handles Spanish, English, and a sentence that switches halfway, "
                             "without waiting for the system to offer the language."),
                          12, QFont::Normal, Style::Tone::secondary, offer_);
    privacy_ = Style::label(tr("One-time download from Hugging Face. After that Vesk is offline "
                               "again and nothing leaves this computer."),
                            11, QFont::Normal, Style::Tone::secondary, offer_);
    download_ = Style::button(QString(), offer_);
    size_ = Style::label(QString(), 11, QFont::Normal, Style::Tone::secondary, offer_, false);
    offer_->layout()->addWidget(pitch_);
    offer_->layout()->addWidget(privacy_);
    row(offer_, {download_, size_});

    downloading_ = block(this);
    progressText_ = Style::label(QString(), 12, QFont::Medium, Style::Tone::primary, downloading_);
    progress_ = new QProgressBar(downloading_);
    progress_->setRange(0, kProgressSteps);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(6);
    progress_->setAccessibleName(tr("Download progress"));
    keepWorking_ = Style::label(tr("You can keep working. Vesk will say when it is ready."), 11,
                                QFont::Normal, Style::Tone::secondary, downloading_);
    downloading_->layout()->addWidget(progressText_);
    downloading_->layout()->addWidget(progress_);
    downloading_->layout()->addWidget(keepWorking_);

    loading_ = block(this);
    // Busy: a bar with no range moves on its own until the model is loaded.
    auto* spinner = new QProgressBar(loading_);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(36, 6);
    spinner->setAccessibleName(tr("Loading"));
    loadingText_ = Style::label(QString(), 12, QFont::Normal, Style::Tone::primary, loading_);
    row(loading_, {spinner, loadingText_});

    ready_ = block(this);
    readyText_ = Style::label(QString(), 12, QFont::Medium, Style::Tone::primary, ready_);
    row(ready_, {new ReadyMark(ready_), readyText_});
    // Sits in a row of its own, so hiding it for the full form or the engine in use leaves the
    // ready text in place.
    use_ = Style::button(tr("Use Whisper"), ready_);
    row(ready_, {use_});

    failed_ = block(this);
    failure_ = Style::label(QString(), 12, QFont::Normal, Style::Tone::danger, failed_);
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    retry_ = Style::button(tr("Try again"), failed_);
    failed_->layout()->addWidget(failure_);
    row(failed_, {retry_});

    // All five share the column. A hidden block takes no room in the layout, so the visible one
    // moves to the top.
    for (QWidget* state : {offer_, downloading_, loading_, ready_, failed_})
        column->addWidget(state);

    connect(download_, &QPushButton::clicked, this, &WhisperCard::startDownload);
    // The model is already loaded when this button shows, so storing the choice is enough and no
    // preparation is asked for.
    connect(use_, &QPushButton::clicked, this, [this] { prefs_.setEngine(kWhisperEngine); });
    // A new attempt from the start: the transcriber downloads what is missing, then loads.
    connect(retry_, &QPushButton::clicked, &whisper_, &WhisperTranscriber::prepare);
    connect(&whisper_, &WhisperTranscriber::stateChanged, this, &WhisperCard::refresh);
    connect(&prefs_, &Prefs::engineChanged, this, &WhisperCard::refresh);
    connect(&prefs_, &Prefs::whisperModelChanged, this, &WhisperCard::refresh);
    // The signals report changes only, so the state at the time of creation has to be drawn once
    // by hand, after all widgets exist.
    refresh();
}

int WhisperCard::percent(double fraction) {
    // Tested first because clamp lets a NaN through, and turning that into an int is undefined.
    if (std::isnan(fraction))
        return 0;
    // Rounding down keeps 100% for a finished download: 0.999 gives 99.
    return static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
}

QString WhisperCard::downloadingText(const QString& modelName, double fraction) {
    return tr("Downloading %1… %2%")
        .arg(WhisperModels::displayName(modelName), QString::number(percent(fraction)));
}

QStringList WhisperCard::shownTexts() const {
    QStringList texts;
    // Children come in creation order, which is reading order.
    for (const QWidget* widget : findChildren<QWidget*>()) {
        // Asks whether the widget would show if the card did, so the list is right even before the
        // card is on screen. Children of a hidden block are left out with it.
        if (!widget->isVisibleTo(this))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        else if (const auto* button = qobject_cast<const QPushButton*>(widget))
            texts << button->text();
    }
    return texts;
}

void WhisperCard::startDownload() {
    // The choice is stored before the download starts, so Whisper is the engine even if Vesk
    // quits halfway; the next preparation resumes the download.
    prefs_.setEngine(kWhisperEngine);
    // Nothing is redrawn here: the transcriber's stateChanged brings the progress block up through
    // refresh().
    whisper_.prepare();
}

void WhisperCard::refresh() {
    const WhisperTranscriber::State& state = whisper_.state();
    const QString model = prefs_.whisperModel();
    const QString name = WhisperModels::displayName(model);
    const bool usingWhisper = prefs_.engine() == kWhisperEngine;

    // Each block tests a different kind, so two are never visible together. Only the visible
    // block's texts are renewed below; the others keep old ones until their state returns.
    offer_->setVisible(state.kind == Kind::notInstalled);
    downloading_->setVisible(state.kind == Kind::downloading);
    loading_->setVisible(state.kind == Kind::loading);
    ready_->setVisible(state.kind == Kind::ready);
    failed_->setVisible(state.kind == Kind::failed);

    switch (state.kind) {
    case Kind::notInstalled: {
        download_->setText(compact_ ? tr("Download Whisper and switch to it")
                                    : tr("Download %1").arg(name));
        // Room around the title, as every button of the Hub has.
        download_->setMinimumWidth(
            qMax(72, download_->fontMetrics().horizontalAdvance(download_->text()) + 28));
        // A size of 0 or less counts as unknown and hides the label, so the row shows the button
        // alone. With a known one, 148000000 bytes read "About 148 MB" in an English locale.
        const qint64 bytes = WhisperModels::downloadSize(model);
        size_->setText(
            bytes > 0 ? tr("About %1")
                            .arg(QLocale().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat))
                      : QString());
        size_->setVisible(bytes > 0);
        // A screen reader on the button hears the size too; with no known size the description is
        // cleared.
        download_->setAccessibleDescription(size_->text());
        break;
    }
    case Kind::downloading:
        progressText_->setText(downloadingText(model, state.fraction));
        // Finer than the text above it: at 0.4275 the bar stands at 427 of 1000 while the text
        // says 42%. NaN is sorted out before the clamp, as in percent().
        progress_->setValue(
            std::isnan(state.fraction)
                ? 0
                : static_cast<int>(std::clamp(state.fraction, 0.0, 1.0) * kProgressSteps));
        break;
    case Kind::loading:
        loadingText_->setText(tr("Loading %1…").arg(name));
        break;
    case Kind::ready:
        readyText_->setText(usingWhisper ? tr("Whisper is running %1.").arg(name)
                                         : tr("Whisper is downloaded and ready to switch on."));
        // The full form never shows this button. In the compact one it goes away once Whisper is
        // the engine, through engineChanged.
        use_->setVisible(compact_ && !usingWhisper);
        break;
    case Kind::failed:
        failure_->setText(state.description);
        break;
    }
}

} // namespace vesk

/*
 * Turns each step of an update into one layout of title, detail, bar and buttons, which present()
 * sets in a single pass. An offer parks its callback in answer_, and whoever answers takes it out
 * of the member before calling it, so it runs at most once. The buttons, the close event, a newer
 * offer and the destructor can each be the one that answers. The download's progress arrives as
 * repeated calls, of which the first changes the layout and the rest move the bar.
 */
#include "ui/update/UpdateWindow.h"

#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace vesk {

UpdateWindow::UpdateWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      title_(Style::label(QString(), 15, QFont::DemiBold, Style::Tone::primary, this)),
      detail_(Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, this)),
      progress_(new QProgressBar(this)), later_(Style::button(tr("Later"), this)),
      primary_(Style::button(tr("Install"), this)) {
    setWindowTitle(tr("Vesk Update"));
    setWindowIcon(Brand::applicationIcon());
    setAccessibleName(tr("Vesk Update"));
    setFixedWidth(460);
    detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(tr("Download progress"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(10);
    column->addWidget(title_);
    column->addWidget(detail_);
    column->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(later_);
    buttons->addWidget(primary_);
    column->addLayout(buttons);

    connect(later_, &QPushButton::clicked, this, [this] { answer(false); });
    // The same button serves every mode, so the click is read from answer_: a waiting offer is
    // accepted, and without one the click means OK or Hide and closes the window.
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (answer_)
            answer(true);
        else
            close();
    });
}

UpdateWindow::~UpdateWindow() {
    // An offer still open when Vesk quits was not accepted.
    if (answer_)
        std::exchange(answer_, nullptr)(false);
}

void UpdateWindow::showUpToDate(const QString& currentVersion) {
    present(tr("Vesk is up to date."), tr("Vesk %1 is the newest version.").arg(currentVersion),
            Mode::plain);
}

void UpdateWindow::showFailure(const QString& reason) {
    present(tr("Vesk could not update."), reason, Mode::plain);
}

void UpdateWindow::offer(const QString& version, const QString& notes, bool downloaded,
                         std::function<void(bool install)> answer) {
    // The earlier offer is declined before its callback is overwritten, so its caller still gets
    // an answer.
    if (answer_)
        std::exchange(answer_, nullptr)(false);
    answer_ = std::move(answer);
    offered_ = version;
    const QString consent = tr("Installing asks for the administrator's password.");
    const QString ready = downloaded ? tr("It is downloaded and verified.") : QString();
    // Blank lines separate the parts that exist: without notes and not yet downloaded, the detail
    // is the consent sentence alone.
    QStringList lines;
    if (!notes.trimmed().isEmpty())
        lines << notes.trimmed();
    if (!ready.isEmpty())
        lines << ready;
    lines << consent;
    present(tr("Vesk %1 is ready to install.").arg(version), lines.join("\n\n"), Mode::offering);
}

void UpdateWindow::showProgress(double fraction) {
    // Shown once, when the download starts: a window closed meanwhile stays closed.
    if (mode_ != Mode::downloading)
        present(tr("Downloading Vesk %1…").arg(offered_),
                tr("The package is checked against its signed checksum before it is installed."),
                Mode::downloading);
    // Follows present(), which sets the bar back to 0. The bar has 1000 steps, so 0.25 becomes
    // 250, and 1.2 is held at 1000.
    progress_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 1000));
}

void UpdateWindow::showInstalling(const QString& version) {
    present(tr("Vesk %1 is with your package installer.").arg(version),
            tr("Confirm there to install it, then start Vesk again."), Mode::plain);
}

void UpdateWindow::closeEvent(QCloseEvent* event) {
    if (answer_)
        std::exchange(answer_, nullptr)(false);
    QWidget::closeEvent(event);
}

void UpdateWindow::present(const QString& title, const QString& detail, Mode mode) {
    // showProgress() compares against this to tell the first call of a download from the later
    // ones.
    mode_ = mode;
    title_->setText(title);
    detail_->setText(detail);
    detail_->setVisible(!detail.isEmpty());
    progress_->setVisible(mode == Mode::downloading);
    progress_->setValue(0);
    later_->setVisible(mode == Mode::offering);
    // The download goes on with the window closed.
    primary_->setText(mode == Mode::offering      ? tr("Install")
                      : mode == Mode::downloading ? tr("Hide")
                                                  : tr("OK"));
    primary_->setDefault(true);
    // Wrapped texts decide the height: exactly what they need at the window's width.
    layout()->activate();
    // The height is fixed, so it must be worked out anew for every state, after the texts and the
    // visible controls are settled.
    setFixedHeight(layout()->heightForWidth(width()));
    show();
    raise();
    activateWindow();
    primary_->setFocus();
}

void UpdateWindow::answer(bool install) {
    // Emptied before close(), because closeEvent() would otherwise find the callback and decline
    // it a second time. The callback runs last, from the local copy, so it may make a new offer.
    auto answer = std::exchange(answer_, nullptr);
    if (!install)
        close();
    if (answer)
        answer(install);
}

} // namespace vesk

/*
 * Builds the five pages of the walkthrough once, then keeps them current through a single
 * refresh(). Changes of state, hotkey or step lead there, and it copies the texts, grant statuses
 * and button labels into widgets it finds by object name. The primary button advances when the
 * step's grant is present and asks for it otherwise; the answer comes back through a callback or a
 * state signal. The permission watch is held while the window is shown and released when it is
 * hidden or destroyed.
 */
#include "ui/onboarding/OnboardingWindow.h"

#include "state/AppState.h"
#include "state/PermissionWatch.h"
#include "state/Permissions.h"
#include "state/Prefs.h"
#include "ui/brand/Brand.h"
#include "ui/hub/HubSection.h"
#include "ui/onboarding/OnboardingSteps.h"
#include "ui/onboarding/StepDots.h"
#include "ui/style/Divider.h"
#include "ui/style/Style.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The rounded border of the try-it field, on the palette's base colour.
class FieldBorder final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    // A one-pixel pen is centred on its path, so the rectangle is inset by half a pixel: in a
    // widget 100 wide the path runs from 0.5 to 99.5 and the stroke stays inside instead of being
    // cut at the edge.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Style::primary(palette(), 0.25), 1.0));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// A filled circle with a check mark, or a dashed circle, in `ink`.
QPixmap statusIcon(const QColor& ink, bool granted) {
    // 28 device pixels at a ratio of 2 make a 14 by 14 icon, so the coordinates below run from 0
    // to 14 and stay sharp on dense screens. Without the ratio the drawing would fill only a
    // quarter of the pixmap.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (granted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({QPointF(4, 7.2), QPointF(6.2, 9.4), QPointF(10, 4.8)}));
    } else {
        QPen dashed(ink, 1.3);
        // Dash lengths count in pen widths: 1.6 times 1.3 gives dashes and gaps of about 2.1
        // pixels.
        dashed.setDashPattern({1.6, 1.6});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(1, 1, 12, 12));
    }
    return pixmap;
}

} // namespace

// The order of construction matters: refresh() uses the pages, both buttons and the dictation
// status without null checks, so it may run only after they all exist.
OnboardingWindow::OnboardingWindow(const Collaborators& with, QWidget* parent)
    : QDialog(parent), with_(with), pages_(new QStackedWidget(this)),
      dots_(new StepDots(OnboardingSteps::names(), this)) {
    setWindowTitle(QStringLiteral("Vesk"));
    setWindowIcon(Brand::applicationIcon());
    setFixedSize(620, 470);
    setModal(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Pages are added in step order, with the try-it page last, so a page's index in the stack is
    // its step number. refresh() relies on this to fill and select pages.
    for (int step = 0; step < OnboardingSteps::kTryIt; ++step)
        pages_->addWidget(makeStepPage(step));
    pages_->addWidget(makeTryItPage());
    column->addWidget(pages_, 1);

    column->addWidget(new Divider(this));

    // Made after the pages, so Tab reaches the buttons after the try-it field above them.
    back_ = Style::button(tr("Back"), this);
    // Created without text, because its label depends on the step and its grant; refresh() sets
    // it.
    primary_ = Style::button(QString(), this);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(30, 16, 30, 16);
    bar->setSpacing(10);
    bar->addWidget(dots_, 0, Qt::AlignVCenter);
    bar->addStretch();
    bar->addWidget(back_);
    bar->addWidget(primary_);
    column->addLayout(bar);

    // Return presses the primary button (except inside the try-it field, where it starts a new
    // line, as it does for a dictation typed into it).
    primary_->setDefault(true);
    primary_->setMinimumWidth(120);
    connect(back_, &QPushButton::clicked, this, [this] { setStep(step_ - 1); });
    connect(primary_, &QPushButton::clicked, this, &OnboardingWindow::primaryAction);
    // These connections name this window as receiver, so Qt drops them when it is destroyed, even
    // if the state and preferences live on.
    connect(&with_.state, &AppState::micGrantedChanged, this, &OnboardingWindow::refresh);
    connect(&with_.state, &AppState::speechGrantedChanged, this, &OnboardingWindow::refresh);
    connect(&with_.state, &AppState::accessibilityGrantedChanged, this, &OnboardingWindow::refresh);
    connect(&with_.state, &AppState::statusChanged, this, &OnboardingWindow::refresh);
    connect(&with_.state, &AppState::installedLanguagesChanged, this, &OnboardingWindow::refresh);
    connect(&with_.state, &AppState::scanningLanguagesChanged, this, &OnboardingWindow::refresh);
    connect(&with_.prefs, &Prefs::hotKeyChanged, this, &OnboardingWindow::refresh);
    // Fills the body texts, statuses and button label that were created empty, and selects the
    // first page.
    refresh();
}

// Needed for a window destroyed while visible: when the base destructors hide it, this class's
// hideEvent no longer runs, and the watch would keep a pointer to a dead holder.
OnboardingWindow::~OnboardingWindow() {
    with_.watch.release(this);
}

// Lays out a page for one of the steps before the try-it step. The object names are a contract:
// refresh(), stepTitle() and stepStatus() look the labels up by them, so renaming one here breaks
// those lookups.
QWidget* OnboardingWindow::makeStepPage(int step) {
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 60, 40, 20);
    column->setSpacing(12);
    auto* title =
        Style::label(OnboardingSteps::title(step), 30, QFont::Bold, Style::Tone::primary, page);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* body = Style::label(QString(), 14, QFont::Normal, Style::Tone::secondary, page);
    body->setObjectName(QStringLiteral("body"));
    column->addWidget(body);
    // Tests whether the step has a grant at all, not whether it was given: a grant that is still
    // false gets its status row too, and refresh() later fills it.
    if (OnboardingSteps::granted(step, with_.state)) {
        auto* status = new QHBoxLayout;
        status->setSpacing(6);
        auto* icon = new QLabel(page);
        icon->setObjectName(QStringLiteral("statusIcon"));
        status->addWidget(icon);
        auto* text = Style::label(QString(), 13, QFont::Normal, Style::Tone::secondary, page);
        text->setObjectName(QStringLiteral("status"));
        status->addWidget(text, 1);
        column->addSpacing(4);
        column->addLayout(status);
    }
    // Without an offer the panel is not built and bindingPanel_ stays null, which refresh() checks
    // before touching any of the binding widgets.
    if (step == 3 && with_.keyBinding)
        column->addWidget(makeBindingPanel(page));
    column->addStretch();
    return page;
}

// Requires with_.keyBinding to hold an offer, as it is dereferenced unchecked. The preview stays
// empty here until refresh() asks the offer for its text.
QWidget* OnboardingWindow::makeBindingPanel(QWidget* page) {
    const QString desktop = with_.keyBinding->desktop;
    bindingPanel_ = new QWidget(page);
    auto* column = new QVBoxLayout(bindingPanel_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(6);
    //: %1: the desktop, such as "sway" or "GNOME".
    column->addWidget(Style::label(tr("%1 shows Vesk no keys: it binds the hotkey to Vesk "
                                      "itself. Vesk adds this to its configuration:")
                                       .arg(desktop),
                                   13, QFont::Normal, Style::Tone::secondary, bindingPanel_));
    bindingPreview_ = new QPlainTextEdit(bindingPanel_);
    bindingPreview_->setReadOnly(true);
    // Keeps each configuration line on one line, as it will be written; long ones scroll sideways.
    bindingPreview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(11);
    bindingPreview_->setFont(fixed);
    bindingPreview_->setFixedHeight(96);
    bindingPreview_->setTabChangesFocus(true);
    //: %1: the desktop.
    bindingPreview_->setAccessibleName(tr("What Vesk writes for %1").arg(desktop));
    column->addWidget(bindingPreview_);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    //: %1: the desktop.
    bindButton_ = Style::button(tr("Bind the keys in %1").arg(desktop), bindingPanel_);
    //: %1: the desktop.
    bindButton_->setAccessibleName(
        tr("Write the key bindings into %1's configuration").arg(desktop));
    row->addWidget(bindButton_);
    bindingResult_ =
        Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, bindingPanel_);
    bindingResult_->setWordWrap(true);
    row->addWidget(bindingResult_, 1);
    column->addLayout(row);
    connect(bindButton_, &QPushButton::clicked, this, &OnboardingWindow::applyKeyBinding);
    return bindingPanel_;
}

// The desktop takes the bindings, and the permissions are read again at once: the step turns
// to granted when they were all the keys lacked.
void OnboardingWindow::applyKeyBinding() {
    // When applying fails without giving any lines, value(-1) returns an empty string instead of
    // reading out of bounds.
    const KeyBindingOffer::Result result = with_.keyBinding->apply();
    // The backup and file lines are for the terminal; here the outcome is what counts, and a
    // failure's reason (its last line).
    //: %1: the desktop.
    bindingResult_->setText(
        result.ok ? tr("Written into the configuration of %1.").arg(with_.keyBinding->desktop)
                  : result.lines.value(result.lines.size() - 1));
    Style::setTone(bindingResult_, result.ok ? Style::Tone::accentB : Style::Tone::secondary);
    // The outcome text is set before this point because refresh() keeps the panel visible on
    // account of it. The explicit refresh() covers the case where re-reading the permissions
    // changes no grant.
    with_.state.refreshPermissions();
    refresh();
}

// Uses the same "title" and "body" names as the other pages but has no status row, which fits
// OnboardingSteps::granted() giving no value for this step.
QWidget* OnboardingWindow::makeTryItPage() {
    auto* page = new QWidget(pages_);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 46, 40, 20);
    column->setSpacing(12);
    auto* title = Style::label(OnboardingSteps::title(OnboardingSteps::kTryIt), 30, QFont::Bold,
                               Style::Tone::primary, page);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    auto* body = Style::label(QString(), 14, QFont::Normal, Style::Tone::secondary, page);
    body->setObjectName(QStringLiteral("body"));
    column->addWidget(body);
    // A real text field: the running dictation writes into it as into any other application.
    field_ = new QPlainTextEdit(page);
    field_->setPlaceholderText(tr("Your words land here"));
    field_->setFont(Style::font(14));
    // Tab moves on to the buttons instead of inserting a tab character, so the keyboard alone can
    // leave the field.
    field_->setTabChangesFocus(true);
    field_->setAccessibleName(tr("Try-it field"));
    // A rounded border drawn around a frameless field, in the palette's colours (so a theme
    // change redraws it).
    field_->setFrameShape(QFrame::NoFrame);
    auto* border = new FieldBorder(page);
    // Exactly as tall as the field it holds, which sets its own height.
    border->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* borderLayout = new QVBoxLayout(border);
    borderLayout->setContentsMargins(6, 5, 6, 5);
    borderLayout->addWidget(field_);
    // Lets the border's rounded background show through; a filled viewport would paint its own
    // rectangle over it.
    field_->viewport()->setAutoFillBackground(false);
    column->addWidget(border);
    connect(field_, &QPlainTextEdit::textChanged, this, &OnboardingWindow::fitField);
    // textChanged has not fired for the empty field, so the starting height of three lines is set
    // by hand.
    fitField();
    dictationStatus_ = Style::label(QString(), 12, QFont::Normal, Style::Tone::secondary, page);
    column->addWidget(dictationStatus_);
    column->addStretch();
    return page;
}

// Between three and six lines tall, growing with the text; beyond that it scrolls.
void OnboardingWindow::fitField() {
    // Counts lines as displayed: a paragraph wrapped onto three lines adds 3, and an empty one, or
    // one not laid out yet, adds 1.
    const QFontMetrics metrics(field_->font());
    int lines = 0;
    for (QTextBlock block = field_->document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = qBound(3, lines, 6);
    const int frame = 2 * field_->frameWidth() + 2 * int(field_->document()->documentMargin());
    // With a line spacing of 20, no frame and a document margin of 4, four lines come to 80 + 8 +
    // 4 = 92 pixels.
    field_->setFixedHeight(lines * metrics.lineSpacing() + frame + 4);
}

// May be called on a window that is already visible: it is then centred and raised again, at the
// step where it stood.
void OnboardingWindow::present() {
    with_.watch.hold(this);
    with_.state.refreshPermissions();
    // Centred every time it is shown.
    if (const QScreen* screen = this->screen()) {
        // The available area leaves out panels and docks. On one of 1920 by 1040 at the origin,
        // the 620 by 470 window lands at (650, 285).
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

// Out-of-range steps are clamped: -1 becomes 0 and 7 becomes 4. Arriving at step 3 arms the
// hotkeys each time, also when coming back from step 4.
void OnboardingWindow::setStep(int step) {
    step_ = qBound(0, step, OnboardingSteps::kCount - 1);
    // The key step tries the keys: a desktop that binds them through its portal says only once
    // asked whether it does.
    if (step_ == 3 && with_.armHotKeys)
        with_.armHotKeys();
    refresh();
}

void OnboardingWindow::primaryAction() {
    AppState& state = with_.state;
    Permissions& permissions = with_.permissions;
    // A permission answer may arrive after the window is gone; the guarded pointer turns null
    // then, and the callbacks return before touching it. `permissions` is captured by reference,
    // so it must outlive a pending request.
    QPointer<OnboardingWindow> self(this);
    switch (step_) {
    case 0:
        setStep(1);
        return;
    case 1:
        // A grant already in the state advances at once, without asking the desktop again.
        if (state.micGranted()) {
            setStep(2);
            return;
        }
        permissions.requestMicrophone([self, &permissions](bool granted) {
            if (!self)
                return;
            // A refusal leaves the step where it is and opens the settings, where the user can
            // change the answer.
            if (granted)
                self->setStep(2);
            else
                permissions.openMicrophoneSettings();
        });
        return;
    case 2:
        if (state.speechGranted()) {
            setStep(3);
            return;
        }
        permissions.requestSpeech([self, &permissions](bool granted) {
            if (!self)
                return;
            if (granted)
                self->setStep(3);
            else
                permissions.openSpeechSettings();
        });
        return;
    case 3:
        // The press that requests accessibility never advances. Once the state reports the grant,
        // refresh() relabels the button "Next" and a further press comes through here.
        if (state.accessibilityGranted()) {
            if (with_.armHotKeys)
                with_.armHotKeys();
            setStep(4);
            return;
        }
        // The watcher turns the step to "Accessibility granted." once the desktop allows it.
        permissions.requestAccessibility();
        return;
    case 4:
        // Completion is recorded before the window closes. with_ is still read after close(),
        // which works because closing only hides the dialog; setting Qt::WA_DeleteOnClose would
        // break this.
        with_.prefs.setOnboardingComplete(true);
        if (with_.armHotKeys)
            with_.armHotKeys();
        close();
        with_.hub.show(HubSection::home);
        return;
    }
}

// Reads the label on the page shown, so it gives the text as displayed; it relies on every page
// having a "title" label.
QString OnboardingWindow::stepTitle() const {
    return pages_->currentWidget()->findChild<QLabel*>(QStringLiteral("title"))->text();
}

QString OnboardingWindow::stepStatus() const {
    // The first and last pages have no such label, and an empty string is returned for them.
    const auto* status = pages_->currentWidget()->findChild<QLabel*>(QStringLiteral("status"));
    return status ? status->text() : QString();
}

// Safe to repeat, since it derives everything from the current state and step. All pages are
// updated, not just the visible one, so a page is already right when it comes up.
void OnboardingWindow::refresh() {
    const HotKeyChoice key = with_.prefs.hotKey();
    // The sound server is asked only while the microphone step shows.
    if (step_ == 1 && with_.state.micGranted() && with_.microphoneName)
        microphone_ = with_.microphoneName();
    // An empty language list counts as an answer only once scanning has ended. The microphone's
    // name is the one last fetched, and the status falls back to plain "Microphone granted." when
    // there is none.
    const OnboardingSteps::Found found{.microphone = microphone_,
                                       .languages = with_.state.installedLanguages(),
                                       .languagesKnown = !with_.state.scanningLanguages()};
    for (int step = 0; step < OnboardingSteps::kCount; ++step) {
        QWidget* page = pages_->widget(step);
        page->findChild<QLabel*>(QStringLiteral("body"))->setText(OnboardingSteps::body(step, key));
        const std::optional<bool> granted = OnboardingSteps::granted(step, with_.state);
        // Mirrors the test in makeStepPage(): the status label and icon below exist only for steps
        // with a grant. Whether granted() gives a value must therefore depend on the step alone,
        // never on the state.
        if (!granted)
            continue;
        auto* text = page->findChild<QLabel*>(QStringLiteral("status"));
        auto* icon = page->findChild<QLabel*>(QStringLiteral("statusIcon"));
        text->setText(*granted ? OnboardingSteps::grantedText(step, found) : tr("Not granted yet"));
        Style::setTone(text, *granted ? Style::Tone::accentB : Style::Tone::secondary);
        icon->setPixmap(statusIcon(
            *granted ? Brand::accentB() : palette().color(QPalette::PlaceholderText), *granted));
    }
    if (bindingPanel_) {
        // Hidden once accessibility is granted, unless a result is displayed: otherwise a
        // successful binding would make its own confirmation vanish.
        bindingPanel_->setVisible(!with_.state.accessibilityGranted() ||
                                  !bindingResult_->text().isEmpty());
        const QString preview = with_.keyBinding->preview();
        // Setting the same text again would throw away the reader's selection and scroll position
        // on every refresh.
        if (bindingPreview_->toPlainText() != preview)
            bindingPreview_->setPlainText(preview);
    }
    dictationStatus_->setText(with_.state.status());
    pages_->setCurrentIndex(step_);
    dots_->setCurrent(step_);
    back_->setVisible(step_ >= 1);
    // Steps without a grant pass true, which primaryTitle() ignores for them.
    primary_->setText(OnboardingSteps::primaryTitle(
        step_, OnboardingSteps::granted(step_, with_.state).value_or(true)));
}

void OnboardingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Style::paneBackground(palette()));
}

// Takes the hold here as well as in present(), so a window shown by a plain show() is watched too.
void OnboardingWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    with_.watch.hold(this);
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    with_.watch.release(this);
}

} // namespace vesk

#include "ui/dictionary/EntryRow.h"

#include "dictionary/WordDictionary.h"
#include "ui/brand/Brand.h"
#include "ui/style/LineLimitedLabel.h"
#include "ui/style/Style.h"
#include "ui/style/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

constexpr int kSpokenWidth = 150;
// The icon buttons are 22 pixels high and the texts' first line about 16: the texts move down to
// the buttons' middle.
constexpr int kTextDrop = 3;

QToolButton* iconButton(const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolTip(help);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    // Borderless, also while checked; a soft background under the pointer and a highlight ring
    // while it has the keyboard focus.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid transparent; border-radius: 6px; "
                       "padding: 2px; background: transparent; }"
                       "QToolButton:hover { background: rgba(128, 128, 128, 40); }"
                       "QToolButton:focus { border-color: palette(highlight); }"));
    return button;
}

} // namespace

EntryRow::EntryRow(const DictionaryEntry& entry, WordDictionary& dictionary, QWidget* parent)
    : Card(0.04, 10, parent) {
    // Made in reading order, which is the order screen readers go through them.
    star_ = iconButton(tr("Keep at the top"), this);
    spoken_ = new LineLimitedLabel(0, this);
    auto* arrow =
        Style::label(QStringLiteral("→"), 10, QFont::Normal, Style::Tone::secondary, this, false);
    written_ = new LineLimitedLabel(1, this);
    badgeHolder_ = new QWidget(this);
    badge_ =
        Style::label(tr("snippet"), 10, QFont::DemiBold, Style::Tone::primary, badgeHolder_, false);
    delete_ = iconButton(tr("Delete"), this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    // Checkable, so a screen reader says whether the entry is kept at the top.
    star_->setCheckable(true);
    row->addWidget(star_, 0, Qt::AlignTop);

    spoken_->setFont(Style::font(13, QFont::Medium));
    spoken_->setFixedWidth(kSpokenWidth);
    spoken_->setContentsMargins(0, kTextDrop, 0, 0);
    Style::setTone(spoken_, Style::Tone::primary);
    row->addWidget(spoken_, 0, Qt::AlignTop);

    arrow->setAccessibleName(tr("written as"));
    // The smaller arrow sits on the middle of the texts' first line.
    arrow->setContentsMargins(0, kTextDrop + 3, 0, 0);
    row->addWidget(arrow, 0, Qt::AlignTop);

    written_->setFont(Style::font(13));
    written_->setContentsMargins(0, kTextDrop, 0, 0);
    Style::setTone(written_, Style::Tone::primary);
    row->addWidget(written_, 0, Qt::AlignTop);

    // A capsule of the second accent at 18 %.
    badge_->setContentsMargins(6, 2, 6, 2);
    const QColor fill = Brand::accentB();
    badge_->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 46); border-radius: %4px;")
                              .arg(fill.red())
                              .arg(fill.green())
                              .arg(fill.blue())
                              .arg(badge_->sizeHint().height() / 2));
    auto* badgeDrop = new QVBoxLayout(badgeHolder_);
    badgeDrop->setContentsMargins(0, kTextDrop + 1, 0, 0);
    badgeDrop->addWidget(badge_);
    row->addWidget(badgeHolder_, 0, Qt::AlignTop);
    row->addStretch(1);
    row->addWidget(delete_, 0, Qt::AlignTop);

    // The row may be rebuilt or deleted by what the buttons change: they act on the entry as it
    // is when pressed. The star follows its check state, which a click, the space bar and a
    // screen reader's toggle action all change; showing the entry's own star changes nothing.
    connect(star_, &QToolButton::toggled, this, [this, &dictionary](bool starred) {
        if (starred != entry_.starred)
            dictionary.toggleStar(entry_);
    });
    connect(delete_, &QToolButton::clicked, this,
            [this, &dictionary] { dictionary.remove(entry_); });
    setEntry(entry);
}

void EntryRow::setEntry(const DictionaryEntry& entry) {
    entry_ = entry;
    spoken_->setText(entry.spoken);
    written_->setText(entry.written);
    written_->setMaxLines(entry.isSnippet ? 3 : 1);
    badgeHolder_->setVisible(entry.isSnippet);
    star_->setChecked(entry.starred);
    star_->setAccessibleName(tr("Keep “%1” at the top").arg(entry.spoken));
    delete_->setAccessibleName(tr("Delete “%1”").arg(entry.spoken));
    paintIcons();
}

QString EntryRow::starSymbol() const {
    return Symbols::name(entry_.starred ? Symbols::Symbol::starFill : Symbols::Symbol::star);
}

QColor EntryRow::starColour() const {
    return entry_.starred ? Brand::accentA() : palette().color(QPalette::PlaceholderText);
}

void EntryRow::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintIcons();
}

void EntryRow::paintIcons() {
    star_->setIcon(Symbols::icon(entry_.starred ? Symbols::Symbol::starFill : Symbols::Symbol::star,
                                 starColour()));
    delete_->setIcon(Symbols::icon(Symbols::Symbol::trash, palette().color(QPalette::WindowText)));
}

} // namespace vesk

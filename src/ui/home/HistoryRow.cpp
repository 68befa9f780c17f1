#include "ui/home/HistoryRow.h"

#include "history/HistoryStore.h"
#include "ui/brand/Brand.h"
#include "ui/style/Style.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Small line drawings in the text colour, so the buttons look the same under every icon theme.
QIcon drawnIcon(const QColor& ink, bool trash) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (trash) {
        painter.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        painter.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 2.5));
        painter.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
        painter.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 4.5));
        painter.drawRoundedRect(QRectF(4.5, 4.5, 7, 9), 1.2, 1.2);
        painter.drawLine(QPointF(7, 7), QPointF(7, 11));
        painter.drawLine(QPointF(9, 7), QPointF(9, 11));
    } else {
        painter.drawRoundedRect(QRectF(2.5, 2.5, 8, 9), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(5.5, 5, 8, 9), 1.5, 1.5);
    }
    return QIcon(pixmap);
}

} // namespace

HistoryRow::HistoryRow(const HistoryItem& item, HistoryStore& history, QWidget* parent)
    : Card(0.04, 10, parent), item_(item), copy_(new QToolButton(this)),
      delete_(new QToolButton(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* text = Style::label(item.text, 13, QFont::Normal, Style::Tone::primary, this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(text);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(6);
    meta->addWidget(
        Style::label(dateText(item), 11, QFont::Normal, Style::Tone::secondary, this, false));
    if (item.targetLanguage) {
        badge_ = Style::label(item.targetLanguage->toUpper(), 10, QFont::DemiBold,
                              Style::Tone::accentB, this, false);
        badge_->setContentsMargins(5, 1, 5, 1);
        // A capsule of the accent at 14 %.
        const QColor fill = Brand::accentB();
        badge_->setStyleSheet(
            QStringLiteral("background: rgba(%1, %2, %3, 36); border-radius: 7px;")
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue()));
        meta->addWidget(badge_);
    }
    meta->addStretch();
    lines->addLayout(meta);
    row->addLayout(lines, 1);

    copy_->setToolTip(tr("Copy"));
    delete_->setToolTip(tr("Delete"));
    for (QToolButton* button : {copy_, delete_}) {
        button->setAccessibleName(button->toolTip());
        // Which transcript the button acts on, for a screen reader.
        button->setAccessibleDescription(item.text);
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        // Transparent rather than hidden while not wanted: the row keeps its size, and Tab and a
        // screen reader still find the buttons.
        button->setGraphicsEffect(new QGraphicsOpacityEffect(button));
        button->installEventFilter(this);
        row->addWidget(button, 0, Qt::AlignTop);
    }
    paintIcons();
    showActions();

    connect(copy_, &QToolButton::clicked, this, [this] {
        // A plain-text copy replaces whatever the clipboard held.
        QGuiApplication::clipboard()->setText(item_.text);
    });
    // The list rebuilt after the removal deletes this row later, once the click is over.
    connect(delete_, &QToolButton::clicked, this, [this, &history] { history.remove(item_); });
}

QString HistoryRow::dateText(const HistoryItem& item, const QLocale& locale) {
    const QDateTime local = item.dateTime().toLocalTime();
    // Qt has no medium date: the month abbreviated, in the order of the locale's short dates
    // (day first, or month first as in the United States); where the year comes first, as in
    // Japanese, the short date itself, since a name of the month does not read there.
    const QString order = locale.dateFormat(QLocale::ShortFormat);
    const QString date = order.startsWith(QLatin1Char('y'))   ? order
                         : order.startsWith(QLatin1Char('d')) ? QStringLiteral("d MMM yyyy")
                                                              : QStringLiteral("MMM d, yyyy");
    // The locale's short time, without seconds where a locale's short form has them. Qt's "AP"
    // writes "a. m." upper case; "ap" keeps the locale's own lower case.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    if (locale.amText() == locale.amText().toLower())
        time.replace(QStringLiteral("AP"), QStringLiteral("ap"));
    return locale.toString(local.date(), date) + QStringLiteral(", ") +
           locale.toString(local.time(), time);
}

void HistoryRow::enterEvent(QEnterEvent* event) {
    Card::enterEvent(event);
    setHovering(true);
}

void HistoryRow::leaveEvent(QEvent* event) {
    Card::leaveEvent(event);
    setHovering(false);
}

void HistoryRow::changeEvent(QEvent* event) {
    Card::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintIcons();
}

bool HistoryRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        focused_ = event->type() == QEvent::FocusIn;
        showActions();
    }
    return Card::eventFilter(watched, event);
}

bool HistoryRow::showsActions() const {
    return hovering_ || focused_;
}

void HistoryRow::setHovering(bool hovering) {
    hovering_ = hovering;
    showActions();
}

void HistoryRow::showActions() {
    const qreal opacity = showsActions() ? 1.0 : 0.0;
    for (QToolButton* button : {copy_, delete_})
        static_cast<QGraphicsOpacityEffect*>(button->graphicsEffect())->setOpacity(opacity);
}

void HistoryRow::paintIcons() {
    const QColor ink = palette().color(QPalette::WindowText);
    copy_->setIcon(drawnIcon(ink, false));
    delete_->setIcon(drawnIcon(ink, true));
}

} // namespace vesk

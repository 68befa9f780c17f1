/*
 * Turns widgets and images into PNG files named after shot, theme and language, and counts how
 * many were saved or failed. The constructor prepares the folder and the application style;
 * setTheme() then swaps the application palette and remembers the theme, which both backdrop() and
 * the file names read. The widget overloads grab the widget and end in the image overload of
 * write(), the one place that saves and counts.
 */
#include "ShotWriter.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>
#include <QWidget>

namespace vesk {

namespace {

QPalette darkPalette() {
    QPalette palette;
    const QColor window(40, 41, 45);
    const QColor base(30, 31, 34);
    const QColor text(232, 232, 234);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(47, 123, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(140, 140, 145));
    palette.setColor(QPalette::Light, QColor(70, 71, 76));
    palette.setColor(QPalette::Midlight, QColor(55, 56, 60));
    palette.setColor(QPalette::Mid, QColor(35, 36, 40));
    palette.setColor(QPalette::Dark, QColor(20, 20, 22));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(120, 120, 125));
    // Disabled text is drawn etched with the light colour: on a dark window that shows as a
    // second, offset copy of the text.
    palette.setColor(QPalette::Disabled, QPalette::Light, window);
    return palette;
}

} // namespace

ShotWriter::ShotWriter(QString folder) : folder_(std::move(folder)) {
    // Makes missing parent folders too. The result is not checked here: without the folder, each
    // save fails and is counted in failed_.
    QDir().mkpath(folder_);
    // Needs a living QApplication, which takes ownership of the style. setTheme() later asks this
    // style for the light palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void ShotWriter::setTheme(Theme theme) {
    theme_ = theme;
    QApplication::setPalette(theme == Theme::dark ? darkPalette()
                                                  : QApplication::style()->standardPalette());
}

QString ShotWriter::themeName() const {
    return theme_ == Theme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

QImage ShotWriter::backdrop(QSize size) const {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const bool dark = theme_ == Theme::dark;
    image.fill(dark ? QColor(34, 36, 41) : QColor(236, 237, 240));
    QPainter painter(&image);
    // A few lines of "text" from a window behind, so contrast and edges can be judged.
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark ? QColor(70, 73, 80) : QColor(196, 199, 206));
    // The bars vary in length by a fixed formula, so each run draws the same picture: y = 10 gives
    // the image width less 30, y = 26 the width less 82.
    for (int y = 10; y + 6 < size.height(); y += 16) {
        const int width = size.width() - 20 - (y * 37) % 90;
        painter.drawRoundedRect(QRect(10, y, width, 6), 3, 3);
    }
    return image;
}

bool ShotWriter::write(const QString& name, const QImage& image) {
    // One arg() call fills all four places in a single pass, so a "%1" inside the folder or name
    // stays as it is.
    const QString path =
        QStringLiteral("%1/%2-%3-%4.png").arg(folder_, name, themeName(), language_);
    const bool ok = !image.isNull() && image.save(path);
    QTextStream(ok ? stdout : stderr) << (ok ? "wrote " : "could not write ") << path << "\n";
    ok ? ++written_ : ++failed_;
    return ok;
}

bool ShotWriter::write(const QString& name, QWidget& widget) {
    return write(name, widget.grab().toImage());
}

bool ShotWriter::writeOver(const QString& name, QWidget& widget, int margin) {
    const QPixmap shot = widget.grab();
    const qreal ratio = shot.devicePixelRatio();
    // With margin 24 at ratio 2, a 300x200 widget is grabbed as 600x400 pixels; the logical size
    // becomes 348x248 and the image 696x496 pixels.
    const QSize logical = shot.deviceIndependentSize().toSize() + QSize(2 * margin, 2 * margin);
    QImage image = backdrop(logical).scaled(logical * ratio);
    // Set before the painter opens, so the margin counts in logical pixels and the shot keeps its
    // full resolution.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.drawPixmap(QPoint(margin, margin), shot);
    painter.end();
    return write(name, image);
}

} // namespace vesk

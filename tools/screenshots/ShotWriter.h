#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace vesk {

// Writes the screenshots of Vesk's windows as PNG files into one folder, once per theme. Each
// window's shots live in a file of their own (BarShots.cpp, TrayShots.cpp, ...) with a function
// `void renderXShots(ShotWriter&)` that main() calls for each theme.
class ShotWriter {
  public:
    enum class Theme { light, dark };

    explicit ShotWriter(QString folder);

    // Switches the application to the theme's palette (Fusion style, so it looks the same on
    // every machine); the desktop behind the windows follows.
    void setTheme(Theme theme);
    Theme theme() const { return theme_; }
    QString themeName() const;

    // What lies behind a floating window: a calm stand-in for a desktop of the theme.
    QImage backdrop(QSize size) const;

    // The language the windows are drawn in ("en", "es"), the last part of each file's name.
    void setLanguage(QString language) { language_ = std::move(language); }
    QString language() const { return language_; }

    // Writes `image` as NAME-THEME-LANGUAGE.png; false (and a message) when it could not.
    bool write(const QString& name, const QImage& image);
    // The widget as it draws itself now.
    bool write(const QString& name, QWidget& widget);
    // The widget over the theme's backdrop, with `margin` pixels of it all around.
    bool writeOver(const QString& name, QWidget& widget, int margin = 24);

    int written() const { return written_; }
    int failed() const { return failed_; }

  private:
    QString folder_;
    Theme theme_ = Theme::light;
    QString language_ = QStringLiteral("en");
    int written_ = 0;
    int failed_ = 0;
};

} // namespace vesk

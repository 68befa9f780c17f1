#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>

// A window of real text fields in another process (tests/integration/insert/targets), driven
// over its standard input. Positions count code points.
class TextTarget {
  public:
    enum class Toolkit { gtk, qt };
    explicit TextTarget(Toolkit toolkit);
    ~TextTarget();

    // Started, showing its window, registered on the accessibility bus.
    bool ready() const { return window_ != 0; }
    quint64 window() const { return window_; }
    qint64 pid() const { return process_.processId(); }

    void set(const QString& field, const QString& text);
    void select(const QString& field, int start, int end);
    void caret(const QString& field, int position);
    // Gives the field the keyboard focus and its window the input focus (from the X server, or
    // on the Wayland test desktops from sway, KWin or GNOME Shell); true once it has.
    bool focus(const QString& field);
    // Whether the field has the keyboard focus and its window the input focus.
    bool hasFocus(const QString& field);
    QString value(const QString& field);
    int position(const QString& field);
    // The field's value once it equals `expected`, or its last value after a few seconds: typed
    // and pasted text arrives after the keys were sent.
    QString valueOnceEqual(const QString& field, const QString& expected);

    // The clipboard as another application sees it: "clip FORMAT=HEX ..." ("clip" when empty).
    static QString clipboard();
    // Copies (as the Qt target) a text with HTML and a private binary format.
    void copyRichText();
    void copy(const QString& text);
    // (GTK) The window swallows the key presses that type `character` from now on (none when
    // empty), as a desktop that drops keys leaves a field.
    void dropKeysOf(const QString& character);

  private:
    QString ask(const QString& line);
    bool focusOnSway(const QString& field);
    bool focusOnWaylandDesktop(const QString& field);

    QProcess process_;
    quint64 window_ = 0;
};

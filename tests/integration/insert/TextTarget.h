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
    // on the Wayland test desktop from sway); true once it has.
    bool focus(const QString& field);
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

  private:
    QString ask(const QString& line);
    bool focusOnSway(const QString& field);

    QProcess process_;
    quint64 window_ = 0;
};

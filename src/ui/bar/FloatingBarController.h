#pragma once

#include <QObject>
#include <QPoint>
#include <memory>

class QMenu;

namespace vesk {

class AppState;
class DesktopSettings;
class FloatingBar;
class FloatingWindows;
class Prefs;

// Owns the floating bar: makes it on the first show, places it where the user left it (or at
// the bottom centre of the screen when that place is gone), remembers where it is dragged, and
// shows or hides it as dictations and the "always show" preference ask. Main thread only.
class FloatingBarController : public QObject {
    Q_OBJECT
  public:
    FloatingBarController(AppState& state, Prefs& prefs, DesktopSettings& desktop,
                          FloatingWindows& windows, QObject* parent = nullptr);
    ~FloatingBarController() override;

    // A dictation wants the bar (true) or is done with it (false); it stays while the user keeps
    // it always shown, or while it must stay for its menu.
    void dictationWantsBar(bool wanted);
    // Keeps the bar up whatever the dictation does: on desktops without a tray its right-click
    // menu is Vesk's only menu.
    void setKeepShown(bool keep);
    // The menu the bar's right click opens.
    void setMenu(QMenu* menu);

    // Creates the bar if needed, places it and brings it up without taking the focus.
    void show();
    void hide();

    // The bar, once it exists.
    FloatingBar* bar() const { return bar_.get(); }
    bool shown() const;

  private:
    void follow();
    QPoint preferredOrigin() const;

    AppState& state_;
    Prefs& prefs_;
    DesktopSettings& desktop_;
    FloatingWindows& windows_;
    QMenu* menu_ = nullptr;
    std::unique_ptr<FloatingBar> bar_;
    bool dictationWants_ = false;
    bool keepShown_ = false;
};

} // namespace vesk

#pragma once

#include <QObject>
#include <QString>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwp_virtual_keyboard_manager_v1;
struct zwlr_data_control_manager_v1;
class QSocketNotifier;

namespace vesk {

// Vesk's own connection to the Wayland compositor of $WAYLAND_DISPLAY (apart from Qt's, which
// may run on X11 or not at all), with the seat and the wlroots managers it needs to type and to
// use the clipboard from the background. Events are dispatched from the Qt event loop. Main
// thread.
class WaylandSeat : public QObject {
    Q_OBJECT
  public:
    explicit WaylandSeat(QObject* parent = nullptr);
    ~WaylandSeat() override;

    // Connected, with a seat.
    bool connected() const { return seat_ && problem_.isEmpty(); }
    // Why not connected, for messages; empty when connected.
    QString problem() const { return problem_; }

    wl_display* display() const { return display_; }
    wl_seat* seat() const { return seat_; }
    // The seat has a keyboard now. Asking a seat without one for its keyboard is allowed, but
    // a headless GNOME Shell (Mutter 43) crashes on it: it has no keymap to send.
    bool hasKeyboard() const;
    // Null when the compositor does not offer the protocol (GNOME, KDE without it).
    zwp_virtual_keyboard_manager_v1* virtualKeyboards() const { return virtualKeyboards_; }
    zwlr_data_control_manager_v1* dataControl() const { return dataControl_; }

    // Sends what is queued and waits until the compositor has handled it, dispatching the
    // events that came meanwhile. False when the connection broke.
    bool roundtrip();
    // Sends what is queued without waiting.
    void flush();

    // Whether a Wayland compositor is named in the environment.
    static bool sessionHasWayland();

  private:
    static void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version);
    static void onGlobalRemove(void* data, wl_registry* registry, uint32_t name);
    static void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    void dispatch();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    uint32_t capabilities_ = 0;
    zwp_virtual_keyboard_manager_v1* virtualKeyboards_ = nullptr;
    zwlr_data_control_manager_v1* dataControl_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QString problem_;
};

} // namespace vesk

#pragma once

#include "linux/PasteClipboard.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <chrono>

struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;
struct zwlr_data_control_source_v1;

namespace vesk {

class WaylandSeat;

// The clipboard of a Wayland desktop through the wlroots data-control protocol
// (zwlr_data_control_manager_v1: sway, Hyprland, KDE Plasma and other wlroots desktops), which
// lets a program without a focused window read and set the clipboard. What Vesk puts there it
// serves itself, from the Qt event loop, until something else is copied. Main thread.
class WaylandClipboard final : public QObject, public PasteClipboard {
    Q_OBJECT
  public:
    // How long one format of another program's clipboard may take to arrive.
    static constexpr std::chrono::milliseconds kReadPatience{1000};

    explicit WaylandClipboard(WaylandSeat& seat, QObject* parent = nullptr);
    ~WaylandClipboard() override;

    QString problem() const override;
    std::unique_ptr<QMimeData> copy() override;
    void set(QMimeData* data) override;
    bool holds(const QMimeData* data) const override;

  private:
    static void onDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*);
    static void onSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*);
    static void onFinished(void* data, zwlr_data_control_device_v1*);
    static void onPrimarySelection(void* data, zwlr_data_control_device_v1*,
                                   zwlr_data_control_offer_v1*);
    static void onOffer(void* data, zwlr_data_control_offer_v1*, const char* mimeType);
    static void onSend(void* data, zwlr_data_control_source_v1*, const char* mimeType, int fd);
    static void onCancelled(void* data, zwlr_data_control_source_v1*);

    QByteArray receive(const QString& mimeType, std::chrono::steady_clock::time_point deadline);
    void dropSource();

    WaylandSeat& seat_;
    zwlr_data_control_device_v1* device_ = nullptr;
    // Offers announced, with their formats; the current selection is one of them.
    QHash<zwlr_data_control_offer_v1*, QStringList> offers_;
    zwlr_data_control_offer_v1* selection_ = nullptr;
    // What Vesk offers on the clipboard now, while it is there.
    zwlr_data_control_source_v1* source_ = nullptr;
    std::unique_ptr<QMimeData> served_;
};

} // namespace vesk

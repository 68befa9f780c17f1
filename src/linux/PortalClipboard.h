#pragma once

#include "linux/PasteClipboard.h"

#include <QDBusMessage>
#include <QObject>
#include <QStringList>

#include <chrono>
#include <memory>

namespace vesk {

class RemoteDesktopKeyboard;

// The desktop's clipboard through its portal (org.freedesktop.portal.Clipboard), inside the
// RemoteDesktop session that types: GNOME's way to let a program without a focused window read
// and set the clipboard. The session must ask for it before it starts, so this clipboard is made
// before anything is typed; the desktop's one dialog then covers both. What Vesk puts there it
// serves itself, from the Qt event loop, until something else is copied. Main thread.
class PortalClipboard final : public QObject, public PasteClipboard {
    Q_OBJECT
  public:
    // How long one format of another program's clipboard may take to arrive.
    static constexpr std::chrono::milliseconds kReadPatience{1000};

    // Whether the desktop's portal has a clipboard to offer (its version), asked on the
    // session's bus.
    static bool offered(RemoteDesktopKeyboard& session);

    explicit PortalClipboard(RemoteDesktopKeyboard& session, QObject* parent = nullptr);
    ~PortalClipboard() override;

    QString problem() const override;
    std::unique_ptr<QMimeData> copy() override;
    void set(QMimeData* data) override;
    bool holds(const QMimeData* data) const override;

  private slots:
    void onOwnerChanged(const QDBusMessage& message);
    void onTransfer(const QDBusMessage& message);

  private:
    bool started();
    // Lets the signals the desktop sent so far arrive.
    void catchUp() const;
    QByteArray receive(const QString& format, std::chrono::steady_clock::time_point deadline);

    RemoteDesktopKeyboard& session_;
    // The formats on the clipboard, as the desktop last told.
    QStringList formats_;
    bool owner_ = false;
    // What Vesk offers on the clipboard now, while it is there.
    std::unique_ptr<QMimeData> served_;
};

} // namespace vesk

#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace vesk {

// Where an object lives on the accessibility bus: its application's bus name and its path.
struct AtspiAddress {
    QByteArray bus;
    QByteArray path;

    // AT-SPI's way of saying "no object".
    bool isNull() const;
    friend bool operator==(const AtspiAddress&, const AtspiAddress&) = default;
};

struct AtspiReplyFree {
    void operator()(GVariant* reply) const;
};
// The reply of a call, a tuple; null when the call failed.
using AtspiReply = std::unique_ptr<GVariant, AtspiReplyFree>;

// Vesk's connection to the accessibility bus, made when first needed and made again when the bus
// went away: the bus's launcher can restart under a running Vesk, and every call after that
// goes to the new bus. On each bus it listens to the applications' focus events and tells the
// registry so (toolkits send only the events someone listens to). Replaces libatspi, which
// keeps its first connection and the applications it saw on it for the life of the process.
// Main thread; the events arrive through the GLib main loop that Qt runs.
class AtspiBus {
  public:
    // An object took the keyboard focus (true) or lost it.
    using FocusListener = std::function<void(const AtspiAddress& object, bool focused)>;

    // No call to an application may hold Vesk up longer than this: a hung application would
    // freeze dictation.
    static constexpr int kCallTimeoutMs = 1500;

    explicit AtspiBus(FocusListener onFocus = {});
    ~AtspiBus();
    AtspiBus(const AtspiBus&) = delete;
    AtspiBus& operator=(const AtspiBus&) = delete;

    // Whether a connection is open, connecting to the bus first when there is none.
    bool connect();
    // Counts the connections made: objects and bus names of an earlier one mean nothing on
    // the current bus.
    std::uint64_t generation() const { return generation_; }

    // Calls `method` of `interface` on `object` with `parameters` (a tuple, floating
    // references are taken) and expects a reply of type `replyType`.
    AtspiReply call(const AtspiAddress& object, const char* interface, const char* method,
                    GVariant* parameters, const char* replyType);
    // The process behind bus name `bus`; 0 when it is unknown.
    qint64 processOf(const QByteArray& bus);

  private:
    void disconnect();
    static void onStateChanged(GDBusConnection*, const char* sender, const char* path,
                               const char* interface, const char* signal, GVariant* parameters,
                               void* self);

    FocusListener onFocus_;
    GDBusConnection* connection_ = nullptr;
    unsigned subscription_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace vesk

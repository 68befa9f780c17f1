#pragma once

#include "linux/AtspiBus.h"

#include <QHash>
#include <QString>

#include <atspi/atspi-constants.h>

#include <optional>
#include <utility>
#include <vector>

namespace vesk {

// The states of an object, as a set of AtspiStateType.
class AtspiStates {
  public:
    explicit AtspiStates(std::uint64_t bits = 0) : bits_(bits) {}
    // What an object that does not answer is taken for.
    static AtspiStates gone() { return AtspiStates(std::uint64_t(1) << ATSPI_STATE_DEFUNCT); }
    bool has(AtspiStateType state) const { return bits_ & (std::uint64_t(1) << state); }

  private:
    std::uint64_t bits_;
};

// One object on the accessibility bus and the questions Vesk asks it: as an accessible, as text,
// as editable text. Each question is one call to its application; a question that fails (the
// object is gone, the application hangs) is answered with nothing.
class AtspiAccessible {
  public:
    AtspiAccessible(AtspiBus& bus, AtspiAddress address)
        : bus_(&bus), address_(std::move(address)) {}

    const AtspiAddress& address() const { return address_; }

    // The desktop: its children are the applications.
    static AtspiAccessible desktop(AtspiBus& bus);

    std::optional<AtspiRole> role();
    AtspiStates states();
    std::vector<AtspiAccessible> children();
    std::optional<int> childCount();
    std::optional<AtspiAccessible> childAt(int index);
    QHash<QString, QString> attributes();
    // Its accessible name; empty when it has none or does not answer.
    QString name();
    // The process of the object's application; 0 when unknown.
    qint64 processId();
    // The name of the toolkit its application is made with ("GTK", "Qt", ...), as it says it.
    QString toolkitName();
    // Whether it offers the interface named `interface` (e.g. "org.a11y.atspi.Text").
    bool implements(const char* interface);

    // Its text (offsets as its toolkit counts them; `end` -1 means to the end).
    std::optional<QString> text(int start, int end);
    std::optional<int> characterCount();
    std::optional<int> caret();
    std::optional<int> selectionCount();
    std::optional<std::pair<int, int>> selection(int index);
    bool setSelection(int index, int start, int end);
    bool addSelection(int start, int end);
    bool setCaret(int offset);

    // Editing; `length` is what the toolkit takes for the length of `text`.
    bool insertText(int at, const QString& text, int length);
    bool deleteText(int start, int end);
    bool setTextContents(const QString& text);

  private:
    AtspiReply call(const char* interface, const char* method, GVariant* parameters,
                    const char* replyType);
    std::optional<int> intProperty(const char* interface, const char* name);
    // A string property of the object at `at`; empty when absent or of another type.
    QString stringProperty(const AtspiAddress& at, const char* interface, const char* name);
    bool answersTrue(const char* interface, const char* method, GVariant* parameters);

    AtspiBus* bus_;
    AtspiAddress address_;
};

} // namespace vesk

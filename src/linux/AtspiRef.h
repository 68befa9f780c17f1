#pragma once

// AT-SPI and GLib headers use "signals" as a name, which Qt defines as a macro: include this
// before any Qt header.
#include <atspi/atspi.h>

#include <QString>
#include <memory>

namespace vesk {

struct GObjectUnref {
    void operator()(void* object) const {
        if (object)
            g_object_unref(object);
    }
};

// One reference to an AT-SPI object (an accessible, or one of its interfaces), dropped when it
// goes out of scope.
template <typename T> using AtspiRef = std::unique_ptr<T, GObjectUnref>;

// Drops an error an AT-SPI call reported and says whether there was one.
inline bool failed(GError*& error) {
    if (!error)
        return false;
    g_clear_error(&error);
    return true;
}

// Takes ownership of a string AT-SPI returned.
inline QString takeString(gchar* text) {
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

} // namespace vesk

/*
 * Copies, replaces and recognises the system clipboard's contents through Qt. Each method fetches
 * the clipboard anew through one helper, which yields null without a GUI application, and turns
 * that null into a result of its own: a problem text, an empty copy, a deleted argument or false.
 */
#include "linux/QtPasteClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace vesk {

namespace {

// The cast gives null when there is no application object or only a plain QCoreApplication, so
// QGuiApplication::clipboard() is not called then.
QClipboard* systemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

// Names the X selection protocol itself answers; Qt lists them among another owner's formats.
constexpr const char* kSelectionProtocol[] = {"TARGETS",          "MULTIPLE",       "TIMESTAMP",
                                              "SAVE_TARGETS",     "DELETE",         "INCR",
                                              "INSERT_SELECTION", "INSERT_PROPERTY"};

bool isSelectionProtocol(const QString& format) {
    for (const char* target : kSelectionProtocol) {
        if (format == QLatin1String(target))
            return true;
    }
    return false;
}

} // namespace

QString QtPasteClipboard::problem() const {
    return systemClipboard() ? QString()
                             : QStringLiteral("no clipboard: Vesk runs without a display");
}

std::unique_ptr<QMimeData> QtPasteClipboard::copy() {
    auto copy = std::make_unique<QMimeData>();
    QClipboard* clipboard = systemClipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data)
        return copy;
    for (const QString& format : data->formats()) {
        if (isSelectionProtocol(format))
            continue;
        const QByteArray bytes = data->data(format);
        // A format that cannot be read comes back empty: leave it out rather than offer it empty.
        if (!bytes.isEmpty())
            copy->setData(format, bytes);
    }
    return copy;
}

// Takes ownership of data on both paths: the clipboard gets it, or it is deleted here when there
// is none. Null empties the clipboard.
void QtPasteClipboard::set(QMimeData* data) {
    QClipboard* clipboard = systemClipboard();
    if (!clipboard) {
        delete data;
        return;
    }
    if (data)
        clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        clipboard->clear(QClipboard::Clipboard);
}

// Compares the object, not its contents: equal text copied by another program does not count as
// ours.
bool QtPasteClipboard::holds(const QMimeData* data) const {
    QClipboard* clipboard = systemClipboard();
    return data && clipboard && clipboard->ownsClipboard() &&
           clipboard->mimeData(QClipboard::Clipboard) == data;
}

} // namespace vesk

#include "linux/PasteMimeData.h"

namespace vesk {

PasteMimeData::PasteMimeData(const QString& text) {
    setText(text);
    setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
}

QVariant PasteMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    // Clipboard managers ask for the secret mark alone; only a read of the text is a paste.
    if (onServed && mimeType.startsWith(QLatin1String("text/")))
        onServed();
    return QMimeData::retrieveData(mimeType, type);
}

} // namespace vesk

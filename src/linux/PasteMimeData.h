#pragma once

#include <QMimeData>
#include <functional>

namespace vesk {

// The dictated text as it sits on the clipboard: marked for clipboard managers as a secret not
// to keep, and telling when another application fetches the text (that is the paste).
class PasteMimeData : public QMimeData {
    Q_OBJECT
  public:
    explicit PasteMimeData(const QString& text);

    // Called each time another application reads the text.
    std::function<void()> onServed;

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;
};

} // namespace vesk

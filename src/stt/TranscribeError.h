#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

// Why the on-device recogniser gave no text. Each carries the sentence the user sees.
class TranscribeError {
  public:
    enum class Kind { noModelInstalled, failed, notAuthorized, empty };

    static TranscribeError noModelInstalled(QStringList locales);
    static TranscribeError failed(QString message);
    static TranscribeError notAuthorized();
    static TranscribeError empty();

    Kind kind() const { return kind_; }
    // The locale identifiers without an offline model (noModelInstalled only).
    const QStringList& locales() const { return locales_; }
    QString description() const;

    bool operator==(const TranscribeError&) const = default;

  private:
    TranscribeError(Kind kind, QStringList locales, QString message)
        : kind_(kind), locales_(std::move(locales)), message_(std::move(message)) {}

    Kind kind_;
    QStringList locales_;
    QString message_;
};

} // namespace vesk

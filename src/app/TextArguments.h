#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The arguments of the modes that take one text: "--mode TEXT|- [--option VALUE]...". "--" ends
// the options, so a text may start with "--".
namespace vesk::TextArguments {

struct Parsed {
    std::optional<QString> text;   // as given; "-" still means standard input
    QMap<QString, QString> values; // option -> its value (the last one given)
};

// `arguments` start with the mode's own option. `valueOptions` take the next argument as their
// value. Returns the parsed arguments or the usage error in words.
std::variant<Parsed, QString> parse(const QStringList& arguments, const QStringList& valueOptions);

// The text, or standard input read whole and exactly when the text is "-"; nothing when
// standard input cannot be read.
std::optional<QString> resolve(const QString& text);

} // namespace vesk::TextArguments

#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Edits of a configuration file the user owns, as bytes: every line Vesk does not add or take
// out stays exactly as it was (its encoding and line ends included). Each edit answers nothing
// when the file needs no change, so running one twice changes nothing the second time.
namespace vesk::ConfigLines {

// Whether a line (without its line end) is one Vesk wrote.
using Match = std::function<bool(const QString& line)>;

// `text` with `line` added at the end, unless a line that `ours` matches is there already.
std::optional<QByteArray> withLine(const QByteArray& text, const QString& line, const Match& ours);
// `text` without the lines `ours` matches.
std::optional<QByteArray> withoutLines(const QByteArray& text, const Match& ours);

// An INI-style group ("[header]" and the lines after it, up to the next group): added at the
// end when no group of that header is there, whatever it holds (the user may have changed it).
std::optional<QByteArray> withGroup(const QByteArray& text, const QString& header,
                                    const QString& entry);
// `text` without the group of that header and its lines.
std::optional<QByteArray> withoutGroup(const QByteArray& text, const QString& header);

// Matches an include line of sway ("include PATH") or Hyprland ("source = PATH") naming `path`,
// written with "~", "$HOME" or in full, quoted or not.
Match includeOf(const QString& keyword, const QString& path, const QString& home);

} // namespace vesk::ConfigLines

#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace vesk::Symbols {

// The small line drawings of icon buttons, drawn here so they look the same under every icon
// theme and take the colour they are given.
enum class Symbol { star, starFill, trash };

// The symbol's name, as a person describing the button would say it ("star.fill").
QString name(Symbol symbol);

// The symbol in `ink`, `side` device-independent pixels square, sharp at 1x and 2x.
QIcon icon(Symbol symbol, const QColor& ink, int side = 16);

} // namespace vesk::Symbols

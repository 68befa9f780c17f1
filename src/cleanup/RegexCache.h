#pragma once

#include <QRegularExpression>
#include <QString>

// Compiled cleanup patterns, kept per thread so that a dictation compiles each pattern at most
// once per thread (compiling with JIT costs far more than matching a dictation). Every pattern is
// case-insensitive with Unicode properties, and nothing else: "^" and "$" anchor at the ends of
// the whole text.
namespace vesk::RegexCache {

// Returned by value (a cheap shared copy), so a later call that grows the cache cannot leave
// the caller holding a dangling reference.
QRegularExpression get(const QString& pattern);

} // namespace vesk::RegexCache

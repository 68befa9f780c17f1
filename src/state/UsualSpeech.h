#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace vesk {

// Which language of the translation pair the user usually speaks.
enum class UsualSpeech {
    languageA, // speaks a; write mode writes b
    languageB, // speaks b; write mode writes a
    detect,    // the spoken language is detected each time; write mode writes the other one
};

namespace UsualSpeeches {

// Every case, in the order pickers list them.
inline constexpr std::array<UsualSpeech, 3> all = {UsualSpeech::languageA, UsualSpeech::languageB,
                                                   UsualSpeech::detect};

// The stored form: "A", "B", "detect".
inline QString rawValue(UsualSpeech value) {
    switch (value) {
    case UsualSpeech::languageA:
        return QStringLiteral("A");
    case UsualSpeech::languageB:
        return QStringLiteral("B");
    case UsualSpeech::detect:
        return QStringLiteral("detect");
    }
    return QString();
}

// Nothing for anything but the three exact stored forms.
inline std::optional<UsualSpeech> fromRawValue(QStringView raw) {
    for (UsualSpeech value : all) {
        if (raw == rawValue(value))
            return value;
    }
    return std::nullopt;
}

} // namespace UsualSpeeches

} // namespace vesk

#pragma once

#include "whisper/Vocabulary.h"

#include <span>
#include <string>
#include <vector>

namespace vesk::whisper {

struct LanguageGuess {
    std::string code;
    int token = -1;
    double probability = 0; // among the languages allowed
};

// The most likely language from the decoder's logits after the start-of-transcript token, among
// `candidates` (codes; empty or none known to the model: every language of the model). An
// English-only model always answers "en".
LanguageGuess detectLanguage(std::span<const float> logits, const Vocabulary& vocabulary,
                             const std::vector<std::string>& candidates);

} // namespace vesk::whisper

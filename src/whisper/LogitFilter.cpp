#include "whisper/LogitFilter.h"

#include "whisper/LogProbabilities.h"
#include "whisper/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vesk::whisper {

namespace {

constexpr float kNegInf = -std::numeric_limits<float>::infinity();

void forbid(std::span<float> logits, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(logits.size()));
    for (int i = from; i < to; ++i)
        logits[static_cast<std::size_t>(i)] = kNegInf;
}

// The vocabulary's token for the start of `text`: the whole text when it is one token, else its
// longest leading piece (a multi-byte symbol is spread over several byte tokens).
std::optional<int> leadingToken(const Vocabulary& vocabulary, const std::string& text,
                                bool wholeOnly) {
    if (auto whole = vocabulary.find(text))
        return whole;
    if (wholeOnly)
        return std::nullopt;
    for (std::size_t length = text.size() - 1; length > 0; --length) {
        if (auto piece = vocabulary.find(std::string_view(text).substr(0, length)))
            return piece;
    }
    return std::nullopt;
}

} // namespace

std::vector<int> nonSpeechTokens(const Vocabulary& vocabulary) {
    // Symbols that only appear in transcripts as annotations of sounds, never as speech.
    static const char* const kSymbols[] = {
        "\"",  "#",  "(",  ")",   "*",   "+",   "/",   ":",  ";",   "<",  "=",  ">",
        "@",   "[",  "\\", "]",   "^",   "_",   "`",   "{",  "|",   "}",  "~",  "「",
        "」",  "『", "』", "<<",  ">>",  "<<<", ">>>", "--", "---", "-(", "-[", "('",
        "(\"", "((", "))", "(((", ")))", "[[",  "]]",  "{{", "}}",  "♪♪", "♪♪♪"};
    // Music symbols are suppressed even when they span several tokens (their first piece).
    static const char* const kMusic[] = {"♩", "♪", "♫", "♬", "♭", "♮", "♯"};
    std::vector<int> tokens;
    auto add = [&](std::optional<int> token) {
        if (token)
            tokens.push_back(*token);
    };
    // A dash or quote starting a word marks a speaker turn or a sound, not speech.
    add(vocabulary.find(" -"));
    add(vocabulary.find(" '"));
    for (const char* symbol : kSymbols) {
        add(leadingToken(vocabulary, symbol, true));
        add(leadingToken(vocabulary, std::string(" ") + symbol, true));
    }
    for (const char* symbol : kMusic) {
        add(leadingToken(vocabulary, symbol, false));
        add(leadingToken(vocabulary, std::string(" ") + symbol, false));
    }
    std::sort(tokens.begin(), tokens.end());
    tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
    return tokens;
}

LogitFilter::LogitFilter(const Vocabulary& vocabulary, Config config)
    : vocabulary_(vocabulary), config_(std::move(config)) {
    const SpecialTokens& s = vocabulary.special();
    suppressed_ = {s.sot, s.translate, s.transcribe, s.startOfLm, s.startOfPrev, s.noSpeech};
    for (int i = 0; i < s.languageCount; ++i)
        suppressed_.push_back(s.languageBegin + i);
    // English-only models never emit the language slots either.
    if (s.languageCount == 0) {
        for (int t = s.languageBegin; t < s.translate; ++t)
            suppressed_.push_back(t);
    }
    if (config_.timestamps) {
        suppressed_.push_back(s.noTimestamps);
    } else {
        suppressed_.push_back(s.noTimestamps);
        for (int t = s.timestampBegin; t < vocabulary.size(); ++t)
            suppressed_.push_back(t);
    }
    if (config_.suppressTokens) {
        for (int t : *config_.suppressTokens) {
            if (t >= 0 && t < vocabulary.size())
                suppressed_.push_back(t);
        }
        for (int t : nonSpeechTokens(vocabulary))
            suppressed_.push_back(t);
    }
    std::sort(suppressed_.begin(), suppressed_.end());
    suppressed_.erase(std::unique(suppressed_.begin(), suppressed_.end()), suppressed_.end());
    if (auto space = vocabulary.find(" "))
        blank_.push_back(*space);
    blank_.push_back(s.eot);
}

LogitFilter::Config LogitFilter::configFor(const DecodingOptions& options) {
    Config config;
    config.timestamps = !options.withoutTimestamps;
    config.suppressBlank = options.suppressBlank;
    config.suppressTokens = options.suppressTokens;
    config.maxInitialTimestamp = options.maxInitialTimestamp;
    return config;
}

std::optional<float> LogitFilter::apply(std::span<float> logits,
                                        std::span<const int> sampled) const {
    if (config_.suppressBlank && sampled.empty()) {
        for (int t : blank_)
            forbid(logits, t, t + 1);
    }
    for (int t : suppressed_)
        forbid(logits, t, t + 1);
    if (config_.timestamps)
        return applyTimestampRules(logits, sampled);
    return std::nullopt;
}

std::optional<float> LogitFilter::applyTimestampRules(std::span<float> logits,
                                                      std::span<const int> sampled) const {
    const int begin = vocabulary_.special().timestampBegin;
    const int eot = vocabulary_.special().eot;
    const int size = static_cast<int>(logits.size());
    const std::size_t n = sampled.size();
    auto isTimestamp = [&](int t) { return t >= begin; };

    // Timestamps come in pairs that close and open segments: after a lone timestamp the next
    // token is a timestamp or the end; after a pair, text must follow.
    const bool lastWasTimestamp = n >= 1 && isTimestamp(sampled[n - 1]);
    const bool penultimateWasTimestamp = n < 2 || isTimestamp(sampled[n - 2]);
    if (lastWasTimestamp) {
        if (penultimateWasTimestamp)
            forbid(logits, begin, size);
        else
            forbid(logits, 0, eot);
    }

    // Timestamps never go back; a new segment also may not end where it starts.
    for (std::size_t i = n; i-- > 0;) {
        if (!isTimestamp(sampled[i]))
            continue;
        const int last = sampled[i];
        const int floor = (lastWasTimestamp && !penultimateWasTimestamp) ? last : last + 1;
        forbid(logits, begin, floor);
        break;
    }

    if (n == 0) {
        // A window starts with a timestamp, and not later than the allowed initial one.
        forbid(logits, 0, begin);
        if (config_.maxInitialTimestamp) {
            const int steps =
                static_cast<int>(std::lround(*config_.maxInitialTimestamp / kTimestampStep));
            forbid(logits, begin + std::max(steps, 0) + 1, size);
        }
    }

    // When a timestamp is, all together, more likely than any single text token, take one.
    // Log-probabilities are logits minus the log-sum-exp of them all.
    const float total = logSumExp(logits);
    if (total == kNegInf)
        return total;
    const auto split = static_cast<std::size_t>(begin);
    const float timestampLogProb = logSumExp(logits.subspan(split), total);
    const float bestText = maxOf(logits.data(), begin);
    if (timestampLogProb > bestText - total) {
        forbid(logits, 0, begin);
        return std::nullopt; // the total has changed
    }
    return total;
}

} // namespace vesk::whisper

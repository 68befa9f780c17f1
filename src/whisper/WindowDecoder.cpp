/*
 * Decodes one audio window into tokens in two stages. decode feeds the start sequence once, reads
 * the no-speech probability and, where needed, the language from the logits, and saves the logits
 * that follow the sequence; attempt then samples from that saved point, once per temperature,
 * until a result passes the quality rules or the temperatures run out. The sampler and the logit
 * buffers are members reused between attempts, so attempt rewinds the decoder, restarts the
 * sampler and recopies the logits before it samples.
 */
#include "whisper/WindowDecoder.h"

#include "whisper/LanguageDetector.h"
#include "whisper/LogProbabilities.h"
#include "whisper/ModelCatalog.h"

#include <algorithm>
#include <cmath>

namespace vesk::whisper {

// The model, options and tuning are kept by reference and must outlive this object. The clamp lets
// at least one token be sampled.
WindowDecoder::WindowDecoder(const WhisperModel& model, const DecodingOptions& options,
                             const TuningOptions& tuning)
    : model_(model), options_(options), tuning_(tuning),
      filter_(model.vocabulary(), LogitFilter::configFor(options)),
      sampler_(options.temperature, options.topK, tuning.seed),
      sampleLength_(std::clamp(options.sampleLength, 1, kMaxTokenContext)) {
}

Result<std::span<float>> WindowDecoder::step(Decoder& decoder, std::span<const int> tokens) {
    ++steps_;
    return decoder.step(tokens);
}

Result<WindowResult> WindowDecoder::decode(Decoder& decoder, const CancelCheck& cancelled) {
    const Vocabulary& vocabulary = model_.vocabulary();
    const SpecialTokens& s = vocabulary.special();
    const int capacity = decoder.capacity();
    steps_ = 0;

    // Previous text first, at most half the context, then the start token.
    std::vector<int> start;
    if (options_.promptTokens && !options_.promptTokens->empty()) {
        const auto& prompt = *options_.promptTokens;
        // The newest tokens of the prompt are kept. With a capacity of 448 that is at most 223,
        // which with the start-of-previous token makes 224, half the context.
        const std::size_t keep = std::min<std::size_t>(prompt.size(), capacity / 2 - 1);
        start.push_back(s.startOfPrev);
        start.insert(start.end(), prompt.end() - static_cast<std::ptrdiff_t>(keep), prompt.end());
    }
    start.push_back(s.sot);
    decoder.reset();
    auto logits = step(decoder, start);
    if (!logits)
        return logits.error();

    // The logits after the start token give the no-speech probability and the language.
    WindowResult base;
    // The logit minus the log of the summed exponentials is the log-probability: two logits of 2
    // and 0 give 2 - 2.127 = -0.127 for the first, a probability of 0.88.
    const float noSpeechLogProb =
        logits.value()[static_cast<std::size_t>(s.noSpeech)] - logSumExp(logits.value());
    base.score.noSpeechProb = std::exp(noSpeechLogProb);
    std::vector<int> sequence;
    if (vocabulary.isMultilingual()) {
        const bool forced = options_.language && options_.usePrefillPrompt;
        int languageToken;
        if (forced) {
            languageToken = *vocabulary.languageToken(*options_.language);
        } else if (options_.detectLanguage || !options_.usePrefillPrompt) {
            // Without the prefill prompt the language is detected even when the options name one.
            const LanguageGuess guess =
                detectLanguage(logits.value(), vocabulary, tuning_.languageCandidates);
            languageToken = guess.token;
            base.languageProbability = guess.probability;
        } else {
            languageToken = *vocabulary.languageToken(options_.language.value_or("en"));
        }
        base.language = std::string(vocabulary.languageCode(languageToken));
        sequence.push_back(languageToken);
        int task = options_.task == Task::translate ? s.translate : s.transcribe;
        if (!options_.usePrefillPrompt) {
            // Without a prefilled prompt the model names the task itself.
            const auto next = step(decoder, sequence);
            if (!next)
                return next.error();
            task = next.value()[static_cast<std::size_t>(s.translate)] >
                           next.value()[static_cast<std::size_t>(s.transcribe)]
                       ? s.translate
                       : s.transcribe;
            // The language token has already gone through the decoder; leaving it here would feed
            // it twice.
            sequence.clear();
        }
        sequence.push_back(task);
    } else {
        base.language = "en";
    }
    if (options_.withoutTimestamps)
        sequence.push_back(s.noTimestamps);
    if (options_.prefixTokens) {
        for (int t : *options_.prefixTokens)
            sequence.push_back(t);
    }
    // For an English-only model with timestamps and no prefix nothing is left to feed, and the
    // logits of the start token serve as they are.
    if (!sequence.empty()) {
        logits = step(decoder, sequence);
        if (!logits)
            return logits.error();
    }
    const int startPosition = decoder.position();
    if (startPosition >= capacity)
        return base;
    startLogits_.assign(logits.value().begin(), logits.value().end());

    std::optional<WindowResult> result;
    for (int i = 0; i <= options_.temperatureFallbackCount; ++i) {
        // Starting at 0 with an increment of 0.2, the attempts run at 0, 0.2, 0.4 and so on,
        // capped at 1.0.
        const double temperature =
            std::min(options_.temperature + i * options_.temperatureIncrementOnFallback, 1.0);
        if (i > 0 && temperature <= 0)
            break; // greedy again would give the same tokens
        auto decoded = attempt(decoder, startPosition, temperature,
                               tuning_.seed + static_cast<unsigned int>(i), cancelled);
        if (!decoded)
            return decoded.error();
        decoded->language = base.language;
        decoded->languageProbability = base.languageProbability;
        // The no-speech probability has to be in the score before isSilence and needsFallback
        // judge it.
        decoded->score.noSpeechProb = base.score.noSpeechProb;
        decoded->silence = isSilence(decoded->score, options_);
        // A later attempt replaces the earlier one even if it scores worse; when none passes, the
        // last one is returned.
        result = std::move(decoded).value();
        if (!needsFallback(result->score, options_))
            break;
        if (temperature >= 1.0)
            break;
    }
    return std::move(*result);
}

Result<WindowResult> WindowDecoder::attempt(Decoder& decoder, int startPosition, double temperature,
                                            unsigned int seed, const CancelCheck& cancelled) {
    const Vocabulary& vocabulary = model_.vocabulary();
    const int eot = vocabulary.special().eot;
    decoder.rewind(startPosition);
    sampler_.restart(temperature, seed);
    WindowResult result;
    result.temperature = temperature;
    result.tokens.reserve(static_cast<std::size_t>(sampleLength_));
    firstLogits_ = startLogits_;
    std::span<float> logits(firstLogits_);
    double sumLogProb = 0;
    while (true) {
        if (cancelled && cancelled())
            return Error{Error::Kind::Cancelled, "transcription cancelled"};
        const std::optional<float> total = filter_.apply(logits, result.tokens);
        const SampledToken next = sampler_.sample(logits, total);
        sumLogProb += next.logProb;
        if (!result.score.firstTokenLogProb)
            result.score.firstTokenLogProb = next.logProb;
        if (next.token == eot)
            break;
        result.tokens.push_back(next.token);
        // The token that reaches a limit is kept but not fed to the decoder, since nothing would
        // be sampled from its logits.
        if (static_cast<int>(result.tokens.size()) >= sampleLength_ ||
            decoder.position() >= decoder.capacity())
            break;
        const int token = next.token;
        auto stepped = step(decoder, std::span<const int>(&token, 1));
        if (!stepped)
            return stepped.error();
        logits = stepped.value();
    }
    // The end-of-text token is in the sum but not in the tokens, hence the + 1: log-probabilities
    // of -0.2 and -0.4, and -0.3 for the end, give -0.9 / 3 = -0.3. It also keeps the division
    // defined when no token was kept.
    result.score.averageLogProb = sumLogProb / static_cast<double>(result.tokens.size() + 1);
    result.score.compressionRatio = compressionRatio(vocabulary.decode(result.tokens, true));
    return result;
}

} // namespace vesk::whisper

#pragma once

#include <span>

namespace vesk::whisper {

// log(sum(exp(values[i] - shift))) over float values computed as (values[i] - shift), without
// writing them anywhere: the decoding rules take log-probabilities straight from the logits
// (log p(i) = logits[i] - logSumExp(logits)) instead of copying the vocabulary's logits into a
// log-softmax every token. -infinity when every value is -infinity. The values must be finite or
// -infinity (the decoder refuses logits that are not).
float logSumExp(std::span<const float> values, float shift = 0.0f);

} // namespace vesk::whisper

#pragma once

#include <QString>
#include <mutex>

struct lexicon_struct;

namespace vesk {

// Pronunciations of English words in the phones of PocketSphinx's English models, for words of
// the user's that the model's own dictionary lacks: flite's CMU lexicon, and its letter-to-sound
// rules for a word the lexicon lacks too (a name, a made-up word). Measured on 2,000 words of the
// model's dictionary, the rules alone give its exact pronunciation for 68 % of them (6.8 % of
// the phones wrong); espeak-ng's phonemes mapped to the same phones, 53 % (11.7 %).
class FlitePronouncer {
  public:
    FlitePronouncer();
    FlitePronouncer(const FlitePronouncer&) = delete;
    FlitePronouncer& operator=(const FlitePronouncer&) = delete;

    // Any thread. "dashwood" → "D AE SH W UH D"; empty for a word of other letters than a-z
    // and the apostrophe, or one flite cannot pronounce.
    QString pronounce(const QString& word) const;

  private:
    mutable std::mutex mutex_; // flite's look-ups share the lexicon's buffers
    lexicon_struct* lexicon_;
};

} // namespace vesk

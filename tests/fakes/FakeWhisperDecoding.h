/*
 * Stands in for a Whisper decoder in tests, running each completion on the caller's stack before
 * decode() returns.
 */
#pragma once

#include "stt/WhisperDecoding.h"

#include <vector>

namespace vesk {

// Answers every decode with `reply`, at once, and remembers what it was asked.
class FakeWhisperDecoding final : public WhisperDecoding {
  public:
    struct Call {
        QString filePath;
        whisper::DecodingOptions options;
    };

    Outcome reply = Decoded{QStringLiteral("hello"), QStringLiteral("en")};
    int tokenContext = 224;
    // Independent of prepare(), which only counts its calls; the test changes this itself.
    bool ready = true;
    int prepares = 0;
    std::vector<Call> calls;

    int maximumTokenContext() const override { return tokenContext; }
    void prepare() override { ++prepares; }
    bool isReady() const override { return ready; }
    void decode(const QString& filePath, const whisper::DecodingOptions& options,
                std::function<void(const Outcome&)> completion) override {
        // Recorded first, so a completion that looks at the calls already finds this one.
        calls.push_back({filePath, options});
        completion(reply);
    }
};

} // namespace vesk

#pragma once

#include "stt/DictationRecognition.h"

#include <atomic>
#include <deque>

namespace vesk {

// Speech to text as the test says: each request waits until the test answers it, unless
// `reply` is set, which answers every request at once.
class FakeDictationRecognition final : public DictationRecognition {
  public:
    struct Request {
        QString filePath;
        std::optional<QString> writeTarget; // nothing for transcribe
        // Write mode whose target the spoken language decides (writeTarget is provisional).
        std::function<QString(const std::optional<QString>&)> targetForSpoken;
        Completion completion;
    };

    void recognise(const DictationRequest& request, Completion completion) override {
        Request taken{request.filePath, request.mode.target(), request.targetForSpoken,
                      std::move(completion)};
        requests.push_back(taken);
        if (reply)
            taken.completion(*reply);
        else
            waiting.push_back(std::move(taken));
    }
    void prepare() override { prepared = true; }
    // Listens like the system recogniser: counts what the recorder hands over.
    AudioTap startListening() override {
        listening = true;
        return [this](std::span<const std::int16_t> samples, AudioFormat) {
            if (listening)
                heard += samples.size();
        };
    }
    void stopListening() override {
        listening = false;
        ++stops;
    }
    bool isReady() const override { return ready; }

    // Answers the oldest waiting request.
    void answer(const Outcome& outcome) {
        Request request = std::move(waiting.front());
        waiting.pop_front();
        request.completion(outcome);
    }

    std::optional<Outcome> reply;
    bool ready = true;
    bool prepared = false;
    std::atomic<bool> listening{false};
    std::atomic<std::size_t> heard{0};
    int stops = 0;
    std::vector<Request> requests; // every request, answered or not
    std::deque<Request> waiting;
};

} // namespace vesk

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::whisper {

// Tokens sampled per window at most: half the decoder's 448 positions, the other half being
// left for the prompt.
inline constexpr int kMaxTokenContext = 224;
inline constexpr std::string_view kDefaultHubEndpoint = "https://huggingface.co";
inline constexpr std::string_view kDefaultModel = "ggml-base";

struct RecommendedModels {
    std::string defaultModel;
    std::vector<std::string> supported; // smallest first
    std::vector<std::string> disabled;  // too large for this machine's memory
};

// The models this engine runs, and which of them this machine cannot hold comfortably: a model
// is disabled when its expected peak memory exceeds half the physical memory. A memory size of 0
// (unknown) disables nothing.
RecommendedModels recommendedModels(std::uint64_t physicalMemoryBytes);
RecommendedModels recommendedModels(); // for the memory of this machine

// Expected peak memory of running a model of the supported list, in MB, or 0 for an unknown name.
int expectedPeakMemoryMb(std::string_view modelName);

// About how many MB a model of the supported list downloads (its weights file), or 0 for an
// unknown name; for telling the user before a download, not for checking one.
int downloadSizeMb(std::string_view modelName);

} // namespace vesk::whisper

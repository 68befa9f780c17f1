/*
 * Expands a small table of model sizes into named weight files, each with an approximate download
 * size and an expected peak memory, and answers queries from that list. The list is rebuilt on
 * every call and names are matched exactly, so no state is shared between calls. The memory advice
 * compares each peak with half of the physical memory.
 */
#include "whisper/ModelCatalog.h"

#include <unistd.h>

#include <utility>

namespace vesk::whisper {

namespace {

struct Size {
    std::string_view name;
    int f16FileMb;   // the file with f16 weights
    int workingMb;   // activations, caches and scratch on top of the weights
    bool hasQ5_1;    // a q5_1 copy is published
    bool hasEnglish; // an English-only variant exists
};

constexpr Size kSizes[] = {
    {"tiny", 75, 60, true, true},
    {"base", 142, 90, true, true},
    {"small", 466, 250, true, true},
    {"medium", 1500, 500, false, true},
    {"large-v3-turbo", 1620, 600, false, false},
};

struct Entry {
    std::string name;
    int fileMb;
    int peakMb;
};

std::vector<Entry> catalog() {
    std::vector<Entry> entries;
    for (const Size& size : kSizes) {
        for (const std::string_view variant : {"", ".en"}) {
            if (!variant.empty() && !size.hasEnglish)
                continue;
            const std::string base = "ggml-" + std::string(size.name) + std::string(variant);
            // Quantised copies hold about 35 % (q5_1) and 53 % (q8_0) of the f16 bytes.
            for (const auto& [suffix, percent] :
                 {std::pair<std::string_view, int>{"", 100}, {"-q5_1", 35}, {"-q8_0", 53}}) {
                if (suffix == "-q5_1" && !size.hasQ5_1)
                    continue;
                // Multiplying before dividing keeps the integer result close: base as q5_1 gives
                // 142 * 35 / 100 = 49 MB, and a peak of 49 + 90 = 139 MB.
                const int fileMb = size.f16FileMb * percent / 100;
                entries.push_back({base + std::string(suffix), fileMb, fileMb + size.workingMb});
            }
        }
    }
    return entries;
}

} // namespace

RecommendedModels recommendedModels(std::uint64_t physicalMemoryBytes) {
    RecommendedModels result;
    result.defaultModel = std::string(kDefaultModel);
    // With 4 GiB the limit is 2048 MB: the f16 large-v3-turbo (1620 + 600 = 2220) is disabled,
    // while its q8_0 copy (858 + 600 = 1458) is not.
    const std::uint64_t limitMb = physicalMemoryBytes / (1024 * 1024) / 2;
    for (const Entry& entry : catalog()) {
        result.supported.push_back(entry.name);
        // Unknown memory gives a limit of 0, which would disable every model without the first
        // test. A disabled model also stays in the supported list.
        if (physicalMemoryBytes != 0 && static_cast<std::uint64_t>(entry.peakMb) > limitMb)
            result.disabled.push_back(entry.name);
    }
    return result;
}

RecommendedModels recommendedModels() {
    // sysconf returns -1 when it cannot tell; either failure becomes 0 bytes, the value for
    // unknown memory.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    const std::uint64_t bytes = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                                static_cast<std::uint64_t>(pageSize)
                                                          : 0;
    return recommendedModels(bytes);
}

int expectedPeakMemoryMb(std::string_view modelName) {
    for (const Entry& entry : catalog()) {
        if (entry.name == modelName)
            return entry.peakMb;
    }
    return 0;
}

int downloadSizeMb(std::string_view modelName) {
    for (const Entry& entry : catalog()) {
        if (entry.name == modelName)
            return entry.fileMb;
    }
    return 0;
}

} // namespace vesk::whisper

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vesk::whisper {

// What was installed in a model folder, written as "model.json" once the weights are checked
// and in place. Its presence is what makes the folder count as an installed model.
struct ModelManifest {
    std::string name;
    std::string repository;
    std::string commit; // the hub's revision of the file; empty when the hub did not say
    std::uint64_t size = 0;
    std::string sha256;
    std::string date; // UTC, ISO 8601

    std::string toJson() const;
    // Writes "model.json" in `folder` through a temporary file, synced and renamed, so no
    // reader ever sees half a manifest. Returns why it failed, or an empty string.
    std::string write(const std::filesystem::path& folder) const;
};

// The current time as the manifest writes it: "2026-01-01T12:00:00Z".
std::string utcTimestamp();

} // namespace vesk::whisper

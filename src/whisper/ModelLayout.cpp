/*
 * Joins strings and paths to name the repository, a model's folder and its weights file;
 * modelFolder does not check the name itself, so isValidModelName has to pass first.
 */
#include "whisper/ModelLayout.h"

namespace vesk::whisper {

std::string modelRepository() {
    return std::string(kModelRepositoryOwner) + "/" + std::string(kModelRepositoryName);
}

bool isValidModelName(std::string_view name) {
    if (name.empty() || name.front() == '.')
        return false;
    for (const char c : name) {
        // Explicit ASCII ranges keep the answer independent of the locale; a slash or a non-ASCII
        // byte fails.
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::filesystem::path modelFolder(const std::filesystem::path& base, std::string_view name) {
    return base / "models" / kModelRepositoryOwner / kModelRepositoryName / name;
}

std::filesystem::path modelFile(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".bin");
}

} // namespace vesk::whisper

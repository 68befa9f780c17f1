#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::whisper {

// Where the models of the hub repository live once downloaded:
//   <download base>/models/<owner>/<repository>/<model name>/
// holding "<model name>.bin" and, written last, the manifest "model.json". A folder with a
// ".json" in it therefore always holds a complete, checked model.
inline constexpr std::string_view kModelRepositoryOwner = "ggerganov";
inline constexpr std::string_view kModelRepositoryName = "whisper.cpp";
inline constexpr std::string_view kManifestName = "model.json";

// "ggerganov/whisper.cpp"
std::string modelRepository();

// Letters, digits, ".", "_" and "-", not starting with ".": a name that can never climb out of
// the models folder or name a hidden file.
bool isValidModelName(std::string_view name);

// The folder of a model under a download base; `name` must be valid.
std::filesystem::path modelFolder(const std::filesystem::path& base, std::string_view name);
// The weights file inside the model folder: "<name>.bin", as the hub names it.
std::filesystem::path modelFile(const std::filesystem::path& folder, std::string_view name);

} // namespace vesk::whisper

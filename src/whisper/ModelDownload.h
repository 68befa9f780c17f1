#pragma once

#include "download/HttpClient.h"
#include "whisper/Result.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace vesk::whisper {

struct DownloadRequest {
    std::string model;          // the hub's name, e.g. "ggml-base"
    std::filesystem::path base; // the download base: the app's data folder
    std::string endpoint;       // empty: hubEndpoint()
    // A PEM file of certificate authorities to trust instead of the system's, for a mirror
    // with its own authority; empty: the system's.
    std::string certificateAuthorities;
    // Fraction 0..1, never decreasing, called on the downloading thread.
    std::function<void(double)> progress;
    download::CancelCheck cancelled;
    // Transfers tried within this download before giving up; the bytes received so far are kept
    // in "<file>.part" and the next download resumes from them.
    int attempts = 5;
    // Wait before the second transfer; doubled before each later one.
    std::chrono::milliseconds retryDelay{1000};
};

// Downloads the model from the hub repository into modelFolder(base, model) unless it is
// installed there already, and returns that folder.
//
// The file's size and SHA-256 come from the hub's answer to the file's address (X-Linked-Size
// and X-Linked-Etag on its redirect, else Content-Length and ETag); the weights are written to
// "<model>.bin.part", resumed with range requests, and renamed into place only when both match.
// The manifest is written last. Free disk space is checked before the first byte is written, and
// a lock on the folder keeps a second download of the same model out.
Result<std::filesystem::path> downloadModel(const DownloadRequest& request);

// Whether the folder holds an installed model: its manifest and its weights file.
bool isInstalled(const std::filesystem::path& folder, const std::string& model);

// The SHA-256 an ETag value carries ("\"<64 hex>\"", possibly weak), lower case; empty when it
// is not one.
std::string sha256FromEtag(std::string_view etag);

} // namespace vesk::whisper

#pragma once

#include "whisper/Result.h"

#include <filesystem>

namespace vesk::whisper {

// An exclusive lock on a model folder ("download.lock" inside it), held while a download writes
// there, so the app and a command line never write the same files. The kernel releases it when
// the process ends, however it ends; the file itself stays.
class ModelFolderLock {
  public:
    static constexpr const char* kFileName = "download.lock";

    // Fails at once (does not wait) when another process or thread holds the lock.
    static Result<ModelFolderLock> acquire(const std::filesystem::path& folder);

    ModelFolderLock(ModelFolderLock&& other) noexcept;
    ModelFolderLock& operator=(ModelFolderLock&& other) noexcept;
    ModelFolderLock(const ModelFolderLock&) = delete;
    ModelFolderLock& operator=(const ModelFolderLock&) = delete;
    ~ModelFolderLock();

  private:
    explicit ModelFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace vesk::whisper

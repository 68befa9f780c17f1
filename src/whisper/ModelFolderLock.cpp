#include "whisper/ModelFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vesk::whisper {

Result<ModelFolderLock> ModelFolderLock::acquire(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return Error{Error::Kind::CannotOpen,
                     "cannot create " + path.string() + ": " + std::strerror(errno)};
    // flock locks belong to the open file description, so a second open in this same process
    // is refused too, not only another process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Error{Error::Kind::Other,
                         "another download of this model is already running (in Vesk or "
                         "vesk --download-model); try again when it has finished"};
        return Error{Error::Kind::Other,
                     "cannot lock " + path.string() + ": " + std::strerror(error)};
    }
    return ModelFolderLock(fd);
}

ModelFolderLock::ModelFolderLock(ModelFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {
}

ModelFolderLock& ModelFolderLock::operator=(ModelFolderLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ModelFolderLock::~ModelFolderLock() {
    if (fd_ >= 0)
        ::close(fd_); // closing the last descriptor releases the lock
}

} // namespace vesk::whisper

/*
 * Opens a directory read-only so that fsync can flush it.
 */
#include "download/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace vesk::download {

bool syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Stored first, so a failed sync still closes fd.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace vesk::download

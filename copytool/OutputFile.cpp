#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace ombrin {

namespace {

// A user or group id from sudo's environment, or -1 when absent or not a number.
long long idFromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text < '0' || *text > '9')
        return -1;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value >= std::numeric_limits<uid_t>::max())
        return -1;
    return static_cast<long long>(value);
}

// Files that the tool creates for a user who ran it through sudo belong to
// that user, like the ones the application creates before naming them.
void giveToInvokingUser(int fd)
{
    if (::geteuid() != 0)
        return;
    const long long uid = idFromEnvironment("SUDO_UID");
    const long long gid = idFromEnvironment("SUDO_GID");
    if (uid >= 0 || gid >= 0)
        (void)::fchown(fd, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}

} // namespace

bool OutputFile::open(const std::string& path)
{
    close();
    constexpr int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(path.c_str(), flags | O_TRUNC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0)
            giveToInvokingUser(fd);
    }
    if (fd < 0)
        return false;
    fd_ = UniqueFd(fd);
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_NOREUSE);
    return true;
}

bool OutputFile::writeFully(const char* data, std::int64_t length)
{
    const std::int64_t start = position_;
    while (length > 0) {
        const ssize_t written = ::pwrite(fd_.get(), data, static_cast<std::size_t>(length), position_);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        length -= written;
        position_ += written;
    }
    // Start writing the chunk back and let its pages go once they are clean.
    (void)::posix_fadvise(fd_.get(), start, position_ - start, POSIX_FADV_DONTNEED);
    return true;
}

void OutputFile::close()
{
    fd_.reset();
    position_ = 0;
}

} // namespace ombrin

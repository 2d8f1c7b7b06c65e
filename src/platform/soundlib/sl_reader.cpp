/*
 * Reads a byte window of a regular file through a POSIX descriptor. open checks the file and fixes
 * the window, read uses pread at the window offset plus the position, and seek only moves the
 * position. The identity records device, inode, size, times and window so openings of the same
 * bytes can be matched.
 */
#include "platform/soundlib/sl_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sl::detail {

std::unique_ptr<FileSource> FileSource::open(const std::string &path, std::uint64_t offset, std::uint64_t length)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) < offset) {
        ::close(fd);
        return nullptr;
    }
    // File of 1000 bytes at offset 200: length 0 gives 800, length 300 gives 300; offset 1200 was
    // rejected above, and offset 1000 gives an empty window.
    std::uint64_t avail = std::uint64_t(st.st_size) - offset;
    if (length > 0)
        avail = std::min(avail, length);
    auto f = std::unique_ptr<FileSource>(new FileSource);
    f->mFd = fd;
    f->mOffset = std::int64_t(offset);
    f->mSize = std::int64_t(avail);
    f->mIdentity = {std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
                    std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, offset, length};
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    return f;
}

FileSource::~FileSource()
{
    if (mFd >= 0)
        ::close(mFd);
}

// Clamps n to the window end so nothing past it is read; EINTR retries, and a short read returns
// what came.
std::int64_t FileSource::read(std::uint8_t *buf, std::size_t n)
{
    const std::int64_t left = mSize - mPos;
    if (left <= 0)
        return 0;
    n = std::size_t(std::min<std::int64_t>(std::int64_t(n), left));
    for (;;) {
        const ssize_t r = ::pread(mFd, buf, n, mOffset + mPos);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        mPos += r;
        return r;
    }
}

bool FileSource::seek(std::int64_t pos)
{
    // pos equal to mSize is allowed and leaves read returning 0.
    if (pos < 0 || pos > mSize)
        return false;
    mPos = pos;
    return true;
}

} // namespace sl::detail

#include "platform/soundlib/sl_reader.h"

#include <fcntl.h>
#include <pthread.h>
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
    std::uint64_t avail = std::uint64_t(st.st_size) - offset;
    if (length > 0)
        avail = std::min(avail, length);
    auto f = std::unique_ptr<FileSource>(new FileSource);
    f->mFd = fd;
    f->mOffset = std::int64_t(offset);
    f->mSize = std::int64_t(avail);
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
    if (pos < 0 || pos > mSize)
        return false;
    mPos = pos;
    return true;
}

AsyncFileSource::AsyncFileSource(std::unique_ptr<FileSource> file, std::size_t bufferBytes)
    : mFile(std::move(file)), mRing(std::max<std::size_t>(bufferBytes, 65536))
{
    mThread = std::thread([this] { run(); });
}

AsyncFileSource::~AsyncFileSource()
{
    stop();
}

void AsyncFileSource::stop()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStop = true;
    }
    mCv.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void AsyncFileSource::run()
{
    pthread_setname_np(pthread_self(), "sl-filereader");
    std::vector<std::uint8_t> chunk(std::min<std::size_t>(mRing.size() / 2, 1 << 16));
    std::unique_lock<std::mutex> lock(mLock);
    std::int64_t filePos = 0; // where the next file read lands (mReadPos + mFill)
    for (;;) {
        mCv.wait(lock, [&] { return mStop || mSeekTo >= 0 || (!mEof && !mError && mFill < mRing.size()); });
        if (mStop)
            return;
        if (mSeekTo >= 0) {
            mReadPos = mSeekTo;
            filePos = mSeekTo;
            mSeekTo = -1;
            mHead = 0;
            mFill = 0;
            mEof = mError = false;
        }
        const std::size_t room = std::min(mRing.size() - mFill, chunk.size());
        const std::int64_t at = filePos;
        lock.unlock();
        std::int64_t r = mFile->seek(at) ? mFile->read(chunk.data(), room) : -1;
        lock.lock();
        if (mSeekTo >= 0 || mStop)
            continue; // a seek came meanwhile: this data is stale
        if (r < 0) {
            mError = true;
        } else if (r == 0) {
            mEof = true;
        } else {
            std::size_t tail = (mHead + mFill) % mRing.size();
            for (std::int64_t i = 0; i < r;) {
                const std::size_t n = std::min<std::size_t>(std::size_t(r - i), mRing.size() - tail);
                std::memcpy(mRing.data() + tail, chunk.data() + i, n);
                i += std::int64_t(n);
                tail = (tail + n) % mRing.size();
            }
            mFill += std::size_t(r);
            filePos += r;
        }
        mCv.notify_all();
    }
}

std::int64_t AsyncFileSource::read(std::uint8_t *buf, std::size_t n)
{
    std::unique_lock<std::mutex> lock(mLock);
    mCv.wait(lock, [&] { return mStop || mFill > 0 || mEof || mError; });
    if (mFill == 0)
        return (mError && !mStop) ? -1 : 0;
    n = std::min(n, mFill);
    const std::size_t first = std::min(n, mRing.size() - mHead);
    std::memcpy(buf, mRing.data() + mHead, first);
    std::memcpy(buf + first, mRing.data(), n - first);
    mHead = (mHead + n) % mRing.size();
    mFill -= n;
    mReadPos += std::int64_t(n);
    lock.unlock();
    mCv.notify_all();
    return std::int64_t(n);
}

bool AsyncFileSource::seek(std::int64_t pos)
{
    if (pos < 0 || pos > mFile->size())
        return false;
    std::unique_lock<std::mutex> lock(mLock);
    if (mSeekTo < 0 && pos >= mReadPos && pos <= mReadPos + std::int64_t(mFill)) {
        const std::size_t skip = std::size_t(pos - mReadPos); // within what is buffered
        mHead = (mHead + skip) % mRing.size();
        mFill -= skip;
        mReadPos = pos;
    } else {
        mSeekTo = pos;
        mFill = 0;
        mReadPos = pos;
        mEof = mError = false;
    }
    lock.unlock();
    mCv.notify_all();
    return true;
}

std::int64_t AsyncFileSource::position() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mReadPos;
}

std::int64_t AsyncFileSource::buffered() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return std::int64_t(mFill);
}

} // namespace sl::detail

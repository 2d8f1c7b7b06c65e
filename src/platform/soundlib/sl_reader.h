#pragma once

// Byte sources the decoder reads from: a window of a file read directly, the same read ahead on a reader
// thread, or a network download buffer (sl_url_stream.cpp).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sl::detail {

class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; 0 at the end, -1 on a read error.
    virtual std::int64_t read(std::uint8_t *buf, std::size_t n) = 0;
    // Absolute position in the source; false when not seekable or out of range.
    virtual bool seek(std::int64_t pos) = 0;
    virtual std::int64_t size() const = 0; // -1 unknown
    virtual std::int64_t position() const = 0;
    virtual bool seekable() const { return size() >= 0; }
    virtual void stop() {}
};

// A window [offset, offset + length) of a file (length 0 = to its end).
class FileSource : public ByteSource
{
public:
    // Opens the file; nullptr when it cannot be opened or the window lies outside it.
    static std::unique_ptr<FileSource> open(const std::string &path, std::uint64_t offset, std::uint64_t length);
    ~FileSource() override;
    std::int64_t read(std::uint8_t *buf, std::size_t n) override;
    bool seek(std::int64_t pos) override;
    std::int64_t size() const override { return mSize; }
    std::int64_t position() const override { return mPos.load(std::memory_order_relaxed); }

private:
    int mFd = -1;
    std::int64_t mOffset = 0, mSize = 0;
    std::atomic<std::int64_t> mPos{0}; // also read by file-position queries
};

// Reads a FileSource ahead on its own thread into a buffer, so decoding rarely touches the disk.
class AsyncFileSource : public ByteSource
{
public:
    AsyncFileSource(std::unique_ptr<FileSource> file, std::size_t bufferBytes);
    ~AsyncFileSource() override;
    std::int64_t read(std::uint8_t *buf, std::size_t n) override;
    bool seek(std::int64_t pos) override;
    std::int64_t size() const override { return mFile->size(); }
    std::int64_t position() const override;
    void stop() override;
    // Bytes read ahead of the decoder.
    std::int64_t buffered() const;

private:
    void run();

    std::unique_ptr<FileSource> mFile;
    std::vector<std::uint8_t> mRing;
    mutable std::mutex mLock;
    std::condition_variable mCv;
    std::int64_t mReadPos = 0;  // decoder's position (file offset of mRing data start)
    std::size_t mHead = 0;      // ring index of mReadPos
    std::size_t mFill = 0;      // bytes in the ring
    std::int64_t mSeekTo = -1;  // request for the reader thread
    bool mEof = false, mError = false, mStop = false;
    std::thread mThread;
};

} // namespace sl::detail

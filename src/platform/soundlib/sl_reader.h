#pragma once

// Byte sources the decoder reads from: a window of a file (read on the stream's reader thread, see
// sl_ahead.h), or a network download buffer (sl_url_stream.cpp).

#include "platform/soundlib/sl_packet_index.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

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
    // Which bytes these are, where they can be told apart from others (a file); null otherwise.
    virtual const SourceIdentity *identity() const { return nullptr; }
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
    const SourceIdentity *identity() const override { return &mIdentity; }

private:
    int mFd = -1;
    SourceIdentity mIdentity;
    std::int64_t mOffset = 0, mSize = 0;
    std::atomic<std::int64_t> mPos{0}; // also read by file-position queries
};

} // namespace sl::detail

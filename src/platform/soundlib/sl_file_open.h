#pragma once

// Opening a file decoder within a time bound: the caller's thread never waits longer than the
// FileOpenTimeout option, whatever the file or its storage does.

#include "platform/soundlib/sl_decoder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sl::detail {

// Null on failure, with `err` set (Error::Timeout when the bound passed; the open then finishes, and is
// freed, on its own thread).
std::unique_ptr<Decoder> openFileDecoder(const std::string &path, std::uint64_t offset, std::uint64_t length,
                                         std::uint32_t flags, Error &err);

} // namespace sl::detail

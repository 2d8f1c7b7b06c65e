#pragma once

// File streams over any byte source: the seam where tests put a slow disk under a stream.

#include "platform/soundlib/sl_reader.h"
#include "platform/soundlib/sl_types.h"

#include <memory>

namespace sl::detail {

// As streamCreateFile, reading the file's bytes from `src`.
Handle streamCreateFromSource(std::unique_ptr<ByteSource> src, std::uint32_t flags);

} // namespace sl::detail

#pragma once

#include "platform/soundlib/sl_config.h"

namespace sl::detail {

// Lock-free read of an option for the pull and the stream units.
std::int64_t configValue(Option o);

} // namespace sl::detail

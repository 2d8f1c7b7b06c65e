#pragma once

#include <cstddef>
#include <cstdint>

namespace orvanta {

// Bob Jenkins' lookup3 hash, byte-wise little-endian variant ("hashlittle").
uint32_t hashLittle(const void *AKey, size_t ALength, uint32_t AInitVal);

} // namespace orvanta

/*
 * Hashes a byte buffer to 32 bits. The three state words start from a constant plus the length and
 * the seed. They take the key twelve bytes at a time as three words, with mix stirring them after
 * each block. The last 1 to 12 bytes are added byte by byte, finalMix settles the state, and c is
 * the result.
 */
#include "core/util/lookup3.h"

namespace {

// Every call here passes k in 1..31, so neither shift reaches 32 bits.
constexpr uint32_t rot(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

void mix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    a -= c; a ^= rot(c, 4);  c += b;
    b -= a; b ^= rot(a, 6);  a += c;
    c -= b; c ^= rot(b, 8);  b += a;
    a -= c; a ^= rot(c, 16); c += b;
    b -= a; b ^= rot(a, 19); a += c;
    c -= b; c ^= rot(b, 4);  b += a;
}

void finalMix(uint32_t &a, uint32_t &b, uint32_t &c)
{
    c ^= b; c -= rot(b, 14);
    a ^= c; a -= rot(c, 11);
    b ^= a; b -= rot(a, 25);
    c ^= b; c -= rot(b, 16);
    a ^= c; a -= rot(c, 4);
    b ^= a; b -= rot(a, 14);
    c ^= b; c -= rot(b, 24);
}

} // namespace

namespace orvanta {

uint32_t hashLittle(const void *AKey, size_t ALength, uint32_t AInitVal)
{
    const auto *k = static_cast<const uint8_t *>(AKey);
    uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + uint32_t(ALength) + AInitVal;
    // Assembles bytes in little-endian order whatever the host's byte order is, so a key hashes
    // the same on every platform.
    auto word = [](const uint8_t *p) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    // The test is "> 12", not ">= 12", so a final block of exactly 12 bytes goes through the tail
    // switch and finalMix rather than mix.
    while (ALength > 12) {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        ALength -= 12;
        k += 12;
    }
    switch (ALength) {
    case 12: c += uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    // Only an empty key reaches this case, since the loop leaves 1 to 12 bytes of any other key.
    // The start value is returned without final mixing.
    case 0: return c;
    }
    finalMix(a, b, c);
    return c;
}

} // namespace orvanta

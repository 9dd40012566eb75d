#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>

namespace velmora::box_store {

// CRC-32 of IEEE 802.3 over [data, data + length), continued from `crc` (0 starts afresh).
// libdeflate's CRC-32 is zlib's (same polynomial, same chaining) computed by folding with
// carry-less multiplication: opening a box checks every byte of its file, so this is the larger
// part of an open. Inline: it runs once per frame.
inline uint32_t crc32Compute(const uint8_t* data, size_t length, uint32_t crc = 0)
{
    return libdeflate_crc32(crc, data, length);
}

} // namespace velmora::box_store

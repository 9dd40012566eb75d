#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::box_store {

// CRC-32 of IEEE 802.3 over [data, data + length), continued from `crc` (0 starts afresh).
uint32_t crc32Compute(const uint8_t* data, size_t length, uint32_t crc = 0);

} // namespace velmora::box_store

#include "box_store/internal/crc32.h"

#include <libdeflate.h>

namespace velmora::box_store {

// libdeflate's CRC-32 is zlib's (same polynomial, same chaining) computed by folding with
// carry-less multiplication: opening a box checks every byte of its file, so this is the larger
// part of an open.
uint32_t crc32Compute(const uint8_t* data, size_t length, uint32_t crc)
{
    return libdeflate_crc32(crc, data, length);
}

} // namespace velmora::box_store

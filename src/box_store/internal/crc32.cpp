#include "box_store/internal/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace velmora::box_store {

uint32_t crc32Compute(const uint8_t* data, size_t length, uint32_t crc)
{
    uLong value = crc;
    while (length > 0) {
        const auto chunk = static_cast<uInt>(std::min<size_t>(length, UINT_MAX));
        value = ::crc32(value, data, chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(value);
}

} // namespace velmora::box_store

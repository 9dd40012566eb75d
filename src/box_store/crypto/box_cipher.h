#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::box_store {

// Seals the values of a box. The key CRC seeds every frame checksum of the boxes opened with the
// cipher, so a box cannot be read with another key or without one. Used from the engine's thread.
class BoxCipher {
public:
    virtual ~BoxCipher() = default;
    virtual uint32_t keyCrc() const = 0;
    // Writes the sealed form of input[0, length) at output and returns its size, which is never
    // more than length + 32 bytes.
    virtual size_t encrypt(const uint8_t* input, size_t length, uint8_t* output) = 0;
    // Opens input[0, length) into output (at least `length` bytes) and returns the plain size.
    virtual size_t decrypt(const uint8_t* input, size_t length, uint8_t* output) = 0;
    // The same, except that the plain bytes may start past `output`: where they start and how
    // many there are. Spares a cipher that opens them there moving them down.
    struct Opened {
        size_t offset;
        size_t length;
    };
    virtual Opened open(const uint8_t* input, size_t length, uint8_t* output)
    {
        return { 0, decrypt(input, length, output) };
    }
};

} // namespace velmora::box_store

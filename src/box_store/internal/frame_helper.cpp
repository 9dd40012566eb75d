#include "box_store/internal/frame_helper.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/random_access_file.h"

#include <cstring>
#include <vector>

namespace velmora::box_store {

int64_t framesFromBytes(const uint8_t* data, size_t length, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher)
{
    BinaryReader reader(data, length, registry);
    while (reader.offset() < length) {
        const auto offset = static_cast<int64_t>(reader.offset());
        FramePtr frame = reader.readFrame(cipher, offset);
        if (!frame)
            return offset;
        keystore.insert(std::move(frame), false);
    }
    return -1;
}

int64_t framesFromFile(const RandomAccessFile& file, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher)
{
    constexpr size_t kChunk = 256 * 1024;
    const int64_t fileLength = file.length();
    std::vector<uint8_t> buffer(kChunk);
    int64_t base = 0; // file offset of buffer[0]
    size_t have = 0;
    while (true) {
        have += file.readAt(
            base + static_cast<int64_t>(have), buffer.data() + have, buffer.size() - have);
        const bool atEnd = base + static_cast<int64_t>(have) >= fileLength;
        BinaryReader reader(buffer.data(), have, registry);
        size_t at = 0;
        while (true) {
            const size_t left = have - at;
            if (left < 4)
                break;
            uint32_t length = 0;
            std::memcpy(&length, buffer.data() + at, 4);
            if (length >= 8 && length > left) {
                // A frame that runs past the end of the file is a torn tail.
                if (base + static_cast<int64_t>(at) + length > fileLength)
                    return base + static_cast<int64_t>(at);
                if (length > buffer.size())
                    buffer.resize(length); // a frame larger than the buffer
                break;
            }
            // Whole frame in the buffer (or a length below 8, which readFrame refuses).
            FramePtr frame = reader.readFrame(cipher, base + static_cast<int64_t>(at));
            if (!frame)
                return base + static_cast<int64_t>(at);
            keystore.insert(std::move(frame), false);
            at = reader.offset();
        }
        if (atEnd)
            return at == have ? -1 : base + static_cast<int64_t>(at);
        std::memmove(buffer.data(), buffer.data() + at, have - at);
        base += static_cast<int64_t>(at);
        have -= at;
    }
}

int64_t framesFromFile(
    const QString& path, Keystore& keystore, const TypeRegistry* registry, BoxCipher* cipher)
{
    return framesFromFile(
        RandomAccessFile(path, RandomAccessFile::Mode::Read), keystore, registry, cipher);
}

} // namespace velmora::box_store

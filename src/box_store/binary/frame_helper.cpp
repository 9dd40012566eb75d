/*
 * Rebuilds a keystore from a box's stored bytes by replaying the frames in file order.
 */
#include "box_store/binary/frame_helper.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/box/keystore.h"
#include "box_store/io/random_access_file.h"

namespace velmora::box_store {

// Returns -1 once every byte is consumed, empty input included, or else the offset of the first
// frame that could not be read; the frames before it stay in the keystore. With 20-byte frames and
// a bad third one, that is 40.
int64_t framesFromBytes(const uint8_t* data, size_t length, Keystore& keystore,
                        const TypeRegistry* registry, BoxCipher* cipher)
{
    BinaryReader reader(data, length, registry);
    while (reader.offset() < length) {
        const auto offset = static_cast<int64_t>(reader.offset());
        FramePtr frame = reader.readFrame(cipher, offset);
        if (!frame)
            return offset;
        keystore.insert(frame, false);
    }
    return -1;
}

int64_t framesFromFile(const QString& path, Keystore& keystore, const TypeRegistry* registry,
                       BoxCipher* cipher)
{
    const QByteArray bytes = RandomAccessFile(path, RandomAccessFile::Mode::Read).readAll();
    return framesFromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
                           static_cast<size_t>(bytes.size()), keystore, registry, cipher);
}

} // namespace velmora::box_store

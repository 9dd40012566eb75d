#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace velmora::box_store {

class BoxCipher;
class RandomAccessFile;
class Keystore;
class TypeRegistry;

// Scans a box file's bytes from offset 0 into the keystore (without change events), each frame
// with its offset and length. Returns -1 when every byte belonged to good frames, otherwise the
// offset of the first frame whose framing is bad; later bytes are not looked at. A frame with a
// good checksum that cannot be decoded throws the decoder's error.
int64_t framesFromBytes(const uint8_t* data, size_t length, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher);

// The same over the file at `path`. The file is read in pieces through one buffer that is
// reused, so its bytes stay in cache while they are checked and decoded.
int64_t framesFromFile(
    const QString& path, Keystore& keystore, const TypeRegistry* registry, BoxCipher* cipher);
int64_t framesFromFile(const RandomAccessFile& file, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher);

} // namespace velmora::box_store

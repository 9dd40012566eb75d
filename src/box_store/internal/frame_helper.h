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

// How a box file is read: whole with one call up to `wholeFileUpTo` bytes, else in parts of
// `part` bytes, read ahead of the frames looked at (on a thread of its own where the processors
// allow, see FileReadAhead). A part is small enough to stay in the processor's cache from the
// read through the checksums to the decoding.
struct FileReadParts {
    enum class Ahead { asTheProcessorsAllow, onTheCallersThread, onAThreadOfItsOwn };
    int64_t wholeFileUpTo = int64_t { 1 } << 20;
    size_t part = 256 * 1024;
    Ahead ahead = Ahead::asTheProcessorsAllow;
};

// The same over the file at `path`. Byte values keep a share of the array they were read into
// instead of a copy each.
int64_t framesFromFile(
    const QString& path, Keystore& keystore, const TypeRegistry* registry, BoxCipher* cipher);
int64_t framesFromFile(const RandomAccessFile& file, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher, FileReadParts parts = {});

} // namespace velmora::box_store

#include "box_store/internal/frame_helper.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/internal/frame_arena.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/random_access_file.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

namespace velmora::box_store {

namespace {
// Frames read at open come from the scan's arena. One that a later frame of the same file
// supersedes (or that a deletion removes) is held by nobody else while the box opens: its key
// and value go at once instead of living on with their block.
void insertRead(Keystore& keystore, FramePtr frame)
{
    if (keystore.appendRead(frame))
        return;
    if (FramePtr previous = keystore.insert(std::move(frame), false)) {
        previous->key = BoxKey();
        previous->value = BoxValue();
    }
}

// The index gets room for as many entries as the whole file holds frames of the size the first
// part's have, instead of growing step by step (each step moving every entry read so far). At
// most one entry per 16 bytes of file: never more memory than the file's size.
void reserveFromFirstPart(Keystore& keystore, size_t frames, size_t bytes, int64_t fileLength)
{
    const auto length = static_cast<uint64_t>(fileLength);
    const uint64_t estimate = length / bytes * frames + length % bytes * frames / bytes;
    keystore.reserveRead(static_cast<size_t>(std::min(estimate + estimate / 8, length / 16)));
}
} // namespace

int64_t framesFromBytes(const uint8_t* data, size_t length, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher)
{
    BinaryReader reader(data, length, registry);
    FrameArena arena;
    while (reader.offset() < length) {
        const auto offset = static_cast<int64_t>(reader.offset());
        FramePtr frame = reader.readFrame(cipher, offset, &arena);
        if (!frame)
            return offset;
        insertRead(keystore, std::move(frame));
    }
    return -1;
}

int64_t framesFromFile(const RandomAccessFile& file, Keystore& keystore,
    const TypeRegistry* registry, BoxCipher* cipher, FileReadParts parts)
{
    const auto partSize = static_cast<qsizetype>(std::max<size_t>(parts.part, 8));
    const int64_t wholeFileUpTo = parts.wholeFileUpTo;
    const int64_t fileLength = file.length();
    // Byte values share the chunk they were read into rather than being copied out one by one
    // (a chunk lives as long as a value read from it); a chunk some value still holds is never
    // written again, the next read gets a fresh one.
    QByteArray chunk(static_cast<qsizetype>(
                         fileLength <= wholeFileUpTo ? std::max<int64_t>(fileLength, 0) : partSize),
        Qt::Uninitialized);
    int64_t base = 0; // file offset of chunk[0]
    size_t have = 0;
    FrameArena arena;
    // Each frame reaches the keystore one frame late: the keystore compares its key with the
    // last one's, and doing that right after the key was written waits for those writes.
    FramePtr pending;
    size_t framesRead = 0;
    const auto settled = [&](int64_t result) {
        if (pending)
            insertRead(keystore, std::move(pending));
        return result;
    };
    while (true) {
        const size_t got = file.readAt(base + static_cast<int64_t>(have),
            reinterpret_cast<uint8_t*>(chunk.data()) + have,
            static_cast<size_t>(chunk.size()) - have);
        have += got;
        // A file cut shorter while it is read ends where it ends.
        const bool atEnd = got == 0 || base + static_cast<int64_t>(have) >= fileLength;
        const auto* bytes = reinterpret_cast<const uint8_t*>(chunk.constData());
        size_t at = 0;
        size_t wanted = static_cast<size_t>(chunk.size());
        // The reader goes before the chunk is looked at again: the references it takes on the
        // chunk for its values in advance are given back then.
        for (BinaryReader reader(chunk, have, registry);;) {
            const size_t left = have - at;
            if (left < 4)
                break;
            uint32_t length = 0;
            std::memcpy(&length, bytes + at, 4);
            if (length >= 8 && length > left) {
                // A frame that runs past the end of the file is a torn tail.
                if (base + static_cast<int64_t>(at) + length > fileLength)
                    return settled(base + static_cast<int64_t>(at));
                wanted = std::max<size_t>(wanted, length); // a frame larger than the chunk
                break;
            }
            // Whole frame in the chunk (or a length below 8, which readFrame refuses).
            FramePtr frame = reader.readFrame(cipher, base + static_cast<int64_t>(at), &arena);
            if (!frame)
                return settled(base + static_cast<int64_t>(at));
            if (pending)
                insertRead(keystore, std::move(pending));
            pending = std::move(frame);
            at = reader.offset();
            ++framesRead;
        }
        if (atEnd)
            return settled(at == have ? -1 : base + static_cast<int64_t>(at));
        if (base == 0 && at > 0)
            reserveFromFirstPart(keystore, framesRead, at, fileLength);
        const size_t rest = have - at;
        if (chunk.isDetached() && static_cast<size_t>(chunk.size()) >= wanted) {
            std::memmove(chunk.data(), chunk.constData() + at, rest);
        } else {
            QByteArray next(
                static_cast<qsizetype>(std::max<size_t>(wanted, partSize)), Qt::Uninitialized);
            std::memcpy(next.data(), chunk.constData() + at, rest);
            chunk = std::move(next);
        }
        base += static_cast<int64_t>(at);
        have = rest;
    }
}

int64_t framesFromFile(
    const QString& path, Keystore& keystore, const TypeRegistry* registry, BoxCipher* cipher)
{
    return framesFromFile(
        RandomAccessFile(path, RandomAccessFile::Mode::Read), keystore, registry, cipher);
}

} // namespace velmora::box_store

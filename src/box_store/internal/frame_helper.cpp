#include "box_store/internal/frame_helper.h"

#include "box_store/binary/binary_reader.h"
#include "box_store/internal/file_read_ahead.h"
#include "box_store/internal/frame_arena.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/random_access_file.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <optional>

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
    const int64_t fileLength = std::max<int64_t>(file.length(), 0);
    // Byte values share the array the file was read into rather than being copied out one by
    // one (the array lives as long as a value read from it).
    QByteArray bytes(static_cast<qsizetype>(fileLength), Qt::Uninitialized);
    // Taken once, while nothing shares the array: data() on a shared array would copy it.
    auto* into = reinterpret_cast<uint8_t*>(bytes.data());
    std::optional<FileReadAhead> ahead;
    size_t have = 0;
    bool ended = true;
    if (fileLength <= parts.wholeFileUpTo) {
        have = file.readAt(0, into, static_cast<size_t>(fileLength));
    } else {
        using Ahead = FileReadParts::Ahead;
        const bool onAThread = parts.ahead == Ahead::asTheProcessorsAllow
            ? FileReadAhead::readsOnAThread()
            : parts.ahead == Ahead::onAThreadOfItsOwn;
        ahead.emplace(file, into, static_cast<size_t>(fileLength), std::max<size_t>(parts.part, 8),
            onAThread);
        ended = false;
    }
    FrameArena arena;
    // Each frame reaches the keystore one frame late: the keystore compares its key with the
    // last one's, and doing that right after the key was written waits for those writes.
    FramePtr pending;
    size_t framesRead = 0;
    bool reserved = false;
    const auto settled = [&](int64_t result) {
        if (pending)
            insertRead(keystore, std::move(pending));
        return result;
    };
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    size_t at = 0;
    size_t wanted = 4; // bytes the next frame needs from `at` before it can be looked at
    while (true) {
        if (!ended) {
            const FileReadAhead::Ready ready = ahead->waitFor(at + wanted);
            have = ready.bytes;
            ended = ready.ended;
        }
        // The reader goes before more bytes are waited for: the references it takes on the
        // array for its values in advance are given back then.
        for (BinaryReader reader(bytes, have, registry);;) {
            const size_t left = have - at;
            if (left < 4) {
                wanted = 4;
                break;
            }
            uint32_t length = 0;
            std::memcpy(&length, data + at, 4);
            if (length >= 8 && length > left) {
                // A frame that runs past the end of the file is a torn tail.
                if (static_cast<int64_t>(at) + length > fileLength)
                    return settled(static_cast<int64_t>(at));
                wanted = length;
                break;
            }
            // Whole frame in the bytes read (or a length below 8, which readFrame refuses).
            reader.skip(at - reader.offset());
            FramePtr frame = reader.readFrame(cipher, static_cast<int64_t>(at), &arena);
            if (!frame)
                return settled(static_cast<int64_t>(at));
            if (pending)
                insertRead(keystore, std::move(pending));
            pending = std::move(frame);
            at = reader.offset();
            ++framesRead;
        }
        // A file cut shorter while it is read ends where it ends.
        if (ended)
            return settled(at == have ? -1 : static_cast<int64_t>(at));
        if (!reserved && at > 0) {
            reserveFromFirstPart(keystore, framesRead, at, fileLength);
            reserved = true;
        }
    }
}

int64_t framesFromFile(
    const QString& path, Keystore& keystore, const TypeRegistry* registry, BoxCipher* cipher)
{
    return framesFromFile(
        RandomAccessFile(path, RandomAccessFile::Mode::Read), keystore, registry, cipher);
}

} // namespace velmora::box_store

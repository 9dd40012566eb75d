#pragma once

#include "box_store/binary/box_value.h"
#include "box_store/internal/share_credit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::box_store {

class BoxCipher;
class FrameArena;
class TypeRegistry;
struct Frame; // the engine's record in memory (internal)

// Reads box bytes back from a buffer under a moving limit. It does not own the bytes: they and
// the registry must outlive it. Every read past the limit throws RangeError
// "Not enough bytes available.". Single-use, one thread.
class BinaryReader {
public:
    BinaryReader(const uint8_t* data, size_t length, const TypeRegistry* registry);
    // Reads the bytes of `owner` (which must outlive the reader): its byte lists share the
    // array's storage instead of copying out of it (such a view has no '\0' after its end).
    BinaryReader(const QByteArray& owner, size_t length, const TypeRegistry* registry);

    size_t offset() const { return m_offset; }
    size_t availableBytes() const { return m_limit - m_offset; }

    // The small reads are inline: a frame's key and value header are a few of them each.
    uint8_t readByte()
    {
        need(1);
        return m_data[m_offset++];
    }
    uint16_t readWord() { return take<uint16_t>(); }
    int32_t readInt32() { return take<int32_t>(); }
    uint32_t readUint32() { return take<uint32_t>(); }
    // A binary64 truncated toward zero; NaN and infinities are a FormatError, numbers beyond
    // the 64-bit range read as the nearest bound.
    int64_t readInt();
    double readDouble();
    bool readBool();
    // Without a count, an unsigned 32-bit byte count comes first. Strict UTF-8.
    QString readString(std::optional<size_t> byteCount = std::nullopt);
    QByteArray readByteList();
    std::vector<int64_t> readIntList();
    std::vector<double> readDoubleList();
    std::vector<bool> readBoolList();
    QStringList readStringList();
    std::vector<BoxValue> readList();
    BoxMap readMap();
    BoxListRef readBoxList();
    BoxValue read();
    BoxKey readKey();
    QByteArray peekBytes(size_t count);
    void skip(size_t count);

    // One frame starting at the read offset, or null when its framing is bad (too short, length
    // below 8 or past the end, checksum mismatch). A good checksum over undecodable contents
    // throws the decoder's error. With an arena, the frame, an ASCII key and an opened value
    // come from its shared storage.
    std::shared_ptr<Frame> readFrame(
        BoxCipher* cipher, int64_t frameOffset, FrameArena* arena = nullptr);

private:
    void need(size_t count) const
    {
        if (m_limit - m_offset < count)
            notEnoughBytes();
    }
    [[noreturn]] static void notEnoughBytes();
    size_t remaining() const;
    // The frame of `length` bytes at `start` (its checksum checked) when it holds what most
    // frames read at open hold, an ASCII text key and a byte list filling the rest of the frame:
    // made straight from the bytes without the general decoding. Null for any other frame.
    std::shared_ptr<Frame> readTextBytesFrame(
        size_t start, uint32_t length, int64_t frameOffset, FrameArena& arena);
    // Opens the sealed value between the read offset and the limit and decodes it.
    BoxValue readSealedValue(BoxCipher& cipher);
    template<typename T> T take()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_data + m_offset, sizeof(T));
        m_offset += sizeof(T);
        return v;
    }

    const uint8_t* m_data;
    const QByteArray* m_owner = nullptr;
    ShareCredit<char> m_ownerShares; // the references the byte lists hold on the owner
    size_t m_length;
    const TypeRegistry* m_registry;
    size_t m_offset = 0;
    size_t m_limit;
    FrameArena* m_arena = nullptr; // only while readFrame runs
};

// Decodes strict UTF-8; throws FormatError on malformed bytes.
QString decodeUtf8Strict(const uint8_t* data, size_t length);

} // namespace velmora::box_store

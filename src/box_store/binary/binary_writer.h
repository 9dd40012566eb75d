#pragma once

#include "box_store/binary/box_value.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::box_store {

class BoxCipher;
class TypeRegistry;
struct Frame; // the engine's record in memory (internal)

// Builds box bytes (little-endian) in a growable buffer: keys, typed values and whole frames.
// Single-use, one thread. The registry must outlive the writer.
//
// A writer told to refer to large values leaves the bytes of a frame's own byte-list value where
// they are instead of copying them into its buffer; its bytes are then the pieces(), read by one
// gathering write.
class BinaryWriter {
public:
    explicit BinaryWriter(const TypeRegistry* registry, size_t initialSize = 4096);
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void writeByte(int64_t b);
    void writeWord(int64_t v);
    void writeInt32(int64_t v);
    void writeUint32(int64_t v);
    // As a binary64; logs the precision warning for values of 2^53 or more.
    void writeInt(int64_t v);
    void writeDouble(double v);
    void writeBool(bool v);
    void writeString(const QString& s, bool writeByteCount = true);
    void writeByteList(const QByteArray& bytes);
    void writeIntList(const std::vector<int64_t>& list);
    void writeDoubleList(const std::vector<double>& list);
    void writeBoolList(const std::vector<bool>& list);
    void writeStringList(const QStringList& list);
    void writeList(const std::vector<BoxValue>& list);
    void writeMap(const BoxMap& map);
    void writeBoxList(const BoxListRef& list);
    // The full typed encoding: type byte (or escape and 16-bit id), then the body.
    void write(const BoxValue& value);
    // Throws ArgumentError for a key that has no stored form.
    void writeKey(const BoxKey& key);
    // One whole frame, sealed with the cipher when there is one; returns its length.
    int64_t writeFrame(const Frame& frame, BoxCipher* cipher);
    void writeRaw(const uint8_t* data, size_t length);

    // From now on, the bytes of a plain frame's byte-list value of at least `size` bytes stay
    // in the frame's value and are only referred to: the frames must then outlive the use of
    // pieces().
    void referToValuesFrom(size_t size) { m_referFrom = std::max<size_t>(size, 1); }
    // The bytes written so far; valid until the next write. StateError once a value is referred
    // to (the bytes are then pieces()).
    std::span<const uint8_t> toBytes() const;
    // Every byte written so far, in order: the buffer's runs and the referred values between
    // them; valid until the next write.
    std::vector<std::span<const uint8_t>> pieces() const;
    // How many bytes pieces() holds.
    size_t size() const { return m_offset + m_referredBytes; }
    size_t capacity() const { return m_capacity; }

private:
    // Bytes of a value that belong at buffer offset `at`, left where they are.
    struct Reference {
        size_t at;
        const uint8_t* data;
        size_t length;
    };
    void reserve(size_t count);
    template<typename T> void put(T v);
    void writeFrameValue(const BoxValue& value);
    // CRC-32 from `start` to the end, over the buffer and the references from `firstReference`.
    uint32_t checksumFrom(size_t start, size_t firstReference, uint32_t seed) const;

    const TypeRegistry* m_registry;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity;
    size_t m_offset = 0;
    std::vector<Reference> m_references;
    size_t m_referredBytes = 0;
    size_t m_referFrom = SIZE_MAX;
    // Where a frame's value is encoded before the cipher seals it; kept for the next frame.
    std::unique_ptr<BinaryWriter> m_unsealed;
};

} // namespace velmora::box_store

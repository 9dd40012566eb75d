#pragma once

#include "box_store/binary/box_value.h"

#include <QByteArray>
#include <QString>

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

    // The bytes written so far; valid until the next write.
    std::span<const uint8_t> toBytes() const { return { m_buffer.get(), m_offset }; }
    size_t capacity() const { return m_capacity; }

private:
    void reserve(size_t count);
    template<typename T> void put(T v);

    const TypeRegistry* m_registry;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity;
    size_t m_offset = 0;
};

} // namespace velmora::box_store

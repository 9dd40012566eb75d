#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::sharing {

// The primitives shared by the strategy and folder byte formats, little-endian throughout:
// byte, unsigned LEB128 `varint`, `string` (varint byte count + UTF-8), `float16` (a signed
// 16-bit count of thousandths) and `uint32`.
class ByteWriter {
public:
    void writeByte(int value) { m_bytes.push_back(static_cast<char>(value & 0xFF)); }
    void writeFlag(bool value) { writeByte(value ? 1 : 0); }
    // A varint cannot carry a negative value: those are written as 0.
    void writeVarint(int64_t value);
    void writeString(const QString& text);
    void writeUtf8(std::string_view utf8);
    // Thousandths rounded half away from zero and saturated to -32.768..32.767. Throws
    // ArgumentError for a value that is not finite.
    void writeFloat16(double value);
    // The low 32 bits.
    void writeUint32(int64_t value);
    void writeUint16(int value);
    void writeRaw(std::string_view bytes) { m_bytes.append(bytes); }

    const std::string& bytes() const { return m_bytes; }
    QByteArray toByteArray() const
    {
        return QByteArray(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
    }

private:
    std::string m_bytes;
};

// Reads the primitives from bytes it does not own, one after the other from an offset. A read
// past the end throws RangeError "Payload ended early at offset <n>" (n: where the read
// began); malformed UTF-8 throws FormatError "Invalid UTF-8 at offset <n>".
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes, int64_t offset = 0)
        : m_bytes(bytes)
        , m_offset(offset)
    {
    }

    int64_t offset() const { return m_offset; }
    int64_t size() const { return m_bytes.size(); }
    int64_t remaining() const { return m_bytes.size() - m_offset; }
    bool atEnd() const { return m_offset >= m_bytes.size(); }
    QByteArrayView bytes() const { return m_bytes; }

    int readByte();
    bool readFlag() { return readByte() == 1; }
    // Groups that would shift past 63 bits are dropped; any number of bytes is taken.
    uint64_t readVarint();
    // A count of items of at least `minItemBytes` bytes each that follow: a count the bytes
    // left cannot hold fails at once, so no caller reserves or loops on a forged count.
    int64_t readCount(int64_t minItemBytes = 1);
    QString readString();
    double readFloat16();
    int64_t readUint32();
    int readUint16();
    void skip(int64_t count);

    [[noreturn]] void failEnded() const;

private:
    void need(int64_t count) const;

    QByteArrayView m_bytes;
    int64_t m_offset;
};

} // namespace velmora::sharing

/*
 * Implements the byte primitives the sharing formats are built from, with each write method
 * matched by a read method. The writer appends to a string; the reader moves an offset over
 * borrowed bytes and checks the length before it touches them. Counts and string lengths go
 * through readCount, which ties them to the bytes left. A varint or count that fails puts the
 * offset back first, so the error names where that read began.
 */
#include "data/services/sharing/internal/byte_io.h"

#include "core/numbers.h"
#include "core/platform_errors.h"
#include "core/utf8.h"

#include <algorithm>
#include <cmath>

namespace velmora::sharing {

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void ByteWriter::writeVarint(int64_t value)
{
    auto v = static_cast<uint64_t>(std::max<int64_t>(value, 0));
    while (v > 127) {
        m_bytes.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    m_bytes.push_back(static_cast<char>(v));
}

void ByteWriter::writeString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    writeUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

void ByteWriter::writeUtf8(std::string_view utf8)
{
    writeVarint(static_cast<int64_t>(utf8.size()));
    m_bytes.append(utf8);
}

void ByteWriter::writeFloat16(double value)
{
    if (!std::isfinite(value))
        throw ArgumentError(
            QStringLiteral("Cannot write a non-finite number: ") + formatDouble(value));
    // Clamping comes before the cast because converting an out-of-range double to int16_t is
    // undefined. For example -0.5 becomes -500, stored as 0C FE.
    const double thousandths = std::clamp(roundHalfAwayFromZero(value * 1000.0), -32768.0, 32767.0);
    const auto raw = static_cast<uint16_t>(static_cast<int16_t>(thousandths));
    m_bytes.push_back(static_cast<char>(raw & 0xFF));
    m_bytes.push_back(static_cast<char>(raw >> 8));
}

void ByteWriter::writeUint32(int64_t value)
{
    const auto v = static_cast<uint32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void ByteWriter::writeUint16(int value)
{
    m_bytes.push_back(static_cast<char>(value & 0xFF));
    m_bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void ByteReader::failEnded() const
{
    throw RangeError(QStringLiteral("Payload ended early at offset ") + QString::number(m_offset));
}

// Negative counts are refused too, so skip() cannot move backwards.
void ByteReader::need(int64_t count) const
{
    if (count < 0 || count > remaining())
        failEnded();
}

int ByteReader::readByte()
{
    need(1);
    return static_cast<unsigned char>(m_bytes[m_offset++]);
}

uint64_t ByteReader::readVarint()
{
    const int64_t start = m_offset;
    uint64_t value = 0;
    int shift = 0;
    while (true) {
        if (atEnd()) {
            m_offset = start;
            failEnded();
        }
        const auto b = static_cast<unsigned char>(m_bytes[m_offset++]);
        // Shifting a 64-bit value by 64 or more is undefined, so later groups are consumed but
        // ignored. At shift 63 just the lowest bit of the group still fits.
        if (shift < 64)
            value |= static_cast<uint64_t>(b & 0x7F) << shift;
        shift += 7;
        if ((b & 0x80) == 0)
            return value;
    }
}

int64_t ByteReader::readCount(int64_t minItemBytes)
{
    const int64_t start = m_offset;
    const uint64_t count = readVarint();
    const auto left = static_cast<uint64_t>(remaining());
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 10 bytes left and items of 4, a count of 2 passes and 3 fails. A minimum below 1 is taken as
    // 1, so there is no division by zero.
    if (count > left / static_cast<uint64_t>(std::max<int64_t>(minItemBytes, 1))) {
        m_offset = start;
        failEnded();
    }
    return static_cast<int64_t>(count);
}

QString ByteReader::readString()
{
    // The length is a count of one-byte items, so readCount has already proved that the slice
    // fits. The start offset is passed on for the decoder's error text.
    const int64_t length = readCount(1);
    const int64_t start = m_offset;
    m_offset += length;
    return decodeUtf8Strict(m_bytes.sliced(start, length), start);
}

double ByteReader::readFloat16()
{
    need(2);
    const auto lo = static_cast<unsigned char>(m_bytes[m_offset]);
    const auto hi = static_cast<unsigned char>(m_bytes[m_offset + 1]);
    m_offset += 2;
    // Going through int16_t restores the sign: 0C FE is 65036 unsigned but -500 here, which gives
    // -0.5.
    const auto raw = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    return raw / 1000.0;
}

int64_t ByteReader::readUint32()
{
    need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(m_bytes[m_offset + i])) << (8 * i);
    m_offset += 4;
    return static_cast<int64_t>(v);
}

int ByteReader::readUint16()
{
    need(2);
    const int v = static_cast<unsigned char>(m_bytes[m_offset])
        | (static_cast<unsigned char>(m_bytes[m_offset + 1]) << 8);
    m_offset += 2;
    return v;
}

void ByteReader::skip(int64_t count)
{
    need(count);
    m_offset += count;
}

} // namespace velmora::sharing

#include "box_store/binary/binary_writer.h"

#include "box_store/box_store_error.h"
#include "box_store/crypto/box_cipher.h"
#include "box_store/internal/crc32.h"
#include "box_store/internal/frame.h"
#include "box_store/internal/logger.h"
#include "box_store/registry/type_registry.h"
#include "core/platform_errors.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora::box_store {

static_assert(std::endian::native == std::endian::little, "box files are little-endian");

namespace {
constexpr int64_t kMaxExactInt = int64_t { 1 } << 53;
constexpr uint8_t kEscapeTypeId = 21;

// UTF-8 with every unpaired surrogate written as U+FFFD (Qt's own encoder writes "?").
QByteArray utf8(const QString& s)
{
    const qsizetype n = s.size();
    const QChar* d = s.constData();
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate())
            ++i;
        else if (d[i].isSurrogate())
            break;
    }
    if (i == n)
        return s.toUtf8();
    QString repaired = s;
    for (i = 0; i < n; ++i) {
        if (repaired[i].isHighSurrogate() && i + 1 < n && repaired[i + 1].isLowSurrogate())
            ++i;
        else if (repaired[i].isSurrogate())
            repaired[i] = QChar(QChar::ReplacementCharacter);
    }
    return repaired.toUtf8();
}
} // namespace

BinaryWriter::BinaryWriter(const TypeRegistry* registry, size_t initialSize)
    : m_registry(registry)
    , m_buffer(new uint8_t[initialSize])
    , m_capacity(initialSize)
{
}

BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::reserve(size_t count)
{
    if (m_capacity - m_offset >= count)
        return;
    const size_t size = std::bit_ceil(2 * (m_offset + count));
    std::unique_ptr<uint8_t[]> grown(new uint8_t[size]);
    if (m_offset > 0)
        std::memcpy(grown.get(), m_buffer.get(), m_offset);
    m_buffer = std::move(grown);
    m_capacity = size;
}

template<typename T> void BinaryWriter::put(T v)
{
    reserve(sizeof(T));
    std::memcpy(m_buffer.get() + m_offset, &v, sizeof(T));
    m_offset += sizeof(T);
}

void BinaryWriter::writeRaw(const uint8_t* data, size_t length)
{
    reserve(length);
    if (length > 0)
        std::memcpy(m_buffer.get() + m_offset, data, length);
    m_offset += length;
}

void BinaryWriter::writeByte(int64_t b)
{
    put(static_cast<uint8_t>(b));
}

void BinaryWriter::writeWord(int64_t v)
{
    put(static_cast<uint16_t>(v));
}

void BinaryWriter::writeInt32(int64_t v)
{
    put(static_cast<uint32_t>(v));
}

void BinaryWriter::writeUint32(int64_t v)
{
    put(static_cast<uint32_t>(v));
}

void BinaryWriter::writeInt(int64_t v)
{
    if (v >= kMaxExactInt)
        Logger::info(QStringLiteral(
            "WARNING: Writing integer values greater than 2^53 will result in precision loss. "
            "This is due to BoxStore storing all numbers as 64 bit floats. Consider using a "
            "BigInt."));
    put(static_cast<double>(v));
}

void BinaryWriter::writeDouble(double v)
{
    put(v);
}

void BinaryWriter::writeBool(bool v)
{
    put(static_cast<uint8_t>(v ? 1 : 0));
}

void BinaryWriter::writeString(const QString& s, bool writeByteCount)
{
    const QByteArray bytes = utf8(s);
    if (writeByteCount)
        writeUint32(bytes.size());
    writeRaw(
        reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void BinaryWriter::writeByteList(const QByteArray& bytes)
{
    writeUint32(bytes.size());
    writeRaw(
        reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

void BinaryWriter::writeIntList(const std::vector<int64_t>& list)
{
    writeUint32(static_cast<int64_t>(list.size()));
    reserve(list.size() * 8);
    for (int64_t v : list)
        put(static_cast<double>(v));
}

void BinaryWriter::writeDoubleList(const std::vector<double>& list)
{
    writeUint32(static_cast<int64_t>(list.size()));
    writeRaw(reinterpret_cast<const uint8_t*>(list.data()), list.size() * sizeof(double));
}

void BinaryWriter::writeBoolList(const std::vector<bool>& list)
{
    writeUint32(static_cast<int64_t>(list.size()));
    reserve(list.size());
    for (bool v : list)
        writeBool(v);
}

void BinaryWriter::writeStringList(const QStringList& list)
{
    writeUint32(list.size());
    for (const QString& s : list)
        writeString(s);
}

void BinaryWriter::writeList(const std::vector<BoxValue>& list)
{
    writeUint32(static_cast<int64_t>(list.size()));
    for (const BoxValue& v : list)
        write(v);
}

void BinaryWriter::writeMap(const BoxMap& map)
{
    writeUint32(static_cast<int64_t>(map.size()));
    for (const auto& [k, v] : map.entries()) {
        write(k);
        write(v);
    }
}

void BinaryWriter::writeBoxList(const BoxListRef& list)
{
    if (list.boxName.size() > 255)
        throw ArgumentError(
            QStringLiteral("Box names are at most 255 characters long"), QStringLiteral("boxName"));
    for (QChar c : list.boxName)
        if (c.unicode() > 0xFF)
            throw ArgumentError(QStringLiteral("Box names hold only characters up to U+00FF"),
                QStringLiteral("boxName"));
    for (const BoxKey& key : list.keys)
        key.checkStorable();
    writeUint32(static_cast<int64_t>(list.keys.size()));
    writeByte(list.boxName.size());
    for (QChar c : list.boxName)
        writeByte(c.unicode());
    for (const BoxKey& key : list.keys)
        writeKey(key);
}

void BinaryWriter::write(const BoxValue& value)
{
    using K = BoxValue::Kind;
    switch (value.kind()) {
    case K::Null:
        writeByte(0);
        return;
    case K::Int:
        writeByte(1);
        writeInt(value.toInt());
        return;
    case K::Double:
        writeByte(2);
        writeDouble(value.toDouble());
        return;
    case K::Bool:
        writeByte(3);
        writeBool(value.toBool());
        return;
    case K::String:
        writeByte(4);
        writeString(value.toString());
        return;
    case K::BoxList:
        writeByte(12);
        writeBoxList(value.toBoxList());
        return;
    case K::Bytes:
        writeByte(5);
        writeByteList(value.toBytes());
        return;
    case K::IntList:
        writeByte(6);
        writeIntList(value.toIntList());
        return;
    case K::DoubleList:
        writeByte(7);
        writeDoubleList(value.toDoubleList());
        return;
    case K::BoolList:
        writeByte(8);
        writeBoolList(value.toBoolList());
        return;
    case K::StringList:
        writeByte(9);
        writeStringList(value.toStringList());
        return;
    case K::List:
        writeByte(10);
        writeList(value.toList());
        return;
    case K::IntSet:
        writeByte(13);
        writeIntList(value.toIntSet().items);
        return;
    case K::DoubleSet:
        writeByte(14);
        writeDoubleList(value.toDoubleSet().items);
        return;
    case K::StringSet:
        writeByte(15);
        writeStringList(value.toStringSet().items);
        return;
    case K::Set:
        writeByte(19);
        writeList(value.toSet().items);
        return;
    case K::Map:
        writeByte(11);
        writeMap(value.toMap());
        return;
    case K::Object:
        break;
    }
    const ResolvedAdapter* resolved
        = m_registry ? m_registry->findAdapterForValue(value.toObject()) : nullptr;
    if (!resolved)
        throw BoxStoreError(QStringLiteral("Cannot write, unknown type: %1. Did you forget to "
                                           "register an adapter?")
                                .arg(value.toObject().typeName()));
    if (resolved->typeId <= TypeRegistry::maxTypeId) {
        writeByte(resolved->typeId);
    } else {
        writeByte(kEscapeTypeId);
        writeWord(resolved->typeId);
    }
    resolved->adapter->write(*this, value);
}

void BinaryWriter::writeKey(const BoxKey& key)
{
    if (key.isInt()) {
        key.checkStorable();
        writeByte(0);
        writeUint32(key.toInt());
        return;
    }
    const QString& text = key.toString();
    // Most keys are short ASCII: their UTF-8 is their code units, written without a conversion.
    const qsizetype units = text.size();
    const auto* at = reinterpret_cast<const char16_t*>(text.constData());
    if (units <= 255 && std::all_of(at, at + units, [](char16_t c) { return c < 0x80; })) {
        reserve(static_cast<size_t>(units) + 2);
        uint8_t* out = m_buffer.get() + m_offset;
        out[0] = 1;
        out[1] = static_cast<uint8_t>(units);
        for (qsizetype i = 0; i < units; ++i)
            out[2 + i] = static_cast<uint8_t>(at[i]);
        m_offset += static_cast<size_t>(units) + 2;
        return;
    }
    key.checkStorable();
    const QByteArray bytes = utf8(text);
    writeByte(1);
    writeByte(bytes.size());
    writeRaw(
        reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
}

std::span<const uint8_t> BinaryWriter::toBytes() const
{
    if (!m_references.empty())
        throw StateError(QStringLiteral("The written bytes are in pieces"));
    return { m_buffer.get(), m_offset };
}

std::vector<std::span<const uint8_t>> BinaryWriter::pieces() const
{
    std::vector<std::span<const uint8_t>> out;
    out.reserve(2 * m_references.size() + 1);
    size_t at = 0;
    for (const Reference& reference : m_references) {
        if (reference.at > at)
            out.emplace_back(m_buffer.get() + at, reference.at - at);
        out.emplace_back(reference.data, reference.length);
        at = reference.at;
    }
    if (m_offset > at)
        out.emplace_back(m_buffer.get() + at, m_offset - at);
    return out;
}

void BinaryWriter::writeFrameValue(const BoxValue& value)
{
    if (value.kind() != BoxValue::Kind::Bytes
        || static_cast<size_t>(value.toBytes().size()) < m_referFrom) {
        write(value);
        return;
    }
    const QByteArray& bytes = value.toBytes();
    writeByte(5);
    writeUint32(bytes.size());
    const auto length = static_cast<size_t>(bytes.size());
    m_references.push_back(
        { m_offset, reinterpret_cast<const uint8_t*>(bytes.constData()), length });
    m_referredBytes += length;
}

uint32_t BinaryWriter::checksumFrom(size_t start, size_t firstReference, uint32_t seed) const
{
    uint32_t crc = seed;
    size_t at = start;
    for (size_t i = firstReference; i < m_references.size(); ++i) {
        const Reference& reference = m_references[i];
        if (reference.at > at)
            crc = crc32Compute(m_buffer.get() + at, reference.at - at, crc);
        crc = crc32Compute(reference.data, reference.length, crc);
        at = reference.at;
    }
    return m_offset > at ? crc32Compute(m_buffer.get() + at, m_offset - at, crc) : crc;
}

int64_t BinaryWriter::writeFrame(const Frame& frame, BoxCipher* cipher)
{
    const size_t start = m_offset;
    const size_t firstReference = m_references.size();
    const size_t referredBefore = m_referredBytes;
    writeUint32(0); // the length, filled in below
    writeKey(frame.key);
    if (!frame.deleted) {
        if (!cipher) {
            writeFrameValue(frame.value);
        } else {
            if (!m_unsealed)
                m_unsealed = std::make_unique<BinaryWriter>(m_registry);
            BinaryWriter& plain = *m_unsealed;
            plain.m_offset = 0;
            plain.write(frame.value);
            reserve(plain.m_offset + 32);
            m_offset
                += cipher->encrypt(plain.m_buffer.get(), plain.m_offset, m_buffer.get() + m_offset);
        }
    }
    const size_t frameLength = m_offset - start + (m_referredBytes - referredBefore) + 4;
    if (frameLength > 0xFFFFFFFFu)
        throw ArgumentError(
            QStringLiteral("A frame of more than 4 GB cannot be stored"), QStringLiteral("value"));
    const auto length = static_cast<uint32_t>(frameLength);
    std::memcpy(m_buffer.get() + start, &length, 4);
    const uint32_t crc = checksumFrom(start, firstReference, cipher ? cipher->keyCrc() : 0);
    writeUint32(crc);
    return length;
}

} // namespace velmora::box_store

/*
 * Walks a cursor through stored bytes and turns them into keys, values and whole frames. A frame
 * is a 4-byte length, a key, an optional value and a 4-byte checksum; readFrame() tests the
 * checksum first, then narrows m_limit to the body for readKey() and read(). read() picks a reader
 * by type id, is called again for the elements of lists and maps, and passes ids it has no case
 * for to the registry's adapters. Sealed values are decrypted, then parsed by a second reader if
 * they are not plain byte lists.
 */
#include "box_store/binary/binary_reader.h"

#include "box_store/box_store_error.h"
#include "box_store/crypto/box_cipher.h"
#include "box_store/internal/crc32.h"
#include "box_store/internal/frame.h"
#include "box_store/internal/frame_arena.h"
#include "box_store/registry/type_registry.h"
#include "core/platform_errors.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace velmora::box_store {

namespace {
constexpr uint8_t kEscape = 21;

// Values sit at any offset, so they are copied out: reading through a cast pointer would be
// undefined when misaligned. The bytes are taken in the machine's own order, and the caller checks
// the bounds.
template<typename T> T load(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

int64_t doubleToInt(double d)
{
    if (std::isnan(d) || std::isinf(d))
        throw FormatError(QStringLiteral("Unsupported operation: Infinity or NaN toInt"));
    // The literal rounds to 2^63, the first double too big for int64_t. Casting a value out of
    // range is undefined, so both ends saturate; a fraction within range is cut toward zero.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}
} // namespace

QString decodeUtf8Strict(const uint8_t* data, size_t length)
{
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i)
        ascii = data[i] < 0x80;
    if (ascii)
        return QString::fromLatin1(
            reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    // Stateless makes a sequence cut off at the end an error instead of input kept for a later
    // call, and ConvertInitialBom keeps a leading byte order mark as a character rather than
    // dropping it.
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length)));
    if (decoder.hasError())
        throw FormatError(QStringLiteral("Invalid UTF-8 byte"));
    return text;
}

BinaryReader::BinaryReader(const uint8_t* data, size_t length, const TypeRegistry* registry)
    : m_data(data)
    , m_length(length)
    , m_registry(registry)
    , m_limit(length)
{
}

// Keeps the address of the array, which must outlive the reader and stay unchanged, as m_data
// points into its storage. A length beyond the array is cut to its size.
BinaryReader::BinaryReader(const QByteArray& owner, size_t length, const TypeRegistry* registry)
    : m_data(reinterpret_cast<const uint8_t*>(owner.constData()))
    , m_owner(&owner)
    , m_length(std::min(length, static_cast<size_t>(owner.size())))
    , m_registry(registry)
    , m_limit(m_length)
{
}

size_t BinaryReader::remaining() const
{
    return m_limit - m_offset;
}

void BinaryReader::notEnoughBytes()
{
    throw RangeError(QStringLiteral("Not enough bytes available."));
}

// Integers are stored as doubles, so they are exact only up to 2^53 in magnitude.
int64_t BinaryReader::readInt()
{
    return doubleToInt(readDouble());
}

double BinaryReader::readDouble()
{
    return take<double>();
}

bool BinaryReader::readBool()
{
    return readByte() != 0;
}

QString BinaryReader::readString(std::optional<size_t> byteCount)
{
    const size_t count = byteCount ? *byteCount : readUint32();
    need(count);
    QString s = decodeUtf8Strict(m_data + m_offset, count);
    m_offset += count;
    return s;
}

QByteArray BinaryReader::readByteList()
{
    const size_t count = readUint32();
    need(count);
    const auto* at = reinterpret_cast<const char*>(m_data + m_offset);
    m_offset += count;
    QByteArray::DataPointer* owner
        = m_owner ? &const_cast<QByteArray*>(m_owner)->data_ptr() : nullptr;
    // An array made over raw data has no header to count references on, so its bytes are copied,
    // as are those of a reader without an owner.
    if (!owner || !owner->d_ptr() || count == 0)
        return QByteArray(at, static_cast<qsizetype>(count));
    // A view into the owner's storage that holds a reference to it: a change to either copies
    // first, as with any shared array.
    return QByteArray(m_ownerShares.share(*owner, at, static_cast<qsizetype>(count)));
}

std::vector<int64_t> BinaryReader::readIntList()
{
    const size_t count = readUint32();
    // Checked before the vector is made: a corrupt count of 4,294,967,295 would otherwise ask for
    // about 32 GiB.
    need(count * 8);
    std::vector<int64_t> list(count);
    for (size_t i = 0; i < count; ++i)
        list[i] = doubleToInt(load<double>(m_data + m_offset + 8 * i));
    m_offset += count * 8;
    return list;
}

std::vector<double> BinaryReader::readDoubleList()
{
    const size_t count = readUint32();
    need(count * 8);
    std::vector<double> list(count);
    // An empty vector may give a null data(), which memcpy must not be passed even for zero bytes.
    if (count > 0)
        std::memcpy(list.data(), m_data + m_offset, count * 8);
    m_offset += count * 8;
    return list;
}

std::vector<bool> BinaryReader::readBoolList()
{
    const size_t count = readUint32();
    need(count);
    std::vector<bool> list(count);
    for (size_t i = 0; i < count; ++i)
        list[i] = m_data[m_offset + i] != 0;
    m_offset += count;
    return list;
}

QStringList BinaryReader::readStringList()
{
    const size_t count = readUint32();
    QStringList list;
    // No size check from the count: a damaged element reports its own error. Each element takes
    // at least its 4-byte count, which bounds what a corrupt count may reserve.
    list.reserve(static_cast<qsizetype>(std::min(count, remaining() / 4)));
    for (size_t i = 0; i < count; ++i)
        list.push_back(readString());
    return list;
}

std::vector<BoxValue> BinaryReader::readList()
{
    const size_t count = readUint32();
    std::vector<BoxValue> list;
    list.reserve(std::min(count, remaining())); // every element takes at least its type byte
    for (size_t i = 0; i < count; ++i)
        list.push_back(read());
    return list;
}

BoxMap BinaryReader::readMap()
{
    const size_t count = readUint32();
    BoxMap map;
    for (size_t i = 0; i < count; ++i) {
        BoxValue key = read();
        BoxValue value = read();
        map.set(std::move(key), std::move(value));
    }
    return map;
}

BoxListRef BinaryReader::readBoxList()
{
    const size_t count = readUint32();
    const size_t nameLength = readByte();
    need(nameLength);
    BoxListRef list;
    list.boxName = QString::fromLatin1(
        reinterpret_cast<const char*>(m_data + m_offset), static_cast<qsizetype>(nameLength));
    m_offset += nameLength;
    list.keys.reserve(std::min(count, remaining() / 2)); // a key takes at least two bytes
    for (size_t i = 0; i < count; ++i)
        list.keys.push_back(readKey());
    return list;
}

// The type byte decides the layout of what follows. Sets use the list layouts and differ only in
// their id, while ids with no case, such as 16, 17, 18 and 20 of the built-in adapters, go to the
// registry.
BoxValue BinaryReader::read()
{
    int typeId = readByte();
    if (typeId == kEscape)
        typeId = readWord();
    switch (typeId) {
    case 0:
        return {};
    case 1:
        return BoxValue(readInt());
    case 2:
        return BoxValue(readDouble());
    case 3:
        return BoxValue(readBool());
    case 4:
        return BoxValue(readString());
    case 5:
        return BoxValue::bytes(readByteList());
    case 6:
        return BoxValue::intList(readIntList());
    case 7:
        return BoxValue::doubleList(readDoubleList());
    case 8:
        return BoxValue::boolList(readBoolList());
    case 9:
        return BoxValue::stringList(readStringList());
    case 10:
        return BoxValue::list(readList());
    case 11:
        return BoxValue::map(readMap());
    case 12:
        return BoxValue::boxList(readBoxList());
    case 13:
        return BoxValue::intSet(readIntList());
    case 14:
        return BoxValue::doubleSet(readDoubleList());
    case 15:
        return BoxValue::stringSet(readStringList());
    case 19:
        return BoxValue::set(readList());
    default:
        break;
    }
    const ResolvedAdapter* resolved
        = m_registry ? m_registry->findAdapterForTypeId(typeId) : nullptr;
    if (!resolved)
        throw BoxStoreError(
            QStringLiteral("Cannot read, unknown typeId: %1. Did you forget to register an "
                           "adapter?\n\nIf the adapters were generated again, a migration may "
                           "have changed the type ids. If this type id never existed in the "
                           "project, the box is corrupted and cannot be repaired automatically.")
                .arg(typeId));
    return resolved->adapter->read(*this);
}

BoxKey BinaryReader::readKey()
{
    const uint8_t tag = readByte();
    if (tag == 0)
        return BoxKey(static_cast<int64_t>(readUint32()));
    if (tag == 1) {
        const size_t length = readByte();
        if (m_arena) {
            need(length);
            QString text = m_arena->asciiText(m_data + m_offset, length);
            // A null string means the arena did not take the text. The cursor has not moved yet,
            // so the same bytes go through readString() below.
            if (!text.isNull()) {
                m_offset += length;
                return BoxKey(std::move(text));
            }
        }
        return BoxKey(readString(length));
    }
    throw BoxStoreError(QStringLiteral("Unsupported key type. Frame might be corrupted."));
}

QByteArray BinaryReader::peekBytes(size_t count)
{
    need(count);
    return QByteArray(
        reinterpret_cast<const char*>(m_data + m_offset), static_cast<qsizetype>(count));
}

void BinaryReader::skip(size_t count)
{
    need(count);
    m_offset += count;
}

// Takes everything from the cursor to m_limit as sealed and leaves the cursor where it is;
// readFrame() sets it afterwards.
BoxValue BinaryReader::readSealedValue(BoxCipher& cipher)
{
    const size_t sealed = m_limit - m_offset;
    constexpr size_t kByteListHead = 5;
    if (m_arena) {
        // Opened into the arena's shared buffer; a byte list value is the share of it past its
        // type byte and count.
        const FrameArena::ValueSpace space = m_arena->valueSpace(sealed);
        const BoxCipher::Opened opened = cipher.open(m_data + m_offset, sealed, space.data);
        const uint8_t* plain = space.data + opened.offset;
        if (opened.length >= kByteListHead && plain[0] == 5) {
            const uint32_t count = load<uint32_t>(plain + 1);
            if (count <= opened.length - kByteListHead)
                return BoxValue::bytes(space.take(opened.offset + kByteListHead, count));
        }
        // Built without an owner, so byte lists nested in the value are copied and do not point
        // into the space given back below.
        BinaryReader inner(plain, opened.length, m_registry);
        BoxValue value = inner.read();
        m_arena->giveBack(space, sealed);
        return value;
    }
    // The value bytes are opened straight into the array that becomes a byte list value: what
    // comes before them and the padding after them are then cut off, without moving the bytes.
    QByteArray plain(static_cast<qsizetype>(sealed), Qt::Uninitialized);
    auto* bytes = reinterpret_cast<uint8_t*>(plain.data());
    const BoxCipher::Opened opened = cipher.open(m_data + m_offset, sealed, bytes);
    const uint8_t* at = bytes + opened.offset;
    if (opened.length >= kByteListHead && at[0] == 5) {
        const uint32_t count = load<uint32_t>(at + 1);
        if (count <= opened.length - kByteListHead) {
            // The tail is cut first because removing the front shifts all positions. With offset
            // 16 and count 20 the array is cut to 41 bytes, then loses its first 21 and keeps the
            // 20 of the value.
            plain.truncate(static_cast<qsizetype>(opened.offset + kByteListHead + count));
            plain.remove(0, static_cast<qsizetype>(opened.offset + kByteListHead));
            return BoxValue::bytes(std::move(plain));
        }
    }
    BinaryReader inner(at, opened.length, m_registry);
    return inner.read();
}

// Builds a frame with a text key and a byte list value in one step. Expects readFrame() to have
// checked length and checksum; a null result leaves the cursor untouched, so the general way can
// start over.
inline FramePtr BinaryReader::readTextBytesFrame(
    size_t start, uint32_t length, int64_t frameOffset, FrameArena& arena)
{
    // Length, key tag 1 and its byte count, the key, type 5 and the byte count, the bytes, the
    // checksum: what readKey() and read() would take, in the same order.
    constexpr size_t kKeyHead = 2;
    constexpr size_t kValueHead = 5;
    const uint8_t* body = m_data + start + 4;
    const size_t bodyLength = length - 8;
    if (!m_owner || bodyLength < kKeyHead || body[0] != 1)
        return nullptr;
    const size_t keyLength = body[1];
    // The size test comes first and keeps the index of the type byte inside the body. A deleted
    // frame, with nothing after its key, fails it too.
    if (bodyLength - kKeyHead < keyLength + kValueHead || body[kKeyHead + keyLength] != 5)
        return nullptr;
    const size_t count = load<uint32_t>(body + kKeyHead + keyLength + 1);
    // For key abc and 4 bytes of data the frame length is 22: the body has 14 bytes, the value
    // starts at 10 and 4 remain.
    const size_t valueAt = kKeyHead + keyLength + kValueHead;
    QByteArray::DataPointer& owner = const_cast<QByteArray*>(m_owner)->data_ptr();
    // An empty list or one past the frame takes the general way (which reports the latter).
    if (count == 0 || count > bodyLength - valueAt || !owner.d_ptr())
        return nullptr;
    FramePtr frame = arena.makeTextBytesFrame(body + kKeyHead, keyLength, owner, m_ownerShares,
        reinterpret_cast<const char*>(body + valueAt), static_cast<qsizetype>(count), length,
        frameOffset);
    if (frame)
        m_offset = start + length;
    return frame;
}

// Returns null, with the cursor unmoved, when the bytes are too few, the length is below 8 or the
// checksum differs. A frame that passes the checksum but cannot be read throws instead.
FramePtr BinaryReader::readFrame(BoxCipher* cipher, int64_t frameOffset, FrameArena* arena)
{
    const size_t start = m_offset;
    if (m_length - start < 4)
        return nullptr;
    const uint32_t length = load<uint32_t>(m_data + start);
    // The length counts itself and the checksum, hence at least 8. Taking 4 off both sides avoids
    // adding length to start, where the sum could overflow.
    if (length < 8 || m_length - start - 4 < length - 4)
        return nullptr;
    // The checksum first: it streams through the frame, so the stored value is in cache after it.
    const uint32_t computed
        = crc32Compute(m_data + start, length - 4, cipher ? cipher->keyCrc() : 0);
    // The cipher's key CRC enters the checksum, so a frame made under a key with another CRC is
    // refused before decryption.
    if (load<uint32_t>(m_data + start + length - 4) != computed)
        return nullptr;

    if (arena && !cipher) {
        if (FramePtr frame = readTextBytesFrame(start, length, frameOffset, *arena))
            return frame;
    }
    m_offset = start + 4;
    m_limit = start + length - 4;
    // Cleared on every way out, a throw included: the arena belongs to the caller's scan.
    struct ArenaScope {
        FrameArena*& slot;
        ~ArenaScope() { slot = nullptr; }
    } scope { m_arena };
    m_arena = arena;
    BoxKey key = readKey();
    // A deletion is a frame that ends right after its key.
    const bool deleted = m_offset == m_limit;
    BoxValue value = deleted ? BoxValue() : (cipher ? readSealedValue(*cipher) : read());
    // Set from the limit, not from what was consumed: readSealedValue() never moves the cursor,
    // and this lands just past the checksum, where the next frame starts.
    m_offset = m_limit + 4;
    m_limit = m_length;
    if (arena)
        return arena->makeFrame(std::move(key), std::move(value), deleted, length, frameOffset);
    return std::make_shared<Frame>(std::move(key), std::move(value), deleted, length, frameOffset);
}

} // namespace velmora::box_store

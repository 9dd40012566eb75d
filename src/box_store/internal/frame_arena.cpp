#include "box_store/internal/frame_arena.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::box_store {

namespace {
// Copies the bytes as code units; false when one of them is not ASCII. Keys are a few bytes
// each, read once per frame at open: eight of them are tested and widened at a time, and the
// last eight (overlapping the ones before) finish a key of eight or more without a byte loop.
bool widenAscii(const uint8_t* bytes, size_t length, char16_t* out)
{
#if defined(__SSE2__)
    if (length >= 8) {
        const __m128i zero = _mm_setzero_si128();
        uint64_t high = 0;
        const auto widen8 = [&](size_t i) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            high |= word;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), zero));
        };
        for (size_t i = 0; i + 8 <= length; i += 8)
            widen8(i);
        widen8(length - 8);
        return (high & 0x8080808080808080ULL) == 0;
    }
#endif
    uint8_t high = 0;
    for (size_t i = 0; i < length; ++i) {
        out[i] = bytes[i];
        high |= bytes[i];
    }
    return (high & 0x80) == 0;
}
} // namespace

void FrameArena::newFrameBlock()
{
    m_frames = std::make_shared<FrameBlock>();
}

FramePtr FrameArena::makeFrame(
    BoxKey&& key, BoxValue&& value, bool deleted, int64_t length, int64_t offset)
{
    return share(new (nextSlot()) Frame(std::move(key), std::move(value), deleted, length, offset));
}

FramePtr FrameArena::makeBytesFrame(
    QString&& key, QByteArray&& bytes, int64_t length, int64_t offset)
{
    return share(new (nextSlot()) Frame(std::move(key), std::move(bytes), length, offset));
}

void FrameArena::newTextBuffer(qsizetype units)
{
    // The buffer is never changed through m_text (that would copy it): it only owns the storage
    // that the keys view.
    m_textShares.release();
    m_text = QString(std::max(kTextUnits, units + 1), Qt::Uninitialized);
    m_textUsed = 0;
}

QString FrameArena::asciiText(const uint8_t* bytes, size_t length)
{
    const auto units = static_cast<qsizetype>(length);
    if (units == 0)
        return QString(QLatin1String(""));
    char16_t* at = textSpace(units);
    // Checked while copied: one pass over the bytes.
    if (!widenAscii(bytes, length, at))
        return QString();
    at[units] = u'\0';
    m_textUsed += units + 1;
    // A share of the buffer, as a byte list shares the chunk it was read from: any change to
    // the key copies it first.
    return QString(m_textShares.share(m_text.data_ptr(), at, units));
}

FramePtr FrameArena::makeTextBytesFrame(const uint8_t* key, size_t keyLength,
    QByteArray::DataPointer& owner, ShareCredit<char>& ownerShares, const char* bytes,
    qsizetype count, int64_t length, int64_t offset)
{
    // asciiText() and makeBytesFrame() in one, without the strings in between: this runs once
    // per frame of a box that opens.
    const auto units = static_cast<qsizetype>(keyLength);
    if (units == 0)
        return makeBytesFrame(QString(QLatin1String("")),
            QByteArray(ownerShares.share(owner, bytes, count)), length, offset);
    char16_t* at = textSpace(units);
    if (!widenAscii(key, keyLength, at))
        return nullptr;
    at[units] = u'\0';
    m_textUsed += units + 1;
    Frame* slot = nextSlot();
    new (slot) Frame(QString(m_textShares.share(m_text.data_ptr(), at, units)),
        QByteArray(ownerShares.share(owner, bytes, count)), length, offset);
    return share(slot);
}

FrameArena::ValueSpace FrameArena::valueSpace(size_t capacity)
{
    const auto bytes = static_cast<qsizetype>(capacity);
    if (m_values.isNull() || m_valuesUsed + bytes > m_values.size()) {
        if (bytes > kValueBytes / 4) {
            // A large value gets a buffer of its own rather than leaving a block half used.
            QByteArray own(bytes, Qt::Uninitialized);
            return ValueSpace { reinterpret_cast<uint8_t*>(own.data()), own.data_ptr() };
        }
        m_values = QByteArray(kValueBytes, Qt::Uninitialized);
        m_valuesUsed = 0;
    }
    auto* at = reinterpret_cast<uint8_t*>(m_values.data_ptr().data()) + m_valuesUsed;
    m_valuesUsed += bytes;
    return ValueSpace { at, m_values.data_ptr() };
}

void FrameArena::giveBack(const ValueSpace& space, size_t capacity)
{
    const auto bytes = static_cast<qsizetype>(capacity);
    const auto* tail = reinterpret_cast<const uint8_t*>(m_values.constData()) + m_valuesUsed;
    if (!m_values.isNull() && space.data + bytes == tail)
        m_valuesUsed -= bytes;
}

QByteArray FrameArena::ValueSpace::take(size_t offset, size_t length) const
{
    QByteArray::DataPointer shared = owner;
    shared.ptr = reinterpret_cast<char*>(data + offset);
    shared.size = static_cast<qsizetype>(length);
    return QByteArray(std::move(shared));
}

} // namespace velmora::box_store

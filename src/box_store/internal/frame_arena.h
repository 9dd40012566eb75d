#pragma once

#include "box_store/internal/frame.h"
#include "box_store/internal/share_credit.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::box_store {

namespace detail {
// Copies the bytes as code units; false when one of them is not ASCII. Keys are a few bytes
// each, read once per frame at open: eight of them are tested and widened at a time, and the
// last eight (overlapping the ones before) finish a key of eight or more without a byte loop.
inline bool widenAscii(const uint8_t* bytes, size_t length, char16_t* out)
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
} // namespace detail

// Storage for the frames read while a box opens. One allocation serves many frames, ASCII keys
// share one text buffer and opened (decrypted) values one byte buffer: the general heap is the
// larger part of the cost of reading an entry once its checksum is done.
//
// A block lives as long as one of its frames, keys or values does, so a frame superseded later
// keeps its neighbours' memory until they go too: never more than the box held when it opened.
// One thread; values handed out outlive the arena.
class FrameArena {
public:
    // A frame made in place in the current block.
    FramePtr makeFrame(
        BoxKey&& key, BoxValue&& value, bool deleted, int64_t length, int64_t offset);
    // The same for a text key and a byte list value, built in place from them.
    FramePtr makeBytesFrame(QString&& key, QByteArray&& bytes, int64_t length, int64_t offset);
    // The frame of a text key and a byte list, the most common frame of a box file, made in one
    // step: the key's `keyLength` bytes go to the shared text buffer, the list views `count`
    // bytes at `bytes` in the storage of `owner` (a share taken through `ownerShares`). Null,
    // and nothing taken, when the key is not ASCII.
    // Inline: it runs once per frame of a box that opens, the reader's call is its only one.
    FramePtr makeTextBytesFrame(const uint8_t* key, size_t keyLength,
        QByteArray::DataPointer& owner, ShareCredit<char>& ownerShares, const char* bytes,
        qsizetype count, int64_t length, int64_t offset)
    {
        // asciiText() and makeBytesFrame() in one, without the strings in between.
        const auto units = static_cast<qsizetype>(keyLength);
        if (units == 0) [[unlikely]]
            return makeBytesFrame(QString(QLatin1String("")),
                QByteArray(ownerShares.share(owner, bytes, count)), length, offset);
        char16_t* at = textSpace(units);
        if (!detail::widenAscii(key, keyLength, at))
            return nullptr;
        at[units] = u'\0';
        m_textUsed += units + 1;
        Frame* slot = nextSlot();
        new (slot) Frame(QString(m_textShares.share(m_text.data_ptr(), at, units)),
            QByteArray(ownerShares.share(owner, bytes, count)), length, offset);
        return share(slot);
    }
    // The text of `length` bytes, '\0'-terminated in the shared buffer, when they are all ASCII;
    // otherwise a null string, and nothing is taken.
    QString asciiText(const uint8_t* bytes, size_t length);
    // Room for `capacity` bytes that become one value: write into `data`, then `take` the
    // `length` bytes from `offset` that hold the value.
    struct ValueSpace {
        uint8_t* data;
        QByteArray take(size_t offset, size_t length) const;
        QByteArray::DataPointer owner;
    };
    ValueSpace valueSpace(size_t capacity);
    // Hands back the space last given when no value was taken from it.
    void giveBack(const ValueSpace& space, size_t capacity);

private:
    // The next free place for a frame; the caller makes it there and then calls share().
    Frame* nextSlot()
    {
        if (!m_frames || m_frames->made == kFramesPerBlock) [[unlikely]]
            newFrameBlock();
        return reinterpret_cast<Frame*>(m_frames->storage) + m_frames->made;
    }
    void newFrameBlock();
    FramePtr share(Frame* frame)
    {
        ++m_frames->made;
        return FramePtr(m_frames, frame);
    }
    // Room for `units` code units and a '\0' in the shared text buffer.
    char16_t* textSpace(qsizetype units)
    {
        if (m_textUsed + units + 1 > m_text.size()) [[unlikely]]
            newTextBuffer(units);
        return m_text.data_ptr().data() + m_textUsed;
    }
    void newTextBuffer(qsizetype units);
    static constexpr size_t kFramesPerBlock = 256;
    static constexpr qsizetype kTextUnits = 4096;
    static constexpr qsizetype kValueBytes = 64 * 1024;
    // Frames are made in place as they are read, so a block holds only those made so far.
    struct FrameBlock {
        // Not defaulted: make_shared would zero the storage, which only frames made later use.
        FrameBlock() { }
        FrameBlock(const FrameBlock&) = delete;
        FrameBlock& operator=(const FrameBlock&) = delete;
        ~FrameBlock()
        {
            for (size_t i = 0; i < made; ++i)
                std::launder(reinterpret_cast<Frame*>(storage) + i)->~Frame();
        }
        alignas(Frame) std::byte storage[kFramesPerBlock * sizeof(Frame)];
        size_t made = 0;
    };
    std::shared_ptr<FrameBlock> m_frames;
    QString m_text;
    qsizetype m_textUsed = 0;
    ShareCredit<char16_t> m_textShares; // the references the keys hold on m_text
    QByteArray m_values;
    qsizetype m_valuesUsed = 0;
};

} // namespace velmora::box_store

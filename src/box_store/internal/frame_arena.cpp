#include "box_store/internal/frame_arena.h"

#include <algorithm>

namespace velmora::box_store {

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
    if (!detail::widenAscii(bytes, length, at))
        return QString();
    at[units] = u'\0';
    m_textUsed += units + 1;
    // A share of the buffer, as a byte list shares the chunk it was read from: any change to
    // the key copies it first.
    return QString(m_textShares.share(m_text.data_ptr(), at, units));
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

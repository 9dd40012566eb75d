#pragma once

#include <QArrayDataPointer>

namespace velmora::box_store {

// Views into one array's storage (the data pointers of QByteArray, T = char, or QString,
// T = char16_t), each holding its own
// reference, as a copy of the array would. Opening a box makes one per key and per byte value,
// and taking each reference alone is one locked instruction each: here they are taken in
// batches and the ones not handed out are given back. The array's count is never below the
// views alive plus the batch left, so a view or the array may go at any time. One thread.
template<typename T> class ShareCredit {
    using DataPointer = QArrayDataPointer<T>;
    using Data = QTypedArrayData<T>;

public:
    ShareCredit() = default;
    ~ShareCredit() { release(); }
    ShareCredit(const ShareCredit&) = delete;
    ShareCredit& operator=(const ShareCredit&) = delete;

    // `size` units at `at`, inside the storage of `owner` (which must be allocated).
    DataPointer share(DataPointer& owner, const T* at, qsizetype size)
    {
        Data* header = owner.d_ptr();
        if (header != m_header) {
            release();
            m_header = header;
        }
        if (m_credit == 0) {
            m_header->ref_.fetchAndAddRelaxed(kBatch);
            m_credit = kBatch;
        }
        --m_credit;
        return DataPointer(m_header, const_cast<T*>(at), size);
    }

    // Gives back the references not handed out (then the owner's own count is right again).
    void release()
    {
        if (m_credit > 0 && m_header->ref_.fetchAndAddOrdered(-m_credit) == m_credit)
            Data::deallocate(m_header); // every holder went while the batch was out
        m_credit = 0;
        m_header = nullptr;
    }

private:
    static constexpr int kBatch = 128;
    Data* m_header = nullptr;
    int m_credit = 0;
};

} // namespace velmora::box_store

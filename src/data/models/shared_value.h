#pragma once

#include <memory>
#include <utility>

namespace velmora {

// An immutable value that copies of a record share: copying costs a reference count, equality
// is by content. Records keep their large collections in it so that copyWith stays cheap.
template<typename T> class Shared {
public:
    Shared()
        : m_ptr(empty())
    {
    }
    Shared(T value)
        : m_ptr(std::make_shared<const T>(std::move(value)))
    {
    }

    const T& get() const { return *m_ptr; }
    const T& operator*() const { return *m_ptr; }
    const T* operator->() const { return m_ptr.get(); }

    friend bool operator==(const Shared& a, const Shared& b)
    {
        return a.m_ptr == b.m_ptr || *a.m_ptr == *b.m_ptr;
    }

private:
    static const std::shared_ptr<const T>& empty()
    {
        static const std::shared_ptr<const T> instance = std::make_shared<const T>();
        return instance;
    }
    std::shared_ptr<const T> m_ptr;
};

} // namespace velmora

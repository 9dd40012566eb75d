#pragma once

#include <QString>

#include <concepts>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace velmora::box_store {

// Names the base class of a record type for the store, so that a value of a derived class can be
// written by its base's adapter when it has none of its own. Specialise with `using type = Base;`.
template<typename T> struct BoxBaseOf {
    using type = void;
};

// A stored object of a registered class: an immutable value shared by reference, with its
// exact type and the chain of bases declared through BoxBaseOf.
class BoxObject {
public:
    template<typename T> static BoxObject of(T value)
    {
        return ofShared<T>(std::make_shared<const T>(std::move(value)));
    }

    template<typename T> static BoxObject ofShared(std::shared_ptr<const T> value)
    {
        BoxObject object;
        object.m_holder = std::make_shared<const Holder<T>>(std::move(value));
        return object;
    }

    std::type_index type() const { return m_holder->chain.front().first; }
    QString typeName() const;
    // True for the exact type and every declared base.
    bool isA(std::type_index type) const { return cast(type) != nullptr; }

    // The object as T (its exact type or a declared base), or null.
    template<typename T> const T* get() const
    {
        return static_cast<const T*>(cast(std::type_index(typeid(T))));
    }
    template<typename T> std::shared_ptr<const T> share() const
    {
        const T* p = get<T>();
        return p ? std::shared_ptr<const T>(m_holder->owner, p) : nullptr;
    }

    // The same object, or equal by the type's own ==, when it has one.
    bool operator==(const BoxObject& other) const;
    size_t hash() const { return m_holder->hashValue(); }

private:
    struct HolderBase {
        virtual ~HolderBase() = default;
        virtual bool equals(const HolderBase& other) const = 0;
        virtual size_t hashValue() const = 0;
        std::shared_ptr<const void> owner;
        std::vector<std::pair<std::type_index, const void*>> chain;
    };

    template<typename T> struct Holder : HolderBase {
        explicit Holder(std::shared_ptr<const T> v)
            : value(std::move(v))
        {
            owner = value;
            addChain<T>(value.get());
        }
        template<typename U> void addChain(const U* p)
        {
            chain.emplace_back(std::type_index(typeid(U)), p);
            using Base = typename BoxBaseOf<U>::type;
            if constexpr (!std::is_void_v<Base>)
                addChain<Base>(static_cast<const Base*>(p));
        }
        bool equals(const HolderBase& other) const override
        {
            if (owner == other.owner)
                return true;
            if constexpr (std::equality_comparable<T>) {
                if (other.chain.front().first == chain.front().first)
                    return *value == *static_cast<const Holder<T>&>(other).value;
            }
            return false;
        }
        size_t hashValue() const override
        {
            if constexpr (std::equality_comparable<T>)
                return std::hash<std::type_index>()(chain.front().first);
            else
                return std::hash<const void*>()(owner.get());
        }
        std::shared_ptr<const T> value;
    };

    BoxObject() = default;
    const void* cast(std::type_index type) const;

    std::shared_ptr<const HolderBase> m_holder;
};

// A readable name of a C++ type, for messages.
QString demangledTypeName(std::type_index type);

} // namespace velmora::box_store

#pragma once

#include "core/state/ref.h"

#include <memory>
#include <utility>

namespace velmora::state {

namespace internal {

// What a member forwards of its family: the notifier type and access, the async value type.
template<typename Family> struct MemberNotifier {
};

template<typename Family>
requires requires
{
    typename Family::NotifierType;
}
struct MemberNotifier<Family> {
    using NotifierType = typename Family::NotifierType;
    static std::shared_ptr<NotifierType> notifierOf(ElementBase& element)
    {
        return Family::notifierOf(element);
    }
};

template<typename Family> struct MemberValue {
};

template<typename Family>
requires requires
{
    typename Family::ValueType;
}
struct MemberValue<Family> {
    using ValueType = typename Family::ValueType;
};

template<typename Family> const typename Family::Argument& argumentOf(const ProviderKey& key)
{
    return static_cast<const typename Family::ArgumentBox&>(*key.argument).value();
}

} // namespace internal

// One member of a family: the family and an argument. Members with equal arguments (by the
// argument's == and hash) name the same holder; each has its own state and its own disposal.
// A cheap value; keep it or make it again.
template<typename Family>
class FamilyMember : public internal::MemberNotifier<Family>, public internal::MemberValue<Family> {
public:
    using State = typename Family::State;
    using Argument = typename Family::Argument;

    FamilyMember(const Family& family, Argument argument)
        : m_family(&family)
        , m_argument(std::make_shared<const typename Family::ArgumentBox>(std::move(argument)))
    {
    }

    const Argument& argument() const { return m_argument->value(); }

    internal::ProviderKey key() const { return { m_family, m_argument }; }
    std::unique_ptr<internal::ElementBase> createElement(
        internal::ContainerCore& core, const internal::ProviderKey& key) const
    {
        return m_family->createMember(core, key);
    }

private:
    const Family* m_family;
    std::shared_ptr<const typename Family::ArgumentBox> m_argument;
};

} // namespace velmora::state

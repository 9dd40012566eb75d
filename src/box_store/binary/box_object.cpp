#include "box_store/binary/box_object.h"

#include <cxxabi.h>

#include <cstdlib>

namespace velmora::box_store {

const void* BoxObject::cast(std::type_index type) const
{
    for (const auto& [t, p] : m_holder->chain)
        if (t == type)
            return p;
    return nullptr;
}

QString BoxObject::typeName() const
{
    return demangledTypeName(type());
}

bool BoxObject::operator==(const BoxObject& other) const
{
    return m_holder->equals(*other.m_holder);
}

QString demangledTypeName(std::type_index type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromUtf8(name) : QString::fromUtf8(type.name());
    std::free(name);
    return result;
}

} // namespace velmora::box_store

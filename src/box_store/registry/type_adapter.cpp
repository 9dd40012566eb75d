/*
 * Derives an adapter's display name from its dynamic class, cutting the namespaces: a::b::Foo
 * becomes Foo.
 */
#include "box_store/registry/type_adapter.h"

#include <typeinfo>

namespace velmora::box_store {

QString TypeAdapterBase::name() const
{
    const QString full = demangledTypeName(std::type_index(typeid(*this)));
    const qsizetype at = full.lastIndexOf(QStringLiteral("::"));
    return at < 0 ? full : full.mid(at + 2);
}

} // namespace velmora::box_store

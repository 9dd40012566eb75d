/*
 * Maps declared type ids to stored ids and finds the adapter for a stored id, a class or a value.
 * Registrations go through add, which appends to m_adapters and notes the place in
 * m_indexByStoredId; the value cache holds places in the same vector. The three therefore change
 * together. Pointers returned by the lookups point into m_adapters, so a later registration or
 * reset can invalidate them.
 */
#include "box_store/registry/type_registry.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box_store_error.h"
#include "box_store/internal/logger.h"

namespace velmora::box_store {

TypeRegistry::TypeRegistry()
{
    registerDefaultAdapters();
}

TypeRegistry::~TypeRegistry() = default;

// Internal ids take stored ids 0 to 31 and continue from 256: 32 becomes 32 + 255 - 31 = 256. User
// ids fill the ranges between and after: 0 becomes 32, 223 becomes 255, 224 becomes 320 and 65439
// becomes 65535. Changing this mapping would make stored records resolve to other adapters.
int TypeRegistry::calculateTypeId(int typeId, bool internal)
{
    if (internal)
        return typeId < 32 ? typeId : typeId + maxTypeId - 31;
    if (typeId >= 0 && typeId <= maxExtendedExternalTypeId)
        return typeId <= maxTypeId - 32 ? typeId + 32 : typeId + 96;
    throw BoxStoreError(QStringLiteral("TypeId %1 not allowed. Type ids must be in the range 0 <= "
                                       "typeId <= %2.")
                            .arg(typeId)
                            .arg(maxExtendedExternalTypeId));
}

bool TypeRegistry::isInternalTypeId(int storedId)
{
    return (storedId >= 0 && storedId <= 31) || (storedId >= 256 && storedId <= 319);
}

void TypeRegistry::registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter, bool internal)
{
    add(std::move(adapter), internal, false);
}

void TypeRegistry::registerSecondaryAdapter(std::shared_ptr<const TypeAdapterBase> adapter)
{
    add(std::move(adapter), false, true);
}

void TypeRegistry::add(
    std::shared_ptr<const TypeAdapterBase> adapter, bool internal, bool secondary)
{
    const int storedId = calculateTypeId(adapter->typeId(), internal);
    // User ids are already checked by calculateTypeId, so this catches internal ids that are
    // negative or too large.
    if (storedId < 0 || storedId > maxExtendedTypeId)
        throw BoxStoreError(
            QStringLiteral("Internal typeId %1 not allowed.").arg(adapter->typeId()));
    // Internal registrations skip this block, so one with a taken id replaces the earlier adapter.
    if (!internal) {
        if (indexOf(storedId) >= 0)
            throw BoxStoreError(QStringLiteral("There is already a TypeAdapter for typeId %1.")
                                    .arg(adapter->typeId()));
        // A notice, not an error: registration goes on. The lookup yields the first adapter for
        // the class, so that one decides whether the notice appears.
        if (const ResolvedAdapter* existing = findAdapterForType(adapter->type());
            existing && !existing->secondary && existing->adapter->typeId() != adapter->typeId()) {
            const QString a
                = QStringLiteral("%1 (typeId %2)").arg(adapter->name()).arg(adapter->typeId());
            const QString b = QStringLiteral("%1 (typeId %2)")
                                  .arg(existing->adapter->name())
                                  .arg(existing->adapter->typeId());
            Logger::info(
                QStringLiteral("WARNING: You are trying to register %1 for type %2 but there "
                               "is already a TypeAdapter for this type: %3. Note that %1 "
                               "will have no effect as %3 takes precedence. If you want to "
                               "override the existing adapter, set override: true.")
                    .arg(a, demangledTypeName(adapter->type()), b));
        }
    }
    // A new adapter can change earlier answers; a cached -1 would otherwise hide it from its own
    // class.
    m_valueCache.clear();
    const int at = indexOf(storedId);
    // Taken before the adapter is moved from, since the pointer is null afterwards.
    const std::type_index type = adapter->type();
    if (at >= 0) {
        // Replacing in place keeps the registration order and the other indexes as they are.
        m_adapters[static_cast<size_t>(at)]
            = ResolvedAdapter { std::move(adapter), storedId, type, secondary };
        return;
    }
    if (m_indexByStoredId.size() <= static_cast<size_t>(storedId))
        m_indexByStoredId.resize(static_cast<size_t>(storedId) + 1, -1);
    // The current size is the place that push_back fills next.
    m_indexByStoredId[static_cast<size_t>(storedId)] = static_cast<int>(m_adapters.size());
    m_adapters.push_back(ResolvedAdapter { std::move(adapter), storedId, type, secondary });
}

void TypeRegistry::registerAdapterOnce(std::shared_ptr<const TypeAdapterBase> adapter)
{
    // A declared id outside the user range still throws here.
    if (!isAdapterRegistered(adapter->typeId()))
        registerAdapter(std::move(adapter));
}

int TypeRegistry::indexOf(int storedId) const
{
    return storedId >= 0 && static_cast<size_t>(storedId) < m_indexByStoredId.size()
        ? m_indexByStoredId[static_cast<size_t>(storedId)]
        : -1;
}

bool TypeRegistry::isAdapterRegistered(int typeId) const
{
    // The id is read as a user id: 0 asks about stored id 32, so built-in adapters are not found
    // this way.
    return findAdapterForTypeId(calculateTypeId(typeId, false)) != nullptr;
}

const ResolvedAdapter* TypeRegistry::findAdapterForTypeId(int storedId) const
{
    const int at = indexOf(storedId);
    return at < 0 ? nullptr : &m_adapters[static_cast<size_t>(at)];
}

const ResolvedAdapter* TypeRegistry::findAdapterForType(std::type_index type) const
{
    for (const auto& r : m_adapters)
        if (r.type == type)
            return &r;
    return nullptr;
}

// The answer is cached per class, misses included as -1, so later values of the class need no
// scan.
const ResolvedAdapter* TypeRegistry::findAdapterForValue(const BoxObject& object) const
{
    const std::type_index type = object.type();
    if (auto it = m_valueCache.find(type); it != m_valueCache.end())
        return it->second < 0 ? nullptr : &m_adapters[static_cast<size_t>(it->second)];
    int found = -1;
    // The exact match needs a full pass of its own; otherwise an earlier adapter for a base class
    // would win over the adapter for the class itself.
    for (size_t i = 0; i < m_adapters.size() && found < 0; ++i)
        if (m_adapters[i].type == type)
            found = static_cast<int>(i);
    for (size_t i = 0; i < m_adapters.size() && found < 0; ++i)
        if (object.isA(m_adapters[i].type))
            found = static_cast<int>(i);
    m_valueCache.emplace(type, found);
    return found < 0 ? nullptr : &m_adapters[static_cast<size_t>(found)];
}

// Registered as internal, so their ids are not shifted. Order matters: if two of them serve one
// class, lookups by class find the earlier.
void TypeRegistry::registerDefaultAdapters()
{
    registerAdapter(std::make_shared<DateTimeWithTimezoneAdapter>(), true);
    registerAdapter(std::make_shared<DateTimeAdapter>(), true);
    registerAdapter(std::make_shared<BigIntAdapter>(), true);
    registerAdapter(std::make_shared<DurationAdapter>(), true);
}

void TypeRegistry::resetAdapters()
{
    m_adapters.clear();
    m_valueCache.clear();
    m_indexByStoredId.clear();
    registerDefaultAdapters();
}

} // namespace velmora::box_store

#pragma once

#include "box_store/registry/type_adapter.h"

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace velmora::box_store {

class BoxObject;

// One registration: the adapter, its stored id and the class it was registered for.
struct ResolvedAdapter {
    std::shared_ptr<const TypeAdapterBase> adapter;
    int typeId = 0; // the stored id
    std::type_index type;
    bool secondary = false; // registered knowing another adapter may serve its class
};

// The registered adapters, in registration order, keyed by stored id. Written during start-up,
// before any box opens; read by writers and readers afterwards. One thread.
class TypeRegistry {
public:
    static constexpr int maxTypeId = 255;
    static constexpr int maxExtendedTypeId = 65535;
    static constexpr int maxExtendedExternalTypeId = maxExtendedTypeId - 96;

    // Starts with the built-in adapters (dates, big integers, durations).
    TypeRegistry();
    virtual ~TypeRegistry();

    // Declared id to stored id; throws BoxStoreError for a user id outside 0 to 65439.
    static int calculateTypeId(int typeId, bool internal);
    static bool isInternalTypeId(int storedId);

    // Throws BoxStoreError when a user adapter's stored id is taken. A second adapter for a
    // class that already has one is registered (it reads its own id) but never writes.
    void registerAdapter(std::shared_ptr<const TypeAdapterBase> adapter, bool internal = false);
    // Registers a user adapter unless its id is taken; never throws for a taken id.
    void registerAdapterOnce(std::shared_ptr<const TypeAdapterBase> adapter);
    // Registers a user adapter for a class that may knowingly have another one already (an older
    // stored form read under its own id). It behaves as registerAdapter, notice included when it
    // comes after another adapter of its class; an adapter that comes after it prints none.
    void registerSecondaryAdapter(std::shared_ptr<const TypeAdapterBase> adapter);
    bool isAdapterRegistered(int typeId) const;

    const ResolvedAdapter* findAdapterForTypeId(int storedId) const;
    const ResolvedAdapter* findAdapterForType(std::type_index type) const;
    // Exact class first, then the first registration for one of its declared bases.
    const ResolvedAdapter* findAdapterForValue(const BoxObject& object) const;

    // Drops every registration and registers the built-in ones again (tests).
    void resetAdapters();

protected:
    void registerDefaultAdapters();

private:
    void add(std::shared_ptr<const TypeAdapterBase> adapter, bool internal, bool secondary);
    // The adapter's place in m_adapters, or -1.
    int indexOf(int storedId) const;
    std::vector<ResolvedAdapter> m_adapters; // registration order
    // Up to the highest stored id registered, -1 where none: an engine (and with it a box's
    // first open) does not fill a table for every possible id.
    std::vector<int> m_indexByStoredId;
    mutable std::unordered_map<std::type_index, int> m_valueCache; // index or -1
};

} // namespace velmora::box_store

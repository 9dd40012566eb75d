#pragma once

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/internal/storage_backend.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace velmora::box_store {

// The engine's entry points that are not part of its face: what one engine type needs of
// another, and the seams tests use to reach a box's files. The public types keep these members
// private and befriend this class, so callers outside the engine and its tests never see them.
class BoxStoreInternal {
public:
    // The open box of that name, or null; no value-type check.
    static std::shared_ptr<Box> getBoxWithoutCheck(const BoxStore& engine, const QString& name)
    {
        return engine.getBoxWithoutCheck(name);
    }
    // A closing box leaves the engine's registry.
    static void unregisterBox(BoxStore& engine, const QString& name) { engine.unregisterBox(name); }

    // Takes the lock and loads the file, when the engine opens the box.
    static void initialize(Box& box) { box.initialize(); }
    static StorageBackend& backend(Box& box) { return *box.m_backend; }

    // Tests only: fails the next writes as the fault says (an empty fault lifts it).
    static void setWriteFaultForTesting(StorageBackend& backend, StorageBackend::WriteFault fault)
    {
        backend.m_writeFault = std::move(fault);
    }
    // Tests only: called at each step of a compaction, so a test can stop it there.
    static void setCompactionHookForTesting(
        StorageBackend& backend, std::function<void(StorageBackend::CompactionStep)> hook)
    {
        backend.m_compactionHook = std::move(hook);
    }
    // Tests only: fixes the vectors, so sealed bytes can be compared with known ones.
    static void setIvSourceForTesting(BoxAesCipher& cipher, std::function<void(uint8_t* iv)> source)
    {
        cipher.m_ivSource = std::move(source);
    }
};

} // namespace velmora::box_store

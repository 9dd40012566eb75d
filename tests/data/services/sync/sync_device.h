#pragma once

// One device of an account for the tests against the stand-in: its own boxes, library in memory,
// offline queue, id and engine.

#include "data/providers/sync/sync_engine_factory.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"

#include "memory_library.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/virtual_scheduler.h"
#include "data/network/local_http_server.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velmora::sync_fakes {

struct SyncDevice : MemoryLibrary {
    QTemporaryDir dir;
    box_store::BoxStore boxes;
    std::shared_ptr<OfflineQueueService> queue;
    std::shared_ptr<SyncEngineService> engine;

    // The engine over `services` (the account's side), with this device's boxes, queue and id,
    // initialised.
    void start(SyncEngineFactory::Services services, const QString& deviceId)
    {
        boxes.init(dir.path());
        services.opener
            = std::make_shared<const BoxOpener>(boxes, dir.path() + QStringLiteral("/safe"),
                std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
        queue = std::make_shared<OfflineQueueService>(services.opener);
        services.offlineQueue = queue;
        settle(queue->initialize());
        services.deviceId = [deviceId]() -> Task<QString> { co_return deviceId; };
        services.isNetworkOffline = [] { return false; };
        engine = SyncEngineFactory(services).create(storage());
        settle(engine->initializeSyncMetadata());
    }

    // One queue pass as a background trigger starts it: the debounce on a clock of the test's
    // own, the pass itself on the real network. `during` runs once the pass is on its way.
    void queuePass(const std::function<void()>& during = {})
    {
        VirtualScheduler debounce;
        {
            ScopedCurrentScheduler scope(debounce);
            engine->triggerBackgroundSync();
        }
        debounce.advance(SyncEngineService::debounceDelay);
        if (during)
            during();
        QElapsedTimer waited;
        waited.start();
        while (engine->isProcessingQueue() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(engine->isProcessingQueue()) << "the queue pass ended";
    }

private:
    static void settle(Task<void> task)
    {
        EXPECT_TRUE(testing::pumpUntilReady(task));
        task.result();
    }
};

} // namespace velmora::sync_fakes

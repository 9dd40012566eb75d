/*
 * Builds a ready library on disk under a test root by running the application's own services
 * inside the test process. prepareAnsweredLibrary() opens the boxes, stores the answers, flushes
 * and closes, and waitForTask() turns each asynchronous step into a blocking one. The order
 * matters: the files must be written and the boxes closed before a process started on the same
 * root opens them.
 */
#pragma once
// A library whose user chose soccer, the coach role and answered the consent question, where
// the application keeps its library ($HOME/Documents under `root`) and its key (the application
// data folder of organisation and application "Velmora").
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/consent/analytics_consent_service.h"
#include "data/services/init/data_initialization_service.h"
#include "data/services/safe/device_safe.h"
#include "platform/file_secure_storage.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>

#include <gtest/gtest.h>

namespace velmora::testing {

// Tasks finish through the microtask queue and the Qt event loop, so both are pumped here; a plain
// sleep would never let them advance. The limit is 20 s.
template<typename T> void waitForTask(const Task<T>& task)
{
    QElapsedTimer timer;
    timer.start();
    while (!task.isReady() && timer.elapsed() < 20000) {
        drainMicrotasks();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(task.isReady());
    (void)task.result();
}

// `alsoStore` adds what a walk needs in the library besides (plays, folders).
inline void prepareAnsweredLibrary(
    const QString& root, const std::function<void(StorageRepository&)>& alsoStore = {})
{
    // These paths must agree with profileEnvironment(): HOME is root/home and XDG_DATA_HOME is
    // root/data.
    const QString documents = root + QStringLiteral("/home/Documents");
    const QString secureFolder = root + QStringLiteral("/data/Velmora/Velmora/secure_storage");
    QDir().mkpath(documents);
    DeviceSafe::unsealForTesting();
    {
        // Declared first so that it is destroyed last: the service configuration holds a raw
        // pointer to it.
        box_store::BoxStore engine;
        const auto service
            = std::make_shared<DataInitializationService>(DataInitializationService::Config {
                &engine, documents, std::make_shared<FileSecureStorage>(secureFolder) });
        waitForTask(service->initialize());
        StorageRepository repository(service->boxOpener());
        waitForTask(repository.initialize());
        waitForTask(repository.metadata().setValue(
            QStringLiteral("selected_activity"), QStringLiteral("soccer")));
        waitForTask(
            repository.metadata().setValue(QStringLiteral("user_role"), QStringLiteral("coach")));
        AnalyticsConsentService(service->boxOpener()).markConsentAsked();
        // Runs before the flush, so whatever the callback stores is written together with the
        // answers.
        if (alsoStore)
            alsoStore(repository);
        waitForTask(repository.flush());
        waitForTask(repository.close());
        QStringList names = StorageRepository::boxNames();
        names << QStringLiteral("metadata") << QStringLiteral("settings") << QStringLiteral("cache")
              << QStringLiteral("app_metadata");
        for (const QString& name : names) {
            if (engine.isBoxOpen(name))
                engine.closeBox(name);
        }
    }
    DeviceSafe::unsealForTesting();
}

} // namespace velmora::testing

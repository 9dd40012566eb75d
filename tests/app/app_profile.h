#pragma once

// One profile of the application for tests that start real processes: its HOME and XDG
// folders, its environment, and a library whose user has already answered the first questions.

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
#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velmora::testing {

inline void makeProfileFolders(const QString& root)
{
    for (const char* sub : { "home", "data", "config", "runtime" })
        QDir().mkpath(root + QLatin1Char('/') + QString::fromLatin1(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

inline QProcessEnvironment profileEnvironment(const QString& root, bool configured = true)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SUPABASE_URL"),
        configured ? QStringLiteral("http://127.0.0.1:9")
                   : QStringLiteral("https://your-project-ref.supabase.co"));
    env.insert(QStringLiteral("SUPABASE_ANON_KEY"), QStringLiteral("test-key"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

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

// A library whose user chose soccer, the coach role and answered the consent question, where
// the application keeps its library ($HOME/Documents) and its key (the application data folder
// of organisation and application "Velmora").
inline void prepareAnsweredLibrary(const QString& root)
{
    const QString documents = root + QStringLiteral("/home/Documents");
    const QString secureFolder = root + QStringLiteral("/data/Velmora/Velmora/secure_storage");
    QDir().mkpath(documents);
    DeviceSafe::unsealForTesting();
    {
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

/*
 * Gives device-safe tests a fixture with a temporary folder, a box store engine and an in-memory
 * key storage, plus two helpers that run a task to its end by draining the microtask queue. The
 * folder and the storage object live as long as the fixture, while restart() replaces the engine
 * and unseals the process. A test can thus play a second launch over the data the first one left.
 */
#pragma once

#include "core/errors/app_exception.h"
#include "core/platform/secure_storage.h"
#include "data/services/safe/device_safe.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/async/microtask_queue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

#include "support/qstring_print.h"

namespace velmora::testing {

// Secure storage in memory; each operation can be made to fail.
class MemorySecureStorage final : public SecureStorage {
public:
    std::map<QString, QString> entries;
    // Checked by read and containsKey; readAll returns the entries whatever this flag says.
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    // Goes up before the failure flags are looked at, so refused calls count as well.
    int calls = 0;

    Task<std::optional<QString>> read(QString key) override
    {
        ++calls;
        if (failReads)
            return Task<std::optional<QString>>::failed(failure());
        const auto it = entries.find(key);
        return Task<std::optional<QString>>::ready(
            it == entries.end() ? std::nullopt : std::optional(it->second));
    }
    Task<bool> containsKey(QString key) override
    {
        ++calls;
        if (failReads)
            return Task<bool>::failed(failure());
        return Task<bool>::ready(entries.contains(key));
    }
    Task<std::map<QString, QString>> readAll() override
    {
        ++calls;
        return Task<std::map<QString, QString>>::ready(entries);
    }
    Task<void> write(QString key, QString value) override
    {
        ++calls;
        if (failWrites)
            return Task<void>::failed(failure());
        entries[key] = value;
        return Task<void>::ready();
    }
    Task<void> remove(QString key) override
    {
        ++calls;
        if (failDeletes)
            return Task<void>::failed(failure());
        entries.erase(key);
        return Task<void>::ready();
    }
    QString dataFilePath() const override { return {}; }

private:
    static std::exception_ptr failure()
    {
        return std::make_exception_ptr(SecureStorageException(QStringLiteral("keyring locked")));
    }
};

// Drains until the task is ready, for 1000 rounds at most, so a task that never finishes ends the
// loop instead of hanging the test run.
template<typename T> decltype(auto) settleMicrotasks(const Task<T>& task)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i)
        drainMicrotasks();
    return task.result();
}

// The exception of type E a task fails with (the test fails otherwise).
template<typename E, typename T> std::optional<E> failureOf(const Task<T>& task)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i)
        drainMicrotasks();
    if (!task.isReady() || !task.hasError()) {
        ADD_FAILURE() << "the task did not fail";
        return std::nullopt;
    }
    try {
        std::rethrow_exception(task.error());
    } catch (const E& e) {
        // This handler has to come before the general one, which would otherwise catch an E
        // derived from std::exception and report it as the wrong error.
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another error: " << e.what();
    }
    return std::nullopt;
}

// A documents folder with its engine; the process starts unsealed in every test.
class SafeTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        DeviceSafe::unsealForTesting();
        QDir().mkpath(home());
        startEngine();
    }
    void TearDown() override
    {
        // Queued work has to run while the engine still exists, because it may refer to it.
        drainMicrotasks();
        m_engine.reset();
        DeviceSafe::unsealForTesting();
    }
    QString documents() const { return m_dir.path(); }
    QString home() const { return m_dir.path() + QStringLiteral("/velmora_data"); }
    QString safe() const { return home() + QStringLiteral("/safe"); }
    box_store::BoxStore& engine() { return *m_engine; }
    void startEngine()
    {
        m_engine = std::make_unique<box_store::BoxStore>();
        m_engine->init(home());
        m_engine->registerAdapterOnce(std::make_shared<box_store::ColorAdapter>());
    }
    void restart()
    {
        drainMicrotasks();
        // The old engine is destroyed first; the assignment in startEngine alone would construct
        // the new one while the old one is still alive.
        m_engine.reset();
        DeviceSafe::unsealForTesting();
        startEngine();
    }
    // Each call puts a new key store over the same storage, so entries written before a restart
    // are there for the next installer.
    DeviceSafeInstaller installer()
    {
        return DeviceSafeInstaller(
            *m_engine, home(), std::make_shared<DeviceSafeKeyStore>(storage));
    }

    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();

private:
    // Declared before the engine, hence destroyed after it: the folder outlasts the engine that
    // works in it.
    QTemporaryDir m_dir;
    std::unique_ptr<box_store::BoxStore> m_engine;
};

} // namespace velmora::testing

#pragma once

#include "data/repositories/storage/box_opener.h"
#include "data/repositories/storage/storage_repository.h"

#include "data/models/strategy.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/errors/storage_exceptions.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include "support/iso_time.h"
#include "support/qstring_print.h"

namespace velmora::testing {

// A small valid play: one keyframe, no objects.
inline Strategy play(const QString& id, const QString& name, const DateTime& createdAt,
    std::optional<QString> owner = std::nullopt)
{
    FieldConfiguration::Fields field;
    field.length = 100.0;
    field.width = 70.0;
    return Strategy({ .id = id,
        .name = name,
        .fieldConfiguration = FieldConfiguration(field),
        .frames = std::vector<TimelineFrame> { TimelineFrame(
            { .frameNumber = 0, .createdAt = createdAt }) },
        .createdAt = createdAt,
        .ownerUserId = std::move(owner) });
}

// The value of a task that completes once the microtasks have run.
template<typename T> decltype(auto) await(const Task<T>& task)
{
    for (int i = 0; i < 1000 && !task.isReady(); ++i)
        drainMicrotasks();
    drainMicrotasks();
    return task.result();
}

// The StorageException a task fails with; the test fails when it succeeds or throws another.
template<typename T> StorageException awaitStorageError(const Task<T>& task)
{
    try {
        await(task);
    } catch (const StorageException& e) {
        return e;
    }
    ADD_FAILURE() << "no StorageException";
    return StorageException(QStringLiteral("none"));
}

// The StorageException behind a cause, or null.
inline const StorageException* causeOf(const StorageException& error, std::exception_ptr* keep)
{
    if (!error.cause() || !error.cause()->exception())
        return nullptr;
    *keep = error.cause()->exception();
    try {
        std::rethrow_exception(*keep);
    } catch (const StorageException& inner) {
        return &inner; // the object lives as long as the exception_ptr
    } catch (...) {
        return nullptr;
    }
}

// An engine over a temporary folder, with the boxes of the library in its "safe" sub-folder
// sealed by one key. restart() closes every box and starts a new engine on the same files.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(folder());
        startEngine();
    }
    void TearDown() override
    {
        drainMicrotasks();
        m_engine.reset();
    }

    QString folder() const { return m_dir.path() + QStringLiteral("/safe"); }
    box_store::BoxStore& engine() { return *m_engine; }
    BoxOpener opener() { return BoxOpener(*m_engine, folder(), m_cipher); }

    void startEngine()
    {
        m_engine = std::make_unique<box_store::BoxStore>();
        m_engine->init(m_dir.path());
        m_engine->registerAdapter(std::make_shared<box_store::ColorAdapter>());
    }
    void restart()
    {
        drainMicrotasks();
        m_engine.reset();
        startEngine();
    }
    std::unique_ptr<StorageRepository> storage(
        UserRole role = UserRole::coach, RecordViewer viewer = {})
    {
        auto repository = std::make_unique<StorageRepository>(opener(), role, std::move(viewer));
        await(repository->initialize());
        return repository;
    }
    void useKey(char fill)
    {
        m_cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, fill));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<box_store::BoxStore> m_engine;
    std::shared_ptr<box_store::BoxCipher> m_cipher
        = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
};

} // namespace velmora::testing

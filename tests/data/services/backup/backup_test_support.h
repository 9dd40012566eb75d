#pragma once

#include "data/models/backup/backup_exceptions.h"
#include "data/services/backup/backup_cipher.h"
#include "data/services/crypto/crypto_service.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "support/wait_for_task.h"

#include "support/zip_of.h"

namespace velmora::testing {

// The outcome of a task that may leave the UI thread, once it is done.
template<typename T> decltype(auto) settle(const Task<T>& task)
{
    if (!task.isReady())
        waitFor(task);
    drainMicrotasks();
    return task.result();
}

// The value of a task with a move-only result, moved out of the finished task.
template<typename T> T take(Task<T> task)
{
    if (!task.isReady())
        waitFor(task);
    drainMicrotasks();
    return std::move(const_cast<T&>(task.result()));
}

// The problem a call fails with; the test fails when it succeeds or throws something else.
template<typename F> std::optional<BackupProblem> problemOf(F&& call)
{
    try {
        call();
    } catch (const BackupFormatException& e) {
        return e.problem();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected " << e.what();
        return std::nullopt;
    }
    return std::nullopt;
}

// Argon2id through the crypto service at small costs, counting derivations and the costs asked.
struct CountingDeriver {
    std::shared_ptr<const CryptoService> crypto = std::make_shared<CryptoService>();
    std::shared_ptr<std::vector<BackupKdf>> asked = std::make_shared<std::vector<BackupKdf>>();

    BackupKeyDeriver deriver() const
    {
        return [crypto = crypto, asked = asked](QString password, QByteArray salt, BackupKdf kdf) {
            asked->push_back(kdf);
            return crypto->deriveKeyWithSalt(std::move(password), std::move(salt),
                static_cast<uint32_t>(kdf.iterations), static_cast<uint32_t>(kdf.memoryKiB),
                static_cast<uint32_t>(kdf.parallelism));
        };
    }
};

inline constexpr BackupKdf kSmallKdf { .memoryKiB = 64, .iterations = 1, .parallelism = 1 };

} // namespace velmora::testing

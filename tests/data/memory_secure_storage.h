#pragma once

#include "core/platform/secure_storage.h"

#include <map>
#include <stdexcept>

namespace velmora::testing {

// The entries in memory; every call succeeds but a write under `refusedPrefix` when it is set.
class EntryStorage final : public SecureStorage {
public:
    std::map<QString, QString> entries;
    QString refusedPrefix;
    Task<std::optional<QString>> read(QString key) override
    {
        const auto it = entries.find(key);
        return Task<std::optional<QString>>::ready(
            it == entries.end() ? std::nullopt : std::optional(it->second));
    }
    Task<bool> containsKey(QString key) override
    {
        return Task<bool>::ready(entries.contains(key));
    }
    Task<std::map<QString, QString>> readAll() override
    {
        return Task<std::map<QString, QString>>::ready(entries);
    }
    Task<void> write(QString key, QString value) override
    {
        if (!refusedPrefix.isEmpty() && key.startsWith(refusedPrefix))
            throw std::runtime_error("The secure store refused the write");
        entries[key] = value;
        return Task<void>::ready();
    }
    Task<void> remove(QString key) override
    {
        entries.erase(key);
        return Task<void>::ready();
    }
    QString dataFilePath() const override { return {}; }
};

} // namespace velmora::testing

#pragma once

#include "core/platform/secure_storage.h"

#include <map>

namespace velmora::testing {

// The entries in memory; every call succeeds.
class EntryStorage final : public SecureStorage {
public:
    std::map<QString, QString> entries;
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

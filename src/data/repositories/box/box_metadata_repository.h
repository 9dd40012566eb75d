#pragma once

#include "data/repositories/storage/box_set.h"

#include "core/async/task.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>

namespace velmora {

// The metadata entries of the whole system: one text, boolean or whole number under a
// snake_case key of the box "metadata". The store knows no key; each owner names its own.
// Failures are StorageExceptions naming the key. UI thread.
class BoxMetadataRepository {
public:
    explicit BoxMetadataRepository(const BoxSet& boxes);

    Task<void> setValue(QString key, QString value);
    Task<void> setValue(QString key, bool value);
    Task<void> setValue(QString key, int64_t value);
    // None when the key is not set; "METADATA_GET_FAILED" when it holds another kind.
    template<typename T> Task<std::optional<T>> getValue(QString key);
    Task<void> removeValue(QString key);

private:
    Task<void> put(QString key, std::variant<QString, bool, int64_t> value);
    std::shared_ptr<box_store::Box> m_box;
};

extern template Task<std::optional<QString>> BoxMetadataRepository::getValue<QString>(QString);
extern template Task<std::optional<bool>> BoxMetadataRepository::getValue<bool>(QString);
extern template Task<std::optional<int64_t>> BoxMetadataRepository::getValue<int64_t>(QString);

} // namespace velmora

#include "data/providers/activity_preference_provider.h"

#include "activities/core/activity_registry.h"
#include "core/errors/validation_exceptions.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"

#include <nlohmann/json.hpp>

namespace velmora {

using state::AsyncValue;
using state::Lifetime;
using state::Ref;

namespace {

using OptionalId = std::optional<QString>;

Task<std::shared_ptr<StorageRepository>> openStorage(Ref ref)
{
    std::shared_ptr<StorageRepository> storage;
    try {
        storage = co_await ref.readFuture(storageRepositoryProvider);
    } catch (...) {
        storage = nullptr;
    }
    if (!storage || !storage->isInitialized())
        throw storageNotInitializedError();
    co_return storage;
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QString filterText(const QStringList& ids)
{
    nlohmann::json list = nlohmann::json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

} // namespace

std::optional<QStringList> readActivityFilter(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    if (stored->startsWith(QLatin1Char('['))) {
        try {
            const nlohmann::json list = nlohmann::json::parse(stored->toStdString());
            if (!list.is_array())
                return QStringList();
            QStringList ids;
            for (const auto& item : list) {
                if (!item.is_string())
                    return QStringList();
                const QString id = QString::fromStdString(item.get<std::string>());
                if (!ids.contains(id))
                    ids.append(id);
            }
            return ids;
        } catch (const nlohmann::json::exception&) {
            return QStringList();
        }
    }
    if (*stored == QStringLiteral("__ALL__"))
        return QStringList();
    return QStringList { *stored };
}

Task<OptionalId> ActivityPreferenceManager::build()
{
    const Ref ref = this->ref();
    const std::shared_ptr<StorageRepository> storage
        = co_await ref.watchFuture(storageRepositoryProvider);
    if (!storage || !storage->isInitialized())
        throw storageNotInitializedError();
    const OptionalId stored = co_await storage->metadata().getValue<QString>(
        key(activity_preference_keys::selectedActivity));
    if (!ActivityRegistry::instance().isNotEmpty())
        throw StateError(QStringLiteral("The activity registry is not set up"));
    if (!stored)
        co_return std::nullopt;
    if (!ActivityRegistry::instance().tryGet(*stored))
        co_return std::nullopt;
    co_return stored;
}

Task<void> ActivityPreferenceManager::setSelectedActivity(QString activityId)
{
    const auto alive = keepAlive();
    if (!ActivityRegistry::instance().tryGet(activityId)) {
        DataValidationException::Options options;
        options.code = QStringLiteral("INVALID_ACTIVITY_ID");
        throw DataValidationException(
            QStringLiteral("Activity \"") + activityId + QStringLiteral("\" is not registered"),
            options);
    }
    const auto storage = co_await openStorage(ref());
    co_await storage->metadata().setValue(
        key(activity_preference_keys::selectedActivity), activityId);
    if (mounted())
        setState(AsyncValue<OptionalId>::data(activityId));
}

Task<void> ActivityPreferenceManager::clearSelection()
{
    const auto alive = keepAlive();
    const auto storage = co_await openStorage(ref());
    co_await storage->metadata().removeValue(key(activity_preference_keys::selectedActivity));
    if (mounted())
        setState(AsyncValue<OptionalId>::data(QStringLiteral("rugby")));
}

Task<std::optional<QString>> ActivityPreferenceManager::getText(QString name)
{
    const auto storage = co_await openStorage(ref());
    co_return co_await storage->metadata().getValue<QString>(name);
}

Task<void> ActivityPreferenceManager::setText(QString name, QString value)
{
    const auto storage = co_await openStorage(ref());
    co_await storage->metadata().setValue(name, value);
}

Task<std::optional<QString>> ActivityPreferenceManager::getTeamStrategyBrowserViewMode()
{
    return getText(key(activity_preference_keys::teamStrategyBrowserViewMode));
}

Task<std::optional<QString>> ActivityPreferenceManager::getTeamStrategyBrowserSortOption()
{
    return getText(key(activity_preference_keys::teamStrategyBrowserSortOption));
}

Task<void> ActivityPreferenceManager::setTeamStrategyBrowserViewMode(QString mode)
{
    return setText(key(activity_preference_keys::teamStrategyBrowserViewMode), std::move(mode));
}

Task<void> ActivityPreferenceManager::setTeamStrategyBrowserSortOption(QString option)
{
    return setText(key(activity_preference_keys::teamStrategyBrowserSortOption), std::move(option));
}

Task<std::optional<QStringList>> ActivityPreferenceManager::getStrategyBrowserFilter()
{
    co_return readActivityFilter(
        co_await getText(key(activity_preference_keys::strategyBrowserActivityFilter)));
}

Task<void> ActivityPreferenceManager::setStrategyBrowserFilter(QStringList activityIds)
{
    return setText(
        key(activity_preference_keys::strategyBrowserActivityFilter), filterText(activityIds));
}

Task<std::optional<QStringList>> ActivityPreferenceManager::getCommunityActivityFilter()
{
    co_return readActivityFilter(
        co_await getText(key(activity_preference_keys::communityActivityFilter)));
}

Task<void> ActivityPreferenceManager::setCommunityActivityFilter(QStringList activityIds)
{
    return setText(key(activity_preference_keys::communityActivityFilter), filterText(activityIds));
}

Task<std::optional<QString>> ActivityPreferenceManager::getCommunityContentTypeFilter()
{
    return getText(key(activity_preference_keys::communityContentTypeFilter));
}

Task<void> ActivityPreferenceManager::setCommunityContentTypeFilter(std::optional<QString> type)
{
    if (type)
        co_return co_await setText(
            key(activity_preference_keys::communityContentTypeFilter), *type);
    const auto storage = co_await openStorage(ref());
    co_await storage->metadata().removeValue(
        key(activity_preference_keys::communityContentTypeFilter));
}

Task<std::optional<QString>> ActivityPreferenceManager::getCommunitySortMode()
{
    return getText(key(activity_preference_keys::communitySortMode));
}

Task<void> ActivityPreferenceManager::setCommunitySortMode(QString sortName)
{
    return setText(key(activity_preference_keys::communitySortMode), std::move(sortName));
}

const state::AsyncNotifierProvider<ActivityPreferenceManager> activityPreferenceProvider {
    Lifetime::kept
};

const state::Provider<std::optional<QString>> selectedActivityProvider { Lifetime::autoDispose,
    [](Ref& ref) -> std::optional<QString> {
        const AsyncValue<OptionalId> state = ref.watch(activityPreferenceProvider);
        if (state.hasError() || !state.value())
            return std::nullopt;
        return *state.value();
    } };

} // namespace velmora

/*
 * Trims the trash in two passes, first by age and then by count. The second pass lists the trash
 * again, so entries the first one deleted no longer count towards the limit. Plays and templates
 * share that limit and are merged into one list, from which the oldest go first.
 */
#include "data/repositories/recovery/trash_cleanup_service.h"

#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int64_t microsecondsPerDay = int64_t { 86'400 } * 1'000'000;

// Common form of a trashed play or template for sorting them together; isTemplate later picks the
// repository that deletes it.
struct TrashedItem {
    QString id;
    DateTime deletedAt;
    bool isTemplate = false;
};

// The division drops part days: 29 days and 23 hours count as 29 and stay, exactly 30 days expire.
// An item without a deletion time does not expire.
bool expired(const std::optional<DateTime>& deletedAt, const DateTime& now)
{
    return deletedAt
        && (now.microsecondsSinceEpoch - deletedAt->microsecondsSinceEpoch) / microsecondsPerDay
        >= TrashCleanupService::retentionDays;
}

Task<void> runCleanup(StorageRepository& storage)
{
    BoxStrategyRepository& strategies = storage.strategies();
    BoxTemplateRepository& templates = storage.templates();
    // Taken once, so every item in the run is judged against the same moment.
    const DateTime now = DateTime::now();

    for (const Strategy& play : co_await strategies.getTrashedStrategies()) {
        if (expired(play.deletedAt(), now))
            co_await strategies.permanentDeleteStrategy(play.id());
    }
    for (const Template& item : co_await templates.getTrashedTemplates()) {
        if (expired(item.deletedAt(), now))
            co_await templates.permanentDeleteTemplate(item.id());
    }

    std::vector<TrashedItem> items;
    for (const Strategy& play : co_await strategies.getTrashedStrategies())
        items.push_back({ play.id(), *play.deletedAt(), false });
    for (const Template& item : co_await templates.getTrashedTemplates())
        items.push_back({ item.id(), *item.deletedAt(), true });
    if (items.size() <= static_cast<size_t>(TrashCleanupService::maxEntries))
        co_return;
    // Equal times keep their listing order, which puts plays ahead of templates.
    std::stable_sort(items.begin(), items.end(), [](const TrashedItem& a, const TrashedItem& b) {
        return a.deletedAt.isBefore(b.deletedAt);
    });
    // With 103 items the excess is 3 and the first three go. The early return above keeps this
    // unsigned subtraction from wrapping.
    const size_t excess = items.size() - TrashCleanupService::maxEntries;
    for (size_t i = 0; i < excess; ++i) {
        if (items[i].isTemplate)
            co_await templates.permanentDeleteTemplate(items[i].id);
        else
            co_await strategies.permanentDeleteStrategy(items[i].id);
    }
}

} // namespace

Task<void> TrashCleanupService::cleanup(StorageRepository& storage)
{
    try {
        co_await runCleanup(storage);
    } catch (const std::exception&) {
        // What was deleted stays deleted; the next run looks at the trash afresh.
    }
}

} // namespace velmora

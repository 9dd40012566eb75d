/*
 * Compares each crash backup with the stored play of the same id, then writes it to the library,
 * deletes it or leaves it alone. The scan handles one id at a time, and the decision rests on the
 * two version numbers. A backup is cleared only after the library write has finished, so an
 * interruption in between leaves it for the next scan to compare again.
 */
#include "data/repositories/recovery/crash_recovery_service.h"

#include "data/repositories/box/box_strategy_repository.h"

#include "data/models/strategy.h"
#include "data/models/strategy_metadata.h"

#include "core/json.h"
#include "core/numbers.h"

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// A skipped backup stays where it is and appears in no counter.
enum class Outcome { recovered, pruned, skipped };

// Numbers and numeric text are accepted: 2.9 gives 2, "7" gives 7, and "7a" or a missing version
// gives 0.
int64_t backupVersion(const Json& map)
{
    const auto it = map.find("version");
    if (it == map.end())
        return 0;
    if (it->is_number_integer() || it->is_number_unsigned())
        return it->get<int64_t>();
    if (it->is_number_float()) {
        try {
            return truncateToInt64(it->get<double>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    if (it->is_string()) {
        bool ok = false;
        const qlonglong value = toQString(it->get<std::string>()).toLongLong(&ok, 10);
        return ok ? value : 0;
    }
    return 0;
}

Task<Outcome> reconcileOne(BoxStrategyRepository& strategies, QString id)
{
    const std::optional<QString> text = co_await strategies.readBackup(id);
    if (!text || text->isEmpty())
        co_return Outcome::skipped;
    Json map;
    try {
        map = parseJson(text->toStdString());
    } catch (const std::exception&) {
        // A handler cannot contain co_await, so unreadable text becomes a null value here and is
        // cleared by the object check below.
        map = Json();
    }
    if (!map.is_object()) {
        co_await strategies.clearBackup(id);
        co_return Outcome::pruned;
    }
    const std::optional<Strategy> stored = co_await strategies.getStrategy(id);
    // An absent play counts as -1, so even a backup of version 0 is newer than nothing.
    const int64_t libraryVersion = stored ? stored->version() : -1;
    // Equal versions prune too: with 4 stored, a backup of 4 is dropped and one of 5 goes on.
    if (libraryVersion >= backupVersion(map)) {
        co_await strategies.clearBackup(id);
        co_return Outcome::pruned;
    }
    const std::optional<Strategy> play = Strategy::tryFromJson(map);
    // A newer backup that does not parse as a play is kept, since clearing it would lose that
    // content.
    if (!play)
        co_return Outcome::skipped;
    // The backup's own map is stored; the parsed play only proves it readable and supplies the
    // metadata.
    co_await strategies.updateStrategyRaw(id, map, StrategyMetadata::fromStrategy(*play).toJson());
    co_await strategies.clearBackup(id);
    co_return Outcome::recovered;
}

} // namespace

QString CrashRecoveryResult::toString() const
{
    return QStringLiteral("CrashRecoveryResult(recovered=%1, pruned=%2, errors=%3)")
        .arg(recovered)
        .arg(pruned)
        .arg(errors);
}

Task<CrashRecoveryResult> CrashRecoveryService::scanAndRecover(BoxStrategyRepository& strategies)
{
    CrashRecoveryResult result;
    // Listing happens outside the try, so its failure reaches the caller instead of being counted.
    const QStringList ids = co_await strategies.listBackupIds();
    for (const QString& id : ids) {
        try {
            switch (co_await reconcileOne(strategies, id)) {
            case Outcome::recovered:
                ++result.recovered;
                break;
            case Outcome::pruned:
                ++result.pruned;
                break;
            case Outcome::skipped:
                break;
            }
        } catch (const std::exception&) {
            ++result.errors;
        }
    }
    co_return result;
}

} // namespace velmora

/*
 * Rewrites the ids of stored templates, template groups and strategy groups into the form prefix
 * plus UUID, moving each renamed record to a new key. A run first checks a marker in the metadata
 * box, then handles the three boxes one after the other, and sets the marker only when none of
 * them reported an error. Failures are collected as text per record or per box, so one bad record
 * does not stop the rest. Records whose ids already fit are not renamed, which lets a repeated run
 * pick up what is left.
 */
#include "data/repositories/migrations/id_migration_service.h"

#include "data/data_helpers.h"
#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/errors/error_cause.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

const QString appMetadataBox = QStringLiteral("app_metadata");
const QString completedKey = QStringLiteral("id_migration_completed_v2");
const QString completedAtKey = QStringLiteral("id_migration_completed_at");

// ISO-8601 local time without zone, always with fractional seconds.
QString localTimestamp()
{
    return DateTime::now().toIso8601();
}

// Gives hours:minutes:seconds.micros, with the hours unpadded and unbounded. For 3,723,000,045
// microseconds the parts are 1, 62 % 60 = 2, 3723 % 60 = 3 and 45, which reads "1:02:03.000045".
QString formatDuration(std::chrono::microseconds duration)
{
    const int64_t total = duration.count();
    const int64_t hours = total / 3'600'000'000LL;
    const int64_t minutes = total / 60'000'000LL % 60;
    const int64_t seconds = total / 1'000'000 % 60;
    const int64_t micros = total % 1'000'000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

} // namespace

QString IdMigrationResult::toString() const
{
    // This test comes first because such a run carries zero counts and would otherwise read as a
    // successful migration of nothing.
    if (alreadyCompleted)
        return QStringLiteral("Migration already completed");
    if (hasErrors())
        return QStringLiteral("Migration failed with %1 errors").arg(errors.size());
    return QStringLiteral("Migration successful: %1 templates, %2 template groups, %3 strategy "
                          "groups in %4")
        .arg(templatesMigrated)
        .arg(templateGroupsMigrated)
        .arg(strategyGroupsMigrated)
        .arg(formatDuration(duration));
}

IdMigrationService::IdMigrationService(BoxOpener opener)
    : m_opener(std::move(opener))
{
}

// An id is valid when it is the prefix followed by exactly one hyphenated UUID of 36 characters.
// Case is ignored in both parts, so "Template_" with upper-case hex digits passes for the prefix
// "template_", while a bare UUID or an id with another prefix does not.
bool IdMigrationService::isValidId(const QString& id, const QString& prefix)
{
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    if (id.size() < prefix.size() || id.left(prefix.size()).compare(prefix, Qt::CaseInsensitive))
        return false;
    // Anchored on both ends; "$" must not let a trailing newline through.
    const QString rest = id.mid(prefix.size());
    return !rest.endsWith(u'\n') && uuid.match(rest).hasMatch();
}

bool IdMigrationService::readMarker()
{
    try {
        const auto box = m_opener.openBox(appMetadataBox);
        // An absent marker and one of another type both count as not completed, as does a box that
        // fails to open.
        const BoxValue value = box->get(BoxKey(completedKey), false);
        return value.kind() == BoxValue::Kind::Bool && value.toBool();
    } catch (const std::exception&) {
        return false;
    }
}

Task<bool> IdMigrationService::isMigrationComplete()
{
    co_return readMarker();
}

void IdMigrationService::markMigrationComplete()
{
    try {
        const auto box = m_opener.openBox(appMetadataBox);
        // The flag is written before the time, and only the flag is read back: if the second write
        // fails, the migration still counts as complete.
        box->put(BoxKey(completedKey), true);
        box->put(BoxKey(completedAtKey), localTimestamp());
    } catch (const std::exception&) {
        // Without the marker the next start simply runs the migration again.
    }
}

IdMigrationService::EntityResult IdMigrationService::migrateTemplates()
{
    EntityResult result;
    const QString prefix = QStringLiteral("template_");
    try {
        const auto box = m_opener.openBox(QStringLiteral("templates"), QStringLiteral("Strategy"));
        for (const auto& [key, value] : box->toMap()) {
            const auto* record = value.objectAs<Strategy>();
            // The key stands in for the id when the value is no template, so that the error text
            // can still name the entry.
            const QString oldId = record ? record->id() : key.displayText();
            try {
                if (!record)
                    throw FormatError(QStringLiteral("The stored value is no template record"));
                if (isValidId(oldId, prefix))
                    continue;
                const QString newId = prefix + IdUtils::generateUuidV4();
                // Works on a copy of the metadata, so existing entries are carried over; an empty
                // one starts as an object so that the two keys below can be set.
                Json metadata
                    = record->metadata().isEmpty() ? Json::object() : record->metadata().json();
                metadata["originalId"] = toJson(oldId);
                metadata["migratedAt"] = toJson(localTimestamp());
                const Strategy migrated
                    = record->copyWith({ .id = newId, .metadata = JsonMap(std::move(metadata)) });
                // The new record is written before the old key is deleted. If the write throws,
                // the old record is still there and the failure is listed under its old id.
                box->put(BoxKey(newId), BoxValue::object(migrated));
                box->deleteKey(key);
                ++result.migratedCount;
            } catch (...) {
                result.errors.push_back(
                    QStringLiteral("Template ") + oldId + QStringLiteral(": ") + causeText());
            }
        }
    } catch (...) {
        result.errors.push_back(QStringLiteral("Templates box error: ") + causeText());
    }
    return result;
}

// Migrates one box of groups in two passes, because groups refer to each other by id. The first
// pass only decides the new ids; the second rewrites records and references. With a single pass, a
// parent visited before its child could not know the child's new id.
template<typename G>
IdMigrationService::EntityResult IdMigrationService::migrateGroups(const QString& boxName,
    const QString& valueType, const QString& prefix, const QString& recordWord,
    const QString& boxWord)
{
    EntityResult result;
    try {
        const auto box = m_opener.openBox(boxName, valueType);
        // Both passes walk this one map, so records written by the second pass are not visited
        // again.
        const auto snapshot = box->toMap();
        QHash<QString, QString> renamed;
        for (const auto& [key, value] : snapshot) {
            const auto* group = value.template objectAs<G>();
            try {
                if (!group)
                    throw FormatError(QStringLiteral("The stored value is no folder record"));
                if (!isValidId(group->id(), prefix))
                    renamed.insert(group->id(), prefix + IdUtils::generateUuidV4());
            } catch (...) {
                result.errors.push_back(
                    recordWord + key.displayText() + QStringLiteral(": ") + causeText());
            }
        }
        for (const auto& [key, value] : snapshot) {
            const auto* group = value.template objectAs<G>();
            if (!group)
                continue; // reported by the first pass
            try {
                // A group is rewritten if its own id, its parent's or any child's was renamed. Say
                // "a" has the child "b" and both ids are invalid: "a" gets its new id and lists
                // b's new id, and "b" gets its new id and points to a's.
                bool changed = renamed.contains(group->id());
                const QString newId = renamed.value(group->id(), group->id());
                std::optional<QString> parent = group->parentGroupId();
                if (parent && renamed.contains(*parent)) {
                    parent = renamed.value(*parent);
                    changed = true;
                }
                QStringList children;
                for (const QString& child : group->childGroupIds()) {
                    if (renamed.contains(child)) {
                        children.push_back(renamed.value(child));
                        changed = true;
                    } else {
                        // References that were not renamed, including ones to groups absent from
                        // this box, are kept as they are and in the same order.
                        children.push_back(child);
                    }
                }
                if (!changed)
                    continue;
                // The parent is always passed explicitly, as a value or as a clear, so a group
                // without a parent stays without one.
                const G migrated = group->copyWith({
                    .id = newId,
                    .childGroupIds = children,
                    .parentGroupId = parent ? CopyArg<QString>(*parent) : CopyArg<QString>::clear(),
                });
                box->put(BoxKey(newId), BoxValue::object(migrated));
                // A group with a valid id that only had references updated is overwritten under
                // that id; it must not be deleted and does not count as migrated.
                if (newId != group->id()) {
                    box->deleteKey(key);
                    ++result.migratedCount;
                }
            } catch (...) {
                result.errors.push_back(
                    recordWord + group->id() + QStringLiteral(": ") + causeText());
            }
        }
    } catch (...) {
        result.errors.push_back(boxWord + causeText());
    }
    return result;
}

Task<IdMigrationResult> IdMigrationService::executeMigration()
{
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
    };
    IdMigrationResult result;
    // The migration closes what it opened; a box its caller holds open stays open.
    const std::array<QString, 3> boxNames { QStringLiteral("templates"),
        QStringLiteral("template_groups"), QStringLiteral("strategy_groups") };
    // Must be recorded before any migration step opens a box, since the closing loop relies on it
    // to tell the caller's boxes from its own.
    std::array<bool, 3> openBefore {};
    for (std::size_t i = 0; i < boxNames.size(); ++i)
        openBefore[i] = m_opener.isBoxOpen(boxNames[i]);
    try {
        if (readMarker()) {
            result.alreadyCompleted = true;
        } else {
            const EntityResult templates = migrateTemplates();
            const EntityResult templateGroups
                = migrateGroups<TemplateGroup>(QStringLiteral("template_groups"),
                    QStringLiteral("TemplateGroup"), QStringLiteral("templategroup_"),
                    QStringLiteral("TemplateGroup "), QStringLiteral("TemplateGroups box error: "));
            const EntityResult strategyGroups
                = migrateGroups<StrategyGroup>(QStringLiteral("strategy_groups"),
                    QStringLiteral("StrategyGroup"), QStringLiteral("strategygroup_"),
                    QStringLiteral("StrategyGroup "), QStringLiteral("StrategyGroups box error: "));
            result.errors = templates.errors + templateGroups.errors + strategyGroups.errors;
            // A single error in any of the three boxes withholds the marker, yet the counts below
            // still report what was migrated.
            if (result.errors.isEmpty())
                markMigrationComplete();
            result.templatesMigrated = templates.migratedCount;
            result.templateGroupsMigrated = templateGroups.migratedCount;
            result.strategyGroupsMigrated = strategyGroups.migratedCount;
        }
    } catch (...) {
        // Only failures that escaped the per-box handling arrive here. The counts are reset, so
        // this result reports no partial progress.
        result.errors.push_back(QStringLiteral("Fatal error: ") + causeText());
        result.alreadyCompleted = false;
        result.templatesMigrated = result.templateGroupsMigrated = result.strategyGroupsMigrated
            = 0;
    }
    // Taken before the boxes are closed, so closing time is not part of the duration.
    result.duration = elapsed();
    for (std::size_t i = 0; i < boxNames.size(); ++i) {
        try {
            if (!openBefore[i] && m_opener.isBoxOpen(boxNames[i]))
                m_opener.engine().closeBox(boxNames[i]);
        } catch (const std::exception&) {
            // A box that will not close is left as it is.
        }
    }
    co_return result;
}

} // namespace velmora

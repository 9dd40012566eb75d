/*
 * Presents the templates of one role's strategies box as Template objects, and trashes, restores
 * and deletes them there. Reads go through readAsPlay, which brings whatever shape is stored into
 * a Strategy, and then through templateOf, which reshapes it. The trash operations check with that
 * same read and write the play form back. A template has a second record, its library entry under
 * metaKey, so the writes and deletes here cover both keys.
 */
#include "data/repositories/box/box_template_repository.h"

#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/stored_values.h"
#include "data/repositories/storage/storage_errors.h"

#include "data/models/strategy.h"
#include "data/models/strategy_metadata.h"

#include "box_store/box/box.h"
#include "core/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

// boxFrom throws a StateError when the role's box is not open, so a constructed repository has a
// box and the methods use m_strategies without a null check.
BoxTemplateRepository::BoxTemplateRepository(
    const BoxSet& boxes, UserRole role, RecordViewer viewer)
    : m_strategies(boxFrom(boxes, roleBoxName(QStringLiteral("strategies"), role)))
    , m_viewer(std::move(viewer))
{
}

// The play's description goes into the template's metadata and not into its description field,
// which stays empty. The thumbnail path has no counterpart in a play and is left unset.
Template BoxTemplateRepository::templateOf(const Strategy& s)
{
    const auto& frames = s.frames();
    return Template({
        .id = s.id(),
        .name = s.name(),
        .fieldConfiguration = s.fieldConfiguration(),
        .objects = s.objects(),
        .initialStates = frames.empty() ? ObjectStateMap() : frames.front().objectStates(),
        .metadata = TemplateMetadata::createDefault(s.description(), s.tags()),
        .createdAt = s.createdAt(),
        .modifiedAt = s.modifiedAt(),
        .version = s.version(),
        .frames = frames,
        .thumbnailPath = std::nullopt,
        .groupId = s.groupId(),
        .description = QString(),
        .activityId = s.activityId(),
        .checksum = s.checksum(),
        .lastModifiedByDevice = s.lastModifiedByDevice(),
        .deletedAt = s.deletedAt(),
        .ownerUserId = s.ownerUserId(),
    });
}

// updateTemplate stores the output of Template::toJson, and this method reads it with
// Strategy::fromJson, so a change to the keys of either model must keep them compatible. A value
// that is neither null, a Strategy record nor a map, such as a text, is an INVALID_DATA_FORMAT
// error and not a missing template.
std::optional<Strategy> BoxTemplateRepository::readAsPlay(const QString& id) const
{
    const BoxValue value = m_strategies->get(BoxKey(id));
    if (value.isNull())
        return std::nullopt;
    if (const auto* record = value.objectAs<Strategy>())
        return *record;
    if (stored::isMap(value))
        return Strategy::fromJson(stored::toStringKeyedMap(value));
    throw storageError(
        QStringLiteral("Invalid template data format: expected Map or Strategy, got ")
            + stored::typeName(value),
        "INVALID_DATA_FORMAT");
}

std::optional<Template> BoxTemplateRepository::readTemplate(const QString& id) const
{
    try {
        const auto play = readAsPlay(id);
        if (!play)
            return std::nullopt;
        return templateOf(*play);
    } catch (const StorageException&) {
        // Keeps the code set by readAsPlay; the handler below would otherwise replace
        // INVALID_DATA_FORMAT with the general TEMPLATE_GET_FAILED.
        throw;
    } catch (...) {
        rethrowAsStorageError(QStringLiteral("Failed to get template ") + id + QStringLiteral(": "),
            "TEMPLATE_GET_FAILED");
    }
}

// The viewer is not asked here: a template is returned by id whoever its owner is, and the owner
// filter applies to the trash listing.
Task<std::optional<Template>> BoxTemplateRepository::getTemplate(QString id)
{
    co_return readTemplate(id);
}

// There is no check that the id exists, so an unknown id is stored as a new template. The library
// entry is built afresh from the value and replaces the earlier one.
Task<void> BoxTemplateRepository::updateTemplate(Template value)
{
    try {
        // The template and its entry are both made from this copy, so they carry the same
        // modification time.
        const Template copy = value.copyWith({ .modifiedAt = DateTime::now() });
        const StrategyMetadata entry({
            .id = copy.id(),
            .name = copy.name(),
            .createdAt = copy.createdAt(),
            .modifiedAt = copy.modifiedAt(),
            .metadata = JsonMap(),
            .objectCount = static_cast<int64_t>(copy.objects().size()),
            .frameCount = static_cast<int64_t>(copy.frames().size()),
            .visibilityPresetsCount = 0,
            .hasVideoReference = false,
            .activityId = copy.activityId(),
            .groupId = copy.groupId(),
            .deletedAt = std::nullopt,
            .ownerUserId = std::nullopt,
        });
        // One putAll for both keys, so that the template and its library entry are handed to the
        // box together.
        m_strategies->putAll({ { BoxKey(copy.id()), stored::fromJson(copy.toJson()) },
            { BoxKey(BoxStrategyRepository::metaKey(copy.id())),
                stored::fromJson(entry.toJson()) } });
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to update template: "), "TEMPLATE_UPDATE_FAILED");
    }
}

// The play is stored as a map whatever shape it was read from, so trashing or restoring an older
// play record also converts it. Trashing a template twice replaces the first deletion time with
// the second.
void BoxTemplateRepository::setTrashed(const QString& id, bool trashed)
{
    if (!readTemplate(id))
        throw storageError(
            QStringLiteral("Template ") + id + QStringLiteral(" not found"), "TEMPLATE_NOT_FOUND");
    const DateTime now = DateTime::now();
    // Read again as a play because the change is made on the Strategy, not on its template view.
    // The value found above is still there, as nothing is awaited between the two reads.
    const Strategy play = *readAsPlay(id);
    const Strategy changed = trashed ? play.copyWith({ .deletedAt = now })
                                     : play.copyWith({ .deletedAt = std::nullopt });
    m_strategies->put(BoxKey(id), stored::fromJson(changed.toJson()));

    const BoxKey metaKey(BoxStrategyRepository::metaKey(id));
    const BoxValue entry = m_strategies->get(metaKey);
    // An entry that is absent or not a map is left as it is; the change to the play has already
    // been stored.
    if (!stored::isMap(entry))
        return;
    Json map = stored::toStringKeyedMap(entry);
    // Only the deletion date changes and the entry's other fields stay. Restoring removes the key
    // instead of writing a null.
    if (trashed)
        map["deletedAt"] = toJson(now.toIso8601());
    else
        map.erase("deletedAt");
    m_strategies->put(metaKey, stored::fromJson(map));
}

Task<void> BoxTemplateRepository::trashTemplate(QString id)
{
    try {
        setTrashed(id, true);
        co_return;
    } catch (const StorageException&) {
        // Lets TEMPLATE_NOT_FOUND and the read errors reach the caller with their own codes.
        throw;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to trash template ") + id + QStringLiteral(": "),
            "TEMPLATE_TRASH_FAILED");
    }
}

Task<void> BoxTemplateRepository::restoreTemplate(QString id)
{
    try {
        setTrashed(id, false);
        co_return;
    } catch (const StorageException&) {
        throw;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to restore template ") + id + QStringLiteral(": "),
            "TEMPLATE_RESTORE_FAILED");
    }
}

// Nothing is read first, so a template whose stored value can no longer be decoded can still be
// removed, and one that was never trashed is deleted as well.
Task<void> BoxTemplateRepository::permanentDeleteTemplate(QString id)
{
    try {
        m_strategies->deleteAll({ BoxKey(id), BoxKey(BoxStrategyRepository::metaKey(id)) });
        co_return;
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to permanently delete template ") + id + QStringLiteral(": "),
            "TEMPLATE_PERMANENT_DELETE_FAILED");
    }
}

Task<std::vector<Template>> BoxTemplateRepository::getTrashedTemplates()
{
    try {
        std::vector<Template> items;
        for (const BoxKey& key : m_strategies->keys()) {
            const QString id = stored::keyText(key);
            if (!BoxStrategyRepository::isTemplateKey(id))
                continue;
            const BoxValue* deletedAt = stored::entry(m_strategies->get(key), "deletedAt");
            if (!deletedAt || deletedAt->isNull())
                continue;
            try {
                auto value = readTemplate(id);
                // The sort below dereferences deletedAt without a check, so a template without the
                // date must not enter the list.
                if (value && value->deletedAt())
                    items.push_back(std::move(*value));
            } catch (const std::exception&) {
                // One unreadable template does not hide the others.
            }
        }
        // Latest deletion first: of two templates trashed at 10:00 and 12:00, the 12:00 one leads.
        // Equal times keep the order of the box's keys.
        std::stable_sort(items.begin(), items.end(), [](const Template& a, const Template& b) {
            return b.deletedAt()->isBefore(*a.deletedAt());
        });
        co_return m_viewer.only(
            std::move(items), [](const Template& t) { return t.ownerUserId(); });
    } catch (...) {
        rethrowAsStorageError(
            QStringLiteral("Failed to get trashed templates: "), "TRASHED_TEMPLATES_GET_FAILED");
    }
}

} // namespace velmora

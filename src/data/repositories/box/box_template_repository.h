#pragma once

#include "data/repositories/storage/box_set.h"
#include "data/repositories/storage/record_viewer.h"
#include "data/repositories/storage/user_role.h"

#include "data/models/strategy_template.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class Strategy;

// The template view of the templates kept in the role's strategies box (written there as play
// maps, template maps or, in older data, play records), with their trash operations. Failures
// are StorageExceptions. UI thread.
class BoxTemplateRepository {
public:
    BoxTemplateRepository(const BoxSet& boxes, UserRole role, RecordViewer viewer = {});

    Task<std::optional<Template>> getTemplate(QString id);
    Task<void> updateTemplate(Template value);
    Task<void> deleteTemplate(QString id) { return trashTemplate(std::move(id)); }
    Task<void> trashTemplate(QString id);
    Task<void> restoreTemplate(QString id);
    Task<void> permanentDeleteTemplate(QString id);
    Task<std::vector<Template>> getTrashedTemplates();

    // The template view of a play-shaped record.
    static Template templateOf(const Strategy& strategy);

private:
    std::optional<Strategy> readAsPlay(const QString& id) const;
    std::optional<Template> readTemplate(const QString& id) const;
    void setTrashed(const QString& id, bool trashed);

    std::shared_ptr<box_store::Box> m_strategies;
    RecordViewer m_viewer;
};

} // namespace velmora

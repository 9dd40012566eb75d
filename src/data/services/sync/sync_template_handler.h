#pragma once

#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/sync_models.h"
#include "data/models/sync_remote_models.h"

#include "core/async/task.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class SyncEncodingHelper;
class SyncEngineContext;
template<typename Group, typename Metadata> class GroupSyncPhase;

// The engine's handler of templates (stored as plays under "template_" ids) and template
// folders: the template pass with its folder phase, the transfer of one template or folder and
// the queued operations of both. It follows the play pass's rules, except that a conflict is
// left as it is (neither recorded nor shown), it publishes no status and keeps no quarantine.
// Cloud ids carry no kind prefix; this handler adds and strips "template_" and
// "templategroup_" itself. UI thread.
class SyncTemplateHandler {
public:
    // Without an encoding helper no template can be transferred.
    explicit SyncTemplateHandler(
        SyncEngineContext& context, std::shared_ptr<SyncEncodingHelper> encoding = {});
    SyncTemplateHandler(const SyncTemplateHandler&) = delete;
    SyncTemplateHandler& operator=(const SyncTemplateHandler&) = delete;
    virtual ~SyncTemplateHandler();

    // The template pass: the folder phase, then every visible own template against the cloud
    // rows changed since the template cursor; "Not authenticated", "Device offline" and
    // "Encryption not ready" fail it before anything is read. The cursor moves only after a
    // pass without failed items.
    virtual Task<SyncResult> performTemplateStartupSync();
    // A queued template operation: create and update upload the local template (an update only
    // when the queued version is not older than the stored one), delete and restore reach the
    // row, a permanent delete counts as done even when its call fails.
    virtual Task<void> processTemplateSyncOperation(SyncOperation operation);
    // The same for a template folder.
    virtual Task<void> processTemplateGroupSyncOperation(SyncOperation operation);

    // One result per id without "template_": local ids in order (a later duplicate replacing an
    // earlier one), then the cloud ids not seen locally in row order.
    static std::vector<TemplateComparisonResult> compareTemplates(
        const std::vector<Strategy>& local, const std::vector<RemoteTemplateMetadata>& remote,
        bool fullSync, const std::optional<QString>& userId);

    // Seals and writes the template under a version check and stamps the local copy with the
    // checksum sent, this device and the user. A legacy id moves to a migrated one first, a
    // folder missing here is dropped; an id another account holds is exchanged for a fresh one
    // and the template sent once more.
    Task<void> uploadTemplate(Strategy item);
    // The cloud template of that id (with or without "template_"), opened and stored; none when
    // there is no row.
    Task<std::optional<Strategy>> downloadTemplate(QString templateId);
    // The template folders' phase; the number of folders that failed.
    Task<int64_t> syncTemplateGroups();
    Task<void> uploadTemplateGroup(TemplateGroup group);
    // The cloud folder by local or cloud id, opened and stored; nothing when there is no row.
    Task<void> downloadTemplateGroup(QString groupId);
    // Makes every folder's child list name exactly its children here: stale ids dropped, missing
    // children added after the listed ones. Never fails.
    Task<void> repairChildGroupIds();

private:
    Task<void> uploadTemplateOnce(Strategy item);
    GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>& groupPhase();

    SyncEngineContext& m_context;
    std::shared_ptr<SyncEncodingHelper> m_encoding;
    std::unique_ptr<GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>> m_groupPhase;
};

} // namespace velmora

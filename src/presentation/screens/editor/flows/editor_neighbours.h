#pragma once

#include "presentation/painting/viewer_frame.h"
#include "presentation/services/export/export_video_options.h"

#include "data/models/community/community_models.h"
#include "data/models/json_map.h"
#include "data/models/sharing/received_share_models.h"
#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"
#include "data/models/team/team_models.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/sharing/received_shares_provider.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// ---- received shares: ReceivedSharesCache, the received-shares holder (its list, update checks,
// updates and removals)

// ---- sharing dialogs

// The share dialog's two modes: a live link kept on the backend, or a QR snapshot.
enum class ShareMode { cloudLink, qrLocal };

// What the share dialog held, handed back to it when it reopens after a framing detour: the
// mode, the snapshot's and the form's choices, and the link on screen if there was one.
struct ShareDialogDraft {
    ShareMode mode = ShareMode::qrLocal;
    bool qrAllowEditing = false;
    std::optional<QString> shareName;
    bool allowCopying = true;
    bool allowEditing = false;
    std::optional<int64_t> maxViews;
    std::optional<int64_t> expiresInSeconds;
    // A new link's form was open (no link on screen).
    bool composing = false;
    int64_t serverOffsetUs = 0;
    std::optional<ShareResult> result;
    std::optional<ShareInfo> shownAgain;

    friend bool operator==(const ShareDialogDraft&, const ShareDialogDraft&) = default;
};

// How the share dialog closed: done, or asking to adjust or reset the framing with its draft.
struct ShareDialogExit {
    enum class Kind { done, adjustFraming, resetFraming };
    Kind kind = Kind::done;
    ShareDialogDraft draft;
};

enum class ShareToTeamResult { shared, adjustFraming, resetFraming };
// The framing check before sending: send, adjust or reset the frame.
enum class FrameGate { proceed, adjust, reset };
// The receiving screen a preview shows: the share-link page, or a card of the team's study feed.
enum class PreviewDestination { link, study };

class SharingDialogs {
public:
    virtual ~SharingDialogs() = default;
    virtual Task<ShareDialogExit> showShareDialog(const Strategy& strategy, bool sandbox,
        bool canSetViewerFrame, std::optional<ShareDialogDraft> draft, bool openPreview)
        = 0;
    // None when dismissed.
    virtual Task<std::optional<ShareToTeamResult>> showShareToTeamDialog(
        const Strategy& strategy, bool canSetViewerFrame, bool openPreview)
        = 0;
    // None when the preview sheet is dismissed.
    virtual Task<std::optional<FrameGate>> checkFrameBeforeSending(bool canSetViewerFrame,
        PreviewDestination destination, const QString& actionLabel, const Strategy& strategy,
        bool introduce)
        = 0;
};

// ---- team

// What the membership questions read, as loaded at the moment of asking.
struct TeamSnapshot {
    QString teamId;
    QString ownerId;
    bool canWrite = true;
    std::vector<TeamMember> members;
    std::vector<TeamStrategy> strategies;
};

// The current team as the editor's flows ask about it.
class EditorTeamAccess {
public:
    virtual ~EditorTeamAccess() = default;
    // The current team; none when there is none or it is still loading.
    virtual std::optional<TeamSnapshot> currentTeam() const = 0;
    // Re-shares the new content of a team copy; raises on failure.
    virtual Task<void> updateSharedStrategy(const Strategy& strategy, const QString& teamStrategyId)
        = 0;
};

// ---- community

// The community's publish service and feed holder (data/services/community,
// data/providers/community) fill the `publish` and `communityFeed` slots.
class CommunityPublishService;
class CommunityFeed;

// The signed-in account as far as the flows need it; none while signed out.
class AccountInfo {
public:
    virtual ~AccountInfo() = default;
    virtual std::optional<QString> userId() const = 0;
    virtual std::optional<QString> email() const = 0;
};

class CommunitySheets {
public:
    virtual ~CommunitySheets() = default;
    virtual Task<std::optional<PublishOptions>> showPublishDialog(const Strategy& strategy) = 0;
    virtual Task<std::optional<PublishOptions>> showQuickPublishSheet(
        const std::optional<QString>& event)
        = 0;
};

// ---- export

// How the export dialog closed: done, or asking for frame mode with its options and output
// size.
struct ExportDialogExit {
    struct AdjustFraming {
        ExportVideoOptions options;
        QSize outputSize;
    };
    std::optional<AdjustFraming> adjustFraming;
};

class VideoExport {
public:
    virtual ~VideoExport() = default;
    // The desktop H.264 encoder's name, or none.
    virtual Task<std::optional<QString>> probeEncoder() = 0;
    virtual Task<ExportDialogExit> showExportDialog(const QString& branchId, bool canComposeFrame,
        std::optional<ExportVideoOptions> draft, const Strategy& strategy)
        = 0;
    // The export stamp scaled from `outputSize` into `window`, with a QR code of `link`.
    virtual void paintExportStampInto(QPainter& canvas, const QRectF& window, QSize outputSize,
        const std::optional<QString>& link) const = 0;
};

// The services the editor's sharing flows hand the play to. Each is registered at start-up by
// the subsystem that implements it; a flow whose service is missing is offered disabled.
struct EditorNeighbours {
    std::shared_ptr<ReceivedSharesCache> receivedShares;
    std::shared_ptr<SharingDialogs> sharing;
    std::shared_ptr<EditorTeamAccess> team;
    std::shared_ptr<CommunityPublishService> publish;
    std::shared_ptr<CommunitySheets> communitySheets;
    std::shared_ptr<VideoExport> videoExport;
    std::shared_ptr<CommunityFeed> communityFeed;
    std::shared_ptr<AccountInfo> account;

    friend bool operator==(const EditorNeighbours&, const EditorNeighbours&) = default;
};

// Kept.
inline const state::StateProvider<EditorNeighbours> editorNeighboursProvider {
    state::Lifetime::kept, EditorNeighbours {}
};

} // namespace velmora

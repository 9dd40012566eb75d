/*
 * Runs the editor's longer actions as coroutines: sharing, updating a team's copy, publishing,
 * exporting, opening received shares and keeping a previewed play. A menu id is turned into a
 * launched flow, which takes the play from the composer, asks the user through a dialog and then
 * sends it or hands over to frame mode. The framing callbacks launch a flow again with the play
 * and choices made so far, so dialog and framing can alternate. Since an await can outlast the
 * screen, flows carry a weak token that expires with this object, and ask stillHere whether the
 * screen is still mounted.
 */
#include "presentation/screens/editor/flows/editor_flows.h"

#include "presentation/field_editor/derived_state.h"
#include "presentation/painting/export_framing.h"
#include "presentation/routing/route_location.h"

#include "core/links/app_link_urls.h"
#include "presentation/painting/frame_fit.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/tutorial/share_reading_overlays.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/analytics.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/id_utils.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/community/community_publish_service.h"

#include "core/async/with_timeout.h"
#include "core/errors/app_exception.h"
#include "core/network/error_text.h"
#include "core/platform_errors.h"

#include <QUrl>

namespace velmora {

// Has no content because its lifetime alone matters: m_alive owns the one instance, and weak
// pointers to it expire when the EditorFlows object is destroyed.
struct EditorFlows::Alive { };

namespace {

// A push that sent nothing because there is no team or no key says so and why.
QString teamCopyFailureText(const std::exception_ptr& error)
{
    std::optional<QString> code;
    // Rethrowing is how the type behind an exception_ptr is reached. An exception that is not an
    // AppException leaves the code empty and gets the general text.
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        code = e.code();
    } catch (...) {
    }
    // For example, NO_GSK gives the "not sent" sentence with the missing encryption key as its
    // reason, while an unknown code gives a null reason and the general failure text.
    const char* reason = code == QStringLiteral("NO_TEAM") ? "team.noActiveTeamFound"
        : code == QStringLiteral("NO_GSK")                 ? "team.teamEncryptionKeyUnavailable"
                                                           : nullptr;
    if (!reason)
        return editorText("fieldEditor.failedToUpdateTeamCopy");
    return editorText("fieldEditor.teamCopyNotSent", { { "reason", editorText(reason) } });
}

// Missing keys, values of another type and metadata that is not an object all read as nullopt. An
// empty string is still a value, so callers using value_or do not fall back on it.
std::optional<QString> metadataText(const JsonMap& metadata, const char* key)
{
    const Json& json = metadata.json();
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// ---- free helpers

ShareEndedTexts shareEndedTexts(ShareUpdateStatus status)
{
    switch (status) {
    case ShareUpdateStatus::shareRevoked:
        return { editorText("fieldEditor.accessRevoked"),
            editorText("fieldEditor.accessRevokedReason") };
    case ShareUpdateStatus::shareExpired:
        return { editorText("fieldEditor.shareExpired"),
            editorText("fieldEditor.shareExpiredReason") };
    case ShareUpdateStatus::shareDeleted:
        return { editorText("fieldEditor.shareUnavailableDeleted"),
            editorText("fieldEditor.shareUnavailableDeletedReason") };
    // Any status without a text of its own gets the general "unavailable" pair, so the dialog is
    // never left without a title and a reason.
    default:
        return { editorText("fieldEditor.shareUnavailable"),
            editorText("fieldEditor.shareUnavailableReason") };
    }
}

QString unlockRoute(const std::optional<QString>& email, const std::optional<QString>& strategyId)
{
    // Both values are encoded so that a slash or an ampersand inside them cannot be read as part
    // of the route. With a strategy id alone the result is /auth?return= and the encoded editor
    // path; with neither value it is plain /auth.
    QStringList pairs;
    if (email)
        pairs.append(QStringLiteral("email=") + routing::encodeComponent(*email));
    if (strategyId)
        pairs.append(QStringLiteral("return=")
            + routing::encodeComponent(QStringLiteral("/strategy-editor/") + *strategyId));
    return pairs.isEmpty() ? QStringLiteral("/auth")
                           : QStringLiteral("/auth?") + pairs.join(QLatin1Char('&'));
}

Strategy withCommunityView(const ComposedFrame& composed)
{
    // Metadata that is not an object is replaced by an empty one, because keys are assigned into
    // it below.
    const Strategy& play = composed.strategy;
    Json metadata = play.metadata().json().is_object() ? play.metadata().json() : Json::object();
    const JsonMap view
        = composed.frame.toCommunityMetadata(FrameFits::canvasOf(play.fieldConfiguration()));
    // Keys of the composed view overwrite keys of the same name and the others stay, so the post
    // keeps the rest of the play's metadata. The play held by the composed frame is not changed.
    for (auto it = view.json().begin(); it != view.json().end(); ++it)
        metadata[it.key()] = it.value();
    return play.copyWith({ .metadata = JsonMap(std::move(metadata)) });
}

Strategy playbookCopyOf(const Strategy& preview, const QString& postId, const DateTime& now)
{
    Json metadata
        = preview.metadata().json().is_object() ? preview.metadata().json() : Json::object();
    // This key ties the copy to its post: savedPreviewCopyId and previewSavedNow find a saved copy
    // by it. Without it the play would be offered for saving again.
    metadata["community_post_id"] = postId.toStdString();
    // The post's title wins over the play's own name, which is used when the title is missing or
    // not a string.
    const QString name
        = metadataText(preview.metadata(), "community_post_title").value_or(preview.name());
    // The copy is the user's own live play: the author's owner id and a deletion time would make
    // it someone else's, or trashed, the moment it is written.
    return preview.copyWith({ .id = IdUtils::generateStrategyId(),
        .name = name,
        .createdAt = now,
        .modifiedAt = now,
        .metadata = JsonMap(std::move(metadata)),
        .deletedAt = CopyArg<DateTime>::clear(),
        .ownerUserId = CopyArg<QString>::clear() });
}

// Gives the export stamp a link to draw during framing without creating a share. The text is the
// same on each call for a given domain.
QString placeholderShareLink()
{
    return QStringLiteral("https://") + AppLinkUrls::webDomain()
        + QStringLiteral("/open?s=00000000#") + QString(43, QLatin1Char('A'));
}

// ---- flows

EditorFlows::EditorFlows(state::ProviderContainer& container, EditorFlowHost& host,
    FrameComposer& composer, StrategyEditorParameters parameters, bool readOnly)
    : m_container(&container)
    , m_host(&host)
    , m_composer(&composer)
    , m_parameters(std::move(parameters))
    , m_readOnly(readOnly)
    , m_alive(std::make_shared<Alive>())
{
    // The callbacks are empty because the subscription itself is the point: it keeps the
    // strategies list in use while a community preview is open, so previewSavedNow, which cannot
    // wait, has a loaded list to read. The decltype merely names the type that listen returns.
    if (m_parameters.previewStrategy
        && metadataText(m_parameters.previewStrategy->metadata(), "community_post_id")) {
        m_previewLibraryWatch = std::make_shared<decltype(m_container->listen(
            strategiesMetadataCacheProvider, [](const auto&, const auto&) {}))>(
            m_container->listen(strategiesMetadataCacheProvider, [](const auto&, const auto&) {}));
    }
}

EditorFlows::~EditorFlows() = default;

// Looked up anew on each call and returned by value. A flow that must use a neighbour across an
// await copies its shared pointer first, which keeps that neighbour alive.
EditorNeighbours EditorFlows::neighbours() const
{
    return m_container->read(editorNeighboursProvider);
}

// Uses members, so it may be called only while this object exists. After an await the token is
// tested first, as in token.expired() || !stillHere(), and the short circuit keeps a destroyed
// object from being reached.
bool EditorFlows::stillHere() const
{
    return m_alive && m_host->isMounted();
}

// For messages without a button. Flows that offer an action, such as retry or unlock, fill in a
// FlowSnack themselves.
void EditorFlows::snack(
    const QString& text, FlowSnack::Tone tone, std::chrono::milliseconds duration, char32_t icon)
{
    FlowSnack shown;
    shown.text = text;
    shown.tone = tone;
    shown.icon = icon;
    shown.duration = duration;
    m_host->showFlowSnack(shown);
}

bool EditorFlows::sandbox() const
{
    return m_parameters.sandbox;
}

std::optional<QString> EditorFlows::screenStrategyId() const
{
    // The id the screen was opened with wins. The open document is asked otherwise, and a missing
    // document, an id that is not a string or a throwing provider gives nullopt.
    if (m_parameters.strategyId)
        return m_parameters.strategyId;
    try {
        const auto map = m_container->notifier(currentStrategyProvider)->documentMap();
        if (map && map->contains("id") && (*map)["id"].is_string())
            return QString::fromStdString((*map)["id"].get<std::string>());
    } catch (...) {
    }
    return std::nullopt;
}

// Starts a flow without waiting for it. Errors that a flow does not handle itself end here as a
// red snack, unless the object or the screen has gone by then.
void EditorFlows::launch(Task<void> flow)
{
    const std::weak_ptr<Alive> token = m_alive;
    flow.then([this, token](const Task<void>& done) {
        // The error is taken before any test that may return, so it is read even when nobody is
        // left to see it.
        const std::exception_ptr error = done.error();
        if (!error || token.expired() || !stillHere())
            return;
        snack(editorText("general.error") + QStringLiteral(": ") + userErrorText(error),
            FlowSnack::Tone::red, std::chrono::milliseconds(2000));
    });
}

// ---- questions

bool EditorFlows::canComposeFrame() const
{
    // A single one of these modes is enough to rule framing out: player view, read-only, sandbox,
    // quick reaction or preview.
    return !m_parameters.playerView() && !m_readOnly && !m_parameters.sandbox
        && !m_parameters.isQuickReaction && !m_parameters.previewStrategy;
}

bool EditorFlows::isCurrentStrategyTeamCopy() const
{
    // No open document and a provider that throws both answer false, so the play is then treated
    // as the user's own.
    try {
        const auto map = m_container->notifier(currentStrategyProvider)->documentMap();
        return map && isTeamCopy(*map);
    } catch (...) {
        return false;
    }
}

bool EditorFlows::canSetViewerFrame() const
{
    // Stricter than canComposeFrame: a team copy can still be framed for a video, which asks
    // canComposeFrame, but the share dialogs are told that its viewer frame cannot be set.
    return canComposeFrame() && !isCurrentStrategyTeamCopy();
}

namespace {

// The result points into the snapshot passed in and is valid only as long as that snapshot is. If
// a user is listed twice, the first row decides.
const TeamMember* firstMember(const TeamSnapshot& team, const QString& userId)
{
    for (const TeamMember& member : team.members) {
        if (member.userId() == userId)
            return &member;
    }
    return nullptr;
}

} // namespace

bool EditorFlows::isTeamPlayer() const
{
    const EditorNeighbours n = neighbours();
    if (!n.team || !n.account)
        return false;
    const auto team = n.team->currentTeam();
    const auto user = n.account->userId();
    // The owner is ruled out before the member list is searched, so an owner whose own row says
    // player is not taken for one.
    if (!team || !user || team->ownerId == *user)
        return false;
    const TeamMember* member = firstMember(*team, *user);
    // A user without a row in the team is not a player either.
    return member && member->role() == TeamRole::player;
}

bool EditorFlows::canShareToTeam() const
{
    const EditorNeighbours n = neighbours();
    if (!n.team || !n.account)
        return false;
    const auto team = n.team->currentTeam();
    const auto user = n.account->userId();
    // Tested before any role, so not even the owner can share into a team that cannot be written
    // to.
    if (!team || !team->canWrite || !user)
        return false;
    // The owner needs no member row. Everyone else is judged by the role in theirs, and a missing
    // row means no.
    if (team->ownerId == *user)
        return true;
    const TeamMember* member = firstMember(*team, *user);
    return member && (member->role() == TeamRole::owner || member->role() == TeamRole::coach);
}

std::optional<QString> EditorFlows::teamStrategyId() const
{
    const EditorNeighbours n = neighbours();
    const std::optional<QString> id = screenStrategyId();
    if (!n.team || !id)
        return std::nullopt;
    const auto team = n.team->currentTeam();
    if (!team)
        return std::nullopt;
    // The prefix is nine characters long, so strategy_42 becomes 42. Both forms are compared
    // below, and a shared play stored under 42 or under strategy_42 is found.
    QString bare = *id;
    if (bare.startsWith(QStringLiteral("strategy_")))
        bare = bare.mid(9);
    for (const TeamStrategy& shared : team->strategies) {
        // Returns the id of the team's row, which is what updateSharedStrategy is given, and not
        // the strategy id that was matched.
        if (shared.strategyId() == bare || shared.strategyId() == *id)
            return shared.id();
    }
    return std::nullopt;
}

Task<std::optional<QString>> EditorFlows::savedPreviewCopyId() const
{
    if (!m_parameters.previewStrategy)
        co_return std::nullopt;
    // A preview without a post id cannot be matched with a copy, so it counts as not saved.
    const auto postId = metadataText(m_parameters.previewStrategy->metadata(), "community_post_id");
    if (!postId)
        co_return std::nullopt;
    // The list itself, not the derived set of post ids: that set counts copies in the trash,
    // which would make a removed copy read as saved for ever.
    // Watched while it loads: an unwatched list would be dropped before it answers.
    const auto watch
        = m_container->listen(strategiesMetadataCacheProvider, [](const auto&, const auto&) {});
    // Throws when the list cannot be loaded. savePreviewToPlaybook depends on that to tell "not
    // saved" from "not known".
    const auto entries = co_await m_container->readFuture(strategiesMetadataCacheProvider);
    for (const auto& entry : entries) {
        // postId is known to be set here, so an entry without one cannot match. Copies in the
        // trash are skipped, and the first live copy is taken.
        if (!entry.deletedAt() && metadataText(entry.metadata(), "community_post_id") == postId)
            co_return entry.id();
    }
    co_return std::nullopt;
}

Task<bool> EditorFlows::isPreviewSaved() const
{
    co_return (co_await savedPreviewCopyId()).has_value();
}

// The answer for callers that cannot wait. A list that is still loading or has failed reads as not
// saved, so the answer can change once the list arrives; isPreviewSaved waits for it.
bool EditorFlows::previewSavedNow() const
{
    if (!m_parameters.previewStrategy)
        return false;
    const auto postId = metadataText(m_parameters.previewStrategy->metadata(), "community_post_id");
    if (!postId)
        return false;
    const auto entries = m_container->read(strategiesMetadataCacheProvider);
    if (!entries.hasValue())
        return false;
    for (const auto& entry : *entries.value()) {
        if (!entry.deletedAt() && metadataText(entry.metadata(), "community_post_id") == postId)
            return true;
    }
    return false;
}

bool EditorFlows::isAvailable(const QString& id) const
{
    const EditorNeighbours n = neighbours();
    if (id == QStringLiteral("share"))
        return bool(n.sharing);
    if (id == QStringLiteral("share_to_team"))
        return bool(n.sharing);
    // Needs both: sharing asks about the frame before sending, and team does the sending.
    if (id == QStringLiteral("update_team_share"))
        return n.sharing && n.team;
    // The sheet collects the options and the service sends the post, so one without the other is
    // not enough.
    if (id == QStringLiteral("publish_community"))
        return n.publish && n.communitySheets;
    if (id == QStringLiteral("export_video"))
        return bool(n.videoExport);
    // Ids without a dependency listed above count as available, unknown ones included.
    // handleMenuAction is what turns unknown ids down.
    return true;
}

// True means that the id was recognised, not that the action succeeded: the launched flows finish
// later and report their own outcome.
bool EditorFlows::handleMenuAction(const QString& id)
{
    if (id == QStringLiteral("share"))
        launch(showShareDialogDirectly());
    else if (id == QStringLiteral("share_to_team"))
        launch(showShareToTeamDialog());
    else if (id == QStringLiteral("update_team_share"))
        launch(updateTeamShare());
    else if (id == QStringLiteral("publish_community"))
        showPublishToCommunityDialog();
    else if (id == QStringLiteral("export_video"))
        launch(exportVideo());
    else if (id == QStringLiteral("set_viewer_frame"))
        m_composer->setViewerFrame();
    else if (id == QStringLiteral("clear_viewer_frame"))
        launch(m_composer->clearViewerFrame());
    else if (id == QStringLiteral("save_to_playbook"))
        launch(savePreviewToPlaybook());
    else
        return false;
    return true;
}

// ---- received shares

Task<bool> EditorFlows::checkAndApplyUpdateBeforeOpening(QString strategyId)
{
    // The answer is true only when the share has ended and its dialog has been handled, which
    // sends the user to the strategy browser. In all other cases, failures and an applied update
    // included, it is false and the local copy can be opened.
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<ReceivedSharesCache> cache = neighbours().receivedShares;
    if (!cache)
        co_return false;
    try {
        // A list that does not arrive within the limit becomes a StateError, which the catch at
        // the end turns into false, so a hanging cache does not block opening.
        const std::vector<ReceivedShare> shares
            = co_await withTimeout(cache->receivedShares(), receivedSharesLimit, [] {
                  return std::make_exception_ptr(
                      StateError(QStringLiteral("Failed to load received shares")));
              });
        if (token.expired())
            co_return false;
        const ReceivedShare* found = nullptr;
        for (const ReceivedShare& share : shares) {
            if (share.cachedStrategyId() == strategyId) {
                found = &share;
                break;
            }
        }
        // Only shares that follow their sender's changes are checked; for others the local copy is
        // final here.
        if (!found || !found->isLiveUpdating())
            co_return false;
        const ReceivedShare share = *found;
        // A check that hangs counts as up to date: the local copy opens.
        const Completer<ShareUpdateStatus> status;
        // The timer and the check race to complete one status, and the isCompleted tests stop the
        // loser from completing it again. If the timer wins, the result is upToDate, the switch
        // takes its default branch and the copy opens; a late answer then has its error read and
        // is dropped.
        const TimerHandle limit = Scheduler::current().singleShot(updateCheckLimit, [status] {
            if (!status.isCompleted())
                status.complete(ShareUpdateStatus::upToDate);
        });
        cache->checkForUpdates(share).then([status, limit](const Task<ShareUpdateResult>& done) {
            limit.cancel();
            if (status.isCompleted()) {
                (void)done.error();
                return;
            }
            // Passed on through the completer, so a failed check is thrown at the co_await below
            // and ends in the outer catch.
            if (const std::exception_ptr error = done.error())
                status.completeError(error);
            else
                status.complete(done.result().status);
        });
        const ShareUpdateStatus result = co_await status.task();
        if (token.expired() || !stillHere())
            co_return false;
        switch (result) {
        case ShareUpdateStatus::shareRevoked:
        case ShareUpdateStatus::shareExpired:
        case ShareUpdateStatus::shareDeleted:
            co_await handleTerminalShareStatus(share, result);
            co_return true;
        case ShareUpdateStatus::updateAvailable:
            // Awaited before returning, so the caller opens the copy after the update has been
            // written or has failed with its message.
            co_await applyUpdateBeforeOpening(share);
            co_return false;
        default:
            co_return false;
        }
    } catch (...) {
        co_return false;
    }
}

Task<void> EditorFlows::applyUpdateBeforeOpening(ReceivedShare share)
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<ReceivedSharesCache> cache = neighbours().receivedShares;
    if (!cache)
        co_return;
    m_host->setUpdatingDialogShown(true);
    // The error is kept until after the try block, so the updating dialog is hidden by the same
    // line on success and on failure.
    std::exception_ptr failure;
    try {
        co_await cache->applyUpdate(share);
    } catch (...) {
        failure = std::current_exception();
    }
    if (token.expired())
        co_return;
    // Comes before the stillHere test: the dialog flag is cleared even if the screen is no longer
    // mounted.
    m_host->setUpdatingDialogShown(false);
    if (!stillHere())
        co_return;
    if (!failure) {
        snack(editorText("fieldEditor.strategyUpdatedLatest"), FlowSnack::Tone::green,
            std::chrono::milliseconds(3000), ShellIcons::check);
        co_return;
    }
    // The code may stand beside the message (a backend error's code field), so the whole text
    // is searched; the snack shows the message alone.
    const QString whole = errorText(failure);
    const QString text = userErrorText(failure);
    // Either wording means that the play's key cannot be had while the account is locked. The user
    // then gets an unlock button that leads back to this play, instead of a plain error.
    if (whole.contains(QStringLiteral("DEK_UNAVAILABLE"))
        || whole.contains(QStringLiteral("DEK not available"))) {
        const std::shared_ptr<AccountInfo> account = neighbours().account;
        const QString route
            = unlockRoute(account ? account->email() : std::nullopt, screenStrategyId());
        FlowSnack locked;
        locked.text = editorText("fieldEditor.accountLockedCantCheck");
        locked.tone = FlowSnack::Tone::orange;
        locked.icon = ShellIcons::lock;
        locked.duration = std::chrono::milliseconds(4000);
        locked.actionLabel = editorText("general.unlock");
        EditorFlowHost* host = m_host;
        // The button can be pressed long after this coroutine has ended, so the action owns its
        // copy of the route and tests the token before it uses the host pointer.
        locked.action = [token, host, route] {
            if (!token.expired())
                host->go(route);
        };
        m_host->showFlowSnack(locked);
    } else {
        snack(editorText("fieldEditor.failedToUpdateError", { { "error", text } }),
            FlowSnack::Tone::red, std::chrono::milliseconds(4000), ShellIcons::error);
    }
}

Task<void> EditorFlows::handleTerminalShareStatus(ReceivedShare share, ShareUpdateStatus status)
{
    const std::weak_ptr<Alive> token = m_alive;
    // The order matters to the user: the dialog explains what happened first, then the copy is
    // cleaned up, then the screen is left.
    co_await m_host->showShareEndedDialog(status);
    if (token.expired())
        co_return;
    try {
        if (const auto cache = neighbours().receivedShares)
            co_await cache->handleTerminalStatus(share);
    } catch (...) {
        // The copy goes either way; a failed clean-up is retried by the library's own sync.
    }
    // Runs after a failed clean-up as well, so the user does not stay on a play whose share has
    // ended.
    if (!token.expired())
        m_host->go(QStringLiteral("/strategy-browser"));
}

// ---- share link and team

Task<std::optional<Strategy>> EditorFlows::playToSend(std::optional<Strategy> asShown)
{
    const std::weak_ptr<Alive> token = m_alive;
    // A play that is passed in is used as it stands. It comes back from framing with the choice
    // just made or undone, and asking the composer again could replace it.
    if (!asShown)
        asShown = co_await m_composer->strategyAsShown();
    if (token.expired() || !stillHere())
        co_return std::nullopt;
    // Nullopt stands for two cases, a screen that has gone and a play that is not loaded. Only the
    // second one shows a message, and callers simply stop on both.
    if (!asShown)
        snack(editorText("fieldEditor.noStrategyLoaded"), FlowSnack::Tone::plain,
            std::chrono::milliseconds(2000));
    co_return asShown;
}

Task<void> EditorFlows::showShareDialogDirectly(
    std::optional<Strategy> asShown, std::optional<ShareDialogDraft> draft, bool openPreview)
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<SharingDialogs> dialogs = neighbours().sharing;
    if (!dialogs)
        co_return;
    asShown = co_await playToSend(std::move(asShown));
    if (token.expired() || !asShown)
        co_return;
    // Held in an optional so that the scope can be ended as soon as the dialog closes. A plain
    // local would stay open through the rest of the coroutine, including the dialog reopened after
    // a reset.
    std::optional<ShareDialogOpenScope> reading(std::in_place, *m_container);
    const ShareDialogExit exit = co_await dialogs->showShareDialog(
        *asShown, sandbox(), canSetViewerFrame(), draft, openPreview);
    reading.reset();
    if (token.expired() || !stillHere())
        co_return;
    const Strategy earlier = *asShown;
    if (exit.kind == ShareDialogExit::Kind::adjustFraming) {
        // Copied because the framing callbacks run after this coroutine has finished.
        const ShareDialogDraft kept = exit.draft;
        m_composer->enterFrameMode(
            shareComposition(
                [this, token, kept](const ComposedFrame& composed) {
                    // Confirming reopens the dialog with the newly framed play, the user's draft
                    // and the preview open. Cancelling, below, brings back the play as it was with
                    // the same draft and without asking for the preview.
                    if (!token.expired())
                        launch(showShareDialogDirectly(composed.strategy, kept, true));
                },
                [this, token, kept, earlier] {
                    if (!token.expired())
                        launch(showShareDialogDirectly(earlier, kept));
                }),
            FrameComposer::frameOf(earlier));
    } else if (exit.kind == ShareDialogExit::Kind::resetFraming) {
        // Needs no framing: the stored frame is dropped and the dialog reopens at once with the
        // draft. If no play comes back, the flow ends.
        const std::optional<Strategy> reset = co_await m_composer->dropViewerFrame();
        if (token.expired() || !stillHere() || !reset)
            co_return;
        co_await showShareDialogDirectly(reset, exit.draft);
    }
}

Task<void> EditorFlows::showShareToTeamDialog(std::optional<Strategy> asShown, bool openPreview)
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<SharingDialogs> dialogs = neighbours().sharing;
    if (!dialogs)
        co_return;
    asShown = co_await playToSend(std::move(asShown));
    if (token.expired() || !asShown)
        co_return;
    // The same round trip as the share link, but this dialog has no draft to carry. An empty
    // result ends the flow, and adjusting or resetting the frame leads back here.
    const std::optional<ShareToTeamResult> result
        = co_await dialogs->showShareToTeamDialog(*asShown, canSetViewerFrame(), openPreview);
    if (token.expired() || !stillHere() || !result)
        co_return;
    const Strategy earlier = *asShown;
    if (*result == ShareToTeamResult::adjustFraming) {
        m_composer->enterFrameMode(shareComposition(
                                       [this, token](const ComposedFrame& composed) {
                                           if (!token.expired())
                                               launch(
                                                   showShareToTeamDialog(composed.strategy, true));
                                       },
                                       [this, token, earlier] {
                                           // After a cancelled framing the user returns to the
                                           // dialog with the unchanged play, not to the bare
                                           // editor.
                                           if (!token.expired())
                                               launch(showShareToTeamDialog(earlier));
                                       }),
            FrameComposer::frameOf(earlier));
    } else if (*result == ShareToTeamResult::resetFraming) {
        const std::optional<Strategy> reset = co_await m_composer->dropViewerFrame();
        if (token.expired() || !stillHere() || !reset)
            co_return;
        co_await showShareToTeamDialog(reset);
    }
}

Task<void> EditorFlows::updateTeamShare()
{
    const std::weak_ptr<Alive> token = m_alive;
    const EditorNeighbours n = neighbours();
    if (!n.sharing || !n.team)
        co_return;
    // The team may not hold a copy of this play, or no team is active; there is then nothing to
    // update.
    const std::optional<QString> teamId = teamStrategyId();
    if (!teamId)
        co_return;
    std::optional<Strategy> play = co_await m_composer->strategyAsShown();
    if (token.expired() || !stillHere() || !play)
        co_return;
    // Asks about the frame before anything is sent. An empty answer stops the update, and an
    // answer other than adjust or reset goes straight on to sending.
    const std::optional<FrameGate> gate
        = co_await n.sharing->checkFrameBeforeSending(canSetViewerFrame(),
            PreviewDestination::study, editorText("fieldEditor.updateTeamCopy"), *play, false);
    if (token.expired() || !stillHere() || !gate)
        co_return;
    if (*gate == FrameGate::adjust) {
        // The composed frame is ignored because the flow starts over and takes the play from the
        // composer again, so the question is asked once more with the new frame. No cancel
        // callback is given here, so backing out launches no update.
        m_composer->enterFrameMode(shareComposition([this, token](const ComposedFrame&) {
            if (!token.expired())
                launch(updateTeamShare());
        }),
            FrameComposer::frameOf(*play));
        co_return;
    }
    // Unlike adjust, this goes on to send without asking again, using the play that comes back
    // without its frame.
    if (*gate == FrameGate::reset) {
        play = co_await m_composer->dropViewerFrame();
        if (token.expired() || !stillHere() || !play)
            co_return;
    }
    // Shown for longer than an update should need, then hidden by hand on success and on failure
    // so that the result can take its place.
    snack(editorText("fieldEditor.updatingTeamCopy"), FlowSnack::Tone::plain,
        std::chrono::milliseconds(10000));
    try {
        co_await n.team->updateSharedStrategy(*play, *teamId);
        if (token.expired() || !stillHere())
            co_return;
        m_host->hideSnack();
        snack(editorText("fieldEditor.updatedForTeam", { { "name", play->name() } }),
            FlowSnack::Tone::plain, std::chrono::milliseconds(2000));
    } catch (...) {
        if (token.expired() || !stillHere())
            co_return;
        m_host->hideSnack();
        FlowSnack failed;
        // Must be called inside the catch block, where current_exception still refers to the
        // failed update.
        failed.text = teamCopyFailureText(std::current_exception());
        failed.tone = FlowSnack::Tone::red;
        failed.duration = std::chrono::milliseconds(4000);
        failed.actionLabel = editorText("general.retry");
        // Retry runs the whole flow, so it sends the play as shown at that time and not the one
        // that failed. The token is tested because the button may outlive this object.
        failed.action = [this, token] {
            if (!token.expired())
                launch(updateTeamShare());
        };
        m_host->showFlowSnack(failed);
    }
}

// ---- community

FrameComposition EditorFlows::communityComposition(
    std::function<void(const ComposedFrame&)> onComposed)
{
    FrameComposition composition;
    // Width divided by height, a portrait window: 900 wide by 1600 high gives 0.5625.
    composition.aspectRatio = 0.5625;
    composition.hint = editorText("fieldEditor.adjustViewCommunity");
    composition.frameLabel = editorText("fieldEditor.phoneFrameLabel");
    // The chosen view belongs to the post alone. withCommunityView writes it into the copy that is
    // published.
    composition.writesViewerFrame = false;
    composition.onComposed = std::move(onComposed);
    return composition;
}

// The next step comes in as a member function pointer, so publishing a play and publishing a quick
// reaction share one framing step and differ in the sheet that follows.
void EditorFlows::enterCommunityFraming(Task<void> (EditorFlows::*confirm)(ComposedFrame))
{
    // Without an open document there is nothing to frame, and the action does nothing.
    if (!m_container->notifier(currentStrategyProvider)->documentMap())
        return;
    const std::weak_ptr<Alive> token = m_alive;
    m_composer->enterFrameMode(
        communityComposition([this, token, confirm](const ComposedFrame& composed) {
            if (!token.expired())
                launch((this->*confirm)(composed));
        }));
}

void EditorFlows::showPublishToCommunityDialog()
{
    enterCommunityFraming(&EditorFlows::confirmPublishPreview);
}

Task<void> EditorFlows::confirmPublishPreview(ComposedFrame composed)
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<CommunitySheets> sheets = neighbours().communitySheets;
    if (!sheets)
        co_return;
    // The sheet comes after the framing, so it is given the play that was just composed. Closing
    // it without options ends the flow and publishes nothing.
    const std::optional<PublishOptions> options
        = co_await sheets->showPublishDialog(composed.strategy);
    if (token.expired() || !stillHere() || !options)
        co_return;
    co_await publishToCommunity(*options, composed);
}

Task<void> EditorFlows::publishToCommunity(PublishOptions options, ComposedFrame composed)
{
    return publishPost(std::move(options), std::move(composed), false);
}

// Shared by both kinds of post. quickReaction adds two steps after success: the local play is
// deleted and the screen is closed.
Task<void> EditorFlows::publishPost(
    PublishOptions options, ComposedFrame composed, bool quickReaction)
{
    const std::weak_ptr<Alive> token = m_alive;
    const EditorNeighbours n = neighbours();
    const Strategy post = withCommunityView(composed);
    if (stillHere())
        snack(editorText("fieldEditor.publishing"), FlowSnack::Tone::plain,
            std::chrono::milliseconds(10000));
    try {
        // Thrown inside the try block, so a missing service is reported by the same red snack as a
        // failed upload instead of ending silently behind the progress message.
        if (!n.publish)
            throw StateError(QStringLiteral("Publishing is not available"));
        Task<CommunityPost> published = n.publish->publishStrategy(post, options);
        // A failed publish throws here and skips the deletion below, so a reaction that was not
        // posted keeps its local play.
        co_await published;
        // A published reaction leaves no local play behind.
        if (quickReaction)
            co_await deleteQuickReactionStrategy();
        // Done before the screen is checked: the post exists by now, so the feed must reload even
        // if the user has left.
        if (n.communityFeed)
            n.communityFeed->invalidate();
        if (token.expired() || !stillHere())
            co_return;
        // The progress snack is removed first so that it does not stand in front of the result.
        m_host->hideSnack();
        snack(editorText("fieldEditor.publishedToCommunity"), FlowSnack::Tone::plain,
            std::chrono::milliseconds(2000));
        if (quickReaction)
            m_host->pop();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        m_host->hideSnack();
        snack(editorText("fieldEditor.failedToPublishError", { { "error", userErrorText(error) } }),
            FlowSnack::Tone::red, std::chrono::milliseconds(2000));
    }
}

// ---- export

FrameComposition EditorFlows::exportComposition(const ExportDialogExit::AdjustFraming& adjust,
    std::function<void(const ComposedFrame&)> onComposed, std::function<void()> onCancel)
{
    FrameComposition composition;
    const QSize output = adjust.outputSize;
    // The casts keep the fraction: 1920 by 1080 gives about 1.78, where integer division would
    // give 1. A height of zero falls back to a square instead of dividing by zero.
    composition.aspectRatio
        = output.height() > 0 ? double(output.width()) / double(output.height()) : 1.0;
    composition.hint = editorText("fieldEditor.adjustViewExport");
    composition.frameLabel = editorText("export.video.frameLabel");
    composition.writesViewerFrame = false;
    composition.onComposed = std::move(onComposed);
    composition.onCancel = std::move(onCancel);
    const std::shared_ptr<VideoExport> exporter = neighbours().videoExport;
    // The stamp is given a link only if the options ask for one, so the framing preview follows
    // the user's choice.
    const std::optional<QString> link
        = adjust.options.includeLink ? std::optional(placeholderShareLink()) : std::nullopt;
    if (exporter) {
        // Paints the export stamp into the framing window, so the user can see what it covers. The
        // lambda owns a share of the exporter and copies of size and link, because painting goes
        // on after this method has returned.
        composition.windowPainter
            = [exporter, output, link](QPainter& canvas, const QRectF& window) {
                  exporter->paintExportStampInto(canvas, window, output, link);
              };
    }
    return composition;
}

Task<void> EditorFlows::exportVideo(
    std::optional<Strategy> asShown, std::optional<ExportVideoOptions> draft)
{
    // Probes the encoder, takes the play, then shows the export dialog. The probe's answer is not
    // used here, but it is awaited, so the probe is over before the dialog opens.
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<VideoExport> exporter = neighbours().videoExport;
    if (!exporter)
        co_return;
    (void)co_await exporter->probeEncoder();
    if (token.expired() || !stillHere())
        co_return;
    if (!asShown)
        asShown = co_await m_composer->strategyAsShown();
    if (token.expired() || !stillHere() || !asShown)
        co_return;
    // Stays at main when the frame store cannot be read, so the dialog still has a branch to work
    // with.
    QString branch = QStringLiteral("main");
    try {
        branch = m_container->read(frameStoreProvider)->currentBranchId();
    } catch (...) {
    }
    const ExportDialogExit exit
        = co_await exporter->showExportDialog(branch, canComposeFrame(), draft, *asShown);
    // Adjusting the frame is the one exit that needs more work here; any other way out of the
    // dialog ends the flow.
    if (token.expired() || !stillHere() || !exit.adjustFraming)
        co_return;
    const ExportDialogExit::AdjustFraming adjust = *exit.adjustFraming;
    const Strategy earlier = *asShown;
    const ExportVideoOptions options = adjust.options;
    // Framing starts from the frame chosen in an earlier round if there is one, so repeated
    // adjustments build on each other. The first round starts from the default for this play.
    const ViewerFrame start
        = options.viewerFrame ? *options.viewerFrame : ExportFraming::defaultFrame(earlier);
    m_composer->enterFrameMode(
        exportComposition(
            adjust,
            [this, token, options](const ComposedFrame& composed) {
                if (token.expired())
                    return;
                const ViewerFrame frame = composed.frame;
                // Puts the composed frame into the options and reopens the dialog with them as its
                // draft, so the other export settings survive. Cancelling, below, reopens it with
                // the options unchanged.
                launch(exportVideo(composed.strategy, options.copyWith([frame] { return frame; })));
            },
            [this, token, earlier, options] {
                if (!token.expired())
                    launch(exportVideo(earlier, options));
            }),
        start);
}

// ---- quick reaction

void EditorFlows::showQuickPublishDialog()
{
    enterCommunityFraming(&EditorFlows::confirmQuickPublishPreview);
}

Task<void> EditorFlows::confirmQuickPublishPreview(ComposedFrame composed)
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::shared_ptr<CommunitySheets> sheets = neighbours().communitySheets;
    if (!sheets)
        co_return;
    // This sheet is given the event the reaction belongs to, where the ordinary publish dialog is
    // given the play.
    const std::optional<PublishOptions> options
        = co_await sheets->showQuickPublishSheet(m_parameters.event);
    if (token.expired() || !stillHere() || !options)
        co_return;
    co_await publishQuickReaction(*options, composed);
}

Task<void> EditorFlows::publishQuickReaction(PublishOptions options, ComposedFrame composed)
{
    return publishPost(std::move(options), std::move(composed), true);
}

Task<void> EditorFlows::deleteQuickReactionStrategy()
{
    try {
        const auto live = m_container->notifier(currentStrategyProvider);
        // Must come before the deletion: a pending automatic save could otherwise write the play
        // back after it was removed.
        live->cancelAutoSave();
        const auto map = live->documentMap();
        // Without a usable id nothing is deleted, but the lists below are still reloaded.
        if (map && map->contains("id") && (*map)["id"].is_string()) {
            const QString id = QString::fromStdString((*map)["id"].get<std::string>());
            const auto storage
                = co_await m_container->readFuture(roleAwareStorageRepositoryProvider);
            // Awaited before the caches are invalidated, so the reloaded lists are read after the
            // play has gone.
            co_await storage->strategies().deleteStrategy(id);
        }
        m_container->invalidate(strategiesMetadataCacheProvider);
        m_container->invalidate(strategyGroupsCacheProvider);
    } catch (...) {
        // Never fails: a play left behind is trashed by the next library clean-up at worst.
    }
}

Task<void> EditorFlows::confirmDiscardQuickReaction()
{
    const std::weak_ptr<Alive> token = m_alive;
    const std::optional<bool> discard = co_await m_host->askDiscardReaction();
    // The answer has three states: false and a dialog closed without an answer both keep the
    // reaction, and only true discards it.
    if (token.expired() || !stillHere() || discard != true)
        co_return;
    co_await deleteQuickReactionStrategy();
    // The screen closes after the deletion has run. Since that step swallows its errors, the
    // screen also closes when the play could not be deleted.
    if (!token.expired() && stillHere())
        m_host->pop();
}

// ---- community preview

Task<void> EditorFlows::savePreviewToPlaybook()
{
    // Works as a toggle: a preview with a live copy in the library has that copy deleted, and one
    // without is saved as a new play. The library is asked at the time of the action, not taken
    // from what the menu showed.
    const std::weak_ptr<Alive> token = m_alive;
    if (!m_parameters.previewStrategy)
        co_return;
    const Strategy preview = *m_parameters.previewStrategy;
    const std::optional<QString> postId = metadataText(preview.metadata(), "community_post_id");
    if (!postId)
        co_return;
    std::optional<QString> copyId;
    try {
        copyId = co_await savedPreviewCopyId();
    } catch (...) {
        co_return; // the library cannot be read: neither saving nor removing can be decided
    }
    if (token.expired())
        co_return;
    if (copyId) {
        try {
            const auto storage
                = co_await m_container->readFuture(roleAwareStorageRepositoryProvider);
            co_await storage->strategies().deleteStrategy(*copyId);
            // Tested before m_container is read, because the deletion may have outlasted this
            // object.
            if (token.expired())
                co_return;
            // Comes before the stillHere test, since the library has changed whether or not this
            // screen is still mounted. The menu and the message below matter only to a visible
            // screen.
            m_container->invalidate(strategiesMetadataCacheProvider);
            if (!stillHere())
                co_return;
            m_host->menuChanged();
            snack(editorText("fieldEditor.removedFromPlaybook"), FlowSnack::Tone::plain,
                std::chrono::milliseconds(2000));
        } catch (...) {
            // Removing shows nothing when it fails.
        }
        co_return;
    }
    try {
        const auto storage = co_await m_container->readFuture(roleAwareStorageRepositoryProvider);
        // The copy gets a new id and the current time, so saving never writes over the previewed
        // play. Its post id is what makes the next run of this flow remove it.
        co_await storage->strategies().createStrategy(
            playbookCopyOf(preview, *postId, DateTime::now()));
        if (token.expired())
            co_return;
        m_container->invalidate(strategiesMetadataCacheProvider);
        if (!stillHere())
            co_return;
        // Tells the host that the answer of previewSavedNow may have changed, so the menu entry
        // can follow.
        m_host->menuChanged();
        snack(editorText("fieldEditor.savedToPlaybook"), FlowSnack::Tone::plain,
            std::chrono::milliseconds(2000));
    } catch (...) {
        // Unlike a failed removal, a failed save is reported, because the user would otherwise
        // believe that the play had been kept.
        const std::exception_ptr error = std::current_exception();
        if (token.expired() || !stillHere())
            co_return;
        snack(editorText("fieldEditor.failedToSavePlaybook", { { "error", userErrorText(error) } }),
            FlowSnack::Tone::red, std::chrono::milliseconds(2000));
    }
}

} // namespace velmora

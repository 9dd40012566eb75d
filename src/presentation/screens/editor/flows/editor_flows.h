#pragma once

#include "presentation/screens/editor/editor_types.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/screens/editor/frame/frame_composer.h"

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// A snack bar of the sharing flows: a tone, a duration, an optional action and, on a coloured
// bar, an optional white icon (an icon-font glyph, 0 for none).
struct FlowSnack {
    enum class Tone { plain, green, orange, red };
    QString text;
    Tone tone = Tone::plain;
    char32_t icon = 0;
    std::chrono::milliseconds duration { 2000 };
    QString actionLabel;
    std::function<void()> action;
};

// What the flows ask of the editor screen. UI thread.
class EditorFlowHost {
public:
    virtual ~EditorFlowHost() = default;
    virtual bool isMounted() const = 0;
    virtual void showFlowSnack(const FlowSnack& snack) = 0;
    virtual void hideSnack() = 0;
    virtual void go(const QString& location) = 0;
    virtual void pop() = 0;
    // The dialog that cannot be dismissed while a received play is updated.
    virtual void setUpdatingDialogShown(bool shown) = 0;
    // The alert of an ended share; completes when "OK" closes it.
    virtual Task<void> showShareEndedDialog(ShareUpdateStatus status) = 0;
    // "Discard reaction?": true for "Discard", false for "Keep editing", none when dismissed.
    virtual Task<std::optional<bool>> askDiscardReaction() = 0;
    // Something the menu depends on changed (the saved preview).
    virtual void menuChanged() = 0;
};

// The texts of an ended share's alert.
struct ShareEndedTexts {
    QString title;
    QString reason;
};
ShareEndedTexts shareEndedTexts(ShareUpdateStatus status);

// "/auth" with the query "email" and "return" ("/strategy-editor/" + id), each only when known,
// values URI-component encoded.
QString unlockRoute(const std::optional<QString>& email, const std::optional<QString>& strategyId);

// A copy of the composed play whose metadata also hold the community view of the composed frame
// for its base field; every other field as it was.
Strategy withCommunityView(const ComposedFrame& composed);

// The copy of a community preview kept in the library: a new id, the post's title as its name,
// new times, the post id in its metadata; never the author's owner id or deletion time.
Strategy playbookCopyOf(const Strategy& preview, const QString& postId, const DateTime& now);

// The placeholder share link a video stamp shows while its framing is composed.
QString placeholderShareLink();

// The editor's flows that hand the open play to others: share link, share to team, team copy
// update, community post, video export, the quick reaction's publish and discard, the saved
// community preview, and the received-share check before a play opens. Every flow catches its
// own failures; once the host is gone or this object destroyed nothing more happens. The
// container, host and composer outlive it. UI thread only.
class EditorFlows {
public:
    static constexpr std::chrono::milliseconds receivedSharesLimit { 5000 };
    static constexpr std::chrono::milliseconds updateCheckLimit { 10000 };

    EditorFlows(state::ProviderContainer& container, EditorFlowHost& host, FrameComposer& composer,
        StrategyEditorParameters parameters, bool readOnly = false);
    ~EditorFlows();
    EditorFlows(const EditorFlows&) = delete;
    EditorFlows& operator=(const EditorFlows&) = delete;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    EditorNeighbours neighbours() const;

    // ---- questions
    bool canComposeFrame() const;
    bool canSetViewerFrame() const;
    bool isCurrentStrategyTeamCopy() const;
    bool isTeamPlayer() const;
    bool canShareToTeam() const;
    std::optional<QString> teamStrategyId() const;
    // A live library copy of the previewed community post exists.
    Task<bool> isPreviewSaved() const;
    // The same from the library as last read, for the menu as it opens: false until it is read.
    bool previewSavedNow() const;
    Task<std::optional<QString>> savedPreviewCopyId() const;
    // Whether a menu entry's flow has the services it hands the play to.
    bool isAvailable(const QString& menuId) const;

    // Runs a menu entry of these flows; false for an id they do not know. The flow runs without
    // being awaited: its failures are shown, never raised.
    bool handleMenuAction(const QString& id);
    // Starts `flow` without awaiting it; a failure is shown in a snack bar.
    void launch(Task<void> flow);

    // ---- received shares
    Task<bool> checkAndApplyUpdateBeforeOpening(QString strategyId);
    Task<void> applyUpdateBeforeOpening(ReceivedShare share);
    Task<void> handleTerminalShareStatus(ReceivedShare share, ShareUpdateStatus status);

    // ---- sending
    Task<void> showShareDialogDirectly(std::optional<Strategy> asShown = std::nullopt,
        std::optional<ShareDialogDraft> draft = std::nullopt, bool openPreview = false);
    Task<void> showShareToTeamDialog(
        std::optional<Strategy> asShown = std::nullopt, bool openPreview = false);
    Task<void> updateTeamShare();
    void showPublishToCommunityDialog();
    FrameComposition communityComposition(std::function<void(const ComposedFrame&)> onComposed);
    Task<void> confirmPublishPreview(ComposedFrame composed);
    Task<void> publishToCommunity(PublishOptions options, ComposedFrame composed);
    Task<void> exportVideo(std::optional<Strategy> asShown = std::nullopt,
        std::optional<ExportVideoOptions> draft = std::nullopt);
    FrameComposition exportComposition(const ExportDialogExit::AdjustFraming& adjust,
        std::function<void(const ComposedFrame&)> onComposed, std::function<void()> onCancel);

    // ---- quick reaction
    void showQuickPublishDialog();
    Task<void> confirmQuickPublishPreview(ComposedFrame composed);
    Task<void> publishQuickReaction(PublishOptions options, ComposedFrame composed);
    Task<void> deleteQuickReactionStrategy();
    Task<void> confirmDiscardQuickReaction();

    // ---- community preview
    Task<void> savePreviewToPlaybook();

private:
    struct Alive;
    bool stillHere() const;
    void snack(const QString& text, FlowSnack::Tone tone, std::chrono::milliseconds duration,
        char32_t icon = 0);
    std::optional<QString> screenStrategyId() const;
    // The given play, else the strategy as shown; "No strategy loaded" without one.
    Task<std::optional<Strategy>> playToSend(std::optional<Strategy> asShown);
    void enterCommunityFraming(Task<void> (EditorFlows::*confirm)(ComposedFrame));
    Task<void> publishPost(PublishOptions options, ComposedFrame composed, bool quickReaction);
    bool sandbox() const;

    state::ProviderContainer* m_container;
    EditorFlowHost* m_host;
    FrameComposer* m_composer;
    StrategyEditorParameters m_parameters;
    bool m_readOnly;
    std::shared_ptr<Alive> m_alive;
    // Keeps the library's list read while a community preview is shown.
    std::shared_ptr<void> m_previewLibraryWatch;
};

} // namespace velmora

#pragma once

#include "presentation/screens/editor/editor_gestures.h"
#include "presentation/screens/editor/editor_types.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <QColor>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class LiveDocumentNotifier;
class BoxStrategyRepository;
class FrameComposer;

// A snack bar the editor asks its view for.
struct EditorSnack {
    enum class Tone { plain, orange, red };
    QString text;
    Tone tone = Tone::plain;
    std::chrono::milliseconds duration { 1000 };
};

// What the headless editor state asks of the screen that shows it. The screen implements it;
// tests record it. UI thread.
class EditorScreenHost {
public:
    virtual ~EditorScreenHost() = default;
    // Still part of a shown window.
    virtual bool isMounted() const = 0;
    // Fields changed: the view updates what depends on them.
    virtual void stateChanged() = 0;
    virtual void showSnack(const EditorSnack& snack) = 0;
    // A snack bar floating `margins` from the window's sides (x) and bottom (y) instead of the
    // editor's usual place.
    virtual void showSnackAt(const EditorSnack& snack, QPoint margins)
    {
        (void)margins;
        showSnack(snack);
    }
    // Replaces the current location.
    virtual void go(const QString& location) = 0;
    // Pops the route when there is one to pop back to, else goes to `fallback`.
    virtual void leave(const QString& fallback) = 0;
    // Pops the route without a result.
    virtual void pop() = 0;
    // The sandbox naming dialog: the trimmed name, or none when cancelled.
    virtual Task<std::optional<QString>> askSandboxName(const QString& initial) = 0;
    // The question before leaving a changed sandbox: true to save a copy, false to leave, none
    // when dismissed.
    virtual Task<std::optional<bool>> askSaveSandboxCopy() = 0;
    // Pans the view beside the open properties panel once it stopped moving (the body measures
    // it); a view without a panel does nothing.
    virtual void revealSelectionWhenPanelSettles() { }
    // The window size the panel and its gestures are measured against.
    virtual QSizeF windowSize() const { return { 1280.0, 800.0 }; }
    // Asked before a stored play opens: true when it is the local copy of a received share that
    // ended and the screen has dealt with that (the load must not go on); a pending update of
    // the share is applied first. False when there is nothing to check or the check failed.
    virtual Task<bool> checkAndApplyUpdateBeforeOpening(const QString& strategyId)
    {
        (void)strategyId;
        return Task<bool>::ready(false);
    }
};

// What the editor body asks of services that live elsewhere; any member may be empty (no
// account service: the user is not a guest; no legend texts: no legend chip). Kept.
struct EditorBodyPorts {
    // Signed in anonymously, without an account of one's own.
    std::function<bool()> isGuest;
    // Moves the coach home's claim prompt from none to pending.
    std::function<void()> markClaimEligible;
    // A stored play was opened: the player home resumes it next time (players only).
    std::function<void(const QString& strategyId)> recordStrategyOpened;
    // The legend text of matched position codes for a sport; empty for none.
    std::function<QString(const QString& activityId, const std::vector<QString>& codes)>
        positionLegendLabel;
};
inline const state::StateProvider<std::shared_ptr<const EditorBodyPorts>> editorBodyPortsProvider {
    state::Lifetime::kept, std::shared_ptr<const EditorBodyPorts>()
};

// The editor screen's working state: the load of the play in one of five modes, the view
// restore after the first frame, the chrome fields, the commands (undo, redo, delete, view
// modes) and leaving. It owns its timers and stops every asynchronous step once disposed or no
// longer mounted. The container and the host must outlive it. UI thread only.
class EditorViewTracking;

class StrategyEditorState {
public:
    static constexpr std::chrono::milliseconds storageTimeout { 10000 };
    static constexpr std::chrono::milliseconds viewportSaveDelay { 5000 };
    static constexpr std::chrono::milliseconds inactivityDelay { 30000 };

    StrategyEditorState(state::ProviderContainer& container, StrategyEditorParameters parameters,
        EditorScreenHost& host);
    ~StrategyEditorState();
    StrategyEditorState(const StrategyEditorState&) = delete;
    StrategyEditorState& operator=(const StrategyEditorState&) = delete;

    // Start-up: the lifecycle listener, the first-frame steps and the load queued as a
    // microtask.
    void start();
    // Disposal in order: flags, timers, the final save (unless leaving ran or a sandbox), the
    // library caches.
    void dispose();

    const StrategyEditorParameters& parameters() const { return m_parameters; }
    state::ProviderContainer& container() const { return *m_container; }

    // ---- loading
    Task<void> initializeFromParameters();
    Task<void> initializeStrategy(StrategyLoadConfig config);
    // The canvas of `generation` reported ready; an older generation is ignored.
    void onFieldEditorReady(int generation);
    QString loadingText() const;

    bool isLoading() const { return m_isLoading; }
    bool fieldEditorReady() const { return m_fieldEditorReady; }
    InitializationState initializationState() const { return m_initializationState; }
    int loadGeneration() const { return m_loadGeneration; }
    const std::optional<StrategyLoadMode>& loadMode() const { return m_loadMode; }
    const std::optional<QString>& strategyName() const { return m_strategyName; }
    const std::optional<QString>& strategyActivityId() const { return m_strategyActivityId; }
    bool isDisposed() const { return m_isDisposed; }
    bool isExiting() const { return m_isExiting; }
    bool sandboxCopySaved() const { return m_sandboxCopySaved; }

    // ---- chrome
    AppBarState appBarState() const { return m_appBarState; }
    void setAppBarState(AppBarState state);
    PropertiesPanelState propertiesPanelState() const { return m_propertiesPanelState; }
    void togglePropertiesPanel();
    bool isFullscreen() const { return m_isFullscreen; }
    void toggleFullscreenAnimation();
    bool isPresentationMode() const { return m_isPresentationMode; }
    void togglePresentationMode();
    // Player view or presentation mode.
    bool readOnly() const { return m_parameters.playerView() || m_isPresentationMode; }
    bool showHelpTooltip() const { return m_showHelpTooltip; }
    void dismissHelpTooltip();
    void togglePerspectiveView();
    bool perspectiveOn() const { return m_perspectiveOn; }
    // The pending 5 s save of the view, cancelled (frame mode saves on its own terms).
    void cancelViewportSave() { m_viewportSaveTimer.cancel(); }
    bool isPerspectiveOn() const { return m_perspectiveOn; }

    // ---- body
    // The rail state the layout uses: hidden in fullscreen and in the 3D view.
    LateralMenuState lateralMenuState() const;
    bool presetApplied() const { return m_presetApplied; }
    // The frame composer whose framing session is the screen's frame mode; the screen sets it
    // once and clears it before the composer goes. Not owned.
    void setFrameComposer(FrameComposer* composer) { m_frameComposer = composer; }
    FrameComposer* frameComposer() const { return m_frameComposer; }
    bool isFrameMode() const;
    // The system back gesture: cancels framing, leaves the 3D view, waits out loading and
    // clean-up, else leaves (a quick reaction through `setQuickReactionLeave`, which asks before
    // it is discarded).
    void handleBackGesture();
    void setQuickReactionLeave(std::function<void()> leave)
    {
        m_quickReactionLeave = std::move(leave);
    }
    // Tells the tutorial guidance about an editor action.
    void reportToTutorial(const QString& condition,
        const std::optional<QString>& value = std::nullopt,
        const std::optional<QString>& objectId = std::nullopt) const;
    // Sends changed chrome insets to the editor viewport after the frame.
    void publishChrome(const EdgeInsets& chrome);
    const std::optional<EdgeInsets>& publishedChrome() const { return m_publishedChrome; }
    // The timeline's playback changed: a guest's first play marks the claim prompt.
    void onPlaybackChanged(bool wasPlaying, bool playing);

    // ---- properties panel
    const EditorBodyRules::PanelSizing& panelSizing() const { return m_panel; }
    bool propertiesPanelInMotion() const { return m_panelInMotion; }
    // Called by the panel column at each build: a state change keeps the motion flag on 320 ms.
    void notePropertiesPanelMotion();
    void panelResizeUpdate(double delta);
    void panelResizeEnd(double velocity);
    // After the window narrowed: an open panel wider than half the window shrinks after the
    // frame.
    void checkPanelWidth();
    void panelSwipeStart(double x);
    void panelSwipeEnd(double x, double velocity);
    void panelSwipeCancel();

    // ---- rail and app-bar swipes
    void railDragStart(double x);
    void railDragEnd(double x, double velocity);
    void railDragCancel();
    void toggleLateralMenu();
    void moveLateralMenu(LateralMenuState state);
    void onLateralMenuMoved(LateralMenuState previous, LateralMenuState next);
    void appBarDragStart(double y);
    void appBarDragEnd(double y, double velocity);
    void appBarDragCancel();

    // ---- view commands of the zoom menu
    void zoomIn();
    void zoomOut();
    void rotateField90();
    void toggleViewLock();

    // A change of the canvas transform: the 5 s view save and the inactivity timer.
    void onViewportChanged();
    void startInactivityTimer();

    // ---- commands
    Task<void> undo();
    Task<void> redo();
    void deleteSelectedObjects();
    void zoomFitToScreen();
    void fitHalfFieldToScreen();

    // ---- leaving
    Task<void> onBackPressed();
    // The viewing of a team play this screen records; idle for any other play.
    EditorViewTracking& viewTracking() const { return *m_viewTracking; }
    Task<bool> saveSandboxCopy();

    // The live document's map, or null.
    std::shared_ptr<Json> document() const;

    // Not disposed and still part of a shown window: deferred steps check it first.
    bool stillHere() const;

private:
    struct Alive;
    void changed();
    void snack(const QString& text, EditorSnack::Tone tone, std::chrono::milliseconds duration);
    Task<void> resetAllSystems();
    Task<Strategy> produceStrategy(const StrategyLoadConfig& config);
    Task<Strategy> createFreshStrategy(const QString& name);
    Task<Strategy> loadStrategyById(const QString& id);
    Task<Strategy> createFromTemplate(const QString& templateId, const QString& name);
    Task<std::shared_ptr<BoxStrategyRepository>> strategies();
    // Open the storage, then read or store one play: the load's time-outs cover both steps,
    // so a library that never opens ends the load too.
    Task<std::optional<Strategy>> readStoredPlay(QString id);
    Task<QString> storePlay(Strategy play);
    void afterFirstReadyFrame(const StrategyLoadConfig& config, const Strategy& play);
    void restoreObjectScale(const Strategy& play, StrategyLoadMode mode);
    void restoreView(const Strategy& play, StrategyLoadMode mode);
    // Fits the whole field into the part of the canvas the chrome leaves clear.
    void fitFieldToVisibleArea(int attempt = 0);
    // Gives the canvas view the chrome published last without waiting for the next frame.
    void applyPublishedChrome();
    Task<void> handleSandboxExit();
    void cleanupOnExit();
    void refreshLibraryCaches(bool templates);
    std::shared_ptr<LiveDocumentNotifier> live() const;
    void applyVisibilityPreset(const QString& presetId);
    void zoomBy(bool in);
    void afterDelay(std::chrono::milliseconds delay, std::function<void()> step);
    void afterFrame(std::function<void()> step);

    state::ProviderContainer* m_container;
    StrategyEditorParameters m_parameters;
    EditorScreenHost* m_host;
    std::shared_ptr<Alive> m_alive;
    std::unique_ptr<EditorViewTracking> m_viewTracking;

    bool m_isLoading = true;
    bool m_fieldEditorReady = false;
    InitializationState m_initializationState = InitializationState::idle;
    QString m_loadingMessage = QStringLiteral("Initializing...");
    int m_loadGeneration = 0;
    std::optional<StrategyLoadMode> m_loadMode;
    std::optional<QString> m_strategyName;
    std::optional<QString> m_strategyActivityId;
    std::function<void()> m_quickReactionLeave;
    bool m_isDisposed = false;
    bool m_isExiting = false;
    bool m_sandboxCopySaved = false;
    bool m_sandboxFlagTaken = false;
    bool m_lessonBegun = false;

    AppBarState m_appBarState = AppBarState::shown;
    PropertiesPanelState m_propertiesPanelState = PropertiesPanelState::hidden;
    bool m_isFullscreen = false;
    bool m_isPresentationMode = false;
    AppBarState m_appBarStateBeforeFullscreen = AppBarState::shown;
    PropertiesPanelState m_propertiesPanelStateBeforeFullscreen = PropertiesPanelState::hidden;
    bool m_perspectiveOn = false;
    bool m_showHelpTooltip = false;
    bool m_presetApplied = false;
    FrameComposer* m_frameComposer = nullptr;
    std::optional<EdgeInsets> m_publishedChrome;
    EditorBodyRules::PanelSizing m_panel;
    bool m_panelInMotion = false;
    std::optional<PropertiesPanelState> m_lastNotedPanelState;
    TimerHandle m_panelMotionTimer;
    std::optional<double> m_panelDragStart;
    std::optional<double> m_railDragStart;
    std::optional<double> m_appBarDragStart;
    TimerHandle m_viewportSaveTimer;
    TimerHandle m_inactivityTimer;
};

} // namespace velmora

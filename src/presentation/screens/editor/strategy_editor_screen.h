#pragma once

#include "presentation/screens/editor/strategy_editor_state.h"
#include "presentation/widgets/common/drag_speed.h"
#include "presentation/widgets/holder_widget.h"

#include "core/async/scheduler.h"

#include <functional>
#include <memory>

namespace velmora {

namespace routing {
class AppRouter;
}

class EditorAppBar;
class EditorFlowsBinding;
class QuickReactionAppBar;
class EditorBody;
class EditorHelpTooltip;
class SaveErrorBanner;
class TutorialLayer;
struct TutorialGuidanceState;

// The editor screen: the body with the canvas area, the sliding app bar with its toolbars and
// overflow menu, the save-error banner, the help tooltip, the sandbox banner and the loading
// and cleaning-up overlays over it. All its working state is one StrategyEditorState; the
// widget updates its children when that state or a watched holder changes. The router is
// optional (tests and shots pass a navigation callback instead). UI thread.
class StrategyEditorScreen : public HolderWidget, public EditorScreenHost {
public:
    // Where the screen navigates without a router: "go" or "leave" with the location, "pop".
    using Navigation = std::function<void(const QString& kind, const QString& location)>;

    StrategyEditorScreen(state::ProviderContainer& container, StrategyEditorParameters parameters,
        routing::AppRouter* router, QWidget* parent = nullptr);
    ~StrategyEditorScreen() override;

    // Registers the three editor routes in the router's factory table.
    static void registerRoutes();

    StrategyEditorState& editorState() const { return *m_state; }
    void setNavigation(Navigation navigation) { m_navigation = std::move(navigation); }
    // Replaces what the sandbox questions answer (tests); the dialogs by default.
    void setSandboxAnswers(std::function<Task<std::optional<QString>>(const QString&)> name,
        std::function<Task<std::optional<bool>>()> leave);

    EditorAppBar* appBar() const { return m_appBar; }
    SaveErrorBanner* saveErrorBanner() const { return m_banner; }
    // The field canvas of the current load, or null before the play is loaded.
    QWidget* canvasArea() const;
    EditorBody* body() const { return m_body; }
    QWidget* loadingOverlay() const { return m_loading; }
    QWidget* cleaningOverlay() const { return m_cleaning; }
    QWidget* sandboxBanner() const { return m_sandboxBanner; }
    EditorHelpTooltip* helpTooltip() const { return m_helpTooltip; }
    // Over the screen in a tutorial sandbox only.
    TutorialLayer* tutorialLayer() const { return m_tutorialLayer; }
    // Frame mode and the sharing flows.
    EditorFlowsBinding& flows() const { return *m_flows; }
    QuickReactionAppBar* quickReactionAppBar() const { return m_quickReactionBar; }
    QString loadingOverlayText() const;

    // The overflow menu's entries for the current state and window.
    std::vector<struct ItemAction> overflowEntries() const;
    // Runs one overflow menu entry (also "export_json").
    void handleMenuAction(const QString& id);

    // EditorScreenHost
    bool isMounted() const override;
    void stateChanged() override;
    void showSnack(const EditorSnack& snack) override;
    void showSnackAt(const EditorSnack& snack, QPoint margins) override;
    void go(const QString& location) override;
    void leave(const QString& fallback) override;
    void pop() override;
    Task<std::optional<QString>> askSandboxName(const QString& initial) override;
    Task<std::optional<bool>> askSaveSandboxCopy() override;
    void revealSelectionWhenPanelSettles() override;
    QSizeF windowSize() const override;
    Task<bool> checkAndApplyUpdateBeforeOpening(const QString& strategyId) override;

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void layoutChildren();
    void applyState();
    void slideAppBar(bool shown);
    Task<void> showLinkVideo();
    // The pacing lesson reaches the video's links on a play without a video: the user's own link
    // is asked for, once per lesson.
    void askForLessonVideo(const std::optional<TutorialGuidanceState>& guidance);
    Task<void> showShortcuts();
    // A player tells the coach the team play is unclear; its viewing ends flagged.
    Task<void> askForClarification();
    Task<void> showJsonExport();

    std::unique_ptr<StrategyEditorState> m_state;
    std::unique_ptr<EditorFlowsBinding> m_flows;
    QuickReactionAppBar* m_quickReactionBar = nullptr;
    routing::AppRouter* m_router;
    Navigation m_navigation;
    std::function<Task<std::optional<QString>>(const QString&)> m_askName;
    std::function<Task<std::optional<bool>>()> m_askLeave;

    EditorBody* m_body;
    QWidget* m_sandboxBanner = nullptr;
    EditorAppBar* m_appBar;
    SaveErrorBanner* m_banner;
    EditorHelpTooltip* m_helpTooltip = nullptr;
    TutorialLayer* m_tutorialLayer = nullptr;
    QWidget* m_swipeStrip;
    std::optional<double> m_appBarPress;
    // How fast a drag on the app bar moves, for the swipe at its release.
    DragSpeed m_appBarSpeed;
    QWidget* m_loading;
    QWidget* m_cleaning;
    double m_appBarOffset = 0.0;
    bool m_started = false;
    bool m_askedLessonVideo = false;
    TimerHandle m_appBarSlide;
};

} // namespace velmora

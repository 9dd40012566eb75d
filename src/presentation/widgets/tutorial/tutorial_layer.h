#pragma once

#include "core/async/scheduler.h"
#include "domain/editor/field_projection.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/tutorial/guidance_placement.h"
#include "presentation/widgets/tutorial/tutorial_anchor_resolver.h"
#include "presentation/widgets/tutorial/tutorial_field_guide.h"

#include <QMargins>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class GestureIndicator;

template<typename T> class Task;
class TutorialGuidancePanel;
struct TutorialStepDefinition;
struct TutorialPointer;

// What the tutorial layer asks of the screen it covers; every entry is optional.
struct TutorialLayerHost {
    // The tool rail's width; by default the expanded rail's width for the window.
    std::function<int()> railWidth;
    // The height of the timeline chrome at the bottom; 0 by default.
    std::function<int()> timelineHeight;
    std::function<bool()> branchViewOpen;
    // The system's view paddings (status bar and the like).
    std::function<QMargins()> insets;
    // The visible objects of the current frame as points of the canvas ("field_canvas"), or
    // none while the field projection is not usable.
    std::function<std::optional<std::vector<QPointF>>()> objectCanvasPoints;
    // Moves the field up by this many canvas pixels.
    std::function<void(double)> liftStage;
    // Whether the canvas's view came from the play's saved view.
    std::function<bool()> viewportRestored;
    // Fits the field to the canvas.
    std::function<void()> fitField;
    // Opens a location of the app (the completion card's next tutorial).
    std::function<void(const QString&)> openLocation;
    // The canvas's field projection now, none while it has none.
    std::function<std::optional<FieldProjection>()> fieldProjection;
    // The play's objects by kind, in the play's order, and their states in the frame on screen.
    std::function<TutorialAnchorResolver::ObjectTypes()> objectTypes;
    std::function<ObjectStateMap()> frameStates;
    // The 3D perspective is on: the field guide is hidden.
    std::function<bool()> perspectiveOn;
};

// How the floating guidance is placed.
struct TutorialFloatingOptions {
    // The rectangle to keep clear of, asked at every placement; none rests the panel.
    std::function<std::optional<QRect>()> keepClearOf;
    // Re-places the panel every frame (a sheet that is still moving).
    bool follow = false;
    bool showWhileHighlightHidden = false;
    // A window's left edge (layer coordinates) the panel should end before, when that leaves it
    // room enough: a dialog above the screen would otherwise cover part of the panel.
    std::function<std::optional<int>()> endBefore;
};

// The running tutorial over the editor screen it is a child of: a veil with a hole round the
// current step's target (found by object name below the screen), the gesture hint on it, the
// docked guidance panel placed clear of that target, the floating guidance over sheets and
// side views, and the named spotlights that sheets and dialogs put over their parts. Only the
// guidance cards take pointer input: they are the screen's children, kept directly above this
// layer. It follows `tutorialGuidanceProvider` and reports the editor state
// that can advance a step (tool, frame count, current frame, playback). UI thread.
class TutorialLayer : public HolderWidget {
public:
    static constexpr Scheduler::Milliseconds watchInterval { 200 };
    static constexpr Scheduler::Milliseconds reRevealWindow { 2000 };
    static constexpr Scheduler::Milliseconds revealPass { 250 };
    static constexpr int naturalHeightAtStart = 260;
    // From a lesson's start to the stage being prepared for it.
    static constexpr Scheduler::Milliseconds stagePreparationDelay { 300 };

    TutorialLayer(
        state::ProviderContainer& container, QWidget* screen, TutorialLayerHost host = {});
    ~TutorialLayer() override;

    // The step spotlight: the target rectangle it cuts round (screen pixels), none when no
    // veil shows.
    std::optional<QRect> spotlightTarget() const;
    QWidget* veil() const;
    // The gesture hint over the target; hidden when the step names no gesture.
    QWidget* gestureHint() const;
    // The hint over the field canvas for a step that points at the field; none until the first
    // such step, hidden when the step shows nothing on the field.
    TutorialFieldGuide* fieldGuide() const { return m_fieldGuide; }
    // Where the field guide draws now (canvas pixels), none when it draws nothing.
    std::optional<TutorialFieldCue> resolveFieldCue() const;
    TutorialGuidancePanel* guidancePanel() const;
    // Raises this layer and its guidance cards above the screen's other children.
    void raiseWithGuidance();
    bool isRevealing() const { return m_revealing; }
    std::optional<QString> lastRevealedId() const { return m_lastRevealedId; }
    // The id whose rectangle the 200 ms watch follows, none when nothing is watched.
    std::optional<QString> watchedId() const;
    bool wasReRevealed() const { return m_reRevealed; }
    int naturalHeight() const { return m_naturalHeight; }
    bool dockedGuidanceHidden() const { return m_dockedHidden; }
    // Whether the branch view is open, for a host that does not say.
    void setBranchViewOpen(bool open) { m_branchViewOpen = open; }
    // The docked panel's slot for the current window (left, width, resting bottom).
    guidance_placement::Slot slot() const;

    // The floating guidance: lifted out of the dock while a sheet, dialog or side view is open.
    using FloatingOptions = TutorialFloatingOptions;
    // Shows it after the current frame; does nothing while one exists.
    void showFloatingGuidance(FloatingOptions options = {});
    void removeFloatingGuidance();
    // None until shown; hidden (but kept) while the guidance is dismissed or hides its highlight.
    TutorialGuidancePanel* floatingGuidance() const;

    // A veil over the whole screen with a hole round the laid-out ones of `targets` (grown by
    // `grow` px), kept under `slot` until removed; it lies below the floating guidance. Gives
    // the hole, or none (and shows nothing) when no target is laid out.
    std::optional<QRect> showSpotlight(
        const QString& slot, const QList<QWidget*>& targets, int grow = 6);
    // The same round an already computed hole (screen pixels). With `over`, a dialog in a
    // window of its own above the screen (or a sheet above it in the same window), the veil and
    // its hole are drawn over that window (or the sheet's route) too: its content is veiled
    // with the rest and the hole is lit above it.
    void showSpotlightHole(const QString& slot, const QRect& hole, QWidget* over = nullptr);
    // A plain veil under `slot`, over `over`'s window too when given.
    void showDim(const QString& slot, QWidget* over = nullptr);
    // Accepts a slot that shows nothing.
    void removeSpotlight(const QString& slot);
    QWidget* spotlight(const QString& slot) const;
    // The veil of `slot` over a window of its own, or null.
    QWidget* windowSpotlight(const QString& slot) const;

    // The tempo sheet opening (`open`) or closed: in a tutorial the guidance leaves the dock
    // and floats clear of the sheet while it is open.
    void onTempoSheet(bool open);
    // From 48 px above the tempo sheet's content down to the screen's bottom, full width.
    std::optional<QRect> tempoSheetRect() const;

    // Moves the field up once so that its objects clear the docked panel; retries after each
    // frame until the layout is there (20 times at most).
    void liftStageClearOfGuidance(int attempt = 0);
    bool stageLifted() const { return m_stageLifted; }
    // The stage for a lesson that just started: a view restored from the play keeps its place
    // and is lifted clear of the panel; any other view is fitted to the field.
    void prepareStage();

    // Keeps `part` (a helper of the lesson over this screen) for as long as the layer lives.
    void keep(std::shared_ptr<void> part) { m_parts.push_back(std::move(part)); }

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Veil;
    struct Watched {
        int stepIndex = 0;
        QString id;
        QRect rect;
    };

    void refresh();
    void requestRefresh();
    void reportWatchedState();
    const TutorialStepDefinition* currentStep() const;
    void showStepSpotlight(const QRect& target, const TutorialPointer& step);
    void showFieldGuide(const TutorialStepDefinition& step, const TutorialPointer& pointer,
        const TutorialPreconditions& met);
    void hideFieldGuide();
    void stackGuidance();
    void hideStepSpotlight();
    Task<void> reveal(QString id);
    void watchTarget(const QString& id, const QRect& rect);
    void onWatchTick();
    void keepTargetInView(const QString& id);
    void placeDockedPanel();
    // The docked panel's top left for its height, from its tweened left and bottom edges.
    QPoint dockedTopLeft(int panelHeight) const;
    void placeFloatingGuidance();
    void insertBelowFloating(QWidget* overlay);
    void veilWindowOf(const QString& slot, QWidget* over, std::optional<QRect> hole);
    // The route of the screen's window that holds `over` above the screen, or null.
    QWidget* routeAbove(QWidget* over) const;

    QPointer<QWidget> m_screen;
    TutorialLayerHost m_host;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Veil* m_veil;
    GestureIndicator* m_gesture;
    TutorialFieldGuide* m_fieldGuide = nullptr;
    QPointer<TutorialGuidancePanel> m_panel;
    QPointer<TutorialGuidancePanel> m_floating;
    std::optional<FloatingOptions> m_floatingOptions;
    // Where the floating guidance rests and the window height it measures room against, both
    // taken when it is created, so a sheet or side view that moves the chrome does not move it.
    guidance_placement::Slot m_floatingSlot;
    int m_floatingWindowHeight = 0;
    bool m_floatingPending = false;
    TimerHandle m_followTimer;
    std::map<QString, QWidget*> m_spotlights;
    std::map<QString, QPointer<QWidget>> m_windowSpotlights;

    bool m_refreshPending = false;
    std::optional<QString> m_lastRevealedId;
    bool m_revealing = false;
    std::optional<Watched> m_watched;
    TimerHandle m_watchTimer;
    std::optional<Scheduler::Microseconds> m_watchStart;
    bool m_reRevealed = false;
    int m_naturalHeight = naturalHeightAtStart;
    // Where the docked panel sits, as its left edge and its bottom edge's height above the
    // layer's bottom: it moves to a new resting place, and jumps to a placement clear of the
    // target.
    Tweened<QPoint> m_dockedAt { QPoint(), Scheduler::Milliseconds { 300 } };
    bool m_dockedPlaced = false;
    bool m_dockedHidden = false;
    bool m_stageLifted = false;
    bool m_branchViewOpen = false;
    int m_skippedIndex = -1;
    TimerHandle m_stageTimer;
    std::vector<std::shared_ptr<void>> m_parts;
};

} // namespace velmora

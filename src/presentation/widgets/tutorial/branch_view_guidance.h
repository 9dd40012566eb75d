#pragma once

#include "core/async/scheduler.h"
#include "core/state/provider.h"
#include "core/state/provider_container.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

class TimelineBranchView;
class TutorialLayer;

// True while a lesson's spotlight lies on the branch view (its chip or its first frame): the
// branch sheet then leaves its scrim out.
inline const state::StateProvider<bool> branchSpotlightShownProvider { state::Lifetime::kept,
    false };

// The branch view's opening and closing as the editor screen sees it, and the branch steps of
// the "advanced_views" lesson around it: the alternative branch's chip and then its first frame
// (where the open `TimelineBranchView` under the screen paints them) are spotlighted, and
// the floating guidance stays beside the open view. Outside that lesson it only opens and
// closes the view and reports the closing. UI thread.
class BranchViewGuidance {
public:
    static constexpr Scheduler::Milliseconds openingDelay { 400 };
    static constexpr Scheduler::Milliseconds frameSpotlightDelay { 100 };
    static inline const QString chipSlot = QStringLiteral("branch_chip");
    static inline const QString frameSlot = QStringLiteral("branch_frame");

    // `setBranchView` runs the panel's animation and records its state; `layer` may be none
    // (no lesson overlays then).
    BranchViewGuidance(state::ProviderContainer& container, QWidget* screen, TutorialLayer* layer,
        std::optional<QString> tutorialId, std::function<void(bool open)> setBranchView);
    ~BranchViewGuidance();

    void toggleBranchView(bool open);
    bool isBranchViewOpen() const { return m_open; }
    bool guidanceFloating() const { return m_guidanceFloating; }

private:
    void openingGuidance();
    void startStepListener();
    void stopStepListener();
    void handleStep(const std::optional<QString>& stepId);
    void scrollToAndShowChipSpotlight();
    void showChipSpotlight();
    void showFrameSpotlight();
    void removeChipSpotlight();
    void removeFrameSpotlight();
    void watchSpotlight(std::function<void(const std::optional<QString>&)> onStep);
    void endSpotlightWatch();
    void publishSpotlight();
    std::optional<QString> currentStepId() const;
    // A part of the open branch view: its rectangle in the view's coordinates.
    struct Target {
        TimelineBranchView* view;
        QRect rect;
    };
    std::optional<Target> target(const QString& key) const;
    // Cuts the spotlight of `slot` round the part of `key`; false when it is not laid out.
    bool spotlight(const QString& slot, const QString& key);
    void showFloating();
    void removeFloating();

    state::ProviderContainer* m_container;
    QPointer<QWidget> m_screen;
    QPointer<TutorialLayer> m_layer;
    std::optional<QString> m_tutorialId;
    std::function<void(bool)> m_setBranchView;
    // The chip's scroll into view, which the chip's spotlight waits for.
    Tweened<int> m_chipScroll { 0, Scheduler::Milliseconds { 300 } };
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_open = false;
    bool m_guidanceFloating = false;
    bool m_chipShown = false;
    bool m_frameShown = false;
    bool m_spotlightPublished = false;
    TimerHandle m_openingTimer;
    TimerHandle m_frameTimer;
    std::optional<state::ProviderSubscription<std::optional<TutorialGuidanceState>>> m_spotWatch;
    std::optional<state::ProviderSubscription<std::optional<TutorialGuidanceState>>> m_stepWatch;
    std::optional<std::optional<QString>> m_lastStepId;
};

} // namespace velmora

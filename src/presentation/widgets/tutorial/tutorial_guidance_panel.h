#pragma once

#include "core/animation/animation_controller.h"
#include "core/async/scheduler.h"
#include "core/subscription.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QAbstractButton;
class QScrollArea;

class QSpacerItem;

namespace velmora {

namespace state {
class ProviderContainer;
}

// The card of the running tutorial in one of three faces: a collapsed pill with the step
// number, the expanded step (title, text, checklist, progress dots, Previous and the forward
// button), or the completion card. It keeps no tutorial state: it shows the guidance it is
// given and its buttons call the guidance's operations. UI thread.
class GestureIndicator;
class LinesLabel;

class TutorialGuidancePanel : public QWidget {
public:
    enum class Face { none, pill, card, completion };
    // Below this height the expanded card leaves out its dots and the step's text.
    static constexpr int compactBelow = 260;
    static constexpr int maxCardWidth = 360;
    static constexpr Scheduler::Milliseconds completionLifetime { 20000 };
    static constexpr Scheduler::Milliseconds completionScaleIn { 500 };

    explicit TutorialGuidancePanel(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~TutorialGuidancePanel() override;

    void setGuidance(
        const std::optional<TutorialGuidanceState>& guidance, const TutorialPreconditions& met);
    // The height the panel may take; none is unbounded.
    void setAvailableHeight(std::optional<int> height);
    // Opens a location of the app (the tutorials tab after the completion card).
    void setOpenLocation(std::function<void(const QString&)> open) { m_open = std::move(open); }

    Face face() const { return m_face; }
    bool isCompact() const { return m_compact; }
    // The step's gesture hint beside the description; none while hidden.
    GestureIndicator* gestureHint() const;
    // The height the shown face needs at `width`, and the width it takes of `slotWidth`.
    int naturalHeight(int width) const;
    int preferredWidth(int slotWidth) const;

    QAbstractButton* pillButton() const;
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* forwardButton() const { return m_forward; }
    QAbstractButton* closeButton() const;
    QAbstractButton* collapseButton() const;
    QPushButton* nextTutorialButton() const { return m_nextTutorial; }
    // The completion card's scale while it grows in from nothing (elastic), 1 once in place.
    double completionScale() const;
    // The step's part of the card, which scrolls when the card is cut.
    QScrollArea* cardScroll() const { return m_cardScroll; }
    // The checklist's lines in order (sub-steps, then the closing line).
    QList<QLabel*> checklistLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Pill;
    class Dots;
    class Confetti;

    void run(void (TutorialGuidance::*operation)());
    void showFace(Face face);
    void fillCard(const TutorialGuidanceState& guidance, const TutorialPreconditions& met);
    void fillCompletion(const TutorialGuidanceState& guidance);
    QWidget* shownFace() const;

    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_open;
    Face m_face = Face::none;
    bool m_compact = false;
    std::optional<int> m_availableHeight;
    std::optional<TutorialGuidanceState> m_guidance;
    TutorialPreconditions m_met;
    // What the card's texts were read for: the language and whether the window was wide.
    std::optional<std::pair<int, bool>> m_textsFor;

    Pill* m_pill;
    QWidget* m_card;
    QScrollArea* m_cardScroll = nullptr;
    QLabel* m_chip;
    QAbstractButton* m_collapse;
    QAbstractButton* m_close;
    Dots* m_dots;
    LinesLabel* m_title;
    QLabel* m_text;
    QSpacerItem* m_headerGap = nullptr;
    QSpacerItem* m_dotsGap = nullptr;
    QSpacerItem* m_titleGap = nullptr;
    GestureIndicator* m_gesture;
    QWidget* m_checklist;
    QPushButton* m_previous;
    QPushButton* m_forward;

    QWidget* m_completion;
    QPushButton* m_nextTutorial;
    QLabel* m_allDone;
    Confetti* m_confetti;
    TimerHandle m_completionTimer;
    AnimationController m_scaleIn { completionScaleIn };
    Subscription m_scaleListener;
};

} // namespace velmora

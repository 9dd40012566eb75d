#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"
#include "presentation/widgets/editor/toolbars/scrolling_button_row.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/kept_drawing.h"

#include <QPainterPath>

#include <functional>
#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace velmora {

class KeptToolButton;

enum class TimelineHeaderState { expanded, collapsed };
QString toString(TimelineHeaderState state);

// What the editor hands the timeline header: its mode and the commands behind the buttons.
struct TimelineHeaderCommands {
    bool isReadOnly = false;
    bool isFullscreen = false;
    std::function<void()> onDuplicateFrame;
    std::function<void()> onDeleteFrame;
    std::function<void()> onToggleBranchView;
    std::function<void()> onToggleFullscreen;
    std::function<void()> onTogglePerspective;
};

// The control bar over the frame strip: play or pause, play one frame, the length of the play,
// duplicate and delete of the current frame, the branch chip, the 3D and fullscreen toggles. It
// collapses into a slim bar (a drag down) and expands again (a drag up or a tap). The tutorial
// finds its buttons by their object names "play_button", "play_one_frame", "branch_button" and
// "perspective_button". Reads the open play's timeline holders; UI thread.
class TimelineHeaderWidget : public HolderWidget {
public:
    static constexpr int expandedHeight = 40;
    static constexpr int collapsedHeight = 24;
    static constexpr Scheduler::Milliseconds animationDuration { 250 };
    // A vertical drag step must pass this many pixels to collapse or expand the bar.
    static constexpr int dragThreshold = 5;
    static constexpr int fadeThreshold = 5;

    TimelineHeaderWidget(state::ProviderContainer& container, TimelineHeaderCommands commands,
        QWidget* parent = nullptr);

    void setFullscreen(bool fullscreen);
    // Reads the holders again.
    void refresh() { rebuild(); }
    TimelineHeaderState headerState() const { return m_headerState; }
    // The collapse animation's value: 0 expanded, 1 collapsed.
    double collapseValue() const { return m_animation.value(); }
    bool showsCollapsedRow() const { return m_animation.value() > 0.5; }
    bool showLeftFade() const { return m_showLeftFade; }
    bool showRightFade() const { return m_showRightFade; }
    QScrollArea* expandedScroller() const { return m_scroller; }
    QSize sizeHint() const override;
    // The bar's outline: rounded at the top, square where it meets the strip.
    QPainterPath outline() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildExpandedRow();
    void buildCollapsedRow();
    // The play length and branch chips of one row.
    std::pair<QAbstractButton*, QAbstractButton*> makeChips(bool compact, QWidget* row);
    void toggleHeaderVisibility();
    void togglePlayback();
    void playNextFrame();
    void onAnimation();
    void updateFades();
    void placeFades();

    TimelineHeaderCommands m_commands;
    TimelineHeaderState m_headerState = TimelineHeaderState::expanded;
    AnimationController m_animation { animationDuration };
    Subscription m_animationListener;
    bool m_showLeftFade = false;
    bool m_showRightFade = false;
    std::optional<QPointF> m_pressAt;
    std::optional<QPointF> m_lastDrag;
    bool m_dragged = false;
    // A vertical drag that starts on a button or chip of the bar, by screen position.
    std::optional<double> m_childDragY;
    // Once such a drag moved the bar, the button sees no more of it.
    bool m_childDragWon = false;

    std::optional<ScrollingButtonRow> m_buttons;
    QWidget* m_expandedRow = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_collapsedRow = nullptr;
    QWidget* m_leftFade = nullptr;
    QWidget* m_rightFade = nullptr;
    struct Controls {
        KeptToolButton* play = nullptr;
        KeptToolButton* playOne = nullptr;
        KeptToolButton* perspective = nullptr;
        KeptToolButton* fullscreen = nullptr;
    };
    Controls m_expanded;
    Controls m_collapsed;
    KeptToolButton* m_duplicate = nullptr;
    KeptToolButton* m_delete = nullptr;
    KeptDrawing m_drawing;
};

} // namespace velmora

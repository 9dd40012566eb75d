#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;

namespace velmora {

class VideoPanelWidget;

// The video panel of narrow editors (under 600 px), laid across the top under the app bar: a
// one-line handle ("Video Reference") while collapsed, the handle over the whole panel while
// expanded (55 % of the screen's height). Hidden while the play has no video; a newly linked
// video always starts collapsed. A tap on the handle or a fast vertical drag (over 100 px/s:
// down expands, up collapses) toggles it over 250 ms; expanding tells a waiting lesson step.
// The editor places it with `place`. UI thread.
class VideoTopSheetWidget : public HolderWidget {
public:
    enum class SheetState { hidden, collapsed, expanded };
    static constexpr int handleHeight = 36;
    static constexpr int sideMargin = 8;
    static constexpr double flingSpeed = 100.0; // px/s

    // `anchorKey` names the sheet for a lesson step pointing at it ("video_banner").
    VideoTopSheetWidget(state::ProviderContainer& container, std::optional<QString> anchorKey = {},
        QWidget* parent = nullptr);
    ~VideoTopSheetWidget() override;

    // Lays the sheet over a screen of `screenSize` with its top at `top`; later animation steps
    // keep to it.
    void place(QSize screenSize, int top);
    SheetState sheetState() const { return m_state; }
    // The eased height factor, 0 collapsed to 1 expanded.
    double heightFactor() const;
    // What a tap on the handle does.
    void toggle();
    // A vertical drag that ended on the sheet at `velocity` px/s (down positive).
    void dragEnded(double velocity);
    VideoPanelWidget* panel() const;
    // The height the sheet takes now on the placed screen.
    int currentHeight() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void relayout();
    int expandedContentHeight() const;

    SheetState m_state = SheetState::hidden;
    AnimationController m_anim;
    Subscription m_animListener;
    QWidget* m_handle = nullptr;
    QPointer<VideoPanelWidget> m_panel;
    QScrollArea* m_scroll = nullptr;
    QSize m_screen;
    // The editor panel shadow, drawn under the sheet in its parent.
    QPointer<QWidget> m_shadow;
    int m_top = 0;
    std::optional<QPointF> m_pressAt;
    // The drag's recent vertical positions with their event times (ms), oldest first: a fling's
    // speed is the speed at its end.
    std::vector<std::pair<qint64, double>> m_samples;
};

} // namespace velmora

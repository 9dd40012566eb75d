#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QColor>
#include <QGradientStops>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QAbstractScrollArea;
class QScrollBar;

namespace velmora {

// Fades the edges of a scrollable while more content lies beyond them: a strip of `depth` at
// the start edge once the content is scrolled more than 2 pixels away from its start, and one at
// the end edge while it is more than 2 pixels short of its end. Each strip runs from the full
// `color` at the outer edge to transparent along a smoothstep, fades in and out over 150 ms and
// lets the pointer through. With an `outset` the hint keeps that much room beyond each edge of
// the scrollable, where the strips stay solid (over the surrounding padding). Takes the
// scrollable as its child and turns its scroll bar along the axis off. UI thread.
class EdgeFadeScrollHint : public QWidget {
public:
    struct Options {
        QColor color;
        Qt::Orientation axis = Qt::Vertical;
        double depth = 24;
        double outset = 0;
        // When set, the start and end strips are these shares of the hint's length instead of
        // `depth`, fade linearly and switch at once, as a mask with stops at those shares would.
        std::optional<std::pair<double, double>> shares {};
    };
    static constexpr Scheduler::Milliseconds kFadeDuration { 150 };

    EdgeFadeScrollHint(QAbstractScrollArea* scrollable, Options options, QWidget* parent = nullptr);
    ~EdgeFadeScrollHint() override;

    QAbstractScrollArea* scrollable() const { return m_scrollable; }
    const Options& options() const { return m_options; }
    // The colour the strips fade from, for a background that changes.
    void setColor(const QColor& color);
    bool showsStart() const { return m_showStart; }
    bool showsEnd() const { return m_showEnd; }
    // The strips' current opacity, 0 to 1.
    double startOpacity() const;
    double endOpacity() const;
    // The strips' lengths along the axis.
    int startLength() const;
    int endLength() const;

    // The strip's colours from its outer edge inward, positions 0 to 1 over `depth` + `outset`.
    static QGradientStops gradient(const QColor& color, double depth, double outset);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Strip;

    QScrollBar* bar() const;
    void placeChildren();
    // Shows or hides each strip by how far the content is scrolled.
    void follow();

    QAbstractScrollArea* m_scrollable;
    Options m_options;
    Strip* m_start;
    Strip* m_end;
    bool m_showStart = false;
    bool m_showEnd = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora

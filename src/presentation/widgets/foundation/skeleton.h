#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"
#include "presentation/theme/app_theme.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace velmora {

// A pulsing placeholder of one bar, or of several bars 8 apart whose last spans
// `lastLineFraction` of the width. Its colour follows the pulse of the nearest SkeletonGroup
// above it (0.5, the middle colour, without one). UI thread.
class Skeleton : public QWidget {
public:
    struct Shape {
        std::optional<double> width {}; // one bar's width; none: as wide as the parent allows
        double height = 16;
        double radius = 4;
        int lines = 1;
        double lastLineFraction = 0.6;
    };

    explicit Skeleton(Shape shape, QWidget* parent = nullptr);

    const Shape& shape() const { return m_shape; }
    // The pulse it paints with now.
    double pulse() const;
    // The colour at pulse t: surface-container-highest at 0 blended to surface-container-high at 1
    // (to a shade of the first towards on-surface when the theme gives both one colour).
    static QColor colorAt(const AppTheme& theme, double t);
    // The bars in widget coordinates.
    std::vector<QRectF> bars() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};

// Makes the skeletons below it pulse: a 600 ms rise and 600 ms fall, over and over, while motion
// is not reduced; under reduced motion they rest at 0.5. The pulse stops with the group. UI thread.
class SkeletonGroup : public QWidget {
public:
    explicit SkeletonGroup(QWidget* parent = nullptr);
    ~SkeletonGroup() override;

    double pulse() const { return m_controller ? m_controller->value() : 0.5; }
    bool isPulsing() const { return m_controller != nullptr; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void followMotion();
    void repaintSkeletons();

    std::unique_ptr<AnimationController> m_controller;
    Subscription m_tick;
    Subscription m_theme;
    double m_painted = -1;
};

// `count` placeholder rows 12 apart: a round 40 px skeleton, 12 px, then two lines 12 high, the
// second 60 % wide. UI thread.
class SkeletonList : public SkeletonGroup {
public:
    explicit SkeletonList(int count = 5, int padding = 16, QWidget* parent = nullptr);
};

} // namespace velmora

#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QWidget>

#include <vector>

namespace velmora {

// A column whose sections come in one after the other: section i fades in and rises from 15 % of
// its height below its place over 300 ms, starting i x 150 ms after the first, with an ease-out
// curve. The entrance runs once, at the first showing; under reduced motion the sections stand
// still. UI thread.
class AnimatedEntrance : public QWidget {
public:
    // `stretch`: every section as wide as the column; otherwise each at its preferred width.
    AnimatedEntrance(std::vector<QWidget*> children, int spacing = 24, bool stretch = true,
        QWidget* parent = nullptr);

    // The whole entrance for `count` sections: 300 ms + 150 ms per section after the first.
    static AnimationController::Milliseconds totalDuration(int count);
    // The eased progress of section `index` at the entrance's value.
    double sliceValue(int index) const;
    // Replaces the sections; a running entrance is not restarted, only its length follows.
    void setChildren(std::vector<QWidget*> children);
    const std::vector<QWidget*>& children() const { return m_children; }
    bool isStarted() const { return m_started; }
    const AnimationController& controller() const { return m_controller; }

    QSize sizeHint() const override;
    // The sections' heights at `width` (a section of wrapped text is as tall as its width asks).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::vector<QWidget*> m_children;
    int m_spacing;
    bool m_stretch;
    AnimationController m_controller;
    Subscription m_tick;
    bool m_started = false;
};

} // namespace velmora

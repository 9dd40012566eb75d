/*
 * Stacks widgets in a column and drives their staggered entrance from one animation controller.
 * Each tick calls place(), which works out every section's geometry and opacity afresh from
 * sliceValue(); showing, resizing and replacing the sections go through the same call, so layout
 * and animation stay in step. The controller's value covers the whole entrance, so its duration
 * has to follow the number of sections.
 */
#include "presentation/widgets/foundation/animated_entrance.h"

#include "core/animation/curves.h"
#include "presentation/theme/theme_host.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr int sliceMs = 300;
constexpr int staggerMs = 150;

bool motionReduced()
{
    return ThemeContext::motion(currentTheme()).reduced;
}

// The size a layout would give the widget: its hint within its own limits.
QSize preferred(const QWidget* widget)
{
    // The maximum is applied last and wins over the minimum; a widget without a valid hint ends up
    // at its minimum size.
    return widget->sizeHint().expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

// The height the widget takes at `width`.
int heightAt(const QWidget* widget, int width)
{
    // A result of zero or less counts as no answer and falls back to the preferred height.
    const int asked = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return asked > 0 ? std::clamp(asked, widget->minimumHeight(), widget->maximumHeight())
                     : preferred(widget).height();
}

} // namespace

AnimatedEntrance::AnimatedEntrance(
    std::vector<QWidget*> children, int spacing, bool stretch, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_stretch(stretch)
    , m_controller(totalDuration(int(children.size())))
{
    // The controller's duration was taken from `children` in the initialiser list, before the
    // vector is moved from here.
    m_tick = m_controller.addListener([this] { place(); });
    setChildren(std::move(children));
}

AnimationController::Milliseconds AnimatedEntrance::totalDuration(int count)
{
    // The lower bound keeps an empty column at 300 ms instead of 150; three sections take 600 ms.
    return AnimationController::Milliseconds { sliceMs + staggerMs * std::max(count - 1, 0) };
}

double AnimatedEntrance::sliceValue(int index) const
{
    if (motionReduced())
        return 1.0;
    const double total = double(m_controller.duration().count());
    if (total <= 0)
        return 1.0;
    // Maps the section's own 300 ms onto the controller's range. With three sections the total is
    // 600 ms, so section 1 runs from 0.25 to 0.75 and is halfway, before easing, at 0.5.
    const double start = index * staggerMs / total;
    const double end = std::min(1.0, (index * staggerMs + sliceMs) / total);
    const double t = std::clamp((m_controller.value() - start) / (end - start), 0.0, 1.0);
    return Curves::easeOut.transform(t);
}

void AnimatedEntrance::setChildren(std::vector<QWidget*> children)
{
    // Widgets found in both lists are kept. The others are deleted later, not at once, since the
    // call may come from one of their own handlers.
    for (QWidget* old : m_children) {
        if (std::find(children.begin(), children.end(), old) == children.end())
            old->deleteLater();
    }
    if (children.size() != m_children.size())
        m_controller.setDuration(totalDuration(int(children.size())));
    m_children = std::move(children);
    for (QWidget* child : m_children) {
        // The column takes ownership. Qt hides a widget when its parent changes, which is why
        // show() follows.
        child->setParent(this);
        // An effect the child already has is left in place; place() fades the child just when that
        // is an opacity effect.
        if (!child->graphicsEffect())
            child->setGraphicsEffect(new QGraphicsOpacityEffect(child));
        child->show();
    }
    updateGeometry();
    place();
}

QSize AnimatedEntrance::sizeHint() const
{
    int height = 0;
    int width = 0;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const QSize hint = preferred(m_children[i]);
        // Spacing goes between sections, not before the first: heights 40 and 60 with spacing 24
        // make 124.
        height += hint.height() + (i ? m_spacing : 0);
        width = std::max(width, hint.width());
    }
    return { width, height };
}

int AnimatedEntrance::heightForWidth(int width) const
{
    int height = 0;
    for (std::size_t i = 0; i < m_children.size(); ++i)
        height += heightAt(m_children[i], width) + (i ? m_spacing : 0);
    return height;
}

void AnimatedEntrance::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Under reduced motion the flag stays unset, so a later showing with motion allowed can still
    // run the entrance.
    if (!m_started && !motionReduced()) {
        m_started = true;
        m_controller.forward(0.0);
    }
    place();
}

void AnimatedEntrance::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void AnimatedEntrance::place()
{
    int y = 0;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        QWidget* child = m_children[i];
        const QSize hint = preferred(child);
        const int height = heightAt(child, width());
        const int w = m_stretch ? width() : std::min(width(), hint.width());
        const double shown = sliceValue(int(i));
        // A section 200 px high at progress 0.5 sits 15 px below its place. The offset is not
        // added to `y`, so a rising section does not push those beneath it.
        const int rise = int(std::lround(0.15 * height * (1.0 - shown)));
        child->setGeometry(0, y + rise, w, height);
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect())) {
            effect->setOpacity(shown);
            // A finished section paints directly again, all of it: without a compositor the
            // last faded frame would stay where only part of it is painted again.
            const bool was = effect->isEnabled();
            effect->setEnabled(shown < 1.0);
            if (was && !effect->isEnabled())
                child->update();
        }
        y += height + m_spacing;
    }
}

} // namespace velmora

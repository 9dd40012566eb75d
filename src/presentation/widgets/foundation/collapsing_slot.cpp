/*
 * Swaps banners by animating their height and opacity together. setChild() marks the existing
 * entries as leaving, reverses their controllers and appends the new entry, so old and new overlap
 * during a change. Controller ticks call follow(), which places the banners, sets their opacity
 * and fixes the slot's height. When a leaving controller is dismissed, a microtask hands its entry
 * to drop(), which hides the banner and has it deleted.
 */
#include "presentation/widgets/foundation/collapsing_slot.h"

#include "core/animation/curves.h"
#include "core/async/microtask_queue.h"
#include "presentation/theme/theme_host.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace velmora {

// The opacity effect belongs to the banner, so it may be touched only while `banner` is not null.
// The subscriptions are declared after the controller and are therefore destroyed before it.
struct CollapsingSlot::Entry {
    QPointer<QWidget> banner;
    AnimationController controller { kDuration };
    QGraphicsOpacityEffect* opacity = nullptr;
    bool leaving = false;
    Subscription tick;
    Subscription status;

    double eased() const { return Curves::easeOutCubic.transform(controller.value()); }
};

CollapsingSlot::CollapsingSlot(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CollapsingSlot::~CollapsingSlot() = default;

QWidget* CollapsingSlot::child() const
{
    // Only the last entry can be staying, because setChild() marks the earlier ones as leaving
    // before it appends.
    if (m_entries.empty() || m_entries.back()->leaving)
        return nullptr;
    return m_entries.back()->banner;
}

double CollapsingSlot::heightFactor(const QWidget* banner) const
{
    for (const auto& entry : m_entries) {
        if (entry->banner == banner)
            return entry->eased();
    }
    return 0.0;
}

void CollapsingSlot::setChild(QWidget* banner)
{
    if (banner == child())
        return;
    // A banner called back while it leaves comes in afresh.
    for (auto it = m_entries.begin(); banner && it != m_entries.end(); ++it) {
        if ((*it)->banner == banner) {
            (*it)->banner = nullptr;
            m_entries.erase(it);
            break;
        }
    }
    const bool animate = ThemeContext::motion(currentTheme()).apply(kDuration).count() > 0;
    for (const auto& entry : m_entries) {
        if (entry->leaving)
            continue;
        entry->leaving = true;
        if (animate)
            entry->controller.reverse();
    }
    if (!animate) {
        while (!m_entries.empty())
            drop(m_entries.front().get());
    }
    if (banner) {
        auto entry = std::make_unique<Entry>();
        Entry* added = entry.get();
        entry->banner = banner;
        banner->setParent(this);
        entry->opacity = new QGraphicsOpacityEffect(banner);
        // Installing an effect deletes the one the banner already had, such as that of an entry
        // erased above.
        banner->setGraphicsEffect(entry->opacity);
        entry->tick = entry->controller.addListener([this] { follow(); });
        m_entries.push_back(std::move(entry));
        banner->show();
        banner->raise();
        if (animate)
            added->controller.forward(0.0);
        else
            added->controller.setValue(1.0);
    }
    // Leaving banners go once they have shrunk away.
    for (const auto& entry : m_entries) {
        // An entry still leaving from an earlier call already has its listener.
        if (!entry->leaving || entry->status.isActive())
            continue;
        Entry* leaving = entry.get();
        const QPointer<CollapsingSlot> slot = this;
        entry->status = entry->controller.addStatusListener([slot, leaving](AnimationStatus s) {
            // Not from inside the controller's own call: dropping ends the controller.
            if (s == AnimationStatus::dismissed)
                scheduleMicrotask([slot, leaving] {
                    if (slot)
                        slot->drop(leaving);
                });
        });
    }
    follow();
}

void CollapsingSlot::drop(Entry* entry)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [entry](const std::unique_ptr<Entry>& each) { return each.get() == entry; });
    if (found == m_entries.end())
        return;
    // Out of the list before follow() runs, but alive to the end of this call because its banner
    // is still needed.
    std::unique_ptr<Entry> gone = std::move(*found);
    m_entries.erase(found);
    if (gone->banner) {
        gone->banner->hide();
        gone->banner->deleteLater();
    }
    follow();
}

int CollapsingSlot::fullHeight(const QWidget* banner) const
{
    if (!banner)
        return 0;
    return banner->hasHeightForWidth() ? banner->heightForWidth(width())
                                       : banner->sizeHint().height();
}

QSize CollapsingSlot::sizeHint() const
{
    int width = 0;
    double height = 0;
    for (const auto& entry : m_entries) {
        if (!entry->banner)
            continue;
        width = std::max(width, entry->banner->sizeHint().width());
        // The tallest banner counts, not the sum: 80 px at 0.25 and 60 px at 0.75 give 20 and 45,
        // so the slot is 45 high.
        height = std::max(height, entry->eased() * fullHeight(entry->banner));
    }
    return { width, int(std::lround(height)) };
}

void CollapsingSlot::resizeEvent(QResizeEvent*)
{
    follow();
}

void CollapsingSlot::follow()
{
    for (const auto& entry : m_entries) {
        if (!entry->banner)
            continue;
        // The banner keeps its full height and the slot clips it, so its content is uncovered from
        // the top, not squeezed.
        entry->banner->setGeometry(0, 0, width(), fullHeight(entry->banner));
        entry->opacity->setOpacity(entry->eased());
    }
    // A changed height can come back here through resizeEvent(); width and eased values are then
    // the same, so the second pass finds the same height and the recursion ends.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    if (m_onHeight)
        m_onHeight(height());
}

} // namespace velmora

#pragma once

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

// The place of an optional banner. A new banner grows downward from its top edge while it fades
// in; the one it replaces shrinks toward its top edge while it fades out, under the new one;
// both over 200 ms eased out cubically, at once when motion is reduced. Empty, the slot takes no
// room. Owns the banners it is given. UI thread.
class CollapsingSlot : public QWidget {
public:
    static constexpr Scheduler::Milliseconds kDuration { 200 };

    explicit CollapsingSlot(QWidget* parent = nullptr);
    ~CollapsingSlot() override;

    // Shows `banner`, or nothing when it is null; the banner already shown changes nothing.
    void setChild(QWidget* banner);
    // The banner shown or coming in; null when the slot is (becoming) empty.
    QWidget* child() const;
    // How much of its height a banner takes now, 0 to 1; 0 for one the slot does not hold.
    double heightFactor(const QWidget* banner) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Told the slot's height on every step of a banner's growing or shrinking, shown or not.
    void onHeightChanged(std::function<void(int)> listener) { m_onHeight = std::move(listener); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry;

    int fullHeight(const QWidget* banner) const;
    void follow();
    void drop(Entry* entry);

    // The banners leaving first, the one coming in last (drawn on top).
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::function<void(int)> m_onHeight;
};

} // namespace velmora

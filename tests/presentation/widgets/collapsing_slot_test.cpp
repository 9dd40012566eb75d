/*
 * Drives a CollapsingSlot on virtual time and checks how its height follows the child it holds.
 * The fixture shows an empty slot; each test hands it Banner widgets through setChild, moves the
 * clock with step, and reads height, heightFactor and child. The first two tests catch the slot in
 * mid-animation and again at rest, while the last installs AnimationsOff and expects the same
 * calls to take effect at once.
 */
#include "presentation/widgets/foundation/collapsing_slot.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform/platform_appearance.h"
#include "support/animations_off.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

class Banner : public QWidget {
public:
    explicit Banner(int height)
        : m_height(height)
    {
    }
    QSize sizeHint() const override { return { 200, m_height }; }

private:
    int m_height;
};

class CollapsingSlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        slot.resize(300, 0);
        slot.show();
    }
    // Resetting here keeps the reduced-motion instance out of later tests, even when an assertion
    // ends its test early.
    void TearDown() override { PlatformAppearance::setInstance(nullptr); }
    void step(std::chrono::milliseconds time)
    {
        scheduler.advance(time);
        drainMicrotasks();
        // A widget released with deleteLater goes only when its DeferredDelete event is delivered.
        // Sending those events here lets the QPointer checks see the deletion within the same
        // step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Declared before scope and slot, so it is destroyed after both of them.
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    CollapsingSlot slot;
};

TEST_F(CollapsingSlotTest, ABannerGrowsInAndShrinksAwayOver200Milliseconds)
{
    EXPECT_EQ(slot.sizeHint().height(), 0) << "empty, the slot takes no room";
    auto* banner = new Banner(40);
    slot.setChild(banner);
    EXPECT_EQ(slot.child(), banner);
    EXPECT_EQ(slot.height(), 0);
    step(96ms);
    // Half way in time, well over half way in height: eased out.
    EXPECT_GT(slot.height(), 30);
    EXPECT_LT(slot.height(), 40);
    EXPECT_EQ(banner->y(), 0) << "anchored at its top edge";
    // 96 + 120 = 216 ms, past the 200 ms of the animation.
    step(120ms);
    EXPECT_EQ(slot.height(), 40);
    EXPECT_DOUBLE_EQ(slot.heightFactor(banner), 1.0);

    const QPointer<QWidget> gone = banner;
    slot.setChild(nullptr);
    EXPECT_EQ(slot.child(), nullptr);
    step(96ms);
    // The same curve run backwards: it starts to leave slowly and ends fast.
    EXPECT_GT(slot.height(), 30);
    EXPECT_LT(slot.height(), 40);
    step(120ms);
    EXPECT_EQ(slot.height(), 0);
    EXPECT_TRUE(gone.isNull()) << "a banner that has left is deleted";
}

TEST_F(CollapsingSlotTest, ANewBannerComesInOverTheOneItReplaces)
{
    auto* first = new Banner(60);
    slot.setChild(first);
    step(216ms);
    auto* second = new Banner(30);
    slot.setChild(second);
    step(48ms);
    EXPECT_EQ(slot.child(), second);
    EXPECT_GT(slot.heightFactor(first), 0.0);
    EXPECT_LT(slot.heightFactor(first), 1.0);
    EXPECT_GT(slot.heightFactor(second), 0.0);
    // The taller of the two as they are now, the new one drawn on top.
    EXPECT_EQ(slot.height(),
        int(std::lround(std::max(slot.heightFactor(first) * 60, slot.heightFactor(second) * 30))));
    EXPECT_EQ(slot.childAt(10, 5), second);
    step(200ms);
    EXPECT_EQ(slot.height(), 30);
    EXPECT_DOUBLE_EQ(slot.heightFactor(first), 0.0);
}

TEST_F(CollapsingSlotTest, WithMotionReducedTheBannersSwapAtOnce)
{
    PlatformAppearance::setInstance(std::make_shared<test::AnimationsOff>());
    auto* first = new Banner(40);
    slot.setChild(first);
    EXPECT_EQ(slot.height(), 40);
    const QPointer<QWidget> gone = first;
    auto* second = new Banner(20);
    slot.setChild(second);
    EXPECT_EQ(slot.height(), 20);
    // No time has to pass; this step is run for its microtasks and deferred deletes.
    step(0ms);
    EXPECT_TRUE(gone.isNull());
    slot.setChild(nullptr);
    EXPECT_EQ(slot.height(), 0);
}

} // namespace

} // namespace velmora

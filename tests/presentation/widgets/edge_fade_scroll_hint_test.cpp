/*
 * Checks when EdgeFadeScrollHint shows its coloured fades, how they animate, and what they paint.
 * make builds a hint around a list of a given height, scrollTo moves the list, and settle carries
 * pending work and the fade through to rest. The fixture's tests then read flags, opacities or
 * grabbed pixels, while the last test examines the gradient's stops without a widget.
 */
#include "presentation/widgets/common/edge_fade_scroll_hint.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// A white list `contentHeight` tall in a hint 300 x 200 with a red fade.
class EdgeFadeTest : public ::testing::Test {
protected:
    // The fixture owns the returned hint, and the next call replaces it, so a pointer kept from an
    // earlier call dangles. content refers to the newest list.
    EdgeFadeScrollHint* make(int contentHeight, double outset = 0)
    {
        auto* area = new QScrollArea;
        content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette white;
        white.setColor(QPalette::Window, Qt::white);
        content->setPalette(white);
        content->setFixedSize(300, contentHeight);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(content);
        hint = std::make_unique<EdgeFadeScrollHint>(
            area, EdgeFadeScrollHint::Options { QColor(0xFFFF0000), Qt::Vertical, 24, outset });
        // The outset counts at both ends: 16 gives a height of 232, with 200 left between the two
        // outsets.
        hint->resize(300, 200 + int(2 * outset));
        hint->show();
        settle();
        return hint.get();
    }
    void settle()
    {
        // Pending microtasks, the frame and Qt's events come before the clock moves, so a fade
        // they start still gets its full time.
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
        // The fade runs on 16 ms ticks: its last one falls a tick after its 150 ms.
        scheduler.advance(EdgeFadeScrollHint::kFadeDuration + 16ms);
        QApplication::processEvents();
    }
    void scrollTo(int offset)
    {
        hint->scrollable()->verticalScrollBar()->setValue(offset);
        settle();
    }
    // x = 150 is the middle of the 300 wide hint, clear of its side edges.
    QRgb pixel(int y) { return hint->grab().toImage().pixel(150, y); }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    QWidget* content = nullptr;
    // Declared last, so it is destroyed while the scheduler is still there.
    std::unique_ptr<EdgeFadeScrollHint> hint;
};

TEST_F(EdgeFadeTest, EachEdgeFadesOnlyWhileMoreThanTwoPixelsLieBeyondIt)
{
    make(200);
    EXPECT_FALSE(hint->showsStart());
    EXPECT_FALSE(hint->showsEnd()) << "content that fits shows no fade";
    EXPECT_FALSE(hint->scrollable()->verticalScrollBar()->isVisible()) << "no scroll bar";

    make(1000);
    // The range is content less viewport: 1000 - 200 = 800.
    const int max = hint->scrollable()->verticalScrollBar()->maximum();
    ASSERT_EQ(max, 800);
    struct Step {
        int offset;
        bool start;
        bool end;
    };
    // The limits mirror each other: offset 2 hides the start and 3 shows it, while 797 leaves 3
    // pixels below and 798 only 2. The last row goes back to 0, so both strips must also reverse.
    const Step steps[] = {
        { 0, false, true },
        { 2, false, true },
        { 3, true, true },
        { max - 3, true, true },
        { max - 2, true, false },
        { max, true, false },
        { 0, false, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.offset);
        scrollTo(step.offset);
        EXPECT_EQ(hint->showsStart(), step.start);
        EXPECT_EQ(hint->showsEnd(), step.end);
        EXPECT_DOUBLE_EQ(hint->startOpacity(), step.start ? 1.0 : 0.0);
        EXPECT_DOUBLE_EQ(hint->endOpacity(), step.end ? 1.0 : 0.0);
    }
}

TEST_F(EdgeFadeTest, AStripFadesInOverItsTimeAndLetsThePointerThrough)
{
    make(1000);
    // Set directly, because scrollTo would settle and run the fade to its end.
    hint->scrollable()->verticalScrollBar()->setValue(100);
    drainMicrotasks();
    EXPECT_TRUE(hint->showsStart());
    EXPECT_DOUBLE_EQ(hint->startOpacity(), 0.0);
    scheduler.advance(80ms);
    EXPECT_GT(hint->startOpacity(), 0.0);
    EXPECT_LT(hint->startOpacity(), 1.0);
    scheduler.advance(80ms);
    EXPECT_DOUBLE_EQ(hint->startOpacity(), 1.0);
    // A press over the strip lands in the list beneath it.
    QWidget* under = hint->childAt(150, 5);
    // childAt passes over widgets that are transparent for mouse events, so it finds what lies
    // under the strip.
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under == content || hint->scrollable()->isAncestorOf(under));
}

TEST_F(EdgeFadeTest, TheFadeIsFullAtTheEdgeAndSolidOverTheOutset)
{
    struct Case {
        double outset;
        int solidUpTo;
    };
    for (const Case row : { Case { 0, 0 }, Case { 16, 16 } }) {
        SCOPED_TRACE(row.outset);
        make(1000, row.outset);
        scrollTo(400);
        // The outer edge is the fade colour itself; over an outset it stays so.
        const auto red = [](QRgb p) { return qRed(p) == 255 && qGreen(p) <= 8 && qBlue(p) <= 8; };
        EXPECT_TRUE(red(pixel(0))) << std::hex << pixel(0);
        for (int y = 0; y < row.solidUpTo; y += 4)
            EXPECT_EQ(pixel(y), QColor(0xFFFF0000).rgb()) << y;
        // 12 is half of the 24 pixel depth, where red at half strength over white leaves green
        // near 0x80.
        const QRgb halfway = pixel(int(row.outset) + 12);
        EXPECT_GT(qGreen(halfway), 0x40) << "fading towards the content";
        EXPECT_LT(qGreen(halfway), 0xC0);
        EXPECT_EQ(pixel(int(row.outset) + 30), QColor(Qt::white).rgb()) << "past the depth";
    }
}

TEST(EdgeFadeGradient, SmoothstepOverTheDepthAfterASolidOutset)
{
    const QColor red(0xFFFF0000);
    const QGradientStops plain = EdgeFadeScrollHint::gradient(red, 24, 0);
    // Nine stops divide the depth into eighths, so index 2 lies at 0.25 and index 4 at 0.5.
    ASSERT_EQ(plain.size(), 9);
    EXPECT_DOUBLE_EQ(plain.front().first, 0.0);
    EXPECT_EQ(plain.front().second.alpha(), 255);
    EXPECT_DOUBLE_EQ(plain[4].first, 0.5);
    EXPECT_NEAR(plain[4].second.alphaF(), 0.5, 1e-3);
    // Smoothstep t²(3 - 2t) at t = 0.25 is 0.0625 * 2.5 = 0.15625, which leaves an alpha of about
    // 0.844.
    EXPECT_NEAR(plain[2].second.alphaF(), 1 - 0.0625 * 2.5, 1e-3);
    EXPECT_DOUBLE_EQ(plain.back().first, 1.0);
    EXPECT_EQ(plain.back().second.alpha(), 0);

    const QGradientStops outset = EdgeFadeScrollHint::gradient(red, 24, 16);
    ASSERT_EQ(outset.size(), 10);
    EXPECT_DOUBLE_EQ(outset[0].first, 0.0);
    // The solid part ends at 16 / (16 + 24) = 0.4, and the stop at 0 before it makes ten.
    EXPECT_DOUBLE_EQ(outset[1].first, 0.4);
    EXPECT_EQ(outset[1].second.alpha(), 255);
    EXPECT_DOUBLE_EQ(outset.back().first, 1.0);
    EXPECT_EQ(outset.back().second.alpha(), 0);
}

} // namespace

} // namespace velmora

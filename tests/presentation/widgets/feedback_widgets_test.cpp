/*
 * Drives the feedback widgets on a virtual clock, so animations move when a test advances the
 * scheduler and values can be checked at chosen milliseconds. The fixture installs a light theme
 * with motion on or off through the shared theme host, and the tests switch that setting to
 * compare animated with reduced behaviour. Widgets are checked through their reported state, their
 * geometry and, in places, their grabbed pixels. Because the theme host is a singleton, the
 * fixture puts motion back before and after a test.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/animated_entrance.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/skeleton.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/widget_lookup.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// The base class makes a new fixture object per test, so the clock starts afresh, while the theme
// lives in a singleton and has to be restored by hand.
class FeedbackWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { setMotion(false); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so microtasks queued by this theme
        // change or by the test body are drained while the scheduler still exists.
        setMotion(false);
        drainMicrotasks();
    }
    // Replaces the whole theme, not just its motion flag. Widgets that are already alive see the
    // change too: the pulse test below calls this mid-run and expects its group to stop.
    static void setMotion(bool reduced)
    {
        AppTheme theme = AppTheme::getLightTheme();
        theme.motion = MotionScale { .reduced = reduced };
        // Containers far apart, so that the blend between them shows.
        theme.scheme.surfaceContainerHigh = QColor(0xFF202020);
        theme.scheme.surfaceContainerHighest = QColor(0xFFE0E0E0);
        ThemeHost::instance().setTheme(theme, false);
    }
    VirtualScheduler scheduler;
    // Declared after the scheduler and so destroyed before it; swapping the two members would
    // leave the scope referring to a dead scheduler.
    ScopedCurrentScheduler scope { scheduler };
};

TEST_F(FeedbackWidgetsTest, ATweenedValueEasesToItsTargetInItsTimeAndJumpsUnderReducedMotion)
{
    // Geometry along ease in and out: slow at both ends, half way at half time, exact at the end.
    Tweened<double> width(0.0, 300ms, Curves::easeInOut);
    int changes = 0;
    width.onChanged([&] { ++changes; });
    width.animateTo(100.0);
    EXPECT_TRUE(width.isAnimating());
    EXPECT_EQ(width.value(), 0.0) << "it starts where it was";
    scheduler.advance(48ms);
    EXPECT_GT(width.value(), 0.0);
    // Linear motion would have reached 100 * 48 / 300 = 16 by now; the eased value must stay under
    // 60 percent of that, 9.6.
    EXPECT_LT(width.value(), 16.0 * 0.6) << "eased in: slower than linear at first";
    scheduler.advance(96ms); // ticks fall every 16 ms: the one at 144 ms
    EXPECT_NEAR(width.value(), 100.0 * Curves::easeInOut.transform(144.0 / 300.0), 1e-9);
    // The clock reaches 294 ms, but the latest tick fell at 288 ms, short of the 300 ms duration.
    // The next 16 ms bring the tick at 304 ms, which must land on exactly 100 and not overshoot.
    scheduler.advance(150ms);
    EXPECT_LT(width.value(), 100.0);
    scheduler.advance(16ms);
    EXPECT_EQ(width.value(), 100.0);
    EXPECT_FALSE(width.isAnimating());
    const int settled = changes;
    scheduler.advance(100ms);
    EXPECT_EQ(changes, settled) << "no ticks once there";

    // A new target mid-way turns from where the value is, the same target changes nothing.
    width.animateTo(0.0);
    scheduler.advance(150ms);
    const double midway = width.value();
    EXPECT_LT(midway, 100.0);
    // Repeating the current target must neither jump nor restart the run. With 150 ms already
    // spent, the 200 ms below pass the 300 ms end; a restarted run would still be short of 0.
    width.animateTo(0.0);
    EXPECT_EQ(width.value(), midway);
    scheduler.advance(200ms);
    EXPECT_EQ(width.value(), 0.0);

    // Rectangles and colours end exactly on their targets.
    Tweened<QRect> box(QRect(0, 0, 10, 10), 250ms);
    box.animateTo(QRect(100, 50, 30, 20));
    scheduler.advance(125ms);
    EXPECT_NE(box.value(), QRect(100, 50, 30, 20));
    // 275 ms in total leaves more than one 16 ms tick after the 250 ms duration, so the final
    // value has been delivered.
    scheduler.advance(150ms);
    EXPECT_EQ(box.value(), QRect(100, 50, 30, 20));
    Tweened<QColor> tint(QColor(Qt::black), 200ms, Curves::linear);
    tint.animateTo(QColor(200, 100, 0));
    scheduler.advance(96ms);
    // Linear over 200 ms: 96 / 200 * 200 = 96 for red, with 2 allowed for rounding of the channel.
    EXPECT_NEAR(tint.value().red(), 96, 2);
    scheduler.advance(120ms);
    EXPECT_EQ(tint.value(), QColor(200, 100, 0));

    // Reduced motion: at the target at once, without a tick.
    setMotion(true);
    Tweened<double> still(0.0, 300ms);
    still.animateTo(40.0);
    EXPECT_EQ(still.value(), 40.0);
    EXPECT_FALSE(still.isAnimating());
    // With an explicit start and end, reduced motion skips the start as well and goes straight to
    // the end value.
    still.animate(0.0, 1.0);
    EXPECT_EQ(still.value(), 1.0);
}

TEST_F(FeedbackWidgetsTest, SkeletonsRestAtTheMiddleColourOutsideAGroupOrUnderReducedMotion)
{
    const AppTheme& theme = currentTheme();
    const QColor middle = Skeleton::colorAt(theme, 0.5);
    // Halfway between the fixture's 0x20 and 0xE0 greys: (32 + 224) / 2 = 128 = 0x80.
    EXPECT_EQ(middle.rgb(), QColor(0x80, 0x80, 0x80).rgb());
    EXPECT_EQ(Skeleton::colorAt(theme, 0.0).rgb(), theme.scheme.surfaceContainerHighest.rgb());
    EXPECT_EQ(Skeleton::colorAt(theme, 1.0).rgb(), theme.scheme.surfaceContainerHigh.rgb());

    // No group is its parent, so nothing drives the pulse. It is sized to its full 120 x 20, which
    // puts the sampled pixel (60, 10) in the middle of the bar.
    Skeleton alone({ .width = 120, .height = 20, .radius = 0 });
    alone.resize(120, 20);
    EXPECT_EQ(alone.pulse(), 0.5);
    EXPECT_EQ(alone.grab().toImage().pixelColor(60, 10).rgb(), middle.rgb());

    // Motion is reduced before the group exists, so this covers a group that must not start at
    // all; stopping a running one is covered by the 600 ms pulse test.
    setMotion(true);
    SkeletonGroup group;
    auto* inside = new Skeleton({ .height = 20 }, &group);
    EXPECT_FALSE(group.isPulsing());
    scheduler.advance(300ms);
    EXPECT_EQ(inside->pulse(), 0.5);
}

TEST_F(FeedbackWidgetsTest, APulseRunsBetweenTwoColoursThatDifferInEveryTheme)
{
    // The themes give the two surface containers one colour, which would hold the pulse still.
    for (const AppThemeVariant variant :
        { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
            AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby }) {
        for (const bool highContrast : { false, true }) {
            const ThemePreferences preferences { .themeMode = AppThemeMode::light,
                .themeVariant = variant,
                .highContrast = highContrast,
                .reduceMotion = false };
            for (const AppTheme& theme :
                { AppTheme::getLightTheme(preferences), AppTheme::getDarkTheme(preferences) }) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                                 .arg(int(variant))
                                 .arg(highContrast)
                                 .arg(theme.isDark())
                                 .toStdString());
                EXPECT_EQ(Skeleton::colorAt(theme, 0.0).rgb(),
                    theme.scheme.surfaceContainerHighest.rgb());
                // Equal colours have a contrast ratio of 1, so 1.1 demands a real difference. Just
                // the 0.0 end is tied to a theme colour; the other end is free to depart from the
                // theme where its two containers coincide.
                EXPECT_GE(Tones::contrastRatio(
                              Skeleton::colorAt(theme, 0.0), Skeleton::colorAt(theme, 1.0)),
                    1.1);
            }
        }
    }
}

TEST_F(FeedbackWidgetsTest, AGroupPulsesUpAndDownEvery600Milliseconds)
{
    SkeletonGroup group;
    auto* inside = new Skeleton({ .height = 20 }, &group);
    ASSERT_TRUE(group.isPulsing());
    // The checks fall at 300, 600 and 1200 ms: halfway up, at the top, and back at the bottom. A
    // 16 ms frame is about 0.027 of a 600 ms sweep, so the 0.05 tolerance absorbs a last tick that
    // falls short.
    scheduler.advance(300ms);
    EXPECT_NEAR(inside->pulse(), 0.5, 0.05);
    scheduler.advance(300ms);
    EXPECT_NEAR(inside->pulse(), 1.0, 0.05);
    scheduler.advance(600ms);
    EXPECT_NEAR(inside->pulse(), 0.0, 0.05);
    // Motion turned off stops it at the middle.
    setMotion(true);
    // The clock is not advanced after the theme change, so the stop has to happen within the
    // change itself and not on a later frame.
    EXPECT_FALSE(group.isPulsing());
    EXPECT_EQ(inside->pulse(), 0.5);
}

TEST_F(FeedbackWidgetsTest, SeveralLinesAreFullWidthBarsEightApartButTheLast)
{
    // With several lines the width of 50 gives way to the widget's 200. Bars start every 12 + 8 =
    // 20 pixels, and the last is 200 * 0.6 = 120 wide.
    Skeleton lines({ .width = 50, .height = 12, .radius = 4, .lines = 3, .lastLineFraction = 0.6 });
    lines.resize(200, lines.sizeHint().height());
    EXPECT_EQ(lines.sizeHint().height(), 3 * 12 + 2 * 8);
    const std::vector<QRectF> bars = lines.bars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0], QRectF(0, 0, 200, 12));
    EXPECT_EQ(bars[1], QRectF(0, 20, 200, 12));
    EXPECT_EQ(bars[2], QRectF(0, 40, 120, 12));
    // A single line does keep its own width: 50, although the widget is 200 wide.
    Skeleton one({ .width = 50, .height = 12, .lines = 1 });
    one.resize(200, 12);
    EXPECT_EQ(one.bars(), (std::vector<QRectF> { QRectF(0, 0, 50, 12) }));
}

TEST_F(FeedbackWidgetsTest, AsyncValuesKeepTheirPreviousDataOnARefresh)
{
    using V = state::AsyncValue<int>;
    using S = AsyncValueView::Shows;
    const auto boom = std::make_exception_ptr(std::runtime_error("boom"));
    struct Row {
        const char* name;
        V value;
        S shows;
    };
    // Earlier data wins over both a refresh and its failure, so content stays on screen. An
    // earlier error likewise stays up during a reload instead of giving way to the loading view.
    const Row rows[] = {
        { "first load", V::loading(), S::loading },
        { "data", V::data(3), S::data },
        { "failed first load", V::failed(boom), S::error },
        { "refresh of data", V::loading().withPrevious(V::data(3)), S::data },
        { "failed refresh", V::failed(boom).withPrevious(V::data(3)), S::data },
        { "reload after an error", V::loading().withPrevious(V::failed(boom)), S::error },
    };
    for (const Row& row : rows)
        EXPECT_EQ(AsyncValueView::choose(row.value), row.shows) << row.name;

    int retries = 0;
    int builds = 0;
    AsyncValueView view([] { return new QLabel(QStringLiteral("loading")); }, [&] { ++retries; });
    const std::function<QWidget*(const int&)> data = [&](const int& n) {
        ++builds;
        return new QLabel(QString::number(n));
    };
    view.setValue(V::failed(boom), data);
    auto* panel = dynamic_cast<ErrorStateView*>(view.content());
    ASSERT_NE(panel, nullptr);
    // The panel shows a general message; the exception's own text, "boom", does not reach the
    // user.
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("An unexpected error occurred"));
    EXPECT_EQ(panel->retryButton()->text(), QStringLiteral("Retry"));
    panel->retryButton()->click();
    EXPECT_EQ(retries, 1);
    view.setValue(V::data(7), data);
    view.setValue(V::loading().withPrevious(V::data(7)), data);
    // Counts across both calls above: the value 7 built one label, and the refresh carrying the
    // same 7 kept it.
    EXPECT_EQ(builds, 1) << "the same data is not built again";
    EXPECT_EQ(static_cast<QLabel*>(view.content())->text(), QStringLiteral("7"));
}

TEST_F(FeedbackWidgetsTest, EntrancesStaggerTheirSectionsBy150Milliseconds)
{
    // Starts are 150 ms apart and a section takes 300 ms, so four need 3 * 150 + 300 = 750. An
    // empty list gives the length of one section, not a negative stagger.
    EXPECT_EQ(AnimatedEntrance::totalDuration(4), 750ms);
    EXPECT_EQ(AnimatedEntrance::totalDuration(1), 300ms);
    EXPECT_EQ(AnimatedEntrance::totalDuration(0), 300ms);

    std::vector<QWidget*> sections;
    for (int i = 0; i < 4; ++i) {
        auto* section = new QLabel(QStringLiteral("Section %1").arg(i));
        section->setFixedHeight(100);
        sections.push_back(section);
    }
    AnimatedEntrance entrance(sections, 24, true);
    entrance.resize(400, 500);
    entrance.show();
    ASSERT_TRUE(entrance.isStarted());
    // 450 ms is 3 * 150, the moment the fourth section starts, while the first finished at 300 ms.
    scheduler.advance(450ms);
    EXPECT_GT(entrance.sliceValue(0), 0.99);
    EXPECT_LT(entrance.sliceValue(3), 0.01) << "the last starts at 450 ms";
    // Resting places are 100 of height plus a gap of 24 apart, so the fourth belongs at 372 and
    // sits lower until it slides up.
    EXPECT_GT(sections[3]->y(), 3 * 124) << "and waits below its place";
    scheduler.advance(150ms);
    EXPECT_GT(entrance.sliceValue(3), 0.1);
    // A frame past the end.
    scheduler.advance(170ms);
    EXPECT_TRUE(entrance.controller().isCompleted());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entrance.sliceValue(i), 1.0);
        EXPECT_EQ(sections[i]->y(), i * 124);
    }

    setMotion(true);
    AnimatedEntrance still({ new QLabel(QStringLiteral("Only")) });
    still.resize(400, 100);
    still.show();
    EXPECT_FALSE(still.isStarted());
    EXPECT_EQ(still.sliceValue(0), 1.0);
}

} // namespace

TEST_F(FeedbackWidgetsTest, ABusyRingTurnsOnTheTickerOnlyWhileShownAndStandsStillUnderReducedMotion)
{
    BusyRing ring(24, 2.5);
    ring.resize(ring.sizeHint());
    // The diameter of 24 plus the stroke of 2.5 is 26.5, rounded up to whole pixels.
    EXPECT_EQ(ring.sizeHint(), QSize(27, 27));
    EXPECT_FALSE(ring.isTurning()) << "a ring never shown costs no frames";
    ring.show();
    ASSERT_TRUE(ring.isTurning());
    scheduler.advance(250ms);
    // A 16 ms frame turns the ring by 5.76 degrees, so the tolerance of 6 allows for the angle
    // lagging by up to one frame.
    EXPECT_NEAR(ring.angle(), 90.0, 6.0) << "a full turn a second, frame by frame";
    ring.setColor(QColor(0xFF00AA00));
    const QImage drawn = ring.grab().toImage();
    // Counts pixels with strong green and little red, which leaves out white and grey background
    // as well as heavily blended edge pixels.
    int green = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            green += drawn.pixelColor(x, y).green() > 120 && drawn.pixelColor(x, y).red() < 80;
    EXPECT_GT(green, 20) << "drawn in the colour it was given";
    ring.hide();
    EXPECT_FALSE(ring.isTurning());

    setMotion(true);
    BusyRing still(16, 2);
    still.show();
    scheduler.advance(500ms);
    EXPECT_FALSE(still.isTurning());
    EXPECT_EQ(still.angle(), 0.0);
}

TEST_F(FeedbackWidgetsTest, ABusyButtonKeepsItsWidthWithARingInPlaceOfItsLabel)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* button = new QPushButton(QStringLiteral("Save the plan"));
    // Left alignment lets the button take its own preferred width. Stretched across the column, it
    // would keep its width even if the busy state changed its size hint.
    layout->addWidget(button, 0, Qt::AlignLeft);
    host.show();
    const int width = button->width();

    setButtonBusy(button, true);
    // Applies any pending size hint change now; without it the old geometry could pass the width
    // check merely because the layout had not run yet.
    host.layout()->activate();
    EXPECT_EQ(button->width(), width);
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_FALSE(button->isEnabled());
    auto* ring = findWidget<BusyRing>(button);
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_NEAR(ring->geometry().center().x(), button->width() / 2, 1) << "centred";

    // The second call finds the text already empty. The label checked below must still come back,
    // so the saved label must not be overwritten by that empty text.
    setButtonBusy(button, true);
    EXPECT_EQ(findWidgets<BusyRing>(button).size(), 1) << "asking twice adds no second ring";
    setButtonBusy(button, false);
    EXPECT_EQ(button->text(), QStringLiteral("Save the plan"));
    EXPECT_TRUE(button->isEnabled());
    // No events are processed in between, so the ring has to be gone from the button by the time
    // the call returns.
    EXPECT_FALSE(findWidget<BusyRing>(button));
}

} // namespace velmora

/*
 * Tests the drawn brand mark, its logo tile and the startup veil that covers the first screen and
 * then reveals it. Painting is checked by drawing into transparent images and reading pixels or
 * painted bounds, and the reveal curves are checked as plain functions of progress from 0 to 1.
 * The veil tests run on virtual time: a lift is only noted at first, a frame and the microtasks
 * after it start the reveal, and further frames carry it to the end. The last test drives the same
 * path through a state container and the gate widget.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform/platform_appearance.h"
#include "core/state/state.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/brand/startup_veil_lifted.h"
#include "presentation/widgets/brand/velmora_mark.h"
#include "support/animations_off.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {

using namespace std::chrono_literals;

namespace {

// Fully opaque, so comparing a pixel with it checks the alpha as well as the colour.
constexpr QRgb kGround = 0xFF0D0B1F;

// Starts at alpha 0 everywhere, so whatever has alpha later was put there by the code under test.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The painted columns and rows (alpha above 0) of an image.
QRect paintedBounds(const QImage& image)
{
    // Starts as a null rectangle, which leaves a union unchanged. An image with nothing painted
    // therefore returns null, and the tests ask for that with `isNull()`.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST(VelmoraMarkTest, SizesAndLayersFollowTheDesignSpace)
{
    // Height follows width in a fixed ratio: 120 is 1.25 times 96, and 90.65 is 1.25 times 72.52.
    EXPECT_DOUBLE_EQ(VelmoraMark::sizeFor(96).height(), 72.52218616998861);
    EXPECT_DOUBLE_EQ(VelmoraMark::sizeFor(120).height(), 90.65273271248577);
    EXPECT_TRUE(VelmoraMark::sizeFor(0).isEmpty());
    // The rest of the test asks for layers up to index 9, so a wrong count must end it here.
    ASSERT_EQ(VelmoraMark::layerCount(), 10);
    // First points of the layers that start with a contour.
    const std::pair<int, QPointF> starts[] = { { 0, { 57.413, 31.087 } }, { 1, { 94.549, 31.487 } },
        { 2, { 57.307, 39.94 } }, { 3, { 110.673, 5.463 } }, { 4, { 14.259, 107.551 } },
        { 7, { 73.176, 57.354 } }, { 8, { 72.865, 57.201 } }, { 9, { 137.114, 69.202 } } };
    for (const auto& [layer, point] : starts) {
        const QPainterPath::Element first = VelmoraMark::layerPath(layer).elementAt(0);
        EXPECT_NEAR(first.x, point.x(), 1e-9) << layer;
        EXPECT_NEAR(first.y, point.y(), 1e-9) << layer;
    }
    // Layer 5 is absent from the table above and is checked by its bounds instead: a width of
    // 31.28 means a radius of 15.64 around the centre.
    const QRectF ball = VelmoraMark::layerPath(5).boundingRect();
    EXPECT_NEAR(ball.center().x(), 126.549, 1e-6);
    EXPECT_NEAR(ball.width(), 31.28, 1e-6);
    // The whole mark stays inside its design space.
    QRectF all;
    // Unites the bounds of all the layers, so one stray layer is enough to fail. Half a unit of
    // slack is allowed on each side.
    for (int i = 0; i < VelmoraMark::layerCount(); ++i)
        all |= VelmoraMark::layerPath(i).boundingRect();
    EXPECT_GE(all.left(), -0.5);
    EXPECT_LE(all.right(), VelmoraMark::kDesignWidth + 0.5);
    EXPECT_GE(all.top(), -0.5);
    EXPECT_LE(all.bottom(), VelmoraMark::kDesignHeight + 0.5);
}

TEST(VelmoraMarkTest, PaintingCentresTheMarkWithEqualMargins)
{
    // Wider than the aspect ratio: margins left and right.
    QImage wide = blank(400, 100);
    {
        // The inner block ends the painter before the image is read, here and in the other
        // painting tests.
        QPainter painter(&wide);
        VelmoraMark::paint(painter, QRectF(0, 0, 400, 100));
    }
    const QRect w = paintedBounds(wide);
    const double markWidth = 100 * VelmoraMark::kAspectRatio;
    EXPECT_NEAR(w.width(), markWidth, 3);
    // `QRect::right()` is the last painted column itself, so 400 - 1 - right counts the free
    // columns on that side. The heights tested above give a ratio near 1.324, hence a mark about
    // 132 wide with about 134 free on either side.
    EXPECT_NEAR(w.left(), 400 - 1 - w.right(), 2);
    // Taller: margins above and below.
    QImage tall = blank(100, 400);
    {
        QPainter painter(&tall);
        VelmoraMark::paint(painter, QRectF(0, 0, 100, 400));
    }
    const QRect t = paintedBounds(tall);
    EXPECT_NEAR(t.top(), 400 - 1 - t.bottom(), 2);
    // Here the width is the limit: 100 / 1.324 is about 75.5 rows, leaving about 162 above and
    // below.
    EXPECT_NEAR(t.height(), 100 / VelmoraMark::kAspectRatio, 3);
    // An empty rectangle draws nothing.
    QImage none = blank(50, 50);
    {
        QPainter painter(&none);
        VelmoraMark::paint(painter, QRectF(10, 10, 0, 0));
    }
    EXPECT_TRUE(paintedBounds(none).isNull());
}

TEST(VelmoraMarkTest, TheLogoTileIsSixtyFourSquareOnTheDarkGround)
{
    QWidget host;
    host.resize(300, 300);
    AppLogo logo(&host);
    EXPECT_EQ(logo.size(), QSize(64, 64));
    VelmoraMark mark(AppLogo::kMarkWidth);
    EXPECT_NEAR(VelmoraMark::sizeFor(AppLogo::kMarkWidth).height(), 43.03, 0.01);
    QImage tile = blank(64, 64);
    {
        QPainter painter(&tile);
        AppLogo::paint(painter, QPointF(0, 0));
    }
    // The mark is about 43 rows tall in a tile of 64, so some 21 rows are left to the ground; row
    // 3 is one of them.
    EXPECT_EQ(tile.pixel(32, 3), kGround);
    EXPECT_EQ(qAlpha(tile.pixel(0, 0)), 0); // the rounded corner
}

TEST(VelmoraMarkTest, TheMarkAndTheTileReadAsAnImageNamedVelmora)
{
    QWidget host;
    auto* logo = new AppLogo(&host);
    auto* mark = new VelmoraMark(96, &host);
    // The casts are needed because a braced list in a range loop must have a single element type.
    for (QWidget* widget : { static_cast<QWidget*>(logo), static_cast<QWidget*>(mark) }) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), QAccessible::Graphic);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Velmora"));
        // No children, so a screen reader meets one named image and not its pieces.
        EXPECT_EQ(node->childCount(), 0);
    }
}

TEST(RevealMotionTest, BurstAndCrossfadeCurves)
{
    const RevealMotion burst { StartupReveal::burst };
    EXPECT_EQ(burst.duration(), 700ms);
    // The curves take progress, so times are divided by the duration. 175 / 700 is 0.25, the end
    // of the opaque stretch, and 525 / 700 is 0.75, where the veil is already clear. Exact
    // equality is right because the opacity is held at 1 and 0 there.
    for (const double ms : { 0.0, 100.0, 175.0 })
        EXPECT_EQ(burst.veilOpacity(ms / 700), 1.0) << ms;
    EXPECT_LT(burst.veilOpacity(176.0 / 700), 1.0);
    for (const double ms : { 525.0, 600.0, 700.0 })
        EXPECT_EQ(burst.veilOpacity(ms / 700), 0.0) << ms;
    EXPECT_EQ(burst.markScale(0), 1.0);
    EXPECT_EQ(burst.markScale(1), 7.0);
    // The dip: 0.88 where the eased progress is 0.2, the minimum of the curve.
    double lowest = 10;
    // Samples the curve once per millisecond. A sample can miss the true minimum slightly, which
    // the tolerance of 0.001 allows for.
    for (int i = 0; i <= 700; ++i)
        lowest = std::min(lowest, burst.markScale(i / 700.0));
    EXPECT_NEAR(lowest, 0.88, 1e-3);
    EXPECT_NEAR(burst.contentScale(0), 1.06, 1e-12);
    EXPECT_EQ(burst.contentScale(1), 1.0);

    const RevealMotion fade { StartupReveal::crossfade };
    EXPECT_EQ(fade.duration(), 400ms);
    EXPECT_EQ(fade.veilOpacity(0), 1.0);
    EXPECT_EQ(fade.veilOpacity(1), 0.0);
    // The crossfade changes opacity alone; halfway through, neither the mark nor the content is
    // scaled.
    EXPECT_EQ(fade.markScale(0.5), 1.0);
    EXPECT_EQ(fade.contentScale(0.5), 1.0);
}

TEST(StartupVeilPainterTest, GroundAndMarkByOpacity)
{
    QImage opaque = blank(400, 300);
    {
        QPainter painter(&opaque);
        StartupVeilPainter::paint(painter, opaque.size(), 1.0, 1.0);
    }
    EXPECT_EQ(opaque.pixel(2, 2), kGround);
    // The mark's amber stroke crosses the centre region.
    bool amber = false;
    // A 100 by 80 region around the centre (200, 150). The match is exact, so blended edge pixels
    // do not count and one fully covered pixel is enough.
    for (int x = 150; x < 250; ++x)
        for (int y = 110; y < 190; ++y)
            amber = amber || QColor(opaque.pixel(x, y)).rgb() == QColor(0xFFFAB91A).rgb();
    EXPECT_TRUE(amber);

    QImage faded = blank(400, 300);
    {
        QPainter painter(&faded);
        // The last two arguments are the mark's scale and the veil's opacity. An opacity of 0.6
        // gives an alpha of 0.6 * 255 = 153, whatever the scale.
        StartupVeilPainter::paint(painter, faded.size(), 3.5, 0.6);
    }
    EXPECT_NEAR(qAlpha(faded.pixel(2, 2)), 153, 1);
    QImage gone = blank(40, 30);
    {
        QPainter painter(&gone);
        // Even at the largest scale, zero opacity must leave no trace.
        StartupVeilPainter::paint(painter, gone.size(), 7.0, 0.0);
    }
    EXPECT_TRUE(paintedBounds(gone).isNull());
}

// Gives each veil test its own clock. `scheduler` comes before `scope`, so it outlives its time as
// the current scheduler.
class VeilTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The appearance is shared by the whole process, so a test that replaced it must not pass
        // it on. The microtasks are drained here because the fixture's scheduler is still alive at
        // this point.
        PlatformAppearance::setInstance(nullptr);
        drainMicrotasks();
    }
    // Advances in separate steps, as a running screen would. At the default step, 60 frames are
    // 960 ms, longer than the 700 ms burst.
    void frames(int count, std::chrono::milliseconds step = 16ms)
    {
        for (int i = 0; i < count; ++i)
            scheduler.advance(step);
    }
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
};

TEST_F(VeilTest, CoversSwallowsTapsThenBurstsAndPassesTaps)
{
    // The veil takes this button in as its content, which is why it can be found with `childAt`
    // and needs no delete here.
    auto* button = new QPushButton(QStringLiteral("Beneath"));
    StartupVeil veil(false, button, StartupReveal::burst);
    veil.resize(400, 300);
    veil.show();
    const QPoint middle(200, 150);
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::covering);
    EXPECT_FALSE(StartupVeil::revealedOf(button));
    EXPECT_EQ(veil.childAt(middle), veil.layer());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(middle), QPointF(middle), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(veil.layer(), &press);
    // An ignored press would travel on to the parent widget, so the layer has to accept it.
    EXPECT_TRUE(press.isAccepted());

    bool told = false;
    auto revealed = StartupVeil::whenRevealed(button, [&] { told = true; });
    veil.setLifted(true);
    // A repeated lift must change nothing: the timings below still fit a single reveal.
    veil.setLifted(true);
    // Lifting alone does not start the reveal. It takes a frame and then the microtasks, in that
    // order, before the phase changes.
    scheduler.runFrame();
    drainMicrotasks();
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::revealing);
    EXPECT_EQ(veil.chosenReveal(), StartupReveal::burst);
    // Taps reach the button as soon as the reveal starts, while the veil is still being drawn.
    EXPECT_EQ(veil.childAt(middle), button);
    // Frames every 16 ms: 160 ms is still opaque, 528 ms is past the fade.
    scheduler.advance(160ms);
    EXPECT_EQ(veil.motion().veilOpacity(veil.progress()), 1.0);
    // 160 + 368 = 528 ms, or 0.754 of the way, just past the 0.75 where the veil turns clear. The
    // listener is still not told, because the reveal ends with its full 700 ms and not with the
    // fade.
    scheduler.advance(368ms);
    EXPECT_EQ(veil.motion().veilOpacity(veil.progress()), 0.0);
    EXPECT_FALSE(told);
    scheduler.advance(200ms);
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::gone);
    EXPECT_TRUE(told);
    EXPECT_TRUE(StartupVeil::revealedOf(button));
    EXPECT_EQ(veil.layer(), nullptr);
    // A null widget counts as revealed, so a caller with nothing to wait for is not held back.
    EXPECT_TRUE(StartupVeil::revealedOf(nullptr));
}

// Whether `target` is reachable from `node` through the accessible children.
bool reachable(QAccessibleInterface* node, const QObject* target)
{
    // Searches depth first. The null check also covers the recursion, since an accessible node may
    // return null for a child.
    if (!node)
        return false;
    if (node->object() == target)
        return true;
    for (int i = 0; i < node->childCount(); ++i) {
        if (reachable(node->child(i), target))
            return true;
    }
    return false;
}

TEST_F(VeilTest, WhileItCoversTheScreenBeneathIsHiddenFromAssistiveTechnology)
{
    auto* button = new QPushButton(QStringLiteral("Beneath"));
    StartupVeil veil(false, button, StartupReveal::burst);
    veil.resize(400, 300);
    veil.show();
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&veil);
    ASSERT_NE(node, nullptr);
    // An `ASSERT` in a lambda leaves only the lambda, so the test itself goes on after a failure
    // here.
    const auto coveredOnlyByTheLayer = [&](const char* phase) {
        EXPECT_EQ(node->childCount(), 1) << phase;
        ASSERT_NE(node->child(0), nullptr) << phase;
        EXPECT_EQ(node->child(0)->object(), veil.layer()) << phase;
        EXPECT_EQ(node->child(0)->text(QAccessible::Name), QStringLiteral("Velmora")) << phase;
        EXPECT_FALSE(reachable(node, button)) << phase;
        EXPECT_EQ(node->indexOfChild(QAccessible::queryAccessibleInterface(button)), -1) << phase;
    };
    coveredOnlyByTheLayer("covering");
    veil.setLifted(true);
    scheduler.runFrame();
    drainMicrotasks();
    ASSERT_EQ(veil.phase(), StartupVeil::Phase::revealing);
    // Taps already pass through in this phase, but assistive technology still finds the layer
    // alone. The screen beneath becomes reachable only once the veil is gone.
    coveredOnlyByTheLayer("revealing");
    frames(60);
    ASSERT_EQ(veil.phase(), StartupVeil::Phase::gone);
    EXPECT_TRUE(reachable(node, button));
}

TEST_F(VeilTest, WithAnimationsOffTheRevealIsAFourHundredMillisecondFade)
{
    // Installed before the lift, so the veil finds animations off when it picks its reveal and
    // takes the crossfade over the requested burst.
    PlatformAppearance::setInstance(std::make_shared<test::AnimationsOff>());
    StartupVeil veil(false, new QWidget, StartupReveal::burst);
    veil.resize(200, 200);
    veil.setLifted(true);
    scheduler.runFrame();
    drainMicrotasks();
    EXPECT_EQ(veil.chosenReveal(), StartupReveal::crossfade);
    // 208 of 400 ms is 0.52 of the fade: partly visible, with the mark at its own size. The next
    // 200 ms bring it to 408, past the end.
    scheduler.advance(208ms);
    EXPECT_EQ(veil.motion().markScale(veil.progress()), 1.0);
    EXPECT_GT(veil.motion().veilOpacity(veil.progress()), 0.0);
    scheduler.advance(200ms);
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::gone);
}

TEST_F(VeilTest, AnUnsettledScreenIsRevealedAtTheFirstCheckAfterSixHundredMilliseconds)
{
    StartupVeil veil(false, new QWidget, StartupReveal::burst);
    // Never settled, so only the time limit can start the reveal.
    veil.setSettledCheck([] { return false; });
    veil.setLifted(true);
    // Counts frames as the measure of time. The loop stops at 100 frames, or 1600 ms, so a veil
    // that never lifts fails the test and does not hang it.
    int framesUntilReveal = 0;
    // A spinner beneath keeps frames coming every 16 ms.
    while (veil.phase() == StartupVeil::Phase::covering && framesUntilReveal < 100) {
        scheduler.advance(16ms);
        ++framesUntilReveal;
    }
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::revealing);
    // 600 / 16 is 37.5, so the first frame at or past the limit is the 38th, at 608 ms. The upper
    // bound of 632 also admits the 39th, at 624 ms.
    const double revealAt = framesUntilReveal * 16.0;
    EXPECT_GE(revealAt, 600.0);
    EXPECT_LT(revealAt, 600.0 + 2 * 16.0);
}

TEST_F(VeilTest, AVeilMadeAfterTheLiftShowsTheChildAtOnce)
{
    auto* child = new QWidget;
    // Made with the lift already done, the veil skips the covering phase and builds no layer, with
    // no frame needed.
    StartupVeil veil(true, child, StartupReveal::burst);
    EXPECT_EQ(veil.phase(), StartupVeil::Phase::gone);
    EXPECT_EQ(veil.layer(), nullptr);
    EXPECT_TRUE(StartupVeil::revealedOf(child));
}

TEST_F(VeilTest, AVeilTakenAwayWhileWaitingStartsNothing)
{
    auto veil = std::make_unique<StartupVeil>(false, new QWidget, StartupReveal::burst);
    veil->setLifted(true);
    // Destroyed between the lift and the first frame. Whatever the lift queued must notice that
    // the veil is gone.
    veil.reset();
    scheduler.runFrame();
    drainMicrotasks();
    // 800 ms is beyond both the 600 ms settling limit and the 700 ms burst, so a timer left behind
    // would have shown itself.
    frames(50);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

TEST_F(VeilTest, TheGateRevealsOnceForTwoLifts)
{
    // Declared before the gate that refers to it, so it is destroyed after the gate.
    state::ProviderContainer container;
    StartupVeilGate gate(container, new QWidget);
    gate.resize(300, 200);
    EXPECT_EQ(gate.veil()->phase(), StartupVeil::Phase::covering);
    container.notifier(startupVeilLiftedProvider)->lift();
    // One drain more than in the direct tests: the change of state reaches the gate through
    // microtasks first, and only then can a frame start the reveal.
    drainMicrotasks();
    scheduler.runFrame();
    drainMicrotasks();
    EXPECT_EQ(gate.veil()->phase(), StartupVeil::Phase::revealing);
    // 20 frames are 320 ms, so the second lift falls in the middle of the reveal, whether it lasts
    // 400 or 700 ms. The 30 frames after it bring the total to 800 ms, enough for a reveal that
    // was not started again.
    frames(20);
    container.notifier(startupVeilLiftedProvider)->lift();
    drainMicrotasks();
    frames(30);
    EXPECT_EQ(gate.veil()->phase(), StartupVeil::Phase::gone);
    EXPECT_EQ(scheduler.pendingTimerCount(), 0);
}

} // namespace

} // namespace velmora

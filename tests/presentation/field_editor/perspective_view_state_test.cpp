/*
 * Drives the perspective view's notifier through a real provider container and checks the state
 * read back after each change. The value type is tested first by itself, for defaults, equality,
 * text and copying. The other tests share a fixture that keeps the provider listened to, so that
 * one call's result is still there for the next.
 */
#include "presentation/field_editor/perspective_view_state.h"

#include "core/state/provider_container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr double pi = std::numbers::pi;

struct PerspectiveStateFixture {
    // Must stay ahead of the subscription, which is created from it and is destroyed before it.
    state::ProviderContainer container;
    // Watched throughout, as the view watches it: an unwatched holder goes back to the defaults.
    state::ProviderSubscription<PerspectiveViewState> watched
        = container.listen(perspectiveViewProvider,
            [](const std::optional<PerspectiveViewState>&, const PerspectiveViewState&) {});
    PerspectiveViewNotifier& notifier() { return *container.notifier(perspectiveViewProvider); }
    PerspectiveViewState state() { return container.read(perspectiveViewProvider); }
};

TEST(PerspectiveViewState, DefaultsValueAndTextForm)
{
    const PerspectiveViewState s;
    EXPECT_FALSE(s.isEnabled);
    EXPECT_FALSE(s.viewpointPlayerId);
    EXPECT_EQ(s.fov, pi / 2);
    EXPECT_EQ(s.toString(),
        "PerspectiveViewState(isEnabled: false, viewpointPlayerId: null, fov: "
        "1.5707963267948966, lookOffsetYaw: 0.0, lookOffsetPitch: 0.0)");
    const auto withPlayer = s.copyWith({ .viewpointPlayerId = QString("p1") });
    EXPECT_NE(withPlayer, s);
    EXPECT_NE(withPlayer.hash(), s.hash());
    // An explicit nullopt clears the player, whereas leaving the field out, as on the next line,
    // keeps it.
    EXPECT_EQ(withPlayer.copyWith({ .viewpointPlayerId = std::nullopt }), s);
    EXPECT_EQ(withPlayer.copyWith({}), withPlayer);
}

TEST(PerspectiveViewState, FovClampsToSixtyAndHundredForty)
{
    PerspectiveStateFixture f;
    struct Case {
        double fov;
        double expected;
    };
    // Covers a value above the range, one below and one inside. 3.0 stops at 140 degrees in
    // radians, 0.5 rises to 60 degrees, and 1.2 passes unchanged.
    for (const Case c :
        { Case { 3.0, 2.443460952792061 }, Case { 0.5, pi / 3 }, Case { 1.2, 1.2 } }) {
        f.notifier().setFov(c.fov);
        EXPECT_EQ(f.state().fov, c.expected) << c.fov;
    }
}

TEST(PerspectiveViewState, LookOffsetsStopAtTheirLimits)
{
    PerspectiveStateFixture f;
    f.notifier().adjustLookOffset(-0.5, 0.3);
    EXPECT_DOUBLE_EQ(f.state().lookOffsetYaw, -0.5);
    EXPECT_DOUBLE_EQ(f.state().lookOffsetPitch, 0.3);
    // Offsets add up across calls. Pitch would reach 0.6 here and stops at 0.349; yaw gets to -1.0
    // and needs the third call, to -1.5, before it stops at -pi / 3.
    f.notifier().adjustLookOffset(-0.5, 0.3);
    f.notifier().adjustLookOffset(-0.5, 0.3);
    EXPECT_EQ(f.state().lookOffsetYaw, -pi / 3);
    EXPECT_EQ(f.state().lookOffsetPitch, 0.3490658503988659);
    f.notifier().resetLookOffset();
    EXPECT_EQ(f.state().lookOffsetYaw, 0.0);
    EXPECT_EQ(f.state().lookOffsetPitch, 0.0);
}

TEST(PerspectiveViewState, ToggleAndViewpointKeepFovButResetTheLook)
{
    PerspectiveStateFixture f;
    f.notifier().setViewpointPlayer(QString("p1"));
    f.notifier().setFov(2.0);
    f.notifier().adjustLookOffset(0.2, 0.1);
    f.notifier().toggleEnabled();
    EXPECT_TRUE(f.state().isEnabled);
    // Sets a new offset while enabled, so that switching off has something to clear.
    f.notifier().adjustLookOffset(0.2, 0.1);
    f.notifier().toggleEnabled();
    const PerspectiveViewState s = f.state();
    EXPECT_FALSE(s.isEnabled);
    EXPECT_EQ(s.viewpointPlayerId, "p1");
    EXPECT_EQ(s.fov, 2.0);
    EXPECT_EQ(s.lookOffsetYaw, 0.0);
    EXPECT_EQ(s.lookOffsetPitch, 0.0);

    f.notifier().toggleEnabled();
    f.notifier().adjustLookOffset(0.2, 0.1);
    f.notifier().setViewpointPlayer(QString("p2"));
    EXPECT_TRUE(f.state().isEnabled);
    EXPECT_EQ(f.state().viewpointPlayerId, "p2");
    EXPECT_EQ(f.state().lookOffsetYaw, 0.0);
    // Unlike a toggle, this also drops the player and the field of view of 2.0, back to a default
    // state.
    f.notifier().disable();
    EXPECT_EQ(f.state(), PerspectiveViewState());
}

} // namespace
} // namespace velmora

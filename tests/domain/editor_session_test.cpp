/*
 * Drives the editor session through a provider container and checks which phase changes are
 * accepted, then checks which analytics events a sandbox lets through. The session goes from idle
 * through loading to editing, and between editing and animating; a request that does not fit the
 * current phase is dropped without an error. The analytics sink is shared by the whole process, so
 * the sandbox test puts the earlier one back.
 */
#include "domain/editor/editor_session_controller.h"
#include "domain/neighbours/analytics.h"

#include "core/state/provider_container.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(EditorSessionTest, PhasesMoveOnlyAlongTheirTransitions)
{
    state::ProviderContainer container;
    auto session = container.notifier(editorSessionControllerProvider);
    // Reads the provider anew on each call, so it shows the current state even after the provider
    // has been invalidated.
    auto phase = [&] { return container.read(editorSessionControllerProvider).phase().toString(); };
    EXPECT_EQ(phase(), "IdlePhase()");
    session->startAnimating(0, std::nullopt, AnimationType::fullTimeline);
    EXPECT_EQ(phase(), "IdlePhase()");
    session->startLoading(QStringLiteral("s1"));
    session->startLoading(QStringLiteral("s2")); // a second load while loading is ignored
    session->startAnimating(0, 3, AnimationType::singleFrame);
    EXPECT_EQ(phase(), "LoadingPhase(strategyId: s1)");
    session->finishLoading();
    // Stopping while nothing is animating leaves the editing phase alone.
    session->stopAnimating();
    EXPECT_EQ(phase(), "EditingPhase()");
    session->startAnimating(0, 3, AnimationType::singleFrame);
    EXPECT_EQ(phase(), "AnimatingPhase(type: AnimationType.singleFrame, source: 0, target: 3)");
    // Loading cannot interrupt an animation: the request is dropped, and stopping afterwards
    // returns to editing, not to a load of s3.
    session->startLoading(QStringLiteral("s3"));
    EXPECT_TRUE(container.read(editorSessionControllerProvider).isAnimating());
    session->stopAnimating();
    EXPECT_EQ(container.read(editorSessionControllerProvider).toString(),
        "EditorSessionState(phase: EditingPhase(), playbackSpeed: 1.0, loopMode: LoopMode.none, "
        "playback: null)");

    // The tab index belongs to the notifier and does not appear in the printed state, so its reset
    // is checked separately. After invalidation the notifier is fetched again instead of being
    // reached through session.
    session->setPropertiesTabIndex(2);
    container.invalidate(editorSessionControllerProvider);
    EXPECT_EQ(phase(), "IdlePhase()");
    EXPECT_EQ(container.notifier(editorSessionControllerProvider)->propertiesTabIndex(), 0);

    // finishLoading from idle goes straight to editing.
    container.notifier(editorSessionControllerProvider)->finishLoading();
    EXPECT_EQ(phase(), "EditingPhase()");
}

TEST(EditorSessionTest, PhaseEqualityAndHash)
{
    EXPECT_EQ(EditorPhase::loading("a"), EditorPhase::loading("a"));
    EXPECT_EQ(EditorPhase::loading("a").hash(), EditorPhase::loading("a").hash());
    EXPECT_NE(EditorPhase::loading("a"), EditorPhase::loading("b"));
    // A missing target is a value of its own and differs from a target equal to the source.
    EXPECT_NE(EditorPhase::animating(AnimationType::singleFrame, 1, std::nullopt),
        EditorPhase::animating(AnimationType::singleFrame, 1, 1));
    EXPECT_EQ(EditorSessionState(EditorPhase::editing()),
        EditorSessionState().copyWith(EditorPhase::editing()));
}

TEST(SandboxTest, SandboxKeepsOnlyTempoAndVideoPaceOut)
{
    std::vector<QString> recorded;
    // The sink appends to a local vector by reference, so it must not stay installed after this
    // test ends.
    auto previous = setAnalyticsSink([&](const AnalyticsEvent& e) { recorded.push_back(e.name); });
    trackUnlessSandbox(true, tempoSetEvent(QStringLiteral("single")));
    trackUnlessSandbox(true, editorFeatureUsedEvent(analytics::EditorFeature::videoPace));
    trackUnlessSandbox(true, editorFeatureUsedEvent(analytics::EditorFeature::playback));
    // Of the three events sent from the sandbox just the playback one arrives. Tempo and video
    // pace share their filter but not their event name: video pace is also a feature-used event,
    // so filtering by name alone could not tell it from playback.
    EXPECT_EQ(recorded, std::vector<QString> { QStringLiteral("editor_feature_used") });
    trackUnlessSandbox(false, tempoSetEvent(QStringLiteral("single")));
    EXPECT_EQ(recorded.back(), "tempo_set");
    // A sink that throws must not disturb the caller of track, so the exception has to stop there.
    setAnalyticsSink([](const AnalyticsEvent&) { throw std::runtime_error("down"); });
    EXPECT_NO_THROW(track(tempoSetEvent(QStringLiteral("all"))));
    setAnalyticsSink(previous);

    state::ProviderContainer container;
    EXPECT_FALSE(container.read(editorSandboxProvider));
    container.notifier(editorSandboxProvider)->setState(true);
    EXPECT_TRUE(container.read(editorSandboxProvider));
}

} // namespace
} // namespace velmora

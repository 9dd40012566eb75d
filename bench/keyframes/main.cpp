// The keyframe engine on the largest plays: (a) sampling a maximal play against copying as many
// sample maps, (b) resolving the last of four nested forks against flat copies of the resolved
// lists, (c) one playback tick of (a) on the virtual clock.

#include "../model_json/maximal_play.h"
#include "../support/median_time.h"
#include "domain/animation/animation_pipeline.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/strategy_object.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/json.h"
#include "core/state/provider_container.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

// The type cycles through 13 enum values while the number keeps growing, so ids stay distinct: 2
// and 15 share a type name but end in 2 and 15.
QString objectId(int i)
{
    return enumName(static_cast<StrategyObjectType>(i % 13)) + QStringLiteral("_Ab3dE6")
        + QString::number(i);
}

// The maximal play of bench/model_json as keyframes of one branch, each 1000 ms: every state
// carries a path, every ball is linked to the player before it, and four objects take off or
// land in turn.
std::vector<FrameData> maximalKeyframes()
{
    const Strategy play = bench::maximalPlay();
    std::vector<FrameData> frames;
    int f = 0;
    for (const TimelineFrame& keyframe : play.frames()) {
        ObjectStateMap states;
        MagnetismLinkMap links;
        int n = 0;
        for (const auto& [id, state] : keyframe.objectStates()) {
            // The first four states flip between the two flags from one keyframe to the next, and
            // neighbours are out of step: on keyframe 0 object 0 is on the ground and object 1 in
            // the air, on keyframe 1 the reverse.
            if (n < 4)
                states.set(id,
                    state.copyWith({ .customProperties
                        = JsonMap(Json { { (f + n) % 2 ? "inAir" : "onGround", true } }) }));
            else
                states.set(id, state);
            // n - 1 names the state visited just before, which holds only while the map is walked
            // in the order objectId() numbers its objects. A ball may not come first, since there
            // would be no object -1 to link to.
            if (play.objects().value(id)->type() == StrategyObjectType::ball)
                links.set(id, MagnetismLink::possession(id, objectId(n - 1), { 0.02, 0.0 }));
            ++n;
        }
        // Keyframes are renumbered from 0 here. The increment comes after the flags above have
        // used f, so both see the same number.
        frames.push_back(FrameData::createEmpty(f++, QStringLiteral("main"))
                             .copyWith({ .objectStates = states, .magnetismLinks = links }));
    }
    return frames;
}

double generateVsMapCopy(const std::vector<FrameData>& keyframes)
{
    // Generated once outside the timing: it supplies the sample maps that the second lambda copies
    // and the frame count each timed run must reproduce.
    const AnimationResult result = AnimationPipeline::generate({}, keyframes);
    return velmora::bench::pairedRatio(
        9,
        [&] {
            const AnimationResult again = AnimationPipeline::generate({}, keyframes);
            if (again.frameCount() != result.frameCount())
                std::abort();
        },
        [&] {
            // Every map is rebuilt entry by entry rather than copied whole. Checking the total
            // afterwards keeps the copies in use, so the loop cannot be optimised away.
            std::size_t total = 0;
            for (const AnimatedFrame& sample : result.frames) {
                ObjectStateMap fresh;
                for (const auto& [id, state] : sample.objectStates)
                    fresh.set(id, state);
                total += fresh.size();
            }
            if (total == 0)
                std::abort();
        });
}

double resolveVsFlatCopy()
{
    constexpr int objects = 30;
    BranchAwareFrameStore store;
    ObjectStateMap states;
    for (int n = 0; n < objects; ++n)
        states.set(objectId(n), ObjectState::atPosition(Position(0.01 * n, 0.5)));
    for (int f = 0; f < 40; ++f) {
        store.addFrame(QStringLiteral("main"));
        store.updateObjectStates(QStringLiteral("main"), f, states);
    }
    QString parent = QStringLiteral("main");
    for (int b = 1; b <= 4; ++b) {
        const QString id = QStringLiteral("b_%1").arg(b);
        store.registerBranch(id, 30, QStringLiteral("Fork %1").arg(b), parent);
        // The first pass copies the fork's last owned frame, so the fork must already own one
        // after registerBranch(). These 14 additions then bring it to 15.
        for (int k = 1; k < 15; ++k)
            store.addFrame(id, store.getOwnedFrames(id).back());
        // Each fork hangs from the one before. After the loop parent names b_4, the branch that is
        // edited and resolved below.
        parent = id;
    }
    store.setFrameDuration(parent, 3, 700); // one copy-on-write copy in the last fork
    std::vector<int> lengths;
    for (const auto& [id, node] : store.branches())
        lengths.push_back(store.getFrameCount(id));
    // Held by value, so emptying the store's cache in the timed loops leaves it intact.
    const std::vector<FrameData> source = store.getResolvedFrames(QStringLiteral("main")).vector();

    constexpr int repeats = 200;
    return velmora::bench::pairedRatio(
        41,
        [&] {
            for (int r = 0; r < repeats; ++r) {
                // Without this, passes after the first could be served from the cache. The flat
                // copy makes the same call, so its cost falls on both sides of the ratio.
                store.setLoadingFrames(false); // empties the cache
                // 46 is the 31 frames from 0 through fork point 30 plus the fork's own 15.
                if (store.getResolvedFrames(parent).size() != 46)
                    std::abort();
            }
        },
        [&] {
            for (int r = 0; r < repeats; ++r) {
                store.setLoadingFrames(false);
                std::size_t total = 0;
                for (int length : lengths) {
                    std::vector<FrameData> copy;
                    copy.reserve(static_cast<std::size_t>(length));
                    // The forks' lists can be longer than main's, so the index wraps: with 40
                    // source frames, position 45 copies frame 5.
                    for (int i = 0; i < length; ++i)
                        copy.push_back(source[static_cast<std::size_t>(i % source.size())]);
                    total += copy.size();
                }
                if (total == 0)
                    std::abort();
            }
        });
}

double timelineTick(const std::vector<FrameData>& keyframes)
{
    VirtualScheduler scheduler;
    // Set before the container exists, so what the providers schedule lands on the virtual clock,
    // and undone only after the container is destroyed.
    ScopedCurrentScheduler scoped(scheduler);
    state::ProviderContainer container;
    const auto store = container.read(frameStoreProvider);
    BranchNodeMap nodes;
    store->loadFromStrategy(keyframes, nodes);
    container.notifier(editorSessionControllerProvider)->finishLoading();
    const auto controller = container.notifier(timelineControllerProvider);
    container.read(timelineControllerProvider);
    drainMicrotasks();
    controller->play();
    // The first tick after play() is left out of the samples, so start-up work does not count as a
    // normal tick.
    scheduler.advance(std::chrono::milliseconds(16));
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        // Real time is measured around a virtual step of 16 ms, so a sample holds the work of the
        // tick and no waiting.
        const auto start = std::chrono::steady_clock::now();
        scheduler.advance(std::chrono::milliseconds(16));
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    controller->stop();
    std::sort(times.begin(), times.end());
    // With 200 sorted samples this is index 100, the upper of the two middle values, which a few
    // slow ticks hardly move.
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const std::vector<FrameData> keyframes = maximalKeyframes();
    std::printf("ratio animation_generate_vs_map_copy %.2f\n", generateVsMapCopy(keyframes));
    std::printf("ratio resolve_chain_vs_flat_copy %.2f\n", resolveVsFlatCopy());
    std::printf("ms timeline_tick %.3f\n", timelineTick(keyframes));
    return 0;
}

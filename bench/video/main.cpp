// The reference video's own work on large plays: (a) the pace view of a branch (100 keyframes of
// 20 objects on main, branches forking at 30 and 60 with 20 frames of their own each, 20 anchors
// over the three lines, the video setting the pace), frames cached, against copying each of that
// branch's resolved frames; (c) reading 10,000 recorded player messages against parsing the same
// UTF-8 texts as JSON. Rounds alternate; medians of paired ratios. Prints:
//   ratio pace_view_vs_copy <x>
//   ratio player_event_parse_vs_json <x>
// The player tick figures (b) are not measured here yet.

#include "../support/median_time.h"

#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/video/video_pace.h"
#include "domain/video/youtube_playback.h"

#include "data/models/video_reference.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;

namespace {

double paceViewVsCopy()
{
    BranchAwareFrameStore store;
    const auto statesAt = [](int f) {
        ObjectStateMap states;
        for (int n = 0; n < 20; ++n)
            states.set(QStringLiteral("object_%1").arg(n),
                ObjectState::atPosition(Position(0.01 * n + 0.002 * f, 0.5 + 0.001 * f)));
        return states;
    };
    for (int f = 0; f < 100; ++f) {
        store.addFrame(QStringLiteral("main"));
        store.updateObjectStates(QStringLiteral("main"), f, statesAt(f));
    }
    for (const int at : { 30, 60 }) {
        const QString id = QStringLiteral("fork_%1").arg(at);
        store.registerBranch(id, at, QStringLiteral("Fork at %1").arg(at), QStringLiteral("main"));
        for (int k = 0; k < 20; ++k) {
            store.addFrame(id, store.getOwnedFrames(id).back());
            store.updateObjectStates(id, at + 1 + k, statesAt(at + 1 + k));
        }
    }
    // 20 anchors: 10 on main, 5 on each fork, in rising video time along each line.
    std::vector<VideoTimestamp> anchors;
    for (int i = 0; i < 10; ++i)
        anchors.push_back(
            VideoTimestamp({ .videoPositionMs = 1000 + i * 9000, .frameIndex = i * 10 }));
    for (const int at : { 30, 60 }) {
        for (int i = 0; i < 5; ++i)
            anchors.push_back(VideoTimestamp({ .videoPositionMs = 1000 + at * 900 + (i + 1) * 3000,
                .frameIndex = at + 1 + i * 4,
                .branchId = QStringLiteral("fork_%1").arg(at) }));
    }
    const VideoReference reference(
        VideoReference::Fields { .url = QStringLiteral("https://youtu.be/abcdefghijk"),
            .videoId = QStringLiteral("abcdefghijk"),
            .timestamps = anchors,
            .syncPace = true });
    const QString branch = QStringLiteral("fork_60");
    const std::size_t length = store.getResolvedFrames(branch).size();
    const video_pace::PaceView first = video_pace::paceViewOfStore(store, reference, branch);
    if (!first.paced || first.frames.size() != length) {
        std::fprintf(stderr, "the branch is not paced (%zu frames)\n", first.frames.size());
        std::exit(1);
    }
    constexpr int repeats = 200;
    return bench::pairedRatio(
        41,
        [&] {
            std::size_t total = 0;
            for (int r = 0; r < repeats; ++r)
                total += video_pace::paceViewOfStore(store, reference, branch).frames.size();
            if (total != repeats * length)
                std::abort();
        },
        [&] {
            std::size_t total = 0;
            for (int r = 0; r < repeats; ++r) {
                // Frames are shared handles: a copy of each frame is a new frame, as the paced
                // view's re-timed ones are.
                std::vector<FrameData> copy;
                copy.reserve(length);
                for (const FrameData& frame : store.getResolvedFrames(branch).vector())
                    copy.push_back(frame.copyWith({ .duration = frame.duration() }));
                total += copy.size();
            }
            if (total != repeats * length)
                std::abort();
        });
}

double eventParseVsJson()
{
    // What the player posts: mostly time reports, some state changes, a ready and an error.
    std::vector<QString> messages;
    for (int i = 0; i < 10'000; ++i) {
        if (i % 50 == 0)
            messages.push_back(QStringLiteral(R"({"e":"state","s":%1})").arg(i % 3));
        else if (i == 1)
            messages.push_back(QStringLiteral(R"({"e":"ready","d":212.5})"));
        else if (i == 9'999)
            messages.push_back(QStringLiteral(R"({"e":"error","c":150})"));
        else
            messages.push_back(QStringLiteral(R"({"e":"time","t":%1})").arg(i * 0.5, 0, 'f', 3));
    }
    std::vector<std::string> texts;
    for (const QString& message : messages)
        texts.push_back(message.toStdString());
    return bench::pairedRatio(
        41,
        [&] {
            std::size_t read = 0;
            for (const QString& message : messages)
                read += YoutubePlayerEvent::parse(message).has_value();
            if (read == 0)
                std::abort();
        },
        [&] {
            std::size_t read = 0;
            for (const std::string& text : texts)
                read += nlohmann::json::parse(text).is_object();
            if (read == 0)
                std::abort();
        });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::printf("ratio pace_view_vs_copy %.3f\n", paceViewVsCopy());
    std::printf("ratio player_event_parse_vs_json %.3f\n", eventParseVsJson());
    return 0;
}

#pragma once

// The video benchmarks' play: 100 objects (named players, balls, cones, drawings, zones) over
// `keyframes` keyframes of 1000 ms each.

#include "presentation/painters/sample_plays.h"

#include "activities/core/new_plays.h"

namespace velmora::bench {

inline Strategy videoBenchPlay(int keyframes)
{
    test::SamplePlayCounts counts;
    counts.players = 60;
    counts.balls = 4;
    counts.airborneBalls = 0;
    counts.equipment = 24;
    counts.zones = 6;
    counts.drawings = 6;
    counts.annotations = 0;
    counts.linesAndMeasures = 0;
    counts.keyframes = keyframes;
    Strategy play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    std::vector<TimelineFrame> frames = play.frames();
    for (TimelineFrame& frame : frames)
        frame = frame.copyWith({ .duration = 1000 });
    return play.copyWith({ .id = QStringLiteral("strategy_bench"),
        .name = QStringLiteral("Bench"),
        .frames = frames });
}

} // namespace velmora::bench

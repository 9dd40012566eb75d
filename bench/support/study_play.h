#pragma once

// The play the study and quiz benchmarks show: rugby 100 x 70, twelve red players (numbered and
// with their position codes 1 to 12) and twelve blue, a ball, over 40 keyframes.

#include "domain/services/exercises/exercise_fixtures.h"

namespace velmora::bench {

inline exercises::testing::PlayBuilder studyBenchPlay()
{
    exercises::testing::PlayBuilder b;
    for (int i = 0; i < 12; ++i) {
        b.player(QStringLiteral("r%1").arg(i), exercises::testing::red, QString::number(i + 1),
            QString::number(i + 1));
        b.player(QStringLiteral("b%1").arg(i), exercises::testing::blue);
    }
    b.ball(QStringLiteral("ball"));
    for (int f = 0; f < 40; ++f) {
        b.frame();
        for (int i = 0; i < 12; ++i) {
            b.at(QStringLiteral("r%1").arg(i), 30 + f * 0.5 + i, 5 + i * 5);
            b.at(QStringLiteral("b%1").arg(i), 60 - f * 0.3 + i, 6 + i * 5);
        }
        b.at(QStringLiteral("ball"), 30 + f, 35);
    }
    return b;
}

} // namespace velmora::bench

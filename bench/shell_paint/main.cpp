// One frame of the start-up veil at 1920x1080 mid-burst (ground at opacity 0.6, the mark at
// scale 3.5) against filling the same image once in the same colour and opacity, the least any
// veil frame costs. The two run in pairs back to back, so that both halves of a pair see the same
// load and clock of the machine. Prints:
//   ratio veil_frame_vs_fill <x>
//   ms veil_frame_1080p <ms>

#include "../support/median_time.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/common/startup_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kWarmUp = 5;
constexpr int kRuns = 41;

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    const auto fill = [&image] {
        image.fill(Qt::white);
        QPainter painter(&image);
        QColor ground = QColor::fromRgba(velmora::kStartupGround);
        ground.setAlphaF(0.6);
        painter.fillRect(image.rect(), ground);
    };
    const auto veilFrame = [&image] {
        image.fill(Qt::white);
        QPainter painter(&image);
        velmora::StartupVeilPainter::paint(painter, image.size(), 3.5, 0.6);
    };
    for (int i = 0; i < kWarmUp; ++i) {
        fill();
        veilFrame();
    }
    const double ratio = velmora::bench::pairedRatio(kRuns, veilFrame, fill);
    const double veil = velmora::bench::medianMilliseconds(kRuns, veilFrame);
    std::printf("ratio veil_frame_vs_fill %.3f\n", ratio);
    std::printf("ms veil_frame_1080p %.3f\n", veil);
    return 0;
}

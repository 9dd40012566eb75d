// Arbitrary JSON text read as a play and painted through the playback painter into a small
// image, every framing, with paths: nothing may crash or hang.

#include "presentation/painting/player_framing.h"
#include "presentation/painting/strategy_playback_painter.h"

#include "activities/bootstrap.h"
#include "core/json.h"
#include "data/models/strategy.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <string_view>

using namespace velmora;

namespace {

// Kept for the whole process and never destroyed: at exit Qt's own statics go first, and a
// destructor run after them crashes.
QGuiApplication* g_app = nullptr;
int g_argc = 1;
char g_arg0[] = "fuzz_render";
char* g_argv[] = { g_arg0, nullptr };

} // namespace

// Fontconfig keeps a few caches of its own for the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QGuiApplication(g_argc, g_argv);
    registerAllActivities();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::optional<Strategy> play;
    try {
        play = Strategy::tryFromJson(
            parseJson(std::string_view(reinterpret_cast<const char*>(data), size)));
    } catch (const std::exception&) {
        return 0;
    }
    if (!play)
        return 0;
    const auto keyframes = std::make_shared<const std::vector<TimelineFrame>>(play->frames());
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    for (PlayerFraming framing : { PlayerFraming::fitField, PlayerFraming::authorViewport,
             PlayerFraming::community, PlayerFraming::study }) {
        StrategyPlaybackPainter::Config config;
        config.strategy = *play;
        config.activityId = play->activityId();
        config.keyframes = keyframes;
        config.keyframeIndex = static_cast<int>(size % 3);
        config.framing = framing;
        config.showPaths = true;
        QPainter painter(&image);
        StrategyPlaybackPainter(std::move(config)).paint(painter, QSizeF(96, 64));
    }
    return 0;
}

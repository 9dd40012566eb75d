// velmora-render PLAY.json OUT.png [--size WxH] [--framing NAME] [--keyframe N] [--branch ID]
//                [--paths]
// Paints one keyframe of a play file through the playback painter into a PNG (offscreen).
// Framing names: community, authorViewport, fitField (default), study. Without --branch the
// keyframes of "main" are shown; a branch shows its resolved keyframes, the ones it inherits
// up to its fork followed by its own, as the editor's frame store resolves them. Exit status 0 on
// success, 1 on a failure, 2 on bad usage.

#include "presentation/painting/player_framing.h"
#include "presentation/painting/strategy_playback_painter.h"

#include "domain/timeline/branch_aware_frame_store.h"

#include "data/services/sharing/strategy_codec.h"

#include "activities/bootstrap.h"
#include "core/json.h"
#include "data/models/strategy.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <optional>

using namespace velmora;

namespace {

// Turns one keyframe of a play into an image by passing it through a chain of checks: arguments,
// file, JSON, play, branch, then keyframe number. Each check prints its own message to stderr and
// ends the run, so nothing is painted or written until all of them hold. The branch is resolved
// into a flat list of keyframes first, because the keyframe number counts within that list. The
// helper for bad arguments returns the exit status itself, so main can return its result directly.
int usage(const char* message)
{
    std::fprintf(stderr,
        "%s\nusage: velmora-render PLAY.json OUT.png [--size WxH] [--framing NAME] "
        "[--keyframe N] [--branch ID] [--paths]\n",
        message);
    return 2;
}

// The match is exact and case-sensitive. An empty result lets main tell an unknown name from a
// real framing and refuse it instead of falling back to the default.
std::optional<PlayerFraming> framingNamed(const QString& name)
{
    if (name == QLatin1String("community"))
        return PlayerFraming::community;
    if (name == QLatin1String("authorViewport"))
        return PlayerFraming::authorViewport;
    if (name == QLatin1String("fitField"))
        return PlayerFraming::fitField;
    if (name == QLatin1String("study"))
        return PlayerFraming::study;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    // QGuiApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that. A value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QStringList positional;
    QSize size(1280, 720);
    PlayerFraming framing = PlayerFraming::fitField;
    int keyframe = 0;
    QString branch = QStringLiteral("main");
    bool paths = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Guards each ++i below. An option that needs a value but stands last, such as a closing
        // --size, skips its own branch and ends at the "--" check with status 2.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--paths")) {
            paths = true;
        } else if (a == QLatin1String("--size") && hasValue) {
            const QStringList parts = args[++i].split(u'x');
            // Both flags stay false unless there are exactly two parts, so "640" and "1x2x3" are
            // refused by the same test as "axb".
            bool okW = false, okH = false;
            if (parts.size() == 2)
                size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
            // The upper bound also limits memory: 16384 x 16384 pixels at 4 bytes each is 1 GiB.
            if (!okW || !okH || size.width() < 1 || size.height() < 1 || size.width() > 16384
                || size.height() > 16384)
                return usage("--size takes WxH, each 1 to 16384");
        } else if (a == QLatin1String("--framing") && hasValue) {
            const auto named = framingNamed(args[++i]);
            if (!named)
                return usage("--framing is one of community, authorViewport, fitField, study");
            framing = *named;
        } else if (a == QLatin1String("--keyframe") && hasValue) {
            // toInt gives 0 on failure, so the flag is what tells "abc" from a real 0. The upper
            // limit has to wait until the branch is resolved.
            bool ok = false;
            keyframe = args[++i].toInt(&ok);
            if (!ok || keyframe < 0)
                return usage("--keyframe takes a number from 0");
        } else if (a == QLatin1String("--branch") && hasValue) {
            branch = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage("unknown option");
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2)
        return usage("needs PLAY.json and OUT.png");

    QFile in(positional[0]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(positional[0]));
        return 1;
    }
    // Declared outside the try because the rest of main uses it. A thrown error and an empty
    // result are two different failures with two messages.
    std::optional<Strategy> play;
    try {
        play = Strategy::tryFromJson(parseJson(in.readAll().toStdString()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "not JSON: %s\n", error.what());
        return 1;
    }
    if (!play) {
        std::fprintf(stderr, "not a play: %s\n", qPrintable(positional[0]));
        return 1;
    }
    registerAllActivities();

    auto keyframes = std::make_shared<std::vector<TimelineFrame>>();
    try {
        const StrategyData data = StrategyCodec::decode(*play);
        // "main" is accepted without an entry in data.branches; any other id must have one.
        if (branch != QLatin1String("main") && !data.branches.contains(branch)) {
            std::fprintf(stderr, "no branch %s\n", qPrintable(branch));
            return 1;
        }
        BranchAwareFrameStore store;
        store.loadFromStrategy(data.frames, data.branches);
        const FrameList resolved = store.getResolvedFrames(branch);
        // The order is kept, so --keyframe counts inherited keyframes first: with 3 inherited and
        // 2 own, index 3 is the first of the branch's own.
        for (const FrameData& frame : resolved)
            keyframes->push_back(frame.toTimelineFrame());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot resolve branch %s: %s\n", qPrintable(branch), error.what());
        return 1;
    }
    if (keyframes->empty()) {
        std::fprintf(stderr, "no keyframes on branch %s\n", qPrintable(branch));
        return 1;
    }
    // The number is known not to be negative here, so the cast keeps its value. With 5 keyframes,
    // 4 is the last one accepted.
    if (static_cast<std::size_t>(keyframe) >= keyframes->size()) {
        std::fprintf(stderr, "keyframe %d of %zu\n", keyframe, keyframes->size());
        return 1;
    }

    StrategyPlaybackPainter::Config config;
    config.strategy = *play;
    config.activityId = play->activityId();
    config.keyframes = keyframes;
    config.keyframeIndex = keyframe;
    config.framing = framing;
    config.showPaths = paths;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block destroys the painter, which ends painting on the image before it is
        // saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        StrategyPlaybackPainter(std::move(config)).paint(painter, QSizeF(size));
    }
    // The format is named, so the suffix of the output path does not decide it.
    if (!image.save(positional[1], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(positional[1]));
        return 1;
    }
    return 0;
}

#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/painting/study_framing.h"

#include "domain/animation/animation_pipeline.h"

#include "data/models/strategy.h"
#include "data/models/timeline_frame.h"

#include <QMarginsF>
#include <QSet>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// Paints one moment of a play for watching it: the dark background, the camera, the field of
// the play's activity and its objects. Made for each build of the view that shows it; immutable.
// UI thread.
class StrategyPlaybackPainter {
public:
    static constexpr int64_t backgroundColor = 0xFF1A1A2E;

    struct Config {
        Strategy strategy;
        QString activityId;
        // The keyframes of the shown branch; compared by identity in shouldRepaint.
        std::shared_ptr<const std::vector<TimelineFrame>> keyframes;
        // The running animation's samples (AnimationResult::frames); null for a still view.
        std::shared_ptr<const std::vector<AnimatedFrame>> animatedFrames;
        int frameIndex = 0;
        int keyframeIndex = 0;
        bool showPaths = false;
        std::optional<PlaybackViewBox> view;
        PlayerFraming framing = PlayerFraming::fitField;
        QMarginsF safeInsets;
        std::optional<StudyFramingContext> study;
        std::optional<QSet<QString>> highlightObjectIds;
    };

    explicit StrategyPlaybackPainter(Config config);

    const Config& config() const { return m_config; }
    void paint(QPainter& canvas, QSizeF output) const;
    // True when anything but the play, the samples and the keyframe index differs.
    bool shouldRepaint(const StrategyPlaybackPainter& previous) const;
    // The camera paint uses for an output size.
    PlaybackViewBox cameraFor(QSizeF output) const;

private:
    Config m_config;
};

// The camera that a saved play's metadata describe for a thumbnail-sized view.
struct StrategyThumbnailView {
    QPointF center;
    double scale = 1.0;
    double rotation = 0.0;

    static StrategyThumbnailView fromMetadata(
        const JsonMap& metadata, QSizeF output, double canvasHeight, double canvasWidth);
};

} // namespace velmora

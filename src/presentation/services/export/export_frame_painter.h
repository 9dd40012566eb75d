#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/painting/viewer_frame.h"

#include "data/models/object_state.h"
#include "data/models/strategy.h"
#include "data/services/export/share_video_encoder.h"

#include <QByteArray>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace velmora {

class Activity;
class FieldRendererBase;

// Paints one frame of a play into an output of fixed design size: the dark backdrop, the field
// through a view box, the objects, then the overlays in output coordinates (never moved by the
// framing). Immutable once built; one painter serves every frame of an export and every repaint
// of a preview. UI thread (it paints on any QPainter of it).
class ExportFramePainter {
public:
    static constexpr int64_t backdropColor = 0xFF1A1A2E;
    using Overlay = std::function<void(QPainter& canvas, QSizeF size)>;
    using ViewBoxFor = std::function<PlaybackViewBox(QSizeF size)>;

    // Throws StateError "Unknown activity: <id>" when the play's activity is not registered.
    ExportFramePainter(bool paintFieldBackground, QSizeF outputSize, std::vector<Overlay> overlays,
        Strategy strategy, ViewBoxFor viewBoxFor);

    // The video export's painter: the whole `frame` fitted into the output.
    static std::shared_ptr<const ExportFramePainter> framed(
        const ViewerFrame& frame, QSizeF size, std::vector<Overlay> overlays, Strategy strategy);
    // The share clips' painter: the community framing, no field fill.
    static std::shared_ptr<const ExportFramePainter> community(
        QSizeF size, std::vector<Overlay> overlays, Strategy strategy);

    QSizeF outputSize() const { return m_outputSize; }
    QSizeF fieldSize() const { return m_fieldSize; }
    const Strategy& strategy() const { return m_strategy; }
    bool paintsFieldBackground() const { return m_paintFieldBackground; }
    PlaybackViewBox viewBoxFor(QSizeF size) const { return m_viewBoxFor(size); }

    // Paints the frame of `states` into (0, 0)-`size`, stretched from the design size.
    void paint(QPainter& canvas, QSizeF size, const ObjectStateMap& states) const;

private:
    bool m_paintFieldBackground;
    QSizeF m_outputSize;
    std::vector<Overlay> m_overlays;
    Strategy m_strategy;
    ViewBoxFor m_viewBoxFor;
    std::shared_ptr<const Activity> m_activity;
    std::shared_ptr<const FieldRendererBase> m_renderer;
    QSizeF m_fieldSize;
    std::vector<const StrategyObject*> m_objects;
};

// Renders frames off screen at twice the output size, scales them down once and hands back PNG
// bytes or exactly width x height x 4 raw RGBA bytes. Holds no state between frames.
class StrategyFrameRasteriser {
public:
    StrategyFrameRasteriser(
        std::shared_ptr<const ExportFramePainter> painter, int width, int height, FrameBytes bytes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    FrameBytes frameBytes() const { return m_frameBytes; }
    // Throws StateError "Failed to rasterise frame" when no bytes come out.
    QByteArray rasterise(const ObjectStateMap& states) const;

private:
    std::shared_ptr<const ExportFramePainter> m_painter;
    int m_width;
    int m_height;
    FrameBytes m_frameBytes;
};

} // namespace velmora

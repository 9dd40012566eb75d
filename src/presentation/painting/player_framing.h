#pragma once

#include "presentation/painting/study_framing.h"

#include "data/models/json_map.h"

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace velmora {

// The ways a playback or still view chooses its camera.
enum class PlayerFraming { community, authorViewport, fitField, study };

// The camera of a playback or still view: the canvas point `center` is shown at `anchor` (the
// output's centre when absent), at `scale` output pixels per canvas pixel, turned by `rotation`.
// Immutable value.
struct PlaybackViewBox {
    QPointF center;
    double scale = 1.0;
    double rotation = 0.0;
    std::optional<QPointF> anchor;

    static PlaybackViewBox resolve(QSizeF output, PlayerFraming framing, const JsonMap& metadata,
        QSizeF canvas, QMarginsF safeInsets = {},
        const std::optional<StudyFramingContext>& study = std::nullopt);
    // The 9:16 portrait box a community post fills on an output.
    static QSizeF communityBox(QSizeF output);

    QPointF anchorIn(QSizeF output) const;
    QPointF toCanvas(QPointF canvasPoint, QSizeF output) const;
    QPointF toField(QPointF outputPoint, QSizeF output) const;
    // A box that shows the rectangle inside the insets; only ever zooms in.
    PlaybackViewBox focusedOn(const QRectF& rect, QSizeF output, QMarginsF insets) const;
    static PlaybackViewBox lerp(
        const PlaybackViewBox& a, const PlaybackViewBox& b, QSizeF output, double t);

    friend bool operator==(const PlaybackViewBox&, const PlaybackViewBox&) = default;
    QString toString() const;
};

} // namespace velmora

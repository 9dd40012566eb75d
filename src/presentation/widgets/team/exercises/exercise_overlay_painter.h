#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/providers/team/exercises/exercise_session.h"

#include "domain/services/exercises/exercise_model.h"

#include <QColor>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace velmora {

// The marks of one question over the field: the offered spots and the live stroke while it is
// asked, the player's answer once given, then the true answer with its tolerance. Drawn in
// canvas coordinates under the board's view box; line widths stay the same on screen at any
// zoom, radii grow with it. Immutable; QtGui only.
class ExerciseOverlayPainter {
public:
    struct Config {
        PlaybackViewBox view;
        QSizeF canvasSize;
        double pxPerMetre = 1.0;
        std::optional<exercises::ExerciseOutcome> outcome;
        ExercisePhase phase = ExercisePhase::leadIn;
        exercises::Exercise exercise;
        double bodyRadius = 0.0;
        std::vector<Position> stroke;
        std::optional<exercises::ExerciseAnswer> answer;
        friend bool operator==(const Config&, const Config&) = default;
    };

    explicit ExerciseOverlayPainter(Config config);

    const Config& config() const { return m_config; }
    void paint(QPainter& painter, QSizeF output) const;
    bool shouldRepaint(const ExerciseOverlayPainter& previous) const
    {
        return !(m_config == previous.m_config);
    }

    // The live stroke's line width in screen pixels (round caps and joins).
    static constexpr double liveStrokeWidth = 3.0;

    static constexpr QRgb amber = 0xFFFFB300;
    static constexpr QRgb green = 0xFF4CD37B;
    static constexpr QRgb ink = 0xFF1A1A2E;

private:
    Config m_config;
};

} // namespace velmora

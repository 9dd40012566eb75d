#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/widgets/common/painted_parts.h"

#include "domain/services/exercises/exercise_model.h"

#include "core/ordered_map.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// How a question is answered on the board; the call chips answer a branch call (`none`).
enum class ExerciseInputMode { tap, pickGhost, stroke, pickObject, none };
ExerciseInputMode inputModeOf(const exercises::Exercise& exercise);

// The board's answer layer, present only while an answer can be given. It claims every press,
// mouse or touch, at once (and grabs the pointer), so no scroller around the board takes the
// gesture; it follows one pointer at a time and ignores any other pressed meanwhile. Tolerances
// are the same for mouse, pen and touch. What can be picked or started from (the lit player, the
// receivers, the spots) is named as an accessible part, so assistive tools and walks find it by
// the text a user reads for it. UI thread.
class ExerciseInputLayer : public QWidget, public PaintedParts {
public:
    struct Config {
        PlaybackViewBox view;
        QSizeF canvasSize;
        ExerciseInputMode mode = ExerciseInputMode::none;
        std::vector<Position> choices;
        OrderedMap<QString, Position> options;
        std::optional<Position> subjectPosition;
        double bodyRadius = 0.0;
        QRectF positionBounds { 0, 0, 1, 1 };
        // The names of the parts: the whole answer area (the question), the lit player and
        // each option in the order of `options`.
        QString areaName {};
        QString subjectName {};
        std::vector<QString> optionNames {};
    };

    ExerciseInputLayer(Config config, QWidget* parent = nullptr);

    void setConfig(Config config);
    void setOnAnswer(std::function<void(exercises::ExerciseAnswer)> onAnswer);
    void setOnStrokeRejected(std::function<void()> onRejected);
    // Told every change of the live stroke (a new list each time).
    void setOnStrokeChanged(std::function<void(const std::vector<Position>&)> onChanged);

    // The pointer steps in the layer's own coordinates; `id` tells pointers apart.
    void pointerDown(int id, QPointF at);
    void pointerMove(int id, QPointF at);
    void pointerUp(int id, QPointF at);
    void pointerCancel(int id);

    // Hit and start tolerance in screen pixels: at least 24.
    double reach() const;
    Position toField(QPointF screen) const;
    QPointF toScreen(const Position& p) const;
    const std::vector<Position>& stroke() const { return m_stroke; }

    int paintedPartCount() const override;
    QString paintedPartName(int index) const override;
    QRect paintedPartRect(int index) const override;

    // The mouse's pointer id; touch points count from 1.
    static constexpr int mousePointer = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The index of the closest candidate within reach, or -1.
    std::ptrdiff_t nearest(const std::vector<QPointF>& candidates, QPointF at) const;
    void setStroke(std::vector<Position> stroke);
    void finishStroke(QPointF down);
    // The parts after the whole area, with their centres.
    std::vector<std::pair<QString, QPointF>> pickParts() const;

    Config m_config;
    std::function<void(exercises::ExerciseAnswer)> m_onAnswer;
    std::function<void()> m_onRejected;
    std::function<void(const std::vector<Position>&)> m_onStrokeChanged;
    std::optional<int> m_tracked;
    QPointF m_down;
    QPointF m_last;
    std::vector<Position> m_stroke;
};

} // namespace velmora

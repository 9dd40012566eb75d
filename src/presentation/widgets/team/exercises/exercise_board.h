#pragma once

#include "domain/services/exercises/exercise_model.h"
#include "domain/timeline/frame_data.h"

#include "data/models/strategy.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// The board of one quiz question: the field of the play with its players at the question
// keyframe, the lit player, and the way of answering the question asks for: a pick among the
// candidate spots, a tap on the field, a run drawn from the lit player, or a pick of the
// receiving player. Every press is taken here (and the pointer grabbed), so nothing around the
// board scrolls under a drawn run. After the answer it shows the player's answer in amber and
// the coach's in white. UI thread.
class ExerciseBoard : public QWidget {
public:
    ExerciseBoard(Strategy play, std::vector<FrameData> frames, exercises::Exercise exercise,
        QWidget* parent = nullptr);

    // Called once per question; later input is ignored.
    void setOnAnswer(std::function<void(exercises::ExerciseAnswer)> onAnswer);
    // Shown for a run that does not start at the lit player.
    void setOnHint(std::function<void()> onHint);
    void reveal(exercises::ExerciseAnswer answer);

    // The least distance, in pixels, at which a pick is taken.
    static constexpr double reachPx = 24.0;
    // The field's rectangle in the widget, kept to the field's proportions.
    QRectF fieldRect() const;
    QPointF toWidget(const Position& p) const;
    Position toField(QPointF point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<Position> positionAt(const QString& objectId, int64_t frame) const;
    std::optional<Position> litSpot() const;
    void give(exercises::ExerciseAnswer answer);

    Strategy m_play;
    std::vector<FrameData> m_frames;
    exercises::Exercise m_exercise;
    std::function<void(exercises::ExerciseAnswer)> m_onAnswer;
    std::function<void()> m_onHint;
    std::optional<exercises::ExerciseAnswer> m_answer;
    std::vector<Position> m_stroke;
    bool m_drawing = false;
    bool m_revealed = false;
};

} // namespace velmora

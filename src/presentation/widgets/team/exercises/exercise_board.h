#pragma once

#include "presentation/painting/player_framing.h"
#include "presentation/providers/team/exercises/exercise_session.h"
#include "presentation/widgets/team/exercises/exercise_input_layer.h"

#include "domain/services/exercises/exercise_model.h"
#include "domain/timeline/frame_data.h"

#include "data/models/strategy.h"
#include "data/models/timeline_frame.h"

#include "core/animation/animation_controller.h"
#include "core/subscription.h"

#include <QMarginsF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace velmora {

class StrategyPlayer;
class StrategyPlayerController;

// The field area of one quiz question: the play at the question's moment, framed for study and
// zoomed into the question's area while it is asked; the marks of the question over it; and,
// only while an answer can be given, the answer layer on top. A view: it keeps no quiz state,
// reports answers to its host and draws what the host's phase and outcome say. Three layers:
// the play's player (driven by the host through its controller, drawn through the board's
// animated view), the marks, and the answer layer. A drawn run repaints only the marks around the
// segment it just grew; the player at rest copies that part from the field picture it keeps.
// UI thread.
class ExerciseBoard : public QWidget {
public:
    static constexpr Scheduler::Milliseconds zoomDuration { 250 };

    // `frames` are the keyframes of `branchId`, the branch the player shows; the player starts
    // on the question's keyframe until the host gives the lead keyframe.
    ExerciseBoard(Strategy play, std::vector<FrameData> frames, exercises::Exercise exercise,
        QString branchId = QStringLiteral("main"), QWidget* parent = nullptr);
    ~ExerciseBoard() override;

    void setOnAnswer(std::function<void(exercises::ExerciseAnswer)> onAnswer);
    // A drawn run that did not start at the lit player.
    void setOnStrokeRejected(std::function<void()> onRejected);

    // What the host says; each change makes the board follow its zoom target again. An
    // inactive board jumps to its target instead of animating.
    void setPhase(ExercisePhase phase);
    void setAnswer(std::optional<exercises::ExerciseAnswer> answer);
    void setOutcome(std::optional<exercises::ExerciseOutcome> outcome);
    void setPeeking(bool peeking);
    void setTurned(bool turned);
    bool turned() const { return m_turned; }
    void setActive(bool active);
    // The keyframe the player starts on.
    void setLeadFrame(int64_t keyframe);
    // The host's handle on the player: its lead-in and the coach's move play through it.
    void setController(std::shared_ptr<StrategyPlayerController> controller);

    ExercisePhase phase() const { return m_phase; }
    double zoom() const { return m_zoom.value(); }
    double zoomTarget() const;
    // True while the answer layer is present: prompt, not peeking, the zoom settled.
    bool takesAnswers() const;
    ExerciseInputLayer* inputLayer() const { return m_input; }
    const std::vector<Position>& liveStroke() const { return m_stroke; }

    QSizeF canvasSize() const;
    double pxPerMetre() const;
    PlaybackViewBox wholeView() const;
    PlaybackViewBox focusView() const;
    PlaybackViewBox currentView() const;
    std::optional<Position> subjectPosition() const;
    // A field position's point on the board through the current view.
    QPointF toWidget(const Position& p) const;
    double bodyRadius() const;
    // The study insets of a board: a feedback band below, no legend.
    static QMarginsF insetsFor(QMarginsF viewPadding, bool compact);
    StrategyPlayer* player() const { return m_player; }
    // The layer of the marks, over the player.
    QWidget* overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void relayout();
    void syncInput();
    void giveAnswer(exercises::ExerciseAnswer answer);
    void setStroke(const std::vector<Position>& stroke);
    // The player's host values that follow the board: the view, the insets, the turn.
    void syncPlayer();
    void paintMarks(QPainter& painter) const;
    // The board pixels a stroke's line covers, antialiasing included.
    QRect strokeArea(std::span<const Position> points) const;

    Strategy m_play;
    std::vector<FrameData> m_frames;
    std::shared_ptr<const std::vector<TimelineFrame>> m_keyframes;
    exercises::Exercise m_exercise;
    QString m_branchId;
    ExercisePhase m_phase = ExercisePhase::prompt;
    std::optional<exercises::ExerciseAnswer> m_answer;
    std::optional<exercises::ExerciseOutcome> m_outcome;
    bool m_peeking = false;
    bool m_turned = false;
    bool m_active = true;
    int64_t m_leadFrame = 0;
    std::function<void(exercises::ExerciseAnswer)> m_onAnswer;
    std::function<void()> m_onRejected;
    AnimationController m_zoom { zoomDuration };
    Subscription m_zoomTick;
    Subscription m_zoomStatus;
    std::vector<Position> m_stroke;
    QPointer<ExerciseInputLayer> m_input;
    StrategyPlayer* m_player = nullptr;
    QWidget* m_overlay = nullptr;
    QMarginsF m_insets;
    PlaybackViewBox m_whole;
    PlaybackViewBox m_focus;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora

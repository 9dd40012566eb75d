#pragma once

#include "presentation/providers/team/exercises/exercise_session.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

namespace routing {
class AppRouter;
}
namespace state {
class ProviderContainer;
}

class ExerciseBoard;
class OneLineLabel;
class StrategyPlayerController;

// "Ask the coach" about a team play: its questions sheet over the window of `context`, new
// questions anchored on `frame`. Does nothing once `context` is gone.
std::function<void()> askCoachAboutPlay(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter& router, QString teamStrategyId, int64_t frame);

// One quiz question from its lead-in to its reveal: the board filling the view, the prompt band
// over its top (counter, subject, question, the whole-field chip, hint, call chips) and, once
// revealed, the feedback line over its bottom with "Ask the coach" and "Next" or "Finish". The
// lead-in plays the play on the board's player from the lead keyframe up to the question; after
// the answer the coach's move plays before the reveal. Only the first answer of a step counts. An
// inactive view (a page off screen) shows the lead keyframe and starts nothing until it is active.
// UI thread.
class ExerciseStepView : public QWidget {
public:
    using OnAnswer
        = std::function<Task<exercises::ExerciseResult>(exercises::ExerciseAnswer, int64_t)>;

    ExerciseStepView(const ExerciseStep& step, int64_t index, int64_t total, OnAnswer onAnswer,
        std::function<void()> onNext, QWidget* parent = nullptr);
    ~ExerciseStepView() override;

    // The keyframe the lead-in starts from (the host's `leadFrameFor`); set before showing.
    void setLeadFrame(int64_t leadFrame);
    void setActive(bool active);
    void setTurned(bool turned);
    // "Ask the coach" is offered only with one.
    void setOnAskCoach(std::function<void()> onAskCoach);
    // The line naming where the step sits in the plan (the study feed's), shown under the
    // subject.
    void setContextLine(const QString& line);

    ExercisePhase phase() const { return m_phase; }
    ExerciseBoard* board() const { return m_board; }
    bool peeking() const { return m_peeking; }
    QString hintText() const;
    QWidget* peekChip() const { return m_peek; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wake();
    void runLeadIn();
    // Plays keyframes `from` to `from + count` on the board's player, then `done` while shown.
    void playThrough(int64_t from, int64_t count, std::function<void()> done);
    void enterPrompt();
    void answer(exercises::ExerciseAnswer answer);
    void reveal(const exercises::ExerciseResult& result);
    // The answer could not be scored: the feedback line tells why and still offers Next.
    void revealFailure(const QString& message);
    void setPeeking(bool peeking);
    void showHint();
    void setHint(const QString& hint);
    // A press on the band, over the field, handed to the board's answer layer when it is
    // there; true when handed on.
    bool forwardToAnswers(QEvent* event);
    void placeOverlays();

    ExerciseStep m_step;
    int64_t m_index = 0;
    int64_t m_total = 0;
    OnAnswer m_onAnswer;
    std::function<void()> m_onNext;
    std::function<void()> m_onAskCoach;
    ExercisePhase m_phase = ExercisePhase::prompt;
    int64_t m_leadFrame = 0;
    bool m_active = true;
    bool m_leadInStarted = false;
    bool m_peeking = false;
    std::optional<Scheduler::Microseconds> m_promptOpened;
    ExerciseBoard* m_board = nullptr;
    QWidget* m_band = nullptr;
    OneLineLabel* m_context = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_peek = nullptr;
    // The chip's row, which carries the gap above it.
    QWidget* m_peekRow = nullptr;
    QWidget* m_calls = nullptr;
    QWidget* m_feedbackLine = nullptr;
    QLabel* m_feedback = nullptr;
    QWidget* m_dot = nullptr;
    QPushButton* m_ask = nullptr;
    QPushButton* m_next = nullptr;
    TimerHandle m_hintTimer;
    std::shared_ptr<StrategyPlayerController> m_controller;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora

#pragma once

#include "presentation/providers/team/exercises/exercise_session.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace velmora {

class ExerciseBoard;

// One quiz question from its prompt to its reveal: the prompt band (counter, subject, question,
// hint, call chips), the board, and once answered the feedback line with "Next" or "Finish".
// Only the first answer of a step counts. UI thread.
class ExerciseStepView : public QWidget {
public:
    using OnAnswer
        = std::function<Task<exercises::ExerciseResult>(exercises::ExerciseAnswer, int64_t)>;

    ExerciseStepView(const ExerciseStep& step, int64_t index, int64_t total, OnAnswer onAnswer,
        std::function<void()> onNext, QWidget* parent = nullptr);
    ~ExerciseStepView() override;

    ExercisePhase phase() const { return m_phase; }
    ExerciseBoard* board() const { return m_board; }

private:
    void answer(exercises::ExerciseAnswer answer);
    void showHint();

    ExerciseStep m_step;
    OnAnswer m_onAnswer;
    ExercisePhase m_phase = ExercisePhase::prompt;
    QElapsedTimer m_clock;
    ExerciseBoard* m_board = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_feedback = nullptr;
    QPushButton* m_next = nullptr;
    QWidget* m_calls = nullptr;
    TimerHandle m_hintTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora

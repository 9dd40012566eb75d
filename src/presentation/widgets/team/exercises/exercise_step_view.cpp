#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "i18n/locale_settings.h"
#include "i18n/text_value.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace velmora {

using namespace exercises;

namespace {

// Coach-written names reach these labels: never read as markup.
QLabel* plainLabel(const QString& text, int px, int weight, const QString& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3;")
                             .arg(colour)
                             .arg(px)
                             .arg(weight));
    return label;
}

const char* dotColour(ExerciseOutcome outcome)
{
    switch (outcome) {
    case ExerciseOutcome::right:
        return "#4CD37B";
    case ExerciseOutcome::close:
        return "#FFB300";
    case ExerciseOutcome::off:
        break;
    }
    return "#FF6B5B";
}

} // namespace

ExerciseStepView::ExerciseStepView(const ExerciseStep& step, int64_t index, int64_t total,
    OnAnswer onAnswer, std::function<void()> onNext, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_onAnswer(std::move(onAnswer))
{
    const Strategy& play = step.item.item.strategy;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    auto* top = new QHBoxLayout();
    top->addSpacing(40); // clear of the screen's close button
    top->addWidget(plainLabel(
        ExerciseCopy::text("exercises.ofN",
            { { QStringLiteral("current"), index + 1 }, { QStringLiteral("total"), total } }),
        13, 600, QStringLiteral("white"), this));
    top->addSpacing(10);
    top->addWidget(plainLabel(ExerciseCopy::subjectLine(step.exercise.seed.subject, play).toUpper(),
                       13, 700, QStringLiteral("#FFB300"), this),
        1);
    column->addLayout(top);
    column->addWidget(
        plainLabel(ExerciseCopy::question(step.exercise), 22, 700, QStringLiteral("white"), this));
    m_hint = plainLabel({}, 14, 400, QStringLiteral("#FFB300"), this);
    column->addWidget(m_hint);
    if (step.exercise.seed.kind == ExerciseKind::branchCall) {
        m_calls = new QWidget(this);
        auto* chips = new QHBoxLayout(m_calls);
        chips->setContentsMargins(0, 0, 0, 0);
        for (const QString& id : step.exercise.seed.options) {
            const TimelineBranch* branch = play.branches().find(id);
            // QPushButton shows its text as written.
            auto* chip = new QPushButton(branch ? branch->name() : id, m_calls);
            connect(chip, &QPushButton::clicked, this, [this, id] { answer(PickAnswer { id }); });
            chips->addWidget(chip);
        }
        chips->addStretch(1);
        column->addWidget(m_calls);
    }
    m_board = new ExerciseBoard(play, step.item.keyframes, step.exercise, this);
    m_board->setOnAnswer([this](ExerciseAnswer a) { answer(std::move(a)); });
    m_board->setOnHint([this] { showHint(); });
    column->addWidget(m_board, 1);
    auto* feedbackRow = new QHBoxLayout();
    m_feedback = plainLabel({}, 16, 400, QStringLiteral("white"), this);
    feedbackRow->addWidget(m_feedback, 1);
    m_next = new QPushButton(
        ExerciseCopy::text(index + 1 >= total ? "exercises.finish" : "exercises.next"), this);
    m_next->setVisible(false);
    connect(m_next, &QPushButton::clicked, this, [onNext = std::move(onNext)] {
        if (onNext)
            onNext();
    });
    feedbackRow->addWidget(m_next);
    column->addLayout(feedbackRow);
    m_clock.start();
}

ExerciseStepView::~ExerciseStepView()
{
    *m_alive = false;
    m_hintTimer.cancel();
}

void ExerciseStepView::showHint()
{
    m_hintTimer.cancel();
    m_hint->setText(ExerciseCopy::text("exercises.startFromMarker"));
    std::weak_ptr<bool> alive = m_alive;
    m_hintTimer = Scheduler::current().singleShot(std::chrono::milliseconds(2000), [this, alive] {
        if (const auto shown = alive.lock(); shown && *shown)
            m_hint->clear();
    });
}

void ExerciseStepView::answer(ExerciseAnswer given)
{
    if (m_phase != ExercisePhase::prompt)
        return;
    m_phase = ExercisePhase::answered;
    m_hintTimer.cancel();
    m_hint->clear();
    if (m_calls)
        m_calls->setEnabled(false);
    const int64_t elapsed = m_clock.elapsed();
    Task<ExerciseResult> scoring = m_onAnswer(given, elapsed);
    std::weak_ptr<bool> alive = m_alive;
    scoring.then([this, alive, given](Task<ExerciseResult> done) {
        const auto shown = alive.lock();
        if (!shown || !*shown || done.hasError())
            return;
        const ExerciseResult result = done.result();
        m_phase = ExercisePhase::revealed;
        m_board->reveal(given);
        m_feedback->setText(
            ExerciseCopy::feedback(result, m_step.exercise, m_step.item.item.strategy));
        m_feedback->setStyleSheet(QStringLiteral("color: white; font-size: 16px; border-left: 6px "
                                                 "solid %1; padding-left: 8px;")
                                      .arg(QString::fromLatin1(dotColour(result.outcome))));
        m_next->setVisible(true);
    });
}

} // namespace velmora

#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "presentation/helpers/mnemonic_text.h"

#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/team/comment_thread_sheet.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"
#include "presentation/widgets/team/exercises/exercise_input_layer.h"
#include "presentation/widgets/timeline/branch_label.h"

#include "core/network/error_text.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <chrono>

namespace velmora {

std::function<void()> askCoachAboutPlay(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter& router, QString teamStrategyId, int64_t frame)
{
    return [guard = QPointer<QWidget>(context), held = &container, to = &router,
               id = std::move(teamStrategyId), frame] {
        if (!guard)
            return;
        CommentThreadSheet::show(
            guard.data(), *held, *to, ThreadAnchor { QStringLiteral("strategy"), id, frame })
            .then([](const Task<void>& done) { (void)done.error(); });
    };
}

namespace {

// Coach-written names reach these labels: never read as markup.
QLabel* stepLabel(const QString& text, int px, int weight, const QString& colour, QWidget* parent)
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

const char* dotColour(exercises::ExerciseOutcome outcome)
{
    switch (outcome) {
    case exercises::ExerciseOutcome::right:
        return "#4CD37B";
    case exercises::ExerciseOutcome::close:
        return "#FFB300";
    case exercises::ExerciseOutcome::off:
        break;
    }
    return "#FF6B5B";
}

bool isLast(int64_t index, int64_t total)
{
    return index + 1 >= total;
}

} // namespace

ExerciseStepView::ExerciseStepView(const ExerciseStep& step, int64_t index, int64_t total,
    OnAnswer onAnswer, std::function<void()> onNext, QWidget* parent)
    : QWidget(parent)
    , m_step(step)
    , m_index(index)
    , m_total(total)
    , m_onAnswer(std::move(onAnswer))
    , m_onNext(std::move(onNext))
    , m_leadFrame(step.exercise.seed.frame)
{
    const Strategy& play = step.item.item.strategy;
    const exercises::ExerciseSeed& seed = step.exercise.seed;
    m_board = new ExerciseBoard(
        play, step.item.keyframes, step.exercise, step.item.item.branchId, this);
    m_controller = std::make_shared<StrategyPlayerController>();
    m_board->setController(m_controller);
    m_board->setOnAnswer([this](exercises::ExerciseAnswer a) { answer(std::move(a)); });
    m_board->setOnStrokeRejected([this] { showHint(); });

    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("exercise-prompt-band"));
    m_band->setAttribute(Qt::WA_StyledBackground);
    m_band->setStyleSheet(QStringLiteral(
        "#exercise-prompt-band { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 rgba(0,0,0,153), stop:1 rgba(0,0,0,0)); }"));
    auto* column = new QVBoxLayout(m_band);
    column->setContentsMargins(16, 48, 16, 20);
    // Each part carries its own gap above it, so that a part not shown takes its gap with it.
    column->setSpacing(0);
    // The 48 above keep the row below the screen's close button.
    auto* top = new QHBoxLayout();
    top->setSpacing(0);
    QLabel* counter = stepLabel(
        ExerciseCopy::text("exercises.ofN",
            { { QStringLiteral("current"), index + 1 }, { QStringLiteral("total"), total } }),
        13, 600, QStringLiteral("white"), m_band);
    counter->setWordWrap(false);
    counter->setStyleSheet(counter->styleSheet()
        + QStringLiteral(" background: rgba(255,255,255,38); border-radius: 10px; padding: 2px "
                         "8px;"));
    top->addWidget(counter);
    top->addSpacing(10);
    // One line in spaced capitals, cut with "…": a long position name never wraps the row.
    auto* subject
        = new OneLineLabel(ExerciseCopy::subjectLine(seed.subject, play).toUpper(), m_band);
    subject->setObjectName(QStringLiteral("exercise-subject"));
    QFont subjectFont = subject->font();
    subjectFont.setPixelSize(13);
    subjectFont.setWeight(QFont::Bold);
    subjectFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    subject->setFont(subjectFont);
    subject->setStyleSheet(QStringLiteral("color: #FFB300;"));
    top->addWidget(subject, 1);
    column->addLayout(top);
    m_context = new OneLineLabel({}, m_band);
    m_context->setObjectName(QStringLiteral("exercise-context"));
    QFont contextFont = m_context->font();
    contextFont.setPixelSize(13);
    m_context->setFont(contextFont);
    m_context->setStyleSheet(QStringLiteral("color: rgba(255,255,255,191);"));
    m_context->setContentsMargins(0, 6, 0, 0);
    m_context->setVisible(false);
    column->addWidget(m_context);
    LinesLabel* question = linesLabelLike(
        stepLabel(ExerciseCopy::question(step.exercise), 22, 700, QStringLiteral("white"), m_band),
        2);
    question->setObjectName(QStringLiteral("exercise-question"));
    question->setContentsMargins(0, 6, 0, 0);
    column->addWidget(question);
    if (seed.reach.area) {
        // The chip keeps its own width; its row carries the gap above it.
        m_peekRow = new QWidget(m_band);
        auto* peekLine = new QHBoxLayout(m_peekRow);
        peekLine->setContentsMargins(0, 8, 0, 0);
        // The zoom-out-map glyph of the icon font leads the label.
        auto* chip = new QPushButton(iconOfGlyph(char32_t(0xE56B), Qt::white, 16),
            ExerciseCopy::text("exercises.wholeField"), m_peekRow);
        chip->setObjectName(QStringLiteral("exercise-peek-chip"));
        chip->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: rgba(0,0,0,128); border: 1px solid "
            "rgba(255,255,255,89); border-radius: 16px; padding: 6px 12px; }"));
        // Held, not clicked: the whole field shows only while it is pressed.
        chip->installEventFilter(this);
        peekLine->addWidget(chip, 0, Qt::AlignLeft);
        peekLine->addStretch(1);
        column->addWidget(m_peekRow);
        m_peek = chip;
    }
    m_hint = stepLabel({}, 14, 400, QStringLiteral("rgba(255,255,255,204)"), m_band);
    m_hint->setObjectName(QStringLiteral("exercise-hint"));
    m_hint->setContentsMargins(0, 4, 0, 0);
    // Shown only with a hint, so that the calls sit right under the question.
    m_hint->setVisible(false);
    column->addWidget(m_hint);
    if (seed.kind == exercises::ExerciseKind::branchCall) {
        m_calls = new QWidget(m_band);
        auto* callsColumn = new QVBoxLayout(m_calls);
        callsColumn->setContentsMargins(0, 10, 0, 0);
        // Many calls wrap into rows rather than crowd one line.
        auto* wrapped = new QWidget(m_calls);
        auto* chips = new WrapLayout(wrapped, 8, 8);
        for (const QString& id : seed.options) {
            const TimelineBranch* branch = play.branches().find(id);
            // The main line reads as the timeline names it ("Main Timeline"), not by its id.
            const QString label
                = branchLabel(id, branch ? std::optional<QString>(branch->name()) : std::nullopt);
            // QPushButton shows its text as written.
            auto* chip = new QPushButton(mnemonicSafe(label), wrapped);
            chip->setCheckable(true);
            chip->setProperty("callId", id);
            chip->setStyleSheet(QStringLiteral(
                "QPushButton { color: white; background: rgba(0,0,0,128); border: 1px solid "
                "rgba(255,255,255,89); border-radius: 14px; padding: 6px 12px; } "
                "QPushButton:checked { background: rgba(255,179,0,89); }"));
            connect(chip, &QPushButton::clicked, this,
                [this, id] { answer(exercises::PickAnswer { id }); });
            chips->addWidget(chip);
        }
        callsColumn->addWidget(wrapped);
        column->addWidget(m_calls);
    }

    // The band lies over the top of the field: its texts let presses through to it, and what
    // reaches the band itself goes on to the answer layer below (forwardToAnswers). Only its
    // chips take presses of their own.
    for (QLabel* text : m_band->findChildren<QLabel*>())
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_band->installEventFilter(this);

    m_feedbackLine = new QWidget(this);
    m_feedbackLine->setObjectName(QStringLiteral("exercise-feedback-line"));
    m_feedbackLine->setAttribute(Qt::WA_StyledBackground);
    m_feedbackLine->setStyleSheet(QStringLiteral(
        "#exercise-feedback-line { background: rgba(0,0,0,128); border-radius: 14px; }"));
    auto* box = new QVBoxLayout(m_feedbackLine);
    box->setContentsMargins(14, 12, 14, 12);
    box->setSpacing(8);
    auto* textRow = new QHBoxLayout();
    // The dot sits 5 down, level with the middle of the text's first line.
    auto* dotColumn = new QVBoxLayout();
    dotColumn->setContentsMargins(0, 5, 0, 0);
    m_dot = new QWidget(m_feedbackLine);
    m_dot->setFixedSize(10, 10);
    dotColumn->addWidget(m_dot);
    dotColumn->addStretch(1);
    textRow->addLayout(dotColumn);
    textRow->addSpacing(10);
    m_feedback = stepLabel({}, 16, 400, QStringLiteral("white"), m_feedbackLine);
    m_feedback->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textRow->addWidget(m_feedback, 1);
    box->addLayout(textRow);
    auto* actions = new QHBoxLayout();
    m_ask = new QPushButton(ExerciseCopy::text("exercises.askCoach"), m_feedbackLine);
    // A text button: the theme's filled look is kept for "Next".
    m_ask->setProperty("buttonKind", QStringLiteral("text"));
    m_ask->setFlat(true);
    m_ask->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255,255,255,217); background: transparent; border: none; "
        "padding: 8px 4px; } QPushButton:disabled { color: rgba(255,255,255,90); }"));
    m_ask->setEnabled(false);
    connect(m_ask, &QPushButton::clicked, this, [this] {
        if (m_onAskCoach)
            m_onAskCoach();
    });
    actions->addWidget(m_ask);
    actions->addStretch(1);
    m_next = new QPushButton(
        ExerciseCopy::text(isLast(index, total) ? "exercises.finish" : "exercises.next"),
        m_feedbackLine);
    m_next->setProperty("buttonKind", QStringLiteral("filled"));
    m_next->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FFB300; color: #1A1A2E; border-radius: 16px; padding: 8px "
        "18px; font-weight: 600; }"));
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (m_onNext)
            m_onNext();
    });
    actions->addWidget(m_next);
    box->addLayout(actions);
    m_feedbackLine->setVisible(false);

    m_band->raise();
    m_feedbackLine->raise();
    m_board->setPhase(m_phase);
    placeOverlays();
    // The host sets the lead keyframe and the activity first; the view wakes after the frame.
    std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (const auto shown = alive.lock(); shown && *shown)
            wake();
    });
}

ExerciseStepView::~ExerciseStepView()
{
    *m_alive = false;
    m_hintTimer.cancel();
}

void ExerciseStepView::setLeadFrame(int64_t leadFrame)
{
    m_leadFrame = leadFrame;
    const int64_t question = m_step.exercise.seed.frame;
    const int64_t from = std::min(leadFrame, question);
    // Only before the question has opened on screen.
    if (m_phase != ExercisePhase::prompt || m_promptOpened || m_leadInStarted || from >= question)
        return;
    m_phase = ExercisePhase::leadIn;
    m_board->setPhase(m_phase);
    m_board->setLeadFrame(from);
    if (m_peek)
        m_peekRow->setVisible(false);
    // A chip pressed now would look picked while nothing is asked yet.
    if (m_calls)
        m_calls->setEnabled(false);
    wake();
}

void ExerciseStepView::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    m_board->setActive(active);
    wake();
}

void ExerciseStepView::setTurned(bool turned)
{
    m_board->setTurned(turned);
}

void ExerciseStepView::setOnAskCoach(std::function<void()> onAskCoach)
{
    m_onAskCoach = std::move(onAskCoach);
    m_ask->setEnabled(static_cast<bool>(m_onAskCoach));
}

void ExerciseStepView::setContextLine(const QString& line)
{
    m_context->setFullText(line);
    m_context->setVisible(!line.isEmpty());
}

QString ExerciseStepView::hintText() const
{
    return m_hint->text();
}

void ExerciseStepView::wake()
{
    if (!m_active)
        return;
    if (m_phase == ExercisePhase::leadIn)
        runLeadIn();
    else if (m_phase == ExercisePhase::prompt && !m_promptOpened)
        m_promptOpened = Scheduler::current().now();
}

void ExerciseStepView::enterPrompt()
{
    m_phase = ExercisePhase::prompt;
    // A lead-in cut short (the page left the screen) still asks at the question's moment.
    m_controller->poseAt(static_cast<int>(m_step.exercise.seed.frame));
    m_board->setPhase(m_phase);
    if (m_peek)
        m_peekRow->setVisible(true);
    if (m_calls)
        m_calls->setEnabled(true);
    wake();
}

void ExerciseStepView::runLeadIn()
{
    if (m_leadInStarted)
        return;
    m_leadInStarted = true;
    const int64_t question = m_step.exercise.seed.frame;
    const int64_t from = std::min(m_leadFrame, question);
    std::weak_ptr<bool> alive = m_alive;
    // After the frame, once the board is laid out.
    Scheduler::current().addPostFrameCallback([this, alive, from, question] {
        const auto shown = alive.lock();
        if (!shown || !*shown)
            return;
        playThrough(from, question - from, [this] {
            if (m_phase == ExercisePhase::leadIn)
                enterPrompt();
        });
    });
}

void ExerciseStepView::playThrough(int64_t from, int64_t count, std::function<void()> done)
{
    std::weak_ptr<bool> alive = m_alive;
    m_controller->playTransition(static_cast<int>(from), static_cast<int>(count))
        .then([alive, done = std::move(done)](Task<void>) {
            if (const auto shown = alive.lock(); shown && *shown)
                done();
        });
}

void ExerciseStepView::answer(exercises::ExerciseAnswer given)
{
    if (m_phase != ExercisePhase::prompt)
        return;
    const int64_t elapsed = m_promptOpened ? std::chrono::duration_cast<std::chrono::milliseconds>(
                                Scheduler::current().now() - *m_promptOpened)
                                                 .count()
                                           : 0;
    m_phase = ExercisePhase::answered;
    m_hintTimer.cancel();
    setHint({});
    setPeeking(false);
    if (m_peek)
        m_peekRow->setVisible(false);
    if (m_calls) {
        const auto* pick = std::get_if<exercises::PickAnswer>(&given);
        for (QPushButton* chip : m_calls->findChildren<QPushButton*>()) {
            chip->setChecked(pick && chip->property("callId").toString() == pick->id);
            chip->setEnabled(false);
        }
    }
    m_board->setAnswer(given);
    m_board->setPhase(m_phase);
    Task<exercises::ExerciseResult> scoring = m_onAnswer(given, elapsed);
    std::weak_ptr<bool> alive = m_alive;
    scoring.then([this, alive](Task<exercises::ExerciseResult> done) {
        const auto shown = alive.lock();
        if (!shown || !*shown)
            return;
        if (const std::exception_ptr error = done.error()) {
            // A check page cannot be swiped past: the player is told and can still go on.
            revealFailure(userErrorText(error));
            return;
        }
        const exercises::ExerciseResult result = done.result();
        // The coach's move plays, still zoomed in, before the reveal.
        const exercises::ExerciseSeed& seed = m_step.exercise.seed;
        const int64_t last = static_cast<int64_t>(m_step.item.keyframes.size()) - 1;
        const int64_t span
            = std::max<int64_t>(0, std::min(seed.frame + seed.span, last) - seed.frame);
        playThrough(seed.frame, span, [this, result] { reveal(result); });
    });
}

void ExerciseStepView::reveal(const exercises::ExerciseResult& result)
{
    m_phase = ExercisePhase::revealed;
    m_board->setOutcome(result.outcome);
    m_board->setPhase(m_phase);
    m_feedback->setText(ExerciseCopy::feedback(result, m_step.exercise, m_step.item.item.strategy));
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                             .arg(QString::fromLatin1(dotColour(result.outcome))));
    m_feedbackLine->setVisible(true);
    placeOverlays();
}

void ExerciseStepView::revealFailure(const QString& message)
{
    m_feedback->setText(message);
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                             .arg(QString::fromLatin1(dotColour(exercises::ExerciseOutcome::off))));
    m_feedbackLine->setVisible(true);
    placeOverlays();
}

void ExerciseStepView::setPeeking(bool peeking)
{
    if (m_peeking == peeking)
        return;
    m_peeking = peeking;
    m_board->setPeeking(peeking);
}

bool ExerciseStepView::forwardToAnswers(QEvent* event)
{
    ExerciseInputLayer* layer = m_board->inputLayer();
    if (!layer)
        return false;
    QEvent::Type type = event->type();
    switch (type) {
    case QEvent::MouseButtonDblClick:
        type = QEvent::MouseButtonPress;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    QMouseEvent forwarded(type, layer->mapFromGlobal(mouse->globalPosition()),
        mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
    QApplication::sendEvent(layer, &forwarded);
    return true;
}

bool ExerciseStepView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_band) {
        // A part of the band shown or hidden (the whole-field chip when the question opens,
        // the hint) changes its height: the band is placed again, never squeezed.
        if (event->type() == QEvent::LayoutRequest)
            placeOverlays();
        return forwardToAnswers(event) || QWidget::eventFilter(watched, event);
    }
    if (watched == m_peek) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (m_phase == ExercisePhase::prompt)
                setPeeking(true);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::Leave:
            setPeeking(false);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExerciseStepView::showHint()
{
    m_hintTimer.cancel();
    setHint(ExerciseCopy::text("exercises.startFromMarker"));
    std::weak_ptr<bool> alive = m_alive;
    m_hintTimer = Scheduler::current().singleShot(std::chrono::milliseconds(2000), [this, alive] {
        if (const auto shown = alive.lock(); shown && *shown)
            setHint({});
    });
}

void ExerciseStepView::setHint(const QString& hint)
{
    if (m_hint->text() == hint)
        return;
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
    placeOverlays();
}

void ExerciseStepView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
}

void ExerciseStepView::placeOverlays()
{
    m_board->setGeometry(rect());
    // As tall as its wrapped question at this width, as the feedback line below.
    const int band = m_band->hasHeightForWidth() ? m_band->heightForWidth(width())
                                                 : m_band->sizeHint().height();
    m_band->setGeometry(0, 0, width(), band);
    if (m_feedbackLine->isVisible()) {
        const int bottom = height() < 500 ? 12 : 24;
        const int w = std::max(0, width() - 32);
        // As tall as its wrapped text at this width: the size hint guesses another width.
        const int h = m_feedbackLine->hasHeightForWidth() ? m_feedbackLine->heightForWidth(w)
                                                          : m_feedbackLine->sizeHint().height();
        m_feedbackLine->setGeometry(16, height() - bottom - h, w, h);
    }
}

} // namespace velmora

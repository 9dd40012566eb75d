/*
 * Shows a plan's exercise session as one exchangeable body widget under a floating close button.
 * The session itself lives in exerciseSessionProvider, keyed by the plan id: start, next and the
 * answer callback call its notifier, and rebuild turns the watched state into one of four bodies,
 * which show puts in place. The constructor builds a first body and leaves the planning to a
 * callback after the frame. m_content, m_shownStep and m_againOffered record what is on screen, so
 * a rebuild that would show the same thing keeps the body it has.
 */
#include "presentation/screens/team/exercises/exercise_session_screen.h"
#include "presentation/routing/leave_keys.h"

#include "presentation/painting/study_board_layout.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/gamification/achievement_widgets.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"
#include "presentation/widgets/team/exercises/exercise_summary_page.h"

#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "i18n/locale_settings.h"
#include "i18n/text_value.h"

#include "core/async/scheduler.h"
#include "core/state/provider_container.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Holds the step view in the board's box, centred: wider than 16:9 the screen's dark surface
// shows at both sides.
class BoardBox final : public QWidget {
public:
    explicit BoardBox(QWidget* parent)
        : QWidget(parent)
    {
    }
    void hold(QWidget* board)
    {
        m_board = board;
        board->setParent(this);
        board->show();
        place();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    void place()
    {
        // A resize can arrive before hold, and the pointer turns null by itself if the board is
        // destroyed first.
        if (!m_board)
            return;
        // Only the horizontal position is centred; the board stays at the top. In a box 1000 wide,
        // a board 800 wide starts at x = 100.
        const QSize size = StudyBoardLayout::boardSize(QSizeF(this->size())).toSize();
        m_board->setGeometry(QRect(QPoint((width() - size.width()) / 2, 0), size));
    }
    QPointer<QWidget> m_board;
};

} // namespace

ExerciseSessionSource ExerciseSessionScreen::sourceFrom(const std::optional<QString>& text)
{
    // An empty optional equals neither string, so a missing source falls through to home like an
    // unknown one.
    if (text == QStringLiteral("studyCheck"))
        return ExerciseSessionSource::studyCheck;
    if (text == QStringLiteral("planDetail"))
        return ExerciseSessionSource::planDetail;
    return ExerciseSessionSource::home;
}

ExerciseSessionScreen::ExerciseSessionScreen(state::ProviderContainer& container,
    routing::AppRouter& router, QString planId, ExerciseSessionSource source, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_planId(std::move(planId))
    , m_source(source)
{
    setAccessibleName(QStringLiteral("exercise-session"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // The button is a child of the screen but not in the layout, so it keeps its place at (4, 4)
    // while the bodies fill the whole area beneath it.
    auto* close = new QToolButton(this);
    close->setIcon(iconOfGlyph(ShellIcons::close, Qt::white, 24));
    close->setIconSize(QSize(24, 24));
    close->setToolTip(ExerciseCopy::text("general.close"));
    close->setAccessibleName(ExerciseCopy::text("general.close"));
    close->setStyleSheet(QStringLiteral("border: none;"));
    close->setFixedSize(36, 36);
    close->move(4, 4);
    connect(close, &QToolButton::clicked, this, [this] { exit(); });
    routing::markBackControl(close);
    m_close = close;
    // Has to come after m_close is set, because show raises the button above each new body.
    rebuildNow();
    QPointer<ExerciseSessionScreen> self(this);
    // Planning waits for the frame, so the ring built above can appear first. The guarded pointer
    // covers a screen destroyed before the callback runs.
    Scheduler::current().addPostFrameCallback([self] {
        if (self)
            self->start();
    });
}

// Used for the first planning and again by the summary's "Again" button, with the same plan and
// source both times.
void ExerciseSessionScreen::start()
{
    Task<void> planning = container().notifier(exerciseSessionProvider(m_planId))->start(m_source);
    // A failed planning leaves the ring showing and close still leaves: the failure is seen
    // here, not reported as unhandled.
    planning.then([](const Task<void>& done) { (void)done.error(); });
}

void ExerciseSessionScreen::next()
{
    Task<void> moving = container().notifier(exerciseSessionProvider(m_planId))->next();
    QPointer<ExerciseSessionScreen> self(this);
    // The move may end after the screen is gone, hence the guarded pointer. The state is read once
    // the move has ended, so celebrations come up only when that step was the last one.
    moving.then([self](const Task<void>& done) {
        (void)done.error();
        if (self && self->container().read(exerciseSessionProvider(self->m_planId)).isFinished())
            gamification::AchievementCelebrationMixin::showPendingCelebrations(*self);
    });
}

void ExerciseSessionScreen::exit()
{
    leaveScreen(m_router);
}

void ExerciseSessionScreen::show(QWidget* body, Content content)
{
    // The old body is hidden at once, so that two bodies never share the layout visibly, but
    // deleted later: the click that led here may come from a button inside it.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_content = content;
    layout()->addWidget(body);
    body->show();
    // A new sibling is stacked on top, so without this the body would cover the close button.
    m_close->raise();
}

void ExerciseSessionScreen::rebuild()
{
    // The subscriptions are made anew on each build. All three watches stand before the first
    // return, so a change in any of them leads back here whichever body is showing.
    clearWatches();
    const ExerciseSessionState state = watch(exerciseSessionProvider(m_planId));
    const auto due = watch(exercisesDueProvider(m_planId));
    // Without a value for the due exercises nothing is offered; a count of 0 gives false, 1 or
    // more gives true.
    const bool offerAgain = due.hasValue() && due.value()->count >= 1;
    const bool turned = watch(studyViewTurnedProvider);
    if (!state.started) {
        // Also where planning failed: the ring stays, and the close button still leaves.
        if (m_content != Content::loading || !m_body) {
            auto* loading = new QWidget(this);
            loading->setAccessibleName(QStringLiteral("loading"));
            auto* centre = new QVBoxLayout(loading);
            centre->addWidget(new BusyRing(36, 2, loading), 0, Qt::AlignCenter);
            show(loading, Content::loading);
        }
        return;
    }
    // Tested before isFinished, so a started session without steps gets this message and not a
    // summary.
    if (state.steps.empty()) {
        if (m_content == Content::empty)
            return;
        auto* empty = new QWidget(this);
        auto* column = new QVBoxLayout(empty);
        column->addStretch(1);
        auto* icon = new IconLabel(rounded(ShellIcons::sports), 48, empty);
        icon->setColor(QColor(255, 255, 255, 153));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(12);
        auto* text = new QLabel(ExerciseCopy::text("exercises.nothingToAsk"), empty);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: white; font-size: 16px;"));
        column->addWidget(text);
        column->addSpacing(16);
        auto* back = new QPushButton(ExerciseCopy::text("study.backToHome"), empty);
        back->setProperty("buttonKind", QStringLiteral("tonal"));
        connect(back, &QPushButton::clicked, this, [this] { exit(); });
        column->addWidget(back, 0, Qt::AlignHCenter);
        column->addStretch(1);
        show(empty, Content::empty);
        m_shownStep.reset();
        return;
    }
    if (state.isFinished()) {
        // The due count can change while the summary is up; the page is then built again, with or
        // without its "Again" button.
        if (m_content == Content::summary && m_againOffered == offerAgain)
            return;
        m_againOffered = offerAgain;
        std::function<void()> again;
        if (offerAgain)
            again = [this] { start(); };
        show(new ExerciseSummaryPage(
                 state.results, state.nextDue, [this] { exit(); }, std::move(again), this),
            Content::summary);
        m_shownStep.reset();
        return;
    }
    // current() is dereferenced untested: the returns above leave only a started, unfinished
    // session with steps.
    const ExerciseStep& step = *state.current();
    // The index is part of the key, so an exercise that comes up a second time gets a fresh view:
    // seed "abc" gives "abc#0" at the start and "abc#4" at index 4.
    const QString id = step.exercise.seed.id() + QStringLiteral("#%1").arg(state.index);
    // Keeping the view matters because other state changes also lead here, and a new view would
    // lose what the current one holds. m_content is compared too, since the loading body leaves
    // m_shownStep as it was.
    if (m_content == Content::step && m_shownStep == id) {
        // The same step: only the view's turn follows.
        if (auto* shown = m_body->findChild<ExerciseStepView*>())
            shown->setTurned(turned);
        return;
    }
    m_shownStep = id;
    const QString planId = m_planId;
    // The answer callback captures the container and a copy of the plan id instead of the screen,
    // so it depends only on the container outliving the view.
    state::ProviderContainer* held = &container();
    auto* view = new ExerciseStepView(
        step, state.index, static_cast<int64_t>(state.steps.size()),
        [held, planId](exercises::ExerciseAnswer answer, int64_t ms) {
            return held->notifier(exerciseSessionProvider(planId))->answer(answer, ms);
        },
        [this] { next(); }, this);
    view->setLeadFrame(state.leadFrameFor(state.index));
    view->setTurned(turned);
    view->setOnAskCoach(askCoachAboutPlay(
        this, container(), m_router, step.item.item.teamStrategy.id(), step.exercise.seed.frame));
    // The box takes over as the view's parent and becomes m_body, which is why the turn above
    // looks for the view with findChild.
    auto* box = new BoardBox(this);
    box->hold(view);
    show(box, Content::step);
}

void ExerciseSessionScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFF1A1A2E));
}

void ExerciseSessionScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("exercise-session"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router,
            QWidget* parent) -> QWidget* {
            const QString planId = arguments.value(QStringLiteral("planId")).toString();
            // An absent source is passed on as an empty optional and ends as home.
            const QVariant source = arguments.value(QStringLiteral("source"));
            return new ExerciseSessionScreen(router.container(), router, planId,
                sourceFrom(source.isValid() ? std::optional(source.toString()) : std::nullopt),
                parent);
        });
}

} // namespace velmora

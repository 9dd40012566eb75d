// The "quiz" group: the exercise session screen loading, its planning failed, with nothing to
// ask, a spot picked among candidates, a tap on the field, a run being drawn from the lit player
// (with its hint), the calls of a fork offered as chips, a right answer revealed, and the summary
// without and with "Again".
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/timeline_branch.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_plan_study_repository.h"
#include "domain/services/exercises/exercise_fixtures.h"
#include "domain/services/exercises/exercise_generator.h"
#include "domain/services/exercises/review_schedule.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/branch_node.h"
#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/study_inputs.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/team/exercises/exercise_session_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>
#include <optional>

namespace velmora {
using namespace velmora::exercises;

namespace quiz_shots {

// One id ties a scene together: the plan given by the provider, the saved progress and memory, the
// route and the key of the session provider all use it, so they must change together.
const QString planId = QStringLiteral("plan-quiz");

// The remote side of a study with nothing in it: writes finish at once and fetches give empty
// arrays, so whatever a scene needs to be on record has to be put into the local stores by
// runQuizGroup.
class SceneBackend final : public StudyBackend {
public:
    Task<void> upsertPlanProgress(Json) override { co_return; }
    Task<Json> fetchTeamPlanProgress(QString) override { co_return Json::array(); }
    Task<Json> fetchTeamPlanReadiness(QString) override { co_return Json::array(); }
    Task<void> insertExerciseResult(Json) override { co_return; }
    // There is no co_return here, so this is an ordinary function and the exception leaves the
    // call itself instead of travelling in the returned task. The scenes get their play from the
    // seeds override, not from here.
    Task<Strategy> obtainPlay(TeamStrategy) override
    {
        throw std::runtime_error("not in this scene");
    }
};

// Serves a one-play team list that is ready at once, so no scene has to wait for it.
class ScenePlays final : public TeamStrategies {
public:
    explicit ScenePlays(TeamStrategy play)
        : m_play(std::move(play))
    {
    }
    Task<std::vector<TeamStrategy>> build() override
    {
        return Task<std::vector<TeamStrategy>>::ready({ m_play });
    }

private:
    TeamStrategy m_play;
};

// Answers with an empty optional: the user has no current team, though the plan and the play carry
// a team id. The role is overridden separately in runQuizGroup.
class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready({}); }
};

// A back-row move: the player "a" (number 9) runs through the line over four keyframes.
testing::PlayBuilder scenePlay()
{
    using namespace exercises::testing;
    PlayBuilder b;
    b.player("z1", blue).player("z2", blue).player("z3", blue).player("a", red, "9", "9");
    b.player("r1", red).player("r2", red);
    // The three blue players stand at x 50, so "a" crosses their line between the second keyframe
    // (42.5) and the third (52.5). With y going 30, 32, 34, 36, the straight line between those
    // two meets x 50 at y 33.5, between z1 at 20 and z2 at 35. The others keep their spots in all
    // four frames, which leaves "a" as the only one with a movement to ask about.
    const double xs[] = { 40, 42.5, 52.5, 58 };
    for (std::size_t i = 0; i < 4; ++i) {
        b.frame();
        b.at("z1", 50, 20).at("z2", 50, 35).at("z3", 50, 50);
        b.at("a", xs[i], 30 + 2.0 * i).at("r1", 38, 42).at("r2", 36, 52);
    }
    return b;
}

// The fork of the calls scene: at the second keyframe the coach's play goes on or loops round.
const QString loopCall = QStringLiteral("call_loop");

// The fork is described twice and both must agree: here by the id of its keyframe, "f1", and in
// sceneStrategy by the index 1. Both use loopCall as the id and hang the branch on the main line.
BranchNodeMap sceneForks()
{
    BranchNodeMap nodes;
    nodes.set(BranchNode::mainId, BranchNode::root());
    nodes.set(loopCall,
        BranchNode({ .id = loopCall,
            .name = QStringLiteral("Loop round"),
            .parentBranchId = BranchNode::mainId,
            .branchPointFrameId = QStringLiteral("f1") }));
    return nodes;
}

// Without a fork the play comes back as built; with one, a copy carries the branch map. Only the
// calls scene asks for the fork.
Strategy sceneStrategy(bool forked)
{
    const Strategy play = scenePlay().play(); // a rugby play
    if (!forked)
        return play;
    TimelineBranchMap branches;
    branches.set(loopCall,
        TimelineBranch({ .id = loopCall,
            .name = QStringLiteral("Loop round"),
            .parentBranchId = BranchNode::mainId,
            .branchPoint = 1 }));
    return play.copyWith({ .branches = branches });
}

// Sends a single mouse event, not a whole click: a tap takes a press and a release, a stroke has
// moves between them. The buttons argument is what is still held after the event, so it is the
// left button for press and move and none for a release. The point is in the target's own
// coordinates. sendEvent delivers before it returns, so the event can live on the stack.
void click(QWidget* target, QPointF at, QEvent::Type type, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Gives the first visible descendant of the wanted type, or null; the root itself is not looked
// at. A step that has been replaced can still be among the children for a while, and the
// visibility test passes over it once it is hidden.
template<typename W> W* findIn(QWidget& root)
{
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<W*>(widget); found && found->isVisible())
            return found; // a replaced step goes later
    return nullptr;
}

// Each scene gets its own scheduler, folder, container and window, while the engine is shared. The
// order matters: overrides first, then the container, then the local stores filled and waited for,
// and only then the window and the route, so that the screen finds its data when it first reads.
// After that the scene is played by mouse events and written out. The first shot that can't be
// written ends the group with 1; otherwise the result is 0.
int runQuizGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is shared by the whole process and may have been filled before this group runs,
    // so the activities are registered only while it is empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Screen factories are shared too: clear first, then register, or the route just added would
    // be wiped again.
    routing::AppRouter::clearScreenFactoriesForTesting();
    ExerciseSessionScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x09'));
    const char* names[] = { "quiz-loading", "quiz-failed", "quiz-empty", "check-ghost", "check-tap",
        "check-stroke", "check-stroke-hint", "check-calls", "check-peek", "check-right",
        "check-close", "check-off", "quiz-summary", "quiz-summary-again" };
    int run = 0;
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // The counter gives each scene its own folder: quiz-loading gets quiz-0 and
        // quiz-summary-again, the fourteenth name, gets quiz-13.
        const QString safe = folder + QStringLiteral("/quiz-%1").arg(run++);
        QDir().mkpath(safe);
        // Declared ahead of the container and the window, so these two are destroyed first and
        // their teardown still has a current scheduler.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Two ids are matched further down: "s1" leads to the shared play, while the uid "u1" is
        // the key under which progress, memory and seeds refer to this item.
        TrainingPlanItem item(TrainingPlanItem::Fields {
            .teamStrategyId = QStringLiteral("s1"), .order = 0, .uid = QStringLiteral("u1") });
        // In the empty scene the plan is in the list but only a draft; in the failed scene the
        // list itself is empty.
        const bool draft = scene == QStringLiteral("quiz-empty");
        const TrainingPlan plan(TrainingPlan::Fields { .id = planId,
            .teamId = QStringLiteral("team-1"),
            .name = QStringLiteral("Saturday"),
            .items = { item },
            .status = draft ? TrainingPlanStatus::draft : TrainingPlanStatus::published });
        const TeamStrategy shared(TeamStrategy::Fields {
            .id = QStringLiteral("s1"), .teamId = QStringLiteral("team-1") });
        const bool loading = scene == QStringLiteral("quiz-loading");
        // The plan gone from the team: its planning fails and the ring stays.
        const bool gone = scene == QStringLiteral("quiz-failed");
        std::vector<state::Override> overrides;
        overrides.push_back(trainingPlansProvider.overrideWith([plan, loading, gone](state::Ref&) {
            if (loading)
                return Completer<std::vector<TrainingPlan>>().task(); // never answers
            return Task<std::vector<TrainingPlan>>::ready(
                gone ? std::vector<TrainingPlan> {} : std::vector<TrainingPlan> { plan });
        }));
        overrides.push_back(teamStrategiesProvider.overrideWith(
            [shared] { return std::make_shared<ScenePlays>(shared); }));
        overrides.push_back(studyBackendProvider.overrideWithValue(
            std::shared_ptr<StudyBackend>(std::make_shared<SceneBackend>())));
        overrides.push_back(
            currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u"))));
        overrides.push_back(myTeamRoleProvider.overrideWithValue(TeamRole::player));
        overrides.push_back(
            currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
        const bool calls = scene == QStringLiteral("check-calls");
        overrides.push_back(exerciseSeedsProvider.overrideWith(
            [calls](state::Ref& ref,
                const std::pair<QString, int64_t>& key) -> Task<ExerciseSeedRecord> {
                // The real plan study is awaited first, so a plan that is loading or gone shows
                // through here as well. The key comes by reference and is not touched after the
                // co_await; keep it so, or copy it. The calls flag is read after the wait and
                // lives in the lambda object, which must therefore outlive the task.
                Task<PlanStudy> loadingStudy = ref.watchFuture(planStudyProvider(key.first));
                const PlanStudy study = co_await loadingStudy;
                // Throws when the study has no entry, where an index in brackets would read past
                // the end.
                const PlanStudyEntry& entry = study.entries.at(0);
                // The frames come from this builder and the play from a second one inside
                // sceneStrategy. They fit together because scenePlay takes no input and builds the
                // same thing each time.
                const testing::PlayBuilder b = scenePlay();
                const Strategy play = sceneStrategy(calls);
                const StudyItem studied { QStringLiteral("main"), {}, entry.item, play,
                    entry.teamStrategy };
                // The forks are passed only in the calls scene; elsewhere the map is empty. "u1"
                // must be the uid of the plan item, and "a" is the one player asked about, as the
                // only one who moves.
                std::vector<ExerciseSeed> seeds = eligibleSeeds(testing::wholeBoard,
                    calls ? sceneForks() : BranchNodeMap(), QStringLiteral("u1"), b.frames(),
                    QStringLiteral("main"), play, { QStringLiteral("a") });
                // The calls scene asks the call alone.
                if (calls)
                    std::erase_if(seeds,
                        [](const ExerciseSeed& s) { return s.kind != ExerciseKind::branchCall; });
                co_return ExerciseSeedRecord { testing::wholeBoard, studied, b.frames(), seeds };
            }));
        const BoxOpener opener(engine, safe, cipher);
        overrides.push_back(
            boxOpenerProvider.overrideWithValue(std::make_shared<const BoxOpener>(opener)));
        state::ProviderContainer container(std::move(overrides));
        // Startup is reported as done with the same opener that the provider hands out. Draining
        // the microtasks lets whatever waits on the signal run before the repositories are read.
        container.read(appStartupSignalProvider)->complete(opener);
        drainMicrotasks();
        const auto progressStore = container.read(localPlanStudyRepositoryProvider);
        // Runs the virtual scheduler until the task is ready, for 200 rounds at most, so a task
        // that never ends can't hang the group. It returns nothing, so the caller isn't told which
        // of the two happened.
        const auto waitFor = [&](const Task<void>& task) {
            for (int i = 0; i < 200 && !task.isReady(); ++i)
                shots::settleScene(scheduler, 1);
        };
        waitFor(progressStore->initialize());
        // The engine keeps its boxes across scenes: each scene starts from no answers.
        const auto memories = container.read(localExerciseMemoryRepositoryProvider);
        waitFor(memories->initialize());
        waitFor(memories->clearAll());
        // Marks "u1", the only item of the plan, as completed before the screen opens.
        Task<void> saving
            = progressStore->saveProgress(PlanStudyProgress(PlanStudyProgress::Fields {
                .planId = planId, .completedStrategyIds = { QStringLiteral("u1") } }));
        waitFor(saving);
        const bool stroke = scene.startsWith(QStringLiteral("check-stroke"));
        // A close answer needs a free tap: a wrong choice of a recognition question is off.
        if (scene == QStringLiteral("check-tap") || scene == QStringLiteral("check-close")
            || scene == QStringLiteral("quiz-summary-again") || stroke) {
            // The spot has climbed a box: asked as a free tap, and still due after the sitting;
            // at box 3 the run is asked instead.
            const auto memoryStore = container.read(localExerciseMemoryRepositoryProvider);
            waitFor(memoryStore->initialize());
            // 3600'000'000 microseconds are one hour, so the memory is already due when the
            // session is planned.
            const DateTime due = DateTime::now().addMicroseconds(-3600'000'000LL);
            Task<void> keeping
                = memoryStore->save(ExerciseMemory(ExerciseMemory::Fields { .planId = planId,
                    .teamId = QStringLiteral("team-1"),
                    .itemKey = QStringLiteral("u1"),
                    .kind = wireKey(scene == QStringLiteral("quiz-summary-again")
                            ? ExerciseKind::nextPath
                            : ExerciseKind::nextPosition),
                    .box = stroke ? 3 : 1,
                    .dueAt = due }));
            waitFor(keeping);
        }
        // The window outlives the router, which is declared after it and so destroyed before it;
        // the teardown at the end of the loop deals with that.
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        // Gives "/exercises/plan-quiz?from=home".
        router.go(QStringLiteral("/exercises/") + planId + QStringLiteral("?from=home"));
        shots::settleScene(scheduler, 12);
        // The answer layer comes once the lead-in has played and the zoom has settled.
        const auto answerLayer = [&](ExerciseStepView* view) -> QWidget* {
            for (int i = 0; i < 600 && view && !view->board()->inputLayer(); ++i)
                shots::settleScene(scheduler, 1);
            return view ? view->board()->inputLayer() : nullptr;
        };
        // Unlike answerLayer this reads the view without a test, so it must not be null.
        const auto untilRevealed = [&](ExerciseStepView* view) {
            for (int i = 0; i < 600 && view->phase() != ExercisePhase::revealed; ++i)
                shots::settleScene(scheduler, 1);
            // The revealed board zooms back out to the whole view.
            shots::settleScene(scheduler, 30);
        };
        // Answers the question on screen with real mouse events, reading the truth from the
        // session. It gives false when no step or no answer layer is there; true only says that
        // the step was reached, not how the answer was judged. offBy matters only for a wrong
        // answer to a recall question.
        const auto answerStep = [&](bool right, double offBy = 0.2) {
            auto* view = findIn<ExerciseStepView>(window);
            if (!view)
                return false;
            ExerciseBoard* board = view->board();
            QWidget* layer = answerLayer(view);
            if (!layer)
                return false;
            const ExerciseSessionState now = container.read(exerciseSessionProvider(planId));
            const ExerciseSeed& seed = now.current()->exercise.seed;
            if (const auto* spot = std::get_if<PositionTruth>(&seed.truth)) {
                Position at = spot->position;
                if (!right || now.current()->exercise.level == ExerciseLevel::recognition) {
                    // A recognition answer has to land on an offered choice. For a right answer
                    // the equal choice is taken; for a wrong one each differing choice overwrites
                    // the one before, so the last of them wins.
                    for (const Position& choice : now.current()->exercise.choices)
                        if (right == (choice == spot->position))
                            at = choice;
                    // The shift goes on both axes: 0.02 lands about 0.028 from where it started,
                    // the default 0.2 about 0.28.
                    if (!right && now.current()->exercise.level == ExerciseLevel::recall)
                        at = Position(at.x() + offBy, at.y() + offBy);
                }
                click(layer, board->toWidget(at), QEvent::MouseButtonPress, Qt::LeftButton);
                click(layer, board->toWidget(at), QEvent::MouseButtonRelease, Qt::NoButton);
            } else if (const auto* runTruth = std::get_if<PathTruth>(&seed.truth)) {
                // Copied because a wrong run changes its end. Only the last point moves, say from
                // (0.6, 0.4) to (0.5, 0.65), so the stroke still starts where the true run does.
                std::vector<Position> points = runTruth->points;
                if (!right)
                    points.back() = Position(points.back().x() - 0.1, points.back().y() + 0.25);
                click(layer, board->toWidget(points.front()), QEvent::MouseButtonPress,
                    Qt::LeftButton);
                for (const Position& p : points)
                    click(layer, board->toWidget(p), QEvent::MouseMove, Qt::LeftButton);
                click(layer, board->toWidget(points.back()), QEvent::MouseButtonRelease,
                    Qt::NoButton);
            }
            shots::settleScene(scheduler, 8);
            untilRevealed(view);
            return true;
        };
        const auto pressNext = [&] {
            // The button is found by its visible text, so a new label on the screen has to be
            // followed here. The loop stops after the click, since the click may replace the very
            // buttons it is walking over. With no such button nothing is pressed and only time
            // passes.
            for (QPushButton* b : window.findChildren<QPushButton*>())
                if (b->isVisible()
                    && (b->text() == QStringLiteral("Next")
                        || b->text() == QStringLiteral("Finish"))) {
                    b->click();
                    break;
                }
            shots::settleScene(scheduler, 12);
        };
        // Empty once the session has no current question, which is what ends the answering loops
        // below.
        const auto stepKind = [&]() -> std::optional<ExerciseKind> {
            const ExerciseSessionState now = container.read(exerciseSessionProvider(planId));
            if (!now.current())
                return std::nullopt;
            return now.current()->exercise.seed.kind;
        };
        if (scene == QStringLiteral("check-ghost") || scene == QStringLiteral("check-tap")
            || scene == QStringLiteral("check-calls")) {
            // The question as asked: after its lead-in, zoomed in.
            answerLayer(findIn<ExerciseStepView>(window));
        } else if (scene.startsWith(QStringLiteral("check-stroke"))) {
            // Past the spot questions to the run.
            for (int i = 0; i < 4 && stepKind() && *stepKind() != ExerciseKind::nextPath; ++i) {
                // Each round answers rightly and then moves on, at most four times, stopping early
                // when the run comes up or the session ends.
                answerStep(true);
                pressNext();
            }
            // Looked up anew, since the rounds above have replaced the step. If the session has
            // ended, stepKind is empty and equals no kind, so nothing is drawn and the shot is
            // taken as it is.
            auto* view = findIn<ExerciseStepView>(window);
            QWidget* layer = answerLayer(view);
            if (view && layer && stepKind() == ExerciseKind::nextPath) {
                ExerciseBoard* board = view->board();
                // The seed is copied, so the points below can go on referring to it whatever
                // becomes of the state it was read from.
                const ExerciseSeed seed
                    = container.read(exerciseSessionProvider(planId)).current()->exercise.seed;
                const auto& points = std::get<PathTruth>(seed.truth).points;
                if (scene == QStringLiteral("check-stroke-hint")) {
                    // A run drawn away from the lit player.
                    const QPointF away = board->toWidget(Position(0.8, 0.8));
                    // A complete stroke with its release. The steps are in widget pixels, added to
                    // a start converted from board coordinates.
                    click(layer, away, QEvent::MouseButtonPress, Qt::LeftButton);
                    click(layer, away + QPointF(30, -20), QEvent::MouseMove, Qt::LeftButton);
                    click(layer, away + QPointF(60, -30), QEvent::MouseButtonRelease, Qt::NoButton);
                } else {
                    // This stroke gets no release, so the shot catches it while it is still being
                    // drawn.
                    click(layer, board->toWidget(points.front()), QEvent::MouseButtonPress,
                        Qt::LeftButton);
                    // The middle of the run, pushed 0.03 in y to give the stroke a bend: ends at
                    // (0.4, 0.3) and (0.58, 0.36) give (0.49, 0.36).
                    const Position mid((points.front().x() + points.back().x()) / 2,
                        (points.front().y() + points.back().y()) / 2 + 0.03);
                    click(layer, board->toWidget(mid), QEvent::MouseMove, Qt::LeftButton);
                }
                shots::settleFrames(scheduler, 4);
            }
        } else if (calls) {
            // The question waits for a pick among the chips once the lead-in has played.
            auto* view = findIn<ExerciseStepView>(window);
            for (int i = 0; i < 600 && view && view->phase() != ExercisePhase::prompt; ++i)
                shots::settleScene(scheduler, 1);
            shots::settleScene(scheduler, 4);
        } else if (scene == QStringLiteral("check-right")) {
            answerStep(true);
        } else if (scene == QStringLiteral("check-off")) {
            answerStep(false);
        } else if (scene == QStringLiteral("check-close")) {
            // The small shift counts only because this scene stored a memory that makes the
            // question a free tap; among offered choices offBy would be ignored.
            answerStep(false, 0.02);
        } else if (scene == QStringLiteral("check-peek")) {
            // The whole-field chip held down.
            auto* view = findIn<ExerciseStepView>(window);
            answerLayer(view);
            if (view && view->peekChip()) {
                // Pressed and never released, so the board is still in its peek state when the
                // shot is taken.
                click(view->peekChip(), QPointF(8, 8), QEvent::MouseButtonPress, Qt::LeftButton);
                shots::settleScene(scheduler, 40);
            }
        } else if (scene.startsWith(QStringLiteral("quiz-summary"))) {
            for (int i = 0; i < 8 && stepKind(); ++i) {
                // Even rounds are right and odd ones wrong, so the summary has both to show. Eight
                // rounds are the limit; normally the loop ends when no question is left.
                answerStep(i % 2 == 0);
                pressNext();
            }
            shots::settleScene(scheduler, 12);
        }
        if (!shots::writeShot(window, out, scene))
            return 1;
        // takeCentralWidget passes ownership to the caller, hence the delete. It must happen here:
        // the router is destroyed before the window, so a navigator left inside would outlive the
        // router it came from. The frames after it let the remaining cleanup run under this
        // scene's scheduler.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace quiz_shots

VELMORA_SHOT_GROUP("quiz", quiz_shots::runQuizGroup);

} // namespace velmora

// The "study" group: a team plan's overview (to study and finished), its feed pages (a play card,
// one with notes, a section, a free step, the gate closed, open and for a coach), a question of
// the check and the summary; the card turned and its ask-the-coach sheet; the player's study card
// with the next sessions, and the coach's players list (with and without the positions nudge).
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "core/state/state.h"
#include "data/models/team/team_strategy_models.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_strategies.h"
#include "data/providers/team/team_strategy_display_cache.h"
#include "data/providers/team/training_plans_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "data/repositories/team/local_plan_study_repository.h"
#include "domain/services/exercises/exercise_fixtures.h"
#include "domain/services/exercises/exercise_generator.h"
#include "presentation/providers/team/exercises/exercise_seed_providers.h"
#include "presentation/providers/team/study/plan_study_providers.h"
#include "presentation/providers/team/study/study_inputs.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/team/study/plan_study_screen.h"
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_step_view.h"
#include "presentation/widgets/team/study/plan_readiness_section.h"
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "presentation/widgets/team/study/study_feed_card.h"

#include "shot_groups.h"
#include "shot_settle.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QVBoxLayout>

namespace velmora {
using namespace velmora::exercises;

namespace study_shots {

// One id joins the scene plan, its saved progress, the readiness section and both routes opened
// below. Change it here only, or the screens would look for a plan that the providers do not hold.
const QString planId = QStringLiteral("plan-study");

// The one play behind the group: namedPlay() turns it into a team play for the cards, and the
// exercise seeds override cuts its questions from it. Six players stand over four frames, and only
// "a" moves.
testing::PlayBuilder scenePlay()
{
    using namespace exercises::testing;
    PlayBuilder b;
    // Player "a" is the one that other parts of the group lean on: its "9" is what the notes scene
    // overrides as the user's position code, and its id is passed to eligibleSeeds().
    b.player("z1", blue).player("z2", blue).player("z3", blue).player("a", red, "9", "9");
    b.player("r1", red).player("r2", red);
    // The x of "a" in each frame, so the array needs one value for each pass of the loop. With y
    // rising by 2 a frame, "a" goes (40, 30), (42.5, 32), (52.5, 34), (58, 36).
    const double xs[] = { 40, 42.5, 52.5, 58 };
    for (std::size_t i = 0; i < 4; ++i) {
        b.frame();
        b.at("z1", 50, 20).at("z2", 50, 35).at("z3", 50, 50);
        b.at("a", xs[i], 30 + 2.0 * i).at("r1", 38, 42).at("r2", 36, 52);
    }
    return b;
}

// The play with its keyframes on the main line, so the card's board shows the players moving.
Strategy namedPlay(const QString& name)
{
    const testing::PlayBuilder b = scenePlay();
    std::vector<TimelineFrame> frames;
    // Each frame is built anew with its number, its object states and the branch id; any other
    // field of the frame takes its default. The branch id must be the "main" that the study items
    // use as well.
    for (const FrameData& frame : b.frames())
        frames.push_back(TimelineFrame(TimelineFrame::Fields { .frameNumber = frame.frameNumber(),
            .objectStates = Shared<ObjectStateMap>(frame.objectStates()),
            .branchId = QStringLiteral("main") }));
    // The play keeps its other fields; only the name and the frames are replaced.
    return b.play().copyWith({ .name = name, .frames = std::move(frames) });
}

// Stands in for the server: the writes finish at once and keep nothing, and the reads give the
// same rows whatever plan is asked for. What a scene shows as the user's own progress therefore
// comes from the local store filled in runStudyGroup(), not from here.
class SceneBackend final : public StudyBackend {
public:
    Task<void> upsertPlanProgress(Json) override { co_return; }
    Task<Json> fetchTeamPlanProgress(QString) override
    {
        // The rows cover different cases for the readiness section. p1 has no row at all, p2 is
        // halfway with 2 of 4, p3 has gone through 4 of 4 but is still "viewed", and p4 and p5 are
        // "completed". The ids must match those in sceneMembers().
        co_return Json::parse(R"([
            {"user_id": "p2", "items_completed": 2, "total_items": 4, "status": "viewed"},
            {"user_id": "p3", "items_completed": 4, "total_items": 4, "status": "viewed"},
            {"user_id": "p4", "items_completed": 4, "total_items": 4, "status": "completed",
             "completed_at": "2026-12-20T18:00:00Z"},
            {"user_id": "p5", "items_completed": 4, "total_items": 4, "status": "completed",
             "completed_at": "2026-12-21T18:00:00Z"}])");
    }
    Task<Json> fetchTeamPlanReadiness(QString) override
    {
        // Only the two players who completed the plan have answers: p4 with 4 answered, 3 right
        // and 1 close, p5 with none. p1, p2 and p3 are left out of the reply.
        co_return Json::parse(R"([
            {"user_id": "p4", "answered": 4, "right": 3, "close": 1, "ready": true,
             "last_answered_at": "2026-12-21T18:30:00Z"},
            {"user_id": "p5", "answered": 0, "right": 0, "close": 0, "ready": false}])");
    }
    Task<void> insertExerciseResult(Json) override { co_return; }
    Task<Strategy> obtainPlay(TeamStrategy record) override
    {
        const QStringList names { QStringLiteral("Loop switch"), QStringLiteral("Blindside"),
            QStringLiteral("Crash ball"), QStringLiteral("Wide wide") };
        // The digits after the first letter pick the name: "s3" gives 3 - 1 = 2, so "Crash ball".
        // An id without a number gives -1, raised to 0 below, and one past the end gets an empty
        // name from QStringList::value().
        const int i = record.id().mid(1).toInt() - 1;
        co_return namedPlay(names.value(std::max(0, i)));
    }
};

// The team's shared plays s1 to s4, the ids that sceneItem() refers to. They carry no name, since
// the names come from the teamStrategyBriefProvider override.
class ScenePlays final : public TeamStrategies {
public:
    Task<std::vector<TeamStrategy>> build() override
    {
        std::vector<TeamStrategy> plays;
        for (int i = 1; i <= 4; ++i)
            plays.push_back(TeamStrategy(TeamStrategy::Fields {
                .id = QStringLiteral("s%1").arg(i), .teamId = QStringLiteral("team-1") }));
        return Task<std::vector<TeamStrategy>>::ready(plays);
    }
};

// A finished answer of "no team", which is not the same as a team still loading: the task is ready
// and its optional is empty.
class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready({}); }
};

class SceneTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override
    {
        return Task<std::optional<Team>>::ready(Team(Team::Fields {
            .id = QStringLiteral("team-1"), .decryptedName = QStringLiteral("Harbour Owls") }));
    }
};

// Says which players have a position. With `all` set, p1 to p5 each get an entry; without it only
// p4 does, which leaves four players for the nudge to count. The coach "c" is in neither case.
class ScenePositions final : public MemberPositions {
public:
    explicit ScenePositions(bool all)
        : m_all(all)
    {
    }
    Task<OrderedMap<QString, MemberPositionAssignment>> build() override
    {
        OrderedMap<QString, MemberPositionAssignment> map;
        // The id is wrapped in a QByteArray so that its text is compared; comparing the bare
        // pointers would not do that. The entries hold a user id and no position of their own.
        for (const char* id : { "p1", "p2", "p3", "p4", "p5" })
            if (m_all || QByteArray(id) == "p4")
                map.set(QString::fromLatin1(id),
                    MemberPositionAssignment(
                        MemberPositionAssignment::Fields { .userId = QString::fromLatin1(id) }));
        return Task<OrderedMap<QString, MemberPositionAssignment>>::ready(map);
    }

private:
    bool m_all;
};

// One coach and five active players. The ids p1 to p5 tie these names to the backend's rows, to
// ScenePositions and to the sides of the plan, so an id changed here has to change there too.
std::vector<TeamMember> sceneMembers()
{
    std::vector<TeamMember> members;
    const std::pair<const char*, const char*> people[]
        = { { "c", "Tess Marlow" }, { "p1", "Ana Ruiz" }, { "p2", "Ben Okafor" },
              { "p3", "Chloe Dubois" }, { "p4", "Dan Whitfield" }, { "p5", "Eli Novak" } };
    for (const auto& [id, name] : people) {
        TeamMember::Fields fields;
        fields.teamId = QStringLiteral("team-1");
        fields.userId = QString::fromLatin1(id);
        fields.role = QByteArray(id) == "c" ? TeamRole::coach : TeamRole::player;
        fields.status = TeamMemberStatus::active;
        fields.displayName = QString::fromLatin1(name);
        members.push_back(TeamMember(fields));
    }
    return members;
}

// Upcoming published sessions of the team, the first one the hero's.
std::vector<TrainingPlan> upcomingPlans(const TrainingPlan& lead)
{
    // The lead plan stays at the front, and four more follow in date order.
    std::vector<TrainingPlan> plans { lead };
    const char* names[] = { "Tuesday contact", "Thursday squad", "Match prep", "Recovery" };
    const TrainingPlanType types[] = { TrainingPlanType::training, TrainingPlanType::training,
        TrainingPlanType::match, TrainingPlanType::review };
    // The sessions lie two days apart: for i = 0 the offset is 1 * 2 * 86400000 ms, two days after
    // the lead, and for i = 3 it is eight days. The lead must have a date, because scheduledAt()
    // is dereferenced without a test.
    for (int i = 0; i < 4; ++i)
        plans.push_back(TrainingPlan(TrainingPlan::Fields { .id = QStringLiteral("next-%1").arg(i),
            .teamId = QStringLiteral("team-1"),
            .name = QString::fromLatin1(names[i]),
            .type = types[i],
            .status = TrainingPlanStatus::published,
            .scheduledAt = lead.scheduledAt()->addMilliseconds(int64_t(i + 1) * 2 * 86400000) }));
    return plans;
}

// Numbers from 1 give the ids, while the order counts from 0: item 2 is play "s2", order 1, uid
// "u2". The difficulty goes round with the number, so items 1 to 4 get 3, 4, 2 and 3. Blocks and
// saved progress name an item by its uid, not by its play id.
TrainingPlanItem sceneItem(int i, const QString& notes = {})
{
    return TrainingPlanItem(
        TrainingPlanItem::Fields { .teamStrategyId = QStringLiteral("s%1").arg(i),
            .order = i - 1,
            .notes = notes,
            .difficulty = 2 + i % 3,
            .estimatedMinutes = 8,
            .uid = QStringLiteral("u%1").arg(i) });
}

// Two sections: "Warm-up" with a play and a free step, "Attack" at the same time with sides and
// two plays; the last play stands alone.
TrainingPlan scenePlan()
{
    // A step without a play. Its id stands in the entries of the block next to the item uids, and
    // the step itself goes into the block's freeSteps, so both places must use "f1".
    const PlanFreeStep talk({ .id = QStringLiteral("f1"),
        .title = QStringLiteral("Line-out calls"),
        .minutes = 5,
        .notes = QStringLiteral("Jumpers at 2 and 4; call it early.") });
    // "u" is the signed-in user of these scenes, which puts the user in Reds. The other side has
    // no name, only its bib and two members from the team list.
    const PlanSide reds({ .id = QStringLiteral("r"),
        .bib = QStringLiteral("red"),
        .name = QStringLiteral("Reds"),
        .memberIds = { QStringLiteral("u") } });
    const PlanSide blues({ .id = QStringLiteral("b"),
        .bib = QStringLiteral("blue"),
        .memberIds = { QStringLiteral("p2"), QStringLiteral("p3") } });
    const PlanBlock warm({ .id = QStringLiteral("w"),
        .title = QStringLiteral("Warm-up"),
        .note = QStringLiteral("Easy pace first, then full speed."),
        .entries = { QStringLiteral("u1"), QStringLiteral("f1") },
        .freeSteps = { talk } });
    const PlanBlock attack({ .id = QStringLiteral("a"),
        .title = QStringLiteral("Attack"),
        .simultaneous = true,
        .entries = { QStringLiteral("u2"), QStringLiteral("u3") },
        .sides = { reds, blues } });
    // A block with neither title nor note, holding only the last item.
    const PlanBlock rest({ .id = QStringLiteral("l"), .entries = { QStringLiteral("u4") } });
    // The blocks place the items by uid, and each of u1 to u4 appears in exactly one of them. An
    // item added here needs an entry in a block, and the page numbers used in runStudyGroup() move
    // with it.
    return TrainingPlan(TrainingPlan::Fields { .id = planId,
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Saturday session"),
        .description = QStringLiteral("Quick hands before the derby."),
        .items = { sceneItem(1), sceneItem(2, QStringLiteral("Hit the line flat; the 12 holds.")),
            sceneItem(3), sceneItem(4) },
        .objectives = { QStringLiteral("Win quick ball"), QStringLiteral("Hold the width") },
        .status = TrainingPlanStatus::published,
        // A Saturday far ahead: the next sessions' strip counts from the real clock.
        .scheduledAt = DateTime::fromMillisecondsSinceEpoch(1979139600'000LL, true),
        .layout = PlanLayout({ .blocks = { warm, attack, rest } }) });
}

// Finds the screen the router built by testing the real C++ type of each descendant, so it does
// not depend on an object name. It gives null when there is none, for instance when the route led
// elsewhere. The window keeps ownership.
PlanStudyScreen* screenIn(QWidget& root)
{
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<PlanStudyScreen*>(widget))
            return found;
    return nullptr;
}

// Each pass of the loop builds a scene from nothing: clock, folder, overrides, container, stored
// progress and window. It then takes one of three ways to the picture: the plan detail through the
// router, the team pieces on a plain page, or the study screen moved to a page of its feed. All
// three end by writing the picture and deleting the widgets while the container and scheduler
// still exist. The first scene that fails ends the group with 1.
int runStudyGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // The registry is shared by the whole process, so the activities are added only if it is still
    // empty.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // Clearing comes before the two registrations, otherwise it would take the new routes away
    // again. Only the study screen and the plan detail are opened through the router here.
    routing::AppRouter::clearScreenFactoriesForTesting();
    PlanStudyScreen::registerRoute();
    TrainingPlanDetailScreen::registerRoute();
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x0a'));
    // A name is the file name and also the switch that chooses the setup. Some tests below go by
    // prefix ("study-card", "study-gate", "readiness", "plan-detail"), so a new name with such a
    // start takes over that setup.
    const char* names[] = { "study-overview", "study-overview-finished", "study-card",
        "study-card-notes-legend", "study-section", "study-free-step", "study-gate-left",
        "study-gate-open", "study-gate-coach", "study-check-page", "study-summary",
        "study-card-turned", "ask-coach-sheet", "study-hero", "upcoming-strip", "readiness",
        "readiness-nudge", "plan-detail-coach", "plan-detail-player", "plan-detail-missing",
        "study-card-failed" };
    int run = 0;
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // A numbered folder for each scene (study-0, study-1 and so on) keeps the boxes of one
        // scene out of the next.
        const QString safe = folder + QStringLiteral("/study-%1").arg(run++);
        QDir().mkpath(safe);
        // Declared ahead of the container and the window, so it is destroyed after them and they
        // can still use the clock while they go.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const TrainingPlan plan = scenePlan();
        const bool coach = scene == QStringLiteral("study-gate-coach");
        const bool detail = scene.startsWith(QStringLiteral("plan-detail"));
        // The detail scenes count as team scenes too: they need the same team, members and
        // positions. That is why the branch for `detail` has to come before the one for
        // `teamScene` further down.
        const bool teamScene = detail || scene == QStringLiteral("study-hero")
            || scene == QStringLiteral("upcoming-strip")
            || scene.startsWith(QStringLiteral("readiness"));
        std::vector<state::Override> overrides;
        // Team scenes see five plans, the scene's own and four later ones; the others see a single
        // plan.
        const std::vector<TrainingPlan> plans
            = teamScene ? upcomingPlans(plan) : std::vector<TrainingPlan> { plan };
        overrides.push_back(trainingPlansProvider.overrideWith(
            [plans](state::Ref&) { return Task<std::vector<TrainingPlan>>::ready(plans); }));
        overrides.push_back(
            teamStrategiesProvider.overrideWith([] { return std::make_shared<ScenePlays>(); }));
        // The team's names of the shared plays, as the display cache resolves them.
        overrides.push_back(
            teamStrategyBriefProvider.overrideWith([](state::Ref&, const QString& id) {
                // The same names in the same order as in SceneBackend::obtainPlay(), with the same
                // rule from id to index. If the two lists differ, a play is called one thing in a
                // list and another on its card.
                const QStringList names { QStringLiteral("Loop switch"),
                    QStringLiteral("Blindside"), QStringLiteral("Crash ball"),
                    QStringLiteral("Wide wide") };
                return TeamStrategyBrief { names.value(std::max(0, id.mid(1).toInt() - 1)), {} };
            }));
        overrides.push_back(studyBackendProvider.overrideWithValue(
            std::shared_ptr<StudyBackend>(std::make_shared<SceneBackend>())));
        overrides.push_back(
            currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u"))));
        // Wider than `coach`: it takes in the coach's plan detail and the readiness scenes as
        // well. The role of the user follows this flag.
        const bool coaches = coach || scene == QStringLiteral("plan-detail-coach")
            || scene.startsWith(QStringLiteral("readiness"));
        overrides.push_back(
            myTeamRoleProvider.overrideWithValue(coaches ? TeamRole::coach : TeamRole::player));
        if (detail) {
            overrides.push_back(isTeamCoachProvider.overrideWithValue(coaches));
            // The entry for s3 is there but holds no name, so the plan detail also has to draw a
            // play whose name is not known.
            overrides.push_back(planItemNamesProvider.overrideWith([](state::Ref&, const QString&) {
                OrderedMap<QString, std::optional<QString>> names;
                names.set(QStringLiteral("s1"), QStringLiteral("Loop switch"));
                names.set(QStringLiteral("s2"), QStringLiteral("Blindside"));
                names.set(QStringLiteral("s3"), std::nullopt);
                names.set(QStringLiteral("s4"), QStringLiteral("Wide wide"));
                return names;
            }));
        }
        // A play whose copy cannot be opened shows the card's failure page.
        if (scene == QStringLiteral("study-card-failed"))
            overrides.push_back(studyItemProvider.overrideWith(
                [](state::Ref&, const std::pair<QString, int64_t>&) -> Task<StudyItem> {
                    // The co_return below is never reached, yet it has to stay: it makes the
                    // lambda a coroutine, so the exception goes to the task's promise. In a plain
                    // function it would fly out of the call itself.
                    throw StateError(QStringLiteral("the play cannot be opened"));
                    co_return StudyItem {};
                }));
        // The player's own position lights the play's number 9 and names it under the notes.
        if (scene == QStringLiteral("study-card-notes-legend"))
            overrides.push_back(myPositionCodesProvider.overrideWithValue({ QStringLiteral("9") }));
        // The section's sides name their members from the team's list too.
        if (teamScene || scene == QStringLiteral("study-section")) {
            overrides.push_back(
                currentTeamProvider.overrideWith([] { return std::make_shared<SceneTeam>(); }));
            overrides.push_back(teamMembersProvider.overrideWith(
                [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                    co_return sceneMembers();
                }));
            // Only the nudge scene leaves players without a position.
            const bool all = scene != QStringLiteral("readiness-nudge");
            overrides.push_back(memberPositionsProvider.overrideWith(
                [all] { return std::make_shared<ScenePositions>(all); }));
        } else {
            overrides.push_back(
                currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
        }
        // Makes the questions of the check without any stored play. The key is a plan id and the
        // index of an entry in its study. Each entry gets the same scenePlay() frames, so the
        // questions differ only through the item and its key.
        overrides.push_back(exerciseSeedsProvider.overrideWith(
            [](state::Ref& ref,
                const std::pair<QString, int64_t>& key) -> Task<ExerciseSeedRecord> {
                // Waits for the plan's study, because the entry that the index points at is known
                // only then. The at() below throws for an index past the last entry.
                Task<PlanStudy> loadingStudy = ref.watchFuture(planStudyProvider(key.first));
                const PlanStudy study = co_await loadingStudy;
                const PlanStudyEntry& entry = study.entries.at(std::size_t(key.second));
                const testing::PlayBuilder b = scenePlay();
                const Strategy play = b.play();
                const StudyItem studied { QStringLiteral("main"), {}, entry.item, play,
                    entry.teamStrategy };
                std::vector<ExerciseSeed> seeds
                    = eligibleSeeds(testing::wholeBoard, {}, studyItemKey(entry.item), b.frames(),
                        QStringLiteral("main"), play, { QStringLiteral("a") });
                co_return ExerciseSeedRecord { testing::wholeBoard, studied, b.frames(), seeds };
            }));
        // The same opener goes to the provider and to the startup signal, so both lead to this
        // scene's folder.
        const BoxOpener opener(engine, safe, cipher);
        overrides.push_back(
            boxOpenerProvider.overrideWithValue(std::make_shared<const BoxOpener>(opener)));
        state::ProviderContainer container(std::move(overrides));
        // Completed before the stores are read, and the microtasks are drained so that whatever
        // waits for the startup can go on.
        container.read(appStartupSignalProvider)->complete(opener);
        drainMicrotasks();
        // Unlike shots::waitFor(), this moves the virtual clock too: each round is a frame and 10
        // ms, so 200 rounds come to 2 seconds at most. It returns after that even if the task is
        // not ready, and it does not read the result.
        const auto waitFor = [&](const Task<void>& task) {
            for (int i = 0; i < 200 && !task.isReady(); ++i)
                shots::settleScene(scheduler, 1);
        };
        // The order matters: open the store, empty it, and only then save the scene's progress
        // further down, or the clearing would remove it.
        const auto progressStore = container.read(localPlanStudyRepositoryProvider);
        waitFor(progressStore->initialize());
        waitFor(progressStore->clearAll());
        const auto memories = container.read(localExerciseMemoryRepositoryProvider);
        waitFor(memories->initialize());
        waitFor(memories->clearAll());
        QStringList watched;
        // Decides how much of the plan counts as watched. The gate that is still closed has two of
        // four items. The fresh overview, the cards, the section and the free step have none, and
        // the remaining scenes have all four. "study-overview-finished" is among those, as
        // "study-overview" is compared whole and not as a prefix.
        if (scene == QStringLiteral("study-gate-left"))
            watched = { QStringLiteral("u1"), QStringLiteral("u2") };
        else if (scene != QStringLiteral("study-overview")
            && !scene.startsWith(QStringLiteral("study-card"))
            && scene != QStringLiteral("study-section")
            && scene != QStringLiteral("study-free-step"))
            watched = { QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3"),
                QStringLiteral("u4") };
        const bool finished = scene == QStringLiteral("study-overview-finished")
            || scene == QStringLiteral("study-summary");
        if (!watched.isEmpty()) {
            // completedStrategyIds takes the item uids (u1 and so on), not the play ids (s1). The
            // free step is recorded apart from them, in seenSteps.
            PlanStudyProgress::Fields fields { .planId = planId,
                .teamId = QStringLiteral("team-1"),
                .completedStrategyIds = watched,
                .seenSteps = { QStringLiteral("f1") } };
            // Watching is not enough to finish the plan: the finished overview and the summary
            // also need the items marked as checked.
            if (finished)
                fields.checkedItems = watched;
            // Saved before the window exists, so the screen finds the progress when it first reads
            // it.
            waitFor(progressStore->saveProgress(PlanStudyProgress(fields)));
        }
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        if (detail) {
            routing::AppRouter router(container);
            window.setCentralWidget(router.navigator(&window));
            window.show();
            // "gone" is the id of none of the five plans, which brings up the missing page. The
            // planId is appended only to the second path, as + binds tighter than the conditional.
            router.go(scene == QStringLiteral("plan-detail-missing")
                    ? QStringLiteral("/training-plans/gone")
                    : QStringLiteral("/training-plans/") + planId);
            shots::settleScene(scheduler, 24);
            if (!shots::writeShot(window, out, scene))
                return 1;
            // takeCentralWidget() hands the widget to the caller, so it must be deleted here. This
            // happens while the router of this block and the container are still alive.
            delete window.takeCentralWidget();
            shots::settleFrames(scheduler, 6, true);
            continue;
        }
        if (teamScene) {
            // The pieces the player home and the coach's plan detail place, on a page of their
            // own.
            auto* page = new QWidget;
            page->setAutoFillBackground(true);
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(16);
            // Caps the width and gives the widget back, so it can wrap a `new` inside addWidget().
            const auto widthOf = [](QWidget* w) {
                w->setMaximumWidth(560);
                return w;
            };
            // Both scenes draw the same page, the hero with the strip below it, under two file
            // names.
            if (scene == QStringLiteral("study-hero")
                || scene == QStringLiteral("upcoming-strip")) {
                // Handed to the hero directly, so it shows this standing and not the stored
                // progress, which has four watched items in these scenes.
                const StudyStanding standing { 2, StudyStage::inProgress, 4 };
                // One day (86400000 ms) before the session, so what the hero says about the time
                // left does not depend on the day of the run.
                const DateTime now = plan.scheduledAt()->addMilliseconds(-86400000);
                column->addWidget(widthOf(new PlanStudyHero(
                    plan, standing, [] {}, now, page)));
                column->addWidget(widthOf(new UpcomingSessionsStrip(container, {}, page)));
            } else {
                column->addWidget(
                    widthOf(new PlanReadinessSection(container, planId, true, {}, page)));
            }
            // The stretch takes the free height and keeps the pieces at the top.
            column->addStretch(1);
            window.setCentralWidget(page);
            window.show();
            shots::settleScene(scheduler, 16);
            if (!shots::writeShot(window, out, scene))
                return 1;
            delete window.takeCentralWidget();
            shots::settleFrames(scheduler, 6, true);
            continue;
        }
        // The turn goes through the provider ahead of building the screen; no click on the card is
        // needed.
        if (scene == QStringLiteral("study-card-turned"))
            container.notifier(studyViewTurnedProvider)->toggle();
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        router.go(QStringLiteral("/study/") + planId);
        shots::settleScene(scheduler, 16);
        // Without the screen there is no feed to open, so the group stops. The pointer is valid
        // only until the central widget is deleted at the end of the pass.
        PlanStudyScreen* screen = screenIn(window);
        if (!screen)
            return 1;
        // Stops: S(Warm-up) 1:play 2:free S(Attack) 3:play 4:play 5:play gate.
        const auto openAt = [&](int page) {
            // The 24 rounds give the page change 240 ms of virtual time before anything else
            // touches the screen.
            screen->openFeed(page);
            shots::settleScene(scheduler, 24);
        };
        // The numbers passed to openAt() count from 0 and include the section pages: Warm-up is 0,
        // its play 1, the free step 2, Attack 3, the three plays 4 to 6, the gate 7 and the
        // summary 8. Page 4 is the notes scene because only item 2 has notes.
        if (scene == QStringLiteral("study-card") || scene == QStringLiteral("study-card-turned")
            || scene == QStringLiteral("study-card-failed"))
            openAt(1);
        else if (scene == QStringLiteral("ask-coach-sheet")) {
            openAt(1);
            // The feed can hold several cards under this name at once, so only the current one is
            // asked to open the sheet.
            for (QWidget* widget : window.findChildren<QWidget*>(QStringLiteral("study-feed-card")))
                if (auto* card = dynamic_cast<StudyFeedCard*>(widget);
                    card && card->inputs().isCurrent)
                    card->askCoach();
            shots::settleScene(scheduler, 24);
        } else if (scene == QStringLiteral("study-card-notes-legend"))
            openAt(4);
        else if (scene == QStringLiteral("study-section"))
            openAt(3);
        else if (scene == QStringLiteral("study-free-step"))
            openAt(2);
        else if (scene.startsWith(QStringLiteral("study-gate")))
            openAt(7);
        else if (scene == QStringLiteral("study-check-page")) {
            openAt(7);
            // Started from the gate page, with the four items saved as watched for this scene.
            screen->startCheck();
            // The question on screen as asked: its lead-in played and the answer layer up.
            const auto asked = [&] {
                // The step view has no meta-object of its own: findChildren would match any widget.
                for (QWidget* widget : window.findChildren<QWidget*>())
                    if (auto* view = dynamic_cast<ExerciseStepView*>(widget); view
                        && view->isVisible() && view->mapTo(&window, QPoint()) == QPoint()
                        && view->board()->inputLayer())
                        return true;
                return false;
            };
            // Up to 600 rounds, 6 seconds of virtual time, one round at a time so that it stops as
            // soon as the question is up. If it never comes, the picture is taken of what is
            // there.
            for (int i = 0; i < 600 && !asked(); ++i)
                shots::settleScene(scheduler, 1);
            shots::settleScene(scheduler, 4);
        } else if (scene == QStringLiteral("study-summary")) {
            // The page after the gate; it relies on the checked items saved above. The extra 12
            // rounds bring the wait to 360 ms.
            openAt(8);
            shots::settleScene(scheduler, 12);
        }
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Deleted by hand because the router is declared after the window and so is destroyed
        // before it; the navigator must not outlive its router. The rounds that follow also
        // deliver the deferred deletes.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace study_shots

// A static object puts the runner into shotGroups() before main() starts. The name is the key of
// that map, so a second group called "study" would replace this one.
VELMORA_SHOT_GROUP("study", study_shots::runStudyGroup);

} // namespace velmora

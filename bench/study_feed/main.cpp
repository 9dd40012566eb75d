// One page turn of the study feed: the real plan study screen of a published plan of 12 plays
// (rugby 100 x 70, 24 players and a ball over 40 keyframes, notes, the player's position shown),
// feed open, 1280 x 800 offscreen, virtual clock. A turn is Arrow Down and its 400 ms run as 25
// frames (a 16 ms frame, then the window repainted) until the new card plays; each frame is
// timed. The floor is one paint of a keyframe of the same play at the board's size. Turns and
// floor paints alternate. Prints:
//   ratio feed_turn_frame_vs_field_paint <x>   (median frame over the median floor)
//   ms feed_turn_worst_frame <ms>
//   ms feed_turn_start <ms>                     (median of the key's handling, between frames)
// With STUDY_FEED_FRAMES set, each frame over 16.7 ms is named on standard error.

#include "../support/median_time.h"
#include "../support/study_play.h"
#include "domain/services/exercises/exercise_fixtures.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/providers/team/study/study_inputs.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/team/study/plan_study_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/team/study/study_feed_card.h"

#include "activities/bootstrap.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/models/team/team_strategy_models.h"
#include "data/models/team/team_view_recorder.h"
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

#include <QApplication>

#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdlib>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int kPlays = 12;
constexpr int kTurns = 9; // the feed's pages after the first: sections and plays alike
constexpr int kFramesPerTurn = 25;

Strategy withKeyframes(const exercises::testing::PlayBuilder& b, const QString& name)
{
    std::vector<TimelineFrame> frames;
    for (const FrameData& frame : b.frames())
        frames.push_back(frame.toTimelineFrame().copyWith({ .branchId = QStringLiteral("main") }));
    return b.play().copyWith({ .name = name, .frames = std::move(frames) });
}

// Plays decrypted beforehand: the backend hands out the local copies.
class LocalCopies final : public StudyBackend {
public:
    explicit LocalCopies(Strategy play)
        : m_play(std::move(play))
    {
    }
    Task<void> upsertPlanProgress(Json) override { co_return; }
    Task<Json> fetchTeamPlanProgress(QString) override { co_return Json::array(); }
    Task<Json> fetchTeamPlanReadiness(QString) override { co_return Json::array(); }
    Task<void> insertExerciseResult(Json) override { co_return; }
    Task<Strategy> obtainPlay(TeamStrategy record) override
    {
        co_return m_play.copyWith({ .id = record.id() });
    }

private:
    Strategy m_play;
};

// Views are kept on the device in the app; here they go nowhere.
class NoViews final : public TeamViewRecorder {
public:
    Task<bool> recordViewStart(TeamStrategyView) override { return Task<bool>::ready(true); }
    Task<bool> recordViewFinish(TeamStrategyView) override { return Task<bool>::ready(true); }
    Task<bool> markNeedsClarification(QString, std::optional<QString>) override
    {
        return Task<bool>::ready(true);
    }
};

class SharedPlays final : public TeamStrategies {
public:
    Task<std::vector<TeamStrategy>> build() override
    {
        std::vector<TeamStrategy> plays;
        for (int i = 1; i <= kPlays; ++i)
            plays.push_back(TeamStrategy(TeamStrategy::Fields {
                .id = QStringLiteral("s%1").arg(i), .teamId = QStringLiteral("team-1") }));
        return Task<std::vector<TeamStrategy>>::ready(plays);
    }
};

class NoTeam final : public CurrentTeam {
public:
    Task<std::optional<Team>> build() override { return Task<std::optional<Team>>::ready({}); }
};

TrainingPlan benchPlan()
{
    std::vector<TrainingPlanItem> items;
    for (int i = 1; i <= kPlays; ++i)
        items.push_back(TrainingPlanItem(
            TrainingPlanItem::Fields { .teamStrategyId = QStringLiteral("s%1").arg(i),
                .order = i - 1,
                .notes = QStringLiteral("Hold the line, then go on the second phase."),
                .difficulty = 3,
                .estimatedMinutes = 6,
                .uid = QStringLiteral("u%1").arg(i) }));
    return TrainingPlan(TrainingPlan::Fields { .id = QStringLiteral("plan-bench"),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Bench session"),
        .items = std::move(items),
        .status = TrainingPlanStatus::published });
}

void settle(VirtualScheduler& scheduler, int frames)
{
    for (int i = 0; i < frames; ++i) {
        drainMicrotasks();
        scheduler.runFrame();
        QApplication::processEvents();
    }
    drainMicrotasks();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
    routing::AppRouter::clearScreenFactoriesForTesting();
    PlanStudyScreen::registerRoute();
    VirtualScheduler scheduler;
    const ScopedCurrentScheduler scope(scheduler);
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x0b'));

    const exercises::testing::PlayBuilder b = bench::studyBenchPlay();
    const Strategy play = withKeyframes(b, QStringLiteral("Loop switch"));
    const TrainingPlan plan = benchPlan();
    std::vector<state::Override> overrides;
    overrides.push_back(trainingPlansProvider.overrideWith(
        [plan](state::Ref&) { return Task<std::vector<TrainingPlan>>::ready({ plan }); }));
    overrides.push_back(
        teamStrategiesProvider.overrideWith([] { return std::make_shared<SharedPlays>(); }));
    // The names as the team's display cache holds them once resolved (beforehand, untimed).
    overrides.push_back(teamStrategyBriefProvider.overrideWith([](state::Ref&, const QString& id) {
        return TeamStrategyBrief { id, {} };
    }));
    overrides.push_back(studyBackendProvider.overrideWithValue(
        std::shared_ptr<StudyBackend>(std::make_shared<LocalCopies>(play))));
    overrides.push_back(
        currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u"))));
    overrides.push_back(studyViewRecorderProvider.overrideWithValue(
        std::shared_ptr<TeamViewRecorder>(std::make_shared<NoViews>())));
    overrides.push_back(myTeamRoleProvider.overrideWithValue(TeamRole::player));
    overrides.push_back(myPositionCodesProvider.overrideWithValue({ QStringLiteral("9") }));
    overrides.push_back(
        currentTeamProvider.overrideWith([] { return std::make_shared<NoTeam>(); }));
    const BoxOpener opener(engine, folder.path(), cipher);
    overrides.push_back(
        boxOpenerProvider.overrideWithValue(std::make_shared<const BoxOpener>(opener)));
    state::ProviderContainer container(std::move(overrides));
    container.read(appStartupSignalProvider)->complete(opener);
    drainMicrotasks();

    QMainWindow window;
    window.resize(1280, 800);
    routing::AppRouter router(container);
    window.setCentralWidget(router.navigator(&window));
    window.show();
    router.go(QStringLiteral("/study/plan-bench"));
    settle(scheduler, 30);
    PlanStudyScreen* screen = nullptr;
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (auto* found = dynamic_cast<PlanStudyScreen*>(widget))
            screen = found;
    if (!screen) {
        std::fprintf(stderr, "no study screen\n");
        return 1;
    }
    screen->openFeed(0);
    settle(scheduler, 60);

    // The floor: one keyframe of the same play at the board's size.
    // The board of a 1280 x 800 card: the full height, at most 16:9 wide.
    const QSize boardSize(std::min(1280, 800 * 16 / 9), 800);
    StrategyPlaybackPainter::Config config;
    config.strategy = play;
    config.activityId = play.activityId();
    auto frames = std::make_shared<std::vector<TimelineFrame>>(play.frames());
    config.keyframes = frames;
    config.keyframeIndex = 20;
    config.framing = PlayerFraming::study;
    const StrategyPlaybackPainter field(config);
    QImage image(boardSize, QImage::Format_ARGB32_Premultiplied);
    const auto paintField = [&] {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        field.paint(painter, QSizeF(image.size()));
    };

    std::vector<double> turnFrames;
    std::vector<double> floors;
    std::vector<double> starts;
    double worst = 0.0;
    int pagesTurned = 0;
    for (int round = 0; round < 3; ++round) {
        screen->jumpToPage(0);
        settle(scheduler, 30);
        for (int turn = 0; turn < kTurns; ++turn) {
            const int before = screen->currentPage();
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            // The key starts the turn (and takes the pictures it moves) between two frames.
            starts.push_back(bench::milliseconds([&] {
                QApplication::sendEvent(screen, &down);
                drainMicrotasks();
            }));
            for (int f = 0; f < kFramesPerTurn; ++f) {
                const double ms = bench::milliseconds([&] {
                    scheduler.advance(std::chrono::milliseconds(16));
                    scheduler.runFrame();
                    drainMicrotasks();
                    window.repaint();
                });
                turnFrames.push_back(ms);
                if (std::getenv("STUDY_FEED_FRAMES") && ms > 16.7)
                    std::fprintf(stderr, "frame %d of turn %d: %.2f ms\n", f, turn, ms);
                worst = std::max(worst, ms);
                floors.push_back(bench::milliseconds(paintField));
            }
            settle(scheduler, 4);
            if (screen->currentPage() != before)
                ++pagesTurned;
        }
    }
    if (pagesTurned == 0) {
        std::fprintf(stderr, "the feed did not turn\n");
        return 1;
    }
    const double ratio = bench::median(turnFrames) / bench::median(floors);
    std::printf("ratio feed_turn_frame_vs_field_paint %.3f\n", ratio);
    std::printf("ms feed_turn_worst_frame %.3f\n", worst);
    std::printf("ms feed_turn_start %.3f\n", bench::median(starts));
    std::printf("pages turned %d of %d\n", pagesTurned, 3 * kTurns);
    return 0;
}

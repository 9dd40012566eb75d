// The "planner" group: the personal session list (with sessions on every shelf, and empty), the
// editor (new, and editing a session with objectives and plays) and the session's page (found,
// and missing).
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/state.h"
#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/storage/box_opener.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/theme/theme_host.h"

#include "scene_auth.h"
#include "shot_groups.h"
#include "shot_settle.h"

#include <QDir>
#include <QMainWindow>

using namespace velmora;

namespace {

PersonalPlanItem step(const char* play, int64_t order, int64_t minutes, int64_t difficulty)
{
    return PersonalPlanItem({ .strategyId = QString::fromLatin1(play),
        .order = order,
        .notes = order == 0 ? QStringLiteral("Call it <b>early</b>") : QString(),
        .difficulty = difficulty,
        .estimatedMinutes = minutes,
        .uid = QStringLiteral("uid-") + QString::fromLatin1(play) });
}

std::vector<PersonalPlan> fixturePlans()
{
    const DateTime now = DateTime::now();
    const auto inDays = [&now](int days) { return now.addMilliseconds(int64_t(days) * 86400000); };
    return {
        PersonalPlan({ .id = QStringLiteral("p-tue"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Tuesday lineouts"),
            .description = QStringLiteral("Own ball first, then the steal."),
            .items = { step("s-lineout", 0, 15, 2), step("s-gone", 1, 20, 4) },
            .objectives
            = { QStringLiteral("Win our own ball"), QStringLiteral("Quick ball off the top") },
            .type = TrainingPlanType::training,
            .scheduledAt = inDays(2),
            .createdAt = inDays(-3) }),
        PersonalPlan({ .id = QStringLiteral("p-match"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Derby day"),
            .items = { step("s-lineout", 0, 10, 3) },
            .type = TrainingPlanType::match,
            .scheduledAt = inDays(6),
            .createdAt = inDays(-1) }),
        PersonalPlan({ .id = QStringLiteral("p-review"),
            .ownerId = QStringLiteral("local"),
            .name = QString(),
            .type = TrainingPlanType::review,
            .scheduledAt = inDays(-4),
            .createdAt = inDays(-9) }),
        PersonalPlan({ .id = QStringLiteral("p-warm"),
            .ownerId = QStringLiteral("local"),
            .name = QStringLiteral("Standard warm-up"),
            .items = { step("s-lineout", 0, 12, 1) },
            .createdAt = inDays(-20) }),
    };
}

class ScenePlans final : public PersonalPlans {
public:
    explicit ScenePlans(std::vector<PersonalPlan> plans)
        : m_plans(std::move(plans))
    {
    }
    Task<std::vector<PersonalPlan>> build() override
    {
        return Task<std::vector<PersonalPlan>>::ready(m_plans);
    }

private:
    std::vector<PersonalPlan> m_plans;
};

class SceneLibrary final : public StrategiesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        return Task<MetadataList>::ready(
            MetadataList { StrategyMetadata({ .id = QStringLiteral("s-lineout"),
                               .name = QStringLiteral("Lineout: front ball") }),
                StrategyMetadata(
                    { .id = QStringLiteral("s-maul"), .name = QStringLiteral("Driving maul") }) });
    }
};

int runPlannerGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    routing::AppRouter::clearScreenFactoriesForTesting();
    PersonalPlanListScreen::registerRoutes();
    const QString safe = folder + QStringLiteral("/planner-safe");
    QDir().mkpath(safe);
    const auto cipher = std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07'));
    const char* names[] = { "planner-list", "planner-list-empty", "planner-editor-new",
        "planner-editor-edit", "planner-detail", "planner-detail-missing" };
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        const std::vector<PersonalPlan> plans = scene == QStringLiteral("planner-list-empty")
            ? std::vector<PersonalPlan> {}
            : fixturePlans();
        std::vector<state::Override> overrides;
        overrides.push_back(authProvider.overrideWith(
            [] { return std::make_shared<shots::SceneAuth>(AuthState::signedOut()); }));
        overrides.push_back(personalPlansProvider.overrideWith(
            [plans] { return std::make_shared<ScenePlans>(plans); }));
        overrides.push_back(strategiesMetadataCacheProvider.overrideWith(
            [] { return std::make_shared<SceneLibrary>(); }));
        state::ProviderContainer container(std::move(overrides));
        container.read(appStartupSignalProvider)->complete(BoxOpener(engine, safe, cipher));
        drainMicrotasks();
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
        (void)container.readFuture(personalPlansProvider);
        (void)container.readFuture(strategiesMetadataCacheProvider);
        drainMicrotasks();
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        const QString location = scene == QStringLiteral("planner-editor-new")
            ? QStringLiteral("/planner/edit")
            : scene == QStringLiteral("planner-editor-edit")
            ? QStringLiteral("/planner/edit?id=p-tue")
            : scene == QStringLiteral("planner-detail") ? QStringLiteral("/planner/p-tue")
            : scene == QStringLiteral("planner-detail-missing")
            ? QStringLiteral("/planner/nothing-here")
            : QStringLiteral("/planner");
        router.go(location);
        shots::settleScene(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 2, true);
    }
    return 0;
}

} // namespace

VELMORA_SHOT_GROUP("planner", runPlannerGroup);

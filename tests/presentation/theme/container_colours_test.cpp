#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/user_role_provider.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/screens/settings/blocked_accounts_screen.h"
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/screens/user_profile_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "support/drawn_contrast.h"
#include "support/stands_apart.h"

#include "../providers/team/study_world.h"
#include "../screens/routed_screen_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace container_colours_test {

TrainingPlanItem teamStep(const char* play, int64_t order, int64_t difficulty)
{
    return TrainingPlanItem(TrainingPlanItem::Fields { .teamStrategyId = QString::fromLatin1(play),
        .order = order,
        .difficulty = difficulty,
        .estimatedMinutes = 10,
        .uid = QString::fromLatin1(play) });
}

TrainingPlan teamPlan(const char* id, TrainingPlanType type, TrainingPlanStatus status)
{
    std::vector<TrainingPlanItem> items;
    for (int64_t d = 1; d <= 5; ++d)
        items.push_back(teamStep(d % 2 ? "s1" : "s2", d - 1, d));
    return TrainingPlan(TrainingPlan::Fields { .id = QString::fromLatin1(id),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .items = std::move(items),
        .type = type,
        .status = status });
}

PersonalPlan ownPlan(const char* id, TrainingPlanType type)
{
    std::vector<PersonalPlanItem> items;
    for (int64_t d = 1; d <= 5; ++d)
        items.emplace_back(PersonalPlanItem::Fields { .strategyId = QStringLiteral("s-known"),
            .order = d - 1,
            .difficulty = d,
            .uid = QStringLiteral("u-") + QString::number(d) });
    return PersonalPlan(PersonalPlan::Fields { .id = QString::fromLatin1(id),
        .ownerId = QStringLiteral("local"),
        .name = QStringLiteral("Session ") + QString::fromLatin1(id),
        .items = std::move(items),
        .type = type });
}

class HeldOwnPlans final : public PersonalPlans {
public:
    Task<std::vector<PersonalPlan>> build() override
    {
        return Task<std::vector<PersonalPlan>>::ready({ ownPlan("pt", TrainingPlanType::training),
            ownPlan("pm", TrainingPlanType::match), ownPlan("pr", TrainingPlanType::review) });
    }
};

class OneKnownPlay final : public StrategiesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        return Task<MetadataList>::ready(
            MetadataList { StrategyMetadata({ .id = "s-known", .name = "Lineout: front ball" }) });
    }
};

class TwoBlocked final : public MyBlocks {
public:
    Task<std::vector<BlockedUser>> build() override
    {
        const DateTime since = DateTime::parse(u"2026-02-14T09:30:00");
        return Task<std::vector<BlockedUser>>::ready(
            { { QStringLiteral("u1"), QStringLiteral("loud_coach"), std::nullopt, since },
                { QStringLiteral("u2"), std::nullopt, QStringLiteral("Marta Ruiz"), since } });
    }
};

class Coach final : public UserRoleManager {
public:
    Task<std::optional<UserRole>> build() override
    {
        return Task<std::optional<UserRole>>::ready(UserRole::coach);
    }
};

class NoPosts final : public UserPublishedPosts {
public:
    using UserPublishedPosts::UserPublishedPosts;
    PublishedPostsState build() override { return PublishedPostsState::data({}); }
};

CommunityReport report(const char* id, ReportStatus status)
{
    CommunityReport out;
    out.id = QString::fromLatin1(id);
    out.targetKind = ReportTargetKind::post;
    out.postId = QStringLiteral("p1");
    out.status = status;
    out.createdAt = DateTime::fromMillisecondsSinceEpoch(1772700000000, true);
    return out;
}

// The screens that draw chips, pills, badges and discs, each over the data that shows them, in
// one routed window.
class ContainerColours : public RoutedScreenTest {
protected:
    void SetUp() override
    {
        setUpForOwnScreens();
        PersonalPlanListScreen::registerRoutes();
        TrainingPlanListScreen::registerRoute();
        TrainingPlanDetailScreen::registerRoute();
        MyReportsScreen::registerRoute();
        BlockedAccountsScreen::registerRoute();
        UserProfileScreen::registerRoute();
        backend->readinessRows
            = Json::parse(R"([{"user_id": "p1", "answered": 4, "right": 3, "ready": true}])");
        const std::vector<TrainingPlan> plans
            = { teamPlan("tp", TrainingPlanType::training, TrainingPlanStatus::published),
                  teamPlan("tm", TrainingPlanType::match, TrainingPlanStatus::draft),
                  teamPlan("tr", TrainingPlanType::review, TrainingPlanStatus::published) };
        overrideWith(
            personalPlansProvider.overrideWith([] { return std::make_shared<HeldOwnPlans>(); }));
        overrideWith(strategiesMetadataCacheProvider.overrideWith(
            [] { return std::make_shared<OneKnownPlay>(); }));
        overrideWith(trainingPlansProvider.overrideWithValue(plans));
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        overrideWith(teamStrategiesProvider.overrideWith([] {
            return std::make_shared<ListedPlays>(std::vector<TeamStrategy> {
                TeamStrategy(TeamStrategy::Fields {
                    .id = QStringLiteral("s1"), .teamId = QStringLiteral("team-1") }),
                TeamStrategy(TeamStrategy::Fields {
                    .id = QStringLiteral("s2"), .teamId = QStringLiteral("team-1") }) });
        }));
        overrideWith(isTeamCoachProvider.overrideWithValue(true));
        overrideWith(planItemNamesProvider.overrideWith([](state::Ref&, const QString&) {
            OrderedMap<QString, std::optional<QString>> names;
            names.set(QStringLiteral("s1"), QStringLiteral("Overlap"));
            names.set(QStringLiteral("s2"), QStringLiteral("Switch"));
            return names;
        }));
        overrideWith(teamMembersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return std::vector<TeamMember> { teamMember("coach", TeamRole::coach),
                    teamMember("p1", TeamRole::player) };
            }));
        overrideWith(selectedActivityProvider.overrideWithValue(QStringLiteral("rugby")));
        overrideWith(studyBackendProvider.overrideWithValue(backend));
        overrideWith(currentUserIdProvider.overrideWithValue(QStringLiteral("coach")));
        overrideWith(myReportsProvider.overrideWith([](state::Ref&) {
            return Task<std::vector<CommunityReport>>::ready(
                { report("r1", ReportStatus::open), report("r2", ReportStatus::decided) });
        }));
        overrideWith(myBlocksProvider.overrideWith([] { return std::make_shared<TwoBlocked>(); }));
        overrideWith(userProfileProvider.overrideWith([](state::Ref&, const QString& key) {
            UserProfileData profile;
            profile.userId = key;
            profile.displayName = QStringLiteral("Bob Carter");
            profile.handle = QStringLiteral("coach_bob");
            profile.createdAt = DateTime::parse(u"2025-09-14T10:00:00");
            return Task<std::optional<UserProfileData>>::ready(profile);
        }));
        overrideWith(userPublishedPostsProvider.overrideWith(
            [](const QString& key) { return std::make_shared<NoPosts>(key); }));
        overrideWith(
            userRoleManagerProvider.overrideWith([] { return std::make_shared<Coach>(); }));
        startUp();
        (void)await(container().readFuture(userRoleManagerProvider));
        // The screens read their lists as they stand: these are loaded first.
        (void)await(container().readFuture(personalPlansProvider));
        (void)await(container().readFuture(strategiesMetadataCacheProvider));
        (void)await(container().readFuture(trainingPlansProvider));
        (void)await(container().readFuture(currentTeamProvider));
    }
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        routing::AppRouter::clearScreenFactoriesForTesting();
        ThemeHost::instance().setTheme(before, false);
    }

    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    const AppTheme before = currentTheme();
};

// The shapes' colours derived from the colour and the ground they stand on, drawn on every ground
// of every theme in each colour a chip, pill, badge or disc is drawn in; then every caller's shape
// as its screen draws it, measured against what surrounds it there.
TEST_F(ContainerColours, EveryChipPillBadgeAndDiscStandsApartFromItsGround)
{
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        const AppTheme& theme = named.theme;
        const ColorScheme& s = theme.scheme;
        const AppSemanticColors& semantic = ThemeContext::semantic(theme);
        for (const QColor& ground : { theme.baseSurface, theme.scaffoldBackground,
                 s.surfaceContainer, s.surfaceContainerHighest }) {
            for (const QColor& colour : { s.primary, s.secondary, s.tertiary, s.error,
                     s.onSurfaceVariant, semantic.success, semantic.warning, semantic.info }) {
                const velmora::ContainerColours colours = Tones::containerOn(colour, ground);
                QImage image(120, 40, QImage::Format_RGB32);
                image.fill(ground);
                QPainter painter(&image);
                painter.setPen(colours.outline ? QPen(*colours.outline, 1) : Qt::NoPen);
                painter.setBrush(colours.fill);
                painter.drawRect(QRect(20, 10, 79, 19));
                painter.setPen(colours.ink);
                painter.setFont(theme.texts.labelMedium.font());
                painter.drawText(QRect(20, 10, 80, 20), Qt::AlignCenter, QStringLiteral("Hard"));
                painter.end();
                expectStandsApart(image, QRect(20, 10, 80, 20),
                    colour.name().toStdString() + " on " + ground.name().toStdString());
            }
        }
    }

    struct Caller {
        const char* name;
        const char* location;
        // The shapes it draws there.
        std::function<std::vector<QWidget*>(QWidget*)> shapes;
    };
    const auto labelled = [](QWidget* top, const char* text) {
        std::vector<QWidget*> out;
        for (QLabel* label : top->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text))
                out.push_back(label);
        return out;
    };
    const auto named = [](QWidget* top, const char* objectName) {
        std::vector<QWidget*> out;
        for (QWidget* w : top->findChildren<QWidget*>(QString::fromLatin1(objectName)))
            out.push_back(w);
        return out;
    };
    const auto ofType = []<typename T>(QWidget* top, T*) {
        std::vector<QWidget*> out;
        // Neither type has a meta-object of its own: cast each widget.
        for (QWidget* w : top->findChildren<QWidget*>())
            if (dynamic_cast<T*>(w))
                out.push_back(w);
        return out;
    };
    const Caller callers[] = {
        { "personal plan list: type badges", "/planner",
            [&](QWidget* top) { return ofType(top, static_cast<PlanTypeBadge*>(nullptr)); } },
        { "personal plan detail: type badge", "/planner/pm",
            [&](QWidget* top) { return ofType(top, static_cast<PlanTypeBadge*>(nullptr)); } },
        { "personal plan detail: difficulty chips", "/planner/pm",
            [&](QWidget* top) { return ofType(top, static_cast<DifficultyChip*>(nullptr)); } },
        { "team plan list: type badges", "/training-plans",
            [&](QWidget* top) { return ofType(top, static_cast<PlanTypeBadge*>(nullptr)); } },
        { "team plan list: Draft pill", "/training-plans",
            [&](QWidget* top) { return labelled(top, "Draft"); } },
        { "team plan detail: type and status badges", "/training-plans/tp",
            [&](QWidget* top) {
                std::vector<QWidget*> out = labelled(top, "Published");
                for (QWidget* w : labelled(top, "Training"))
                    out.push_back(w);
                return out;
            } },
        { "team plan detail: difficulty chips", "/training-plans/tp",
            [&](QWidget* top) { return ofType(top, static_cast<DifficultyChip*>(nullptr)); } },
        { "plan readiness: Ready chip", "/training-plans/tp",
            [&](QWidget* top) { return named(top, "readiness-ready"); } },
        { "my reports: status pills", "/community/my-reports",
            [&](QWidget* top) { return named(top, "reportStatus"); } },
        { "blocked accounts: avatars", "/settings/blocked-accounts",
            [&](QWidget* top) { return named(top, "avatar"); } },
        { "profile: avatar disc", "/community/profile/coach_bob",
            [&](QWidget* top) { return named(top, "avatar"); } },
    };
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        for (const Caller& caller : callers) {
            SCOPED_TRACE(caller.name);
            showAt(QString::fromLatin1(caller.location), false);
            const QImage image = drawn(*host);
            int seen = 0;
            for (QWidget* shape : caller.shapes(host.get())) {
                if (!shape->isVisibleTo(host.get()))
                    continue;
                const QRect r(shape->mapTo(host.get(), QPoint(0, 0)), shape->size());
                if (!image.rect().contains(r))
                    continue;
                ++seen;
                expectStandsApart(image, r,
                    caller.name
                        + (" at " + QString::number(r.x()) + "," + QString::number(r.y()))
                              .toStdString());
            }
            EXPECT_GT(seen, 0) << "none shown";
            closeWindow();
        }
    }
}

} // namespace container_colours_test
} // namespace velmora::testing

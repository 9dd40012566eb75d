/*
 * Draws chips, pills, badges, discs and banners under every theme and checks, from the pixels of
 * the picture, that each stands apart from what surrounds it. The fixture fills the providers with
 * fixed data, so that screens reached by route have something to draw; the tests then walk tables
 * of callers, each of which finds or builds its widgets and returns the shapes to measure. In each
 * of those walks the theme is set before the widgets are made, the window or page is drawn into an
 * image, and the shape's rectangle, mapped to that image, goes to expectStandsApart. The theme and
 * the router's screen factories are shared by the whole process, so the fixture puts the first
 * back and clears the second after each test.
 */
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "core/json.h"
#include "data/providers/activity_preference_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/my_blocks_provider.h"
#include "data/providers/community/my_reports_provider.h"
#include "data/providers/planner/personal_plans_provider.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/team/member_positions.h"
#include "data/providers/team/team_analytics_data_provider.h"
#include "data/providers/user_role_provider.h"
#include "domain/editor/history_manager_provider.h"
#include "presentation/dialogs/backup/backup_widgets.h"
#include "presentation/screens/community/my_reports_screen.h"
#include "presentation/screens/device/device_management_screen.h"
#include "presentation/screens/planner/personal_plan_list_screen.h"
#include "presentation/screens/planner/training_plan_list_screen.h"
#include "presentation/screens/settings/blocked_accounts_screen.h"
#include "presentation/screens/sharing/share_cards.h"
#include "presentation/screens/sync/pending_changes_screen.h"
#include "presentation/screens/team/study/training_plan_detail_screen.h"
#include "presentation/screens/team/team_hub_screen.h"
#include "presentation/screens/user_profile_screen.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/editor/history/history_panel.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/home/player_cards.h"
#include "presentation/widgets/planner/plan_calendar.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_outline_editing.h"
#include "presentation/widgets/plans/plan_outline_list.h"
#include "presentation/widgets/plans/plan_step_staging.h"
#include "presentation/widgets/team/team_member_card.h"
#include "presentation/widgets/team/team_owner_left_banner.h"
#include "presentation/widgets/tutorial/tutorial_lesson_card.h"
#include "support/drawn_contrast.h"
#include "support/stands_apart.h"

#include "../providers/team/study_world.h"
#include "../screens/routed_screen_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace velmora::testing {
namespace container_colours_test {

// Each of the `shapes` shown whole in `top`, drawn as `image`, stands apart; at least one shows.
void expectEachStandsApart(
    const QImage& image, QWidget* top, const std::vector<QWidget*>& shapes, const std::string& what)
{
    // Counts the shapes really measured. Hidden and clipped ones are passed over in silence, so
    // without this count a caller whose shapes had all vanished would pass.
    int seen = 0;
    for (QWidget* shape : shapes) {
        // isVisibleTo asks whether the shape would show once `top` is shown, so a shape hidden by
        // itself or by a parent below `top` is left out: it has no pixels to measure.
        if (!shape->isVisibleTo(top))
            continue;
        // The rectangle in the coordinates of `top` is used as it stands for pixels of the image,
        // so the image has to be a picture of `top` from its own corner, one pixel to a unit.
        const QRect r(shape->mapTo(top, QPoint(0, 0)), shape->size());
        // A shape partly outside the picture has no edge to measure there. In a page 800 high, one
        // of height 20 at y 790 would end on row 809 and is skipped.
        if (!image.rect().contains(r))
            continue;
        ++seen;
        // The position joins the message because several shapes of one caller share the same text,
        // and the place tells which of them failed.
        expectStandsApart(image, r,
            what + (" at " + QString::number(r.x()) + "," + QString::number(r.y())).toStdString());
    }
    // An EXPECT rather than an ASSERT, so that one empty caller is reported and the remaining
    // callers and themes are still checked.
    EXPECT_GT(seen, 0) << "none shown";
}

// Builds one step of a team plan; the play's id serves as the step's uid as well.
TrainingPlanItem teamStep(const char* play, int64_t order, int64_t difficulty)
{
    return TrainingPlanItem(TrainingPlanItem::Fields { .teamStrategyId = QString::fromLatin1(play),
        .order = order,
        .difficulty = difficulty,
        .estimatedMinutes = 10,
        .uid = QString::fromLatin1(play) });
}

// Builds a team plan of five steps whose difficulties run from 1 to 5, so that its detail screen
// has a chip for each of those levels.
TrainingPlan teamPlan(const char* id, TrainingPlanType type, TrainingPlanStatus status)
{
    std::vector<TrainingPlanItem> items;
    // Odd difficulties use play s1 and even ones s2, and the order counts from 0: d = 1 gives s1
    // at order 0, d = 2 gives s2 at order 1. Both ids must stay among the plays and names the
    // fixture provides.
    for (int64_t d = 1; d <= 5; ++d)
        items.push_back(teamStep(d % 2 ? "s1" : "s2", d - 1, d));
    return TrainingPlan(TrainingPlan::Fields { .id = QString::fromLatin1(id),
        .teamId = QStringLiteral("team-1"),
        .name = QStringLiteral("Plan ") + QString::fromLatin1(id),
        .items = std::move(items),
        .type = type,
        .status = status });
}

// The personal counterpart of teamPlan: the same five difficulties, but each step points at the
// one play OneKnownPlay holds, and the uids run from u-1 to u-5.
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

// Stands in for the stored personal plans with one plan of each type used here, so that the list
// has a badge in each type's colours. The id pm is also part of a location the first test opens.
class HeldOwnPlans final : public PersonalPlans {
public:
    Task<std::vector<PersonalPlan>> build() override
    {
        // The task is already finished when it is returned, so the list does not depend on storage
        // or on a later turn of the event loop.
        return Task<std::vector<PersonalPlan>>::ready({ ownPlan("pt", TrainingPlanType::training),
            ownPlan("pm", TrainingPlanType::match), ownPlan("pr", TrainingPlanType::review) });
    }
};

// Holds the metadata of the play that the steps of ownPlan refer to; the id here and the one there
// have to match.
class OneKnownPlay final : public StrategiesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        return Task<MetadataList>::ready(
            MetadataList { StrategyMetadata({ .id = "s-known", .name = "Lineout: front ball" }) });
    }
};

// Two blocked accounts that differ in what is known of them: the first has its second field and
// lacks the third, the second the reverse, so an avatar is drawn from either kind of entry.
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

// Fixes the user's role to coach with a finished task, whatever is stored.
class Coach final : public UserRoleManager {
public:
    Task<std::optional<UserRole>> build() override
    {
        return Task<std::optional<UserRole>>::ready(UserRole::coach);
    }
};

// An empty list of posts, so that the profile screen has its header and nothing that needs further
// data. The inherited constructors are needed because the provider is a family: its override makes
// one notifier for each key.
class NoPosts final : public UserPublishedPosts {
public:
    using UserPublishedPosts::UserPublishedPosts;
    PublishedPostsState build() override { return PublishedPostsState::data({}); }
};

// Builds a report that differs from its siblings by id and status alone. The time is fixed, so the
// row's data do not vary with the day the test runs.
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
    // The order matters: routes and overrides are put in place first, then startUp runs, and the
    // container is read only after that.
    void SetUp() override
    {
        setUpForOwnScreens();
        PersonalPlanListScreen::registerRoutes();
        TrainingPlanListScreen::registerRoute();
        TrainingPlanDetailScreen::registerRoute();
        MyReportsScreen::registerRoute();
        BlockedAccountsScreen::registerRoute();
        UserProfileScreen::registerRoute();
        TeamHubScreen::registerRoutes();
        // The one row marks p1 as ready, which the readiness chip needs; p1 is also the player in
        // the member list below.
        backend->readinessRows
            = Json::parse(R"([{"user_id": "p1", "answered": 4, "right": 3, "ready": true}])");
        // One plan of each type, with tm as the single draft, which gives the list its Draft pill.
        // The plan tp is published and is the one the detail screen opens.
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
        // The team's plays are s1 and s2, the two ids teamPlan gives its steps.
        overrideWith(teamStrategiesProvider.overrideWith([] {
            return std::make_shared<ListedPlays>(std::vector<TeamStrategy> {
                TeamStrategy(TeamStrategy::Fields {
                    .id = QStringLiteral("s1"), .teamId = QStringLiteral("team-1") }),
                TeamStrategy(TeamStrategy::Fields {
                    .id = QStringLiteral("s2"), .teamId = QStringLiteral("team-1") }) });
        }));
        overrideWith(isTeamCoachProvider.overrideWithValue(true));
        // Names for the same two plays, whatever key is asked for, so that the steps of a team
        // plan have titles.
        overrideWith(planItemNamesProvider.overrideWith([](state::Ref&, const QString&) {
            OrderedMap<QString, std::optional<QString>> names;
            names.set(QStringLiteral("s1"), QStringLiteral("Overlap"));
            names.set(QStringLiteral("s2"), QStringLiteral("Switch"));
            return names;
        }));
        // One coach and one player. The current user's id, set below, is that of the coach, and
        // the player is the one the readiness row and the play's analytics speak of.
        overrideWith(teamMembersProvider.overrideWith(
            [](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return std::vector<TeamMember> { teamMember("coach", TeamRole::coach),
                    teamMember("p1", TeamRole::player) };
            }));
        overrideWith(selectedActivityProvider.overrideWithValue(QStringLiteral("rugby")));
        // The provider hands out the very object the fixture holds, so the rows put into `backend`
        // above are those the screens read.
        overrideWith(studyBackendProvider.overrideWithValue(backend));
        overrideWith(currentUserIdProvider.overrideWithValue(QStringLiteral("coach")));
        // One open and one decided report, so that the status pill is drawn in both states.
        overrideWith(myReportsProvider.overrideWith([](state::Ref&) {
            return Task<std::vector<CommunityReport>>::ready(
                { report("r1", ReportStatus::open), report("r2", ReportStatus::decided) });
        }));
        overrideWith(myBlocksProvider.overrideWith([] { return std::make_shared<TwoBlocked>(); }));
        // The key asked for becomes the user's id, and the handle is the one in the profile
        // location the first test opens.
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
        // One viewer gives the analytics screen an avatar, and one clarification gives it an open
        // question. The count of clarifications is set by hand and has to agree with the list
        // beneath it.
        overrideWith(strategyAnalyticsProvider.overrideWith(
            [](state::Ref&, const QString& id) -> Task<StrategyAnalytics> {
                co_return StrategyAnalytics({ .strategyId = id,
                    .totalViews = 2,
                    .uniqueViewers = 1,
                    .needsClarificationCount = 1,
                    .viewerBreakdown = { PlayerViewSummary({ .viewerId = QStringLiteral("p1"),
                        .displayName = QStringLiteral("Pia"),
                        .viewCount = 2 }) },
                    .clarifications = { ClarificationEntry({ .viewId = QStringLiteral("v1"),
                        .displayName = QStringLiteral("Pia"),
                        .feedbackText = QStringLiteral("Who covers the wing?"),
                        .feedbackAt = DateTime::now() }) } });
            }));
        // From here on the container is in use, so an override belongs above this line.
        startUp();
        (void)await(container().readFuture(userRoleManagerProvider));
        // The screens read their lists as they stand: these are loaded first.
        (void)await(container().readFuture(personalPlansProvider));
        (void)await(container().readFuture(strategiesMetadataCacheProvider));
        (void)await(container().readFuture(trainingPlansProvider));
        (void)await(container().readFuture(currentTeamProvider));
    }
    // Undoes what outlives the fixture. The base class is torn down first, while the routes and
    // the theme are still those the test ran with.
    void TearDown() override
    {
        RoutedScreenTest::TearDown();
        // The factories registered in SetUp are static to the router and would otherwise carry
        // over to the tests that follow in the same process.
        routing::AppRouter::clearScreenFactoriesForTesting();
        ThemeHost::instance().setTheme(before, false);
    }

    // Made together with the fixture, since SetUp writes into it before handing it to the
    // provider.
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    // Read while the fixture is constructed, before a test sets a theme of its own, and put back
    // in TearDown. The framework makes a new fixture for each test, so each one restores what it
    // found.
    const AppTheme before = currentTheme();
};

// The shapes' colours derived from the colour and the ground they stand on, drawn on every ground
// of every theme in each colour a chip, pill, badge or disc is drawn in; then every caller's shape
// as its screen draws it, measured against what surrounds it there.
TEST_F(ContainerColours, EveryChipPillBadgeAndDiscStandsApartFromItsGround)
{
    // This first part needs no widgets and leaves the current theme alone: the colours are taken
    // from the theme passed in. Four grounds by eight colours make 32 small pictures for each
    // theme.
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        const AppTheme& theme = named.theme;
        const ColorScheme& s = theme.scheme;
        const AppSemanticColors& semantic = ThemeContext::semantic(theme);
        for (const QColor& ground : { theme.baseSurface, theme.scaffoldBackground,
                 s.surfaceContainer, s.surfaceContainerHighest }) {
            for (const QColor& colour : { s.primary, s.secondary, s.tertiary, s.error,
                     s.onSurfaceVariant, semantic.success, semantic.warning, semantic.info }) {
                // The namespace is spelled out because the fixture is also called
                // ContainerColours, and inside its tests the bare name means the fixture.
                const velmora::ContainerColours colours = Tones::containerOn(colour, ground);
                QImage image(120, 40, QImage::Format_RGB32);
                image.fill(ground);
                QPainter painter(&image);
                // The outline is optional. Without one the shape is drawn with no pen, and the
                // fill alone has to stand apart from the ground.
                painter.setPen(colours.outline ? QPen(*colours.outline, 1) : Qt::NoPen);
                painter.setBrush(colours.fill);
                // With a pen one pixel wide, drawRect covers one pixel more each way than the size
                // it is given: 79 by 19 from (20, 10) reaches column 99 and row 29, which is the
                // 80 by 20 box measured below.
                painter.drawRect(QRect(20, 10, 79, 19));
                // The label is drawn in the ink that came with the fill, so that the picture holds
                // all the colours a real chip has: ground, edge, fill and text.
                painter.setPen(colours.ink);
                painter.setFont(theme.texts.labelMedium.font());
                painter.drawText(QRect(20, 10, 80, 20), Qt::AlignCenter, QStringLiteral("Hard"));
                // Painting is finished before the image is handed on to be measured.
                painter.end();
                expectStandsApart(image, QRect(20, 10, 80, 20),
                    colour.name().toStdString() + " on " + ground.name().toStdString());
            }
        }
    }

    // One shape or group of shapes on a routed screen: the location to open, and how to find the
    // shapes in the window once it is shown there.
    struct Caller {
        const char* name;
        const char* location;
        // The shapes it draws there.
        std::function<std::vector<QWidget*>(QWidget*)> shapes;
    };
    // Finds labels by their exact text, for pills that are looked up by what they say. A change of
    // wording on the screen has to be followed in the table below.
    const auto labelled = [](QWidget* top, const char* text) {
        std::vector<QWidget*> out;
        for (QLabel* label : top->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text))
                out.push_back(label);
        return out;
    };
    // Finds widgets by object name at any depth below `top`. The names are a contract with the
    // screens: renaming one there leaves its caller with nothing to measure, which
    // expectEachStandsApart reports.
    const auto named = [](QWidget* top, const char* objectName) {
        std::vector<QWidget*> out;
        for (QWidget* w : top->findChildren<QWidget*>(QString::fromLatin1(objectName)))
            out.push_back(w);
        return out;
    };
    // The second argument is a typed null pointer that is never read. It is there so that the
    // compiler can deduce T, which spares the callers the awkward syntax for naming a lambda's
    // template argument.
    const auto ofType = []<typename T>(QWidget* top, T*) {
        std::vector<QWidget*> out;
        // Neither type has a meta-object of its own: cast each widget.
        for (QWidget* w : top->findChildren<QWidget*>())
            if (dynamic_cast<T*>(w))
                out.push_back(w);
        return out;
    };
    // The locations depend on the data from SetUp: pm is a personal plan, tp a published team plan
    // of type training, s1 a play of the team and coach_bob the profile's handle.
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
                // The two badges are plain labels here, so they are gathered by text,
                // \"Published\" for the status and \"Training\" for the type, both of which follow
                // from how SetUp builds plan tp.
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
        { "play analytics: viewer avatar", "/team/analytics/strategy/s1",
            [&](QWidget* top) { return named(top, "viewerAvatar"); } },
        { "play analytics: open questions pill", "/team/analytics/strategy/s1",
            [&](QWidget* top) { return named(top, "openPill"); } },
    };
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        // Set before the window is opened, so that the screen is built under the theme it is
        // measured in.
        ThemeHost::instance().setTheme(theme.theme, false);
        for (const Caller& caller : callers) {
            SCOPED_TRACE(caller.name);
            showAt(QString::fromLatin1(caller.location), false);
            // The picture is taken first and the shapes looked up afterwards in the same window,
            // so their positions are those of the layout that was drawn.
            const QImage image = drawn(*host);
            expectEachStandsApart(image, host.get(), caller.shapes(host.get()), caller.name);
            // The window goes before the next location is opened. The shapes found in it are not
            // used past this point.
            closeWindow();
        }
    }
}

// The chips, badges and pills drawn on a card or a panel, each in the widget that draws it and on
// the ground that widget gives it, in every theme: the member card's role badges and position
// chips, a share's permission chips in their box, the device row's badge on the page and the
// history panel's count pills in its list; and the banners and notices that stand on a page or a
// dialog.
TEST_F(ContainerColours, EveryChipOnACardOrPanelStandsApartFromIt)
{
    // Called ahead of the read below, so that the actions are recorded on the history the panel
    // will later be given through the same container.
    HistoryManagerNotifier::forceFreshInstance();
    const auto history = container().read(historyManagerProvider).component;
    // The count pills belong to entries of the history, so two actions are recorded to give the
    // panel something to list.
    for (const char* what : { "Kept", "Moved" })
        history->recordAction(
            HistoryAction(QString::fromLatin1(what), HistoryActionType::objectMove, DateTime::now(),
                JsonMap(parseJson(R"({"n":1})")), JsonMap(), QString::fromLatin1(what)));
    // Lets work deferred by the recording run before a panel is built on the history.
    drainMicrotasks();

    // Unlike the callers of the routed test, these build their widget as well as find the shapes
    // in it. What they build is owned by the page and lives for one turn of the loop.
    struct Caller {
        const char* name;
        // Builds the widget in `page`; the shapes it draws.
        std::function<std::vector<QWidget*>(QWidget* page)> shapes;
        // Drawn in a dialog, on its ground, rather than on a page.
        bool inDialog = false;
    };
    const auto named = [](QWidget* top, const char* objectName) {
        std::vector<QWidget*> out;
        for (QWidget* w : top->findChildren<QWidget*>(QString::fromLatin1(objectName)))
            out.push_back(w);
        return out;
    };
    // Puts the widget into the page's layout, which also makes the page its parent, and hands it
    // back so that the call can be nested in a search. The page must have a layout already.
    const auto laidOut = [](QWidget* page, QWidget* widget) {
        page->layout()->addWidget(widget);
        return widget;
    };
    const DateTime now = DateTime::parse(u"2026-03-04T12:00:00");
    // The shapes named `objectName` of one member card per role.
    const auto ofEveryRole = [&](QWidget* page, const char* objectName) {
        std::vector<QWidget*> out;
        // The search runs in each new card and not in the page, since the cards pile up there.
        // With one badge to a card, searching the page would return 1, then 2, then 3 badges, six
        // in place of three.
        for (const TeamRole role : { TeamRole::owner, TeamRole::coach, TeamRole::player })
            for (QWidget* w :
                named(
                    laidOut(page, new TeamMemberCard(teamMember("m", role), {}, {}, {}, now, page)),
                    objectName))
                out.push_back(w);
        return out;
    };
    // An outline list of `rows`, its plays shown as plain rows.
    const auto outlineOf = [](QWidget* page, const PlanRows<TrainingPlanItem>& rows) {
        auto* list = new PlanOutlineList({}, page);
        // The minimum keeps the page's layout from squeezing the list: rows it had to clip would
        // leave their tags or pills out of the picture.
        list->setMinimumSize(600, 200);
        showPlanRows<TrainingPlanItem>(*list, rows, &TrainingItemFunctions::minutes,
            [](const TrainingPlanItem& item, int) -> QWidget* {
                // A label of fixed height takes the place of a real step's row, since the callers
                // measure what the outline itself draws around the plays.
                auto* row = new QLabel(item.uid());
                row->setFixedHeight(40);
                return row;
            });
        return list;
    };
    const Caller callers[] = {
        { "member card: role badges",
            [&](QWidget* page) { return ofEveryRole(page, "memberRoleBadge"); } },
        { "member card: avatar discs",
            [&](QWidget* page) { return ofEveryRole(page, "memberAvatar"); } },
        { "member card: position chips",
            [&](QWidget* page) {
                // The positions are passed straight to the card, so this caller does not depend on
                // the provider that holds them.
                return named(
                    laidOut(page,
                        new TeamMemberCard(teamMember("m", TeamRole::player), {}, {},
                            { QStringLiteral("Prop"), QStringLiteral("Hooker") }, now, page)),
                    "positionChip");
            } },
        { "share details: permission chips",
            [&](QWidget* page) {
                // Fields not set here keep their defaults. Editing is allowed so that a permission
                // beyond the default ones has its chip.
                ShareCardInputs inputs;
                inputs.share.id = QStringLiteral("row-1");
                inputs.share.shareId = QStringLiteral("abc");
                inputs.share.permissions.allowEditing = true;
                inputs.share.createdAt = now;
                inputs.playName = QStringLiteral("Lineout");
                inputs.now = now;
                return named(
                    laidOut(page, makeShareDetails(container(), inputs, QSize(600, 700), page)),
                    "permissionChip");
            } },
        { "device row: this device's badge",
            [&](QWidget* page) {
                DeviceSession device;
                device.id = QStringLiteral("d1");
                device.deviceId = QStringLiteral("d1");
                device.deviceName = QStringLiteral("Desk");
                device.deviceType = QStringLiteral("windows");
                return named(
                    laidOut(page, new DeviceListTile(device, true, now, {}, page)), "deviceBadge");
            } },
        { "history panel: count pills",
            [&](QWidget* page) {
                // As the editor frames it: on the scheme's surface, under the panel's own list.
                auto* frame = new QWidget(page);
                // A plain child widget leaves its background to its parent unless this is set, and
                // the palette colour below would have no effect: the pills would be measured on
                // the page instead of the surface.
                frame->setAutoFillBackground(true);
                QPalette palette = frame->palette();
                palette.setColor(QPalette::Window, currentTheme().scheme.surface);
                frame->setPalette(palette);
                frame->setMinimumHeight(300);
                auto* inner = new QVBoxLayout(frame);
                inner->addWidget(new HistoryPanel(container(), frame));
                return named(laidOut(page, frame), "historyCount");
            } },
        { "plan outline: a section's \"At the same time\" tag",
            [&](QWidget* page) {
                // The rows are a flat sequence in which a section is opened by its header and
                // closed by an end row with the same id, here A, with its one step between them.
                // The tag comes from the header's `simultaneous` flag.
                PlanRows<TrainingPlanItem> rows;
                rows.push_back(PlanRow<TrainingPlanItem>::header(
                    PlanBlock({ .id = "A", .title = "Passing drills", .simultaneous = true })));
                rows.push_back(PlanOutlineEditing<TrainingPlanItem>::stepRowOf(
                    TrainingPlanItem({ .teamStrategyId = QStringLiteral("ts-a"),
                        .estimatedMinutes = 10,
                        .uid = QStringLiteral("a") })));
                rows.push_back(PlanRow<TrainingPlanItem>::end("A"));
                return named(laidOut(page, outlineOf(page, rows)), "plan-same-time-tag");
            } },
        { "plan outline: a free step's pills on its row",
            [&](QWidget* page) {
                // A single free step outside any section. Its minutes and notes are filled in so
                // that the row has values to show in pills.
                PlanRows<TrainingPlanItem> rows;
                rows.push_back(PlanRow<TrainingPlanItem>::step(
                    OutlineStep<TrainingPlanItem>::free(PlanFreeStep(
                        { .id = "f", .title = "Water", .minutes = 2, .notes = "Short" }))));
                std::vector<QWidget*> out;
                // The strip has no meta-object of its own: its pills are known by their parent.
                for (QPushButton* pill :
                    laidOut(page, outlineOf(page, rows))->findChildren<QPushButton*>())
                    if (dynamic_cast<PlanStepStaging*>(pill->parentWidget()))
                        out.push_back(pill);
                return out;
            } },
        { "plan editors: a step's pills in a section and on the page",
            [&](QWidget* page) {
                const AppTheme& theme = currentTheme();
                std::vector<QWidget*> out;
                // A section's frame, then the page itself.
                for (const bool inSection : { true, false }) {
                    // In the second round this widget paints no background of its own, so the page
                    // shows through and becomes the ground.
                    auto* ground = new QWidget(page);
                    if (inSection) {
                        ground->setAutoFillBackground(true);
                        QPalette palette = ground->palette();
                        palette.setColor(QPalette::Window, theme.scheme.surface);
                        ground->setPalette(palette);
                    }
                    auto* inner = new QVBoxLayout(ground);
                    // The strip is told of both grounds in both rounds, so the colours it picks
                    // have to stand apart on the surface and on the page alike, not just on the
                    // one it happens to lie on.
                    auto* strip = new PlanStepStaging(
                        PlanStep { .difficulty = 4, .minutes = 10, .presetId = QString("gone") },
                        true, PlanStepViews { {}, true }, {}, ground,
                        { theme.scheme.surface, theme.scaffoldBackground });
                    inner->addWidget(strip);
                    laidOut(page, ground);
                    // The invite pill is an outline, not a container.
                    for (const PlanStepStaging::Pill& pill : strip->pills())
                        if (pill.tone != PlanStepStaging::Tone::invite)
                            out.push_back(pill.button);
                }
                return out;
            } },
        { "auth page: error banner",
            [&](QWidget* page) {
                // The shape measured is the banner itself. It gets its message first, since a
                // banner that stayed hidden would be passed over and counted as not shown.
                auto* banner = new AuthErrorBanner(page);
                banner->setError(QStringLiteral("Invalid email or password."));
                return std::vector<QWidget*> { laidOut(page, banner) };
            } },
        { "team pages: the locked owner-left banner",
            [&](QWidget* page) {
                Team::Fields fields;
                fields.id = QStringLiteral("team-1");
                fields.decryptedName = QStringLiteral("Falcons");
                fields.status = TeamStatus::archived;
                // Forty days back from the real clock, in microseconds: 86,400,000,000 make one
                // day, so the sum is 3,456,000,000,000. The LL suffix keeps the product in 64
                // bits, as it is far too large for 32.
                fields.ownerlessSince = DateTime::nowUtc().addMicroseconds(-40 * 86'400'000'000LL);
                return named(
                    laidOut(page, new TeamOwnerLeftBanner(container(), Team(fields), page)),
                    "ownerLeftCard");
            } },
        { "post: moderation band",
            [&](QWidget* page) {
                return std::vector<QWidget*> { laidOut(page,
                    new ModerationBanner(ModerationState::removed, QStringLiteral("Spam"), page)) };
            } },
        { "backup dialogs: error notice",
            [&](QWidget* page) {
                // The `true` after this lambda sets inDialog, so the notice is measured on the
                // base surface and not on the page's colour.
                return std::vector<QWidget*> { laidOut(page,
                    new BackupNotice(
                        BackupTone::error, QStringLiteral("Backup failed"), {}, {}, page)) };
            },
            true },
    };
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        for (const Caller& caller : callers) {
            SCOPED_TRACE(caller.name);
            // A page as a screen fills it.
            QWidget page;
            // The page paints its Window colour behind its children, and that is the ground the
            // shapes are compared with wherever a caller adds none of its own.
            page.setAutoFillBackground(true);
            // Without a palette of its own the page takes the application's. For a dialog the
            // Window colour is replaced with the base surface.
            if (caller.inDialog) {
                QPalette ground = page.palette();
                ground.setColor(QPalette::Window, currentTheme().baseSurface);
                page.setPalette(ground);
            }
            // High enough for callers that stack several cards; whatever falls outside this size
            // is skipped by expectEachStandsApart.
            page.resize(640, 800);
            // Giving the layout its parent installs it on the page. It has to be there before the
            // caller runs, because laidOut adds to page.layout().
            new QVBoxLayout(&page);
            const std::vector<QWidget*> shapes = caller.shapes(&page);
            // Showing the page lays it out, the microtasks let deferred data arrive, and the
            // events apply the layout changes that follow. Drawn earlier, the picture could differ
            // from the positions read afterwards.
            page.show();
            drainMicrotasks();
            QApplication::processEvents();
            const QImage image = drawn(page);
            expectEachStandsApart(image, &page, shapes, caller.name);
        }
    }
}

// Shapes drawn outside the routed screens, each on the page it stands on in every theme: the
// player home's setup rail, its done step and its muted step to do; a plan step row's plain
// pills; the plan calendar's chips on its card; a lesson card's pills on the card; a pending
// change's disc and chips on its tile; the team invitation's pill on the page.
TEST_F(ContainerColours, ShapesOnThePageStandApartFromItInEveryTheme)
{
    // These callers place their widget themselves with setGeometry, on a page without a layout, so
    // the position and size given are the ones drawn.
    struct Caller {
        const char* name;
        // Builds the caller on `page`; the shapes it draws there.
        std::function<std::vector<QWidget*>(QWidget* page)> build;
    };
    const Caller callers[] = {
        { "player home: setup rail's done and muted steps",
            [](QWidget* page) {
                // The first step is done and the second is not, which gives the rail one segment
                // of each look.
                auto* rail = new PlayerSetupRail({ true, false }, {}, page);
                // Twenty pixels are left free on each side, 20 + 600 = 620 of the page's 640, so
                // that there is page around the rail to compare with.
                rail->setGeometry(20, 20, 600, 44);
                return std::vector<QWidget*> { rail->findChild<QWidget*>(
                                                   QStringLiteral("rail-done-segment")),
                    rail->findChild<QWidget*>(QStringLiteral("rail-todo")) };
            } },
        { "plan calendar: the day's type, Draft and Private chips",
            [](QWidget* page) {
                // Both entries fall on 4 March, the day the calendar opens on. They differ in
                // type, draft state and source, so that the day's list has the chips each of these
                // brings.
                const auto entry
                    = [](const char* id, TrainingPlanType type, bool draft, PlanSource source) {
                          return PlanCalendarEntry { .id = QString::fromLatin1(id),
                              .date = DateTime::parse(u"2025-03-04T18:00:00"),
                              .type = type,
                              .title = QString::fromLatin1(id),
                              .subtitle = QStringLiteral("2 strategies"),
                              .isDraft = draft,
                              .source = source };
                      };
                // The day shown at first and today are set apart, 4 and 10 March, so the entries
                // are listed because their day is the initial one and not because it is today.
                auto* calendar = new PlanCalendar(
                    { .entries = { entry("Lineouts", TrainingPlanType::training, false,
                                       PlanSource::personal),
                          entry("Derby", TrainingPlanType::match, true, PlanSource::team) },
                        .initialDay = DateTime::parse(u"2025-03-04T09:30:00"),
                        .today = DateTime::parse(u"2025-03-10T12:00:00") },
                    page);
                calendar->setGeometry(20, 0, 420, 560);
                std::vector<QWidget*> shapes;
                // The chips are told by their C++ type, with a cast on each widget, so one added
                // to the calendar later is measured without a change here.
                for (QWidget* w : calendar->findChildren<QWidget*>())
                    if (dynamic_cast<PlanChip*>(w))
                        shapes.push_back(w);
                return shapes;
            } },
        { "lessons: a lesson card's Completed and duration pills",
            [](QWidget* page) {
                auto* card = new TutorialLessonCard(QStringLiteral("create_first"), true, {}, page);
                // The height follows the card's own size hint, so that its pills are not cut off
                // whatever the theme's fonts need.
                card->setGeometry(20, 20, 560, card->sizeHint().height());
                return std::vector<QWidget*> { card->findChild<QWidget*>(
                                                   QStringLiteral("lesson_completed")),
                    card->findChild<QWidget*>(QStringLiteral("lesson_duration")) };
            } },
        { "pending changes: a tile's kind disc, operation and retries chips",
            [](QWidget* page) {
                SyncOperation operation;
                operation.entityId = QStringLiteral("s1");
                operation.type = SyncOperationType::update;
                // A count above zero, so that the tile has retries to report in a chip beside the
                // one for the operation.
                operation.retryCount = 2;
                operation.queuedAt = DateTime::now();
                auto* tile
                    = new PendingOperationTile({ .operation = operation,
                                                   .displayName = QStringLiteral("Corner routine"),
                                                   .description = std::nullopt },
                        page);
                tile->setGeometry(20, 20, 560, tile->sizeHint().height());
                std::vector<QWidget*> shapes { tile->findChild<QWidget*>(
                    QStringLiteral("operationKind")) };
                // The chips are picked out by the corner radius in their style sheet, so this text
                // has to follow the tile's style: a label with another radius is not measured.
                for (QLabel* label : tile->findChildren<QLabel*>())
                    if (label->styleSheet().contains(QLatin1String("border-radius: 4px")))
                        shapes.push_back(label);
                return shapes;
            } },
        { "player home: the team invitation's Ask my coach pill",
            [](QWidget* page) {
                auto* card = new TeamInvitationCard(false, {}, page);
                card->setGeometry(20, 20, 560, card->sizeHint().height());
                return std::vector<QWidget*> { card->findChild<QWidget*>(
                    QStringLiteral("ask-my-coach")) };
            } },
        { "plan step rows: duration, difficulty and note pills",
            [](QWidget* page) {
                // Minutes, difficulty and notes are all filled in, so that each of the three has a
                // pill with a value.
                PlanStep step;
                step.minutes = 15;
                step.difficulty = 2;
                step.notes = QStringLiteral("Call it early");
                auto* strip = new PlanStepStaging(step, true, std::nullopt, {}, page);
                strip->setGeometry(20, 20, 600, 40);
                std::vector<QWidget*> shapes;
                // No tone is left out here, unlike in the plan editors' caller, which skips the
                // invite pills.
                for (const PlanStepStaging::Pill& pill : strip->pills())
                    shapes.push_back(pill.button);
                return shapes;
            } },
    };
    for (const NamedTheme& theme : everyTheme()) {
        SCOPED_TRACE(theme.name.toStdString());
        ThemeHost::instance().setTheme(theme.theme, false);
        for (const Caller& caller : callers) {
            SCOPED_TRACE(caller.name);
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            // The ground is taken from the theme itself, so these shapes are measured on the
            // scaffold colour whatever the application's palette holds.
            palette.setColor(QPalette::Window, theme.theme.scaffoldBackground);
            page.setPalette(palette);
            page.resize(640, 600);
            const std::vector<QWidget*> shapes = caller.build(&page);
            page.show();
            const QImage image = drawn(page);
            for (QWidget* shape : shapes) {
                // findChild returns null when a name is not found. The assertion ends the test
                // there, since the next line would use the pointer; the traces name the theme and
                // the caller.
                ASSERT_NE(shape, nullptr);
                // The shapes are measured directly and not through expectEachStandsApart, so a
                // hidden or clipped one is not passed over: each shape a caller returns has to be
                // on the page.
                const QRect r(shape->mapTo(&page, QPoint(0, 0)), shape->size());
                expectStandsApart(image, r, shape->objectName().toStdString());
            }
        }
    }
}

} // namespace container_colours_test
} // namespace velmora::testing

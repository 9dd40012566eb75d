/*
 * Checks the section that shows a coach how far each player is with a plan, and the pure functions
 * behind the upcoming sessions and the study hero. The section tests first fill the recording
 * backend, then call useTeam to override the providers and start the container, and then make to
 * build the widget and let its fetches finish. Results are read back from child widgets found by
 * object name. The last two tests need no container: they pass a fixed time to static functions
 * and compare the values returned.
 */
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "data/providers/activity_preference_provider.h"
#include "presentation/providers/team/study/plan_readiness_providers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/team/study/plan_readiness_section.h"
#include "presentation/widgets/team/study/plan_study_hero.h"
#include "support/drawn_contrast.h"

#include "presentation/providers/team/study_world.h"

#include "data/providers/team/member_positions.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace velmora::testing {
namespace {

// Stands in for the positions provider with a map that is ready at once, so the nudge count does
// not wait for a fetch.
class SetPositions final : public MemberPositions {
public:
    explicit SetPositions(OrderedMap<QString, MemberPositionAssignment> positions)
        : m_positions(std::move(positions))
    {
    }
    Task<OrderedMap<QString, MemberPositionAssignment>> build() override
    {
        return Task<OrderedMap<QString, MemberPositionAssignment>>::ready(m_positions);
    }

private:
    OrderedMap<QString, MemberPositionAssignment> m_positions;
};

// Builds an active member of any role, coaches and owners included, despite the name. The role is
// what decides whether the member gets a row.
TeamMember player(const char* user, TeamRole role = TeamRole::player)
{
    TeamMember::Fields fields;
    fields.teamId = QStringLiteral("team-1");
    fields.userId = QString::fromLatin1(user);
    fields.role = role;
    fields.status = TeamMemberStatus::active;
    fields.displayName = QStringLiteral("Name ") + QString::fromLatin1(user);
    return TeamMember(fields);
}

class PlanReadinessSectionTest : public ProviderTest {
protected:
    // The positions a nudge counts come from the team's sport.
    void SetUp() override
    {
        ProviderTest::SetUp();
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
    }
    // The section goes first, while the container it was built on still exists. Only then does the
    // base class take its turn.
    void TearDown() override
    {
        section.reset();
        // Widgets released with deleteLater wait for an event loop, and none runs here, so their
        // deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProviderTest::TearDown();
    }
    // Call it once per test and before make, because startUp has to come after the overrides.
    // Members whose id is not in positioned have no assignment, and the signed-in user is "coach"
    // whether or not the team lists that id.
    void useTeam(std::vector<TeamMember> members, std::vector<QString> positioned = {},
        QString activity = QStringLiteral("rugby"))
    {
        overrideWith(selectedActivityProvider.overrideWithValue(activity));
        overrideWith(studyBackendProvider.overrideWithValue(backend));
        overrideWith(
            currentTeamProvider.overrideWith([] { return std::make_shared<StudyTeam>(); }));
        overrideWith(teamMembersProvider.overrideWith(
            [members](state::Ref&, const QString&) -> Task<std::vector<TeamMember>> {
                co_return members;
            }));
        OrderedMap<QString, MemberPositionAssignment> map;
        // An assignment with nothing but the user id is enough for the player to count as having a
        // position.
        for (const QString& id : positioned)
            map.set(
                id, MemberPositionAssignment(MemberPositionAssignment::Fields { .userId = id }));
        overrideWith(memberPositionsProvider.overrideWith(
            [map] { return std::make_shared<SetPositions>(map); }));
        overrideWith(currentUserIdProvider.overrideWithValue(QStringLiteral("coach")));
        startUp();
    }
    // Builds and shows the section, then lets its work settle. Locations it wants to open are
    // collected in navigated instead of being routed.
    void make(bool exercisesApply)
    {
        section = std::make_unique<PlanReadinessSection>(container(), planId, exercisesApply,
            [this](const QString& location) { navigated << location; });
        section->resize(600, 600);
        section->show();
        // One round is not enough in general: a finished fetch can make the section rebuild, and
        // that rebuild can post events of its own.
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            QApplication::processEvents();
            // A replaced list goes now, as it does once the event loop runs again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Texts come in the order findChildren returns them, so comparing the whole list checks the
    // order of the players as well as their stages.
    QStringList subtitles() const
    {
        QStringList out;
        for (auto* label : section->findChildren<QLabel*>(QStringLiteral("readiness-subtitle")))
            out << label->text();
        return out;
    }
    int readyChips() const
    {
        return int(section->findChildren<QLabel*>(QStringLiteral("readiness-ready")).size());
    }

    // Shared with the provider override, so a test can still swap the rows after useTeam and the
    // next fetch sees the new ones.
    std::shared_ptr<RecordingBackend> backend = std::make_shared<RecordingBackend>();
    std::unique_ptr<PlanReadinessSection> section;
    QStringList navigated;
};

TEST_F(PlanReadinessSectionTest, EachActivePlayerReadsHisStageAndTheReadyOnesAChip)
{
    // One stage per player: p0 has no row at all, p1 is at 2 of 4, and p2 has watched all 4 but
    // carries no completion mark. p3 is completed by its status and p4 by its completion time
    // alone, so either mark is enough.
    backend->tallyRows = Json::parse(R"([
        {"user_id": "p1", "items_completed": 2, "total_items": 4},
        {"user_id": "p2", "items_completed": 4, "total_items": 4},
        {"user_id": "p3", "items_completed": 4, "total_items": 4, "status": "completed"},
        {"user_id": "p4", "items_completed": 4, "total_items": 4,
         "completed_at": "2026-01-01T00:00:00Z"}])");
    // p3 has answers and shows its score. p4 has a row with 0 answered, which reads as "Done" and
    // not as "0 right of 0".
    backend->readinessRows = Json::parse(R"([
        {"user_id": "p3", "answered": 4, "right": 3, "ready": true},
        {"user_id": "p4", "answered": 0, "ready": "true"}])");
    // Seven members but five expected rows, since the coach and the owner are left out.
    useTeam({ player("coach", TeamRole::coach), player("p0"), player("p1"), player("p2"),
                player("p3"), player("p4"), player("own", TeamRole::owner) },
        { QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3"), QStringLiteral("p4") });
    make(true);
    ASSERT_TRUE(section->isVisible());
    EXPECT_EQ(subtitles(),
        (QStringList { QStringLiteral("Not studied yet"), QStringLiteral("2 of 4 watched"),
            QStringLiteral("Studied · check to do"), QStringLiteral("3 right of 4"),
            QStringLiteral("Done") }));
    EXPECT_EQ(readyChips(), 1) << "the text true is not ready";
    {
        // The chip stands on the primary-container colour of the team card, its label in the
        // ink readable on it.
        QLabel* chip = section->findChild<QLabel*>(QStringLiteral("readiness-ready"));
        // The colours are taken from the rendered pixels, so a style that is set but not painted
        // would fail here.
        const QImage face = drawn(*chip);
        const AppTheme& theme = currentTheme();
        const QColor ground
            = Tones::containerOn(theme.scheme.primary, theme.scheme.surfaceContainer).fill;
        // The pixel one row below the top edge, halfway across, shows the ground and not the
        // lettering.
        EXPECT_EQ(face.pixelColor(face.width() / 2, 1).name(), ground.name());
        EXPECT_GE(drawnRatio(face, face.rect()), 4.5);
    }
    // The rows' marks by stage: an empty circle, a time-lapse, the outlined pending icon, and the
    // check circle outline for both finished players.
    std::vector<char32_t> marks;
    for (QWidget* row : section->findChildren<QWidget*>(QStringLiteral("readiness-row"))) {
        // Only direct children of the row are looked at, so an icon nested deeper, inside another
        // child, would not be counted as a mark.
        for (QWidget* child : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (auto* icon = dynamic_cast<IconLabel*>(child))
                marks.push_back(icon->codePoint());
        }
    }
    EXPECT_EQ(marks,
        (std::vector<char32_t> { ShellIcons::radioButtonUnchecked, char32_t(0xE422),
            outlined(ShellIcons::pending), ShellIcons::checkCircleOutline,
            ShellIcons::checkCircleOutline }));
    // p0 is the one player without a position. The coach and the owner have none either, but they
    // do not count.
    EXPECT_EQ(section->nudgeCount(), 1);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("positions-nudge")) != nullptr, true);
}

// Another view (the coach's home) holding the plan's readiness from before the player answered
// does not keep the section on that: opening it fetches the rows again.
TEST_F(PlanReadinessSectionTest, OpeningTheSectionFetchesWhatPlayersDidSince)
{
    backend->tallyRows
        = Json::parse(R"([{"user_id": "p1", "items_completed": 1, "total_items": 2}])");
    useTeam({ player("p1") }, { QStringLiteral("p1") });
    // These two listeners keep the providers alive with the first answer, as another open view
    // would.
    auto held
        = container().listen(teamPlanReadinessProvider(planId), [](const auto&, const auto&) {});
    auto rows
        = container().listen(teamPlanStudyRowsProvider(planId), [](const auto&, const auto&) {});
    drainMicrotasks();
    // The old answer must have arrived before the rows are swapped, otherwise the first fetch
    // could already return the new ones and the test would prove nothing.
    ASSERT_TRUE(held.read().hasValue());
    backend->tallyRows = Json::parse(R"([{"user_id": "p1", "status": "completed"}])");
    backend->readinessRows
        = Json::parse(R"([{"user_id": "p1", "answered": 1, "right": 1, "ready": true}])");
    make(true);
    // Had the section kept the held value, the row would read "1 of 2 watched" and have no chip.
    EXPECT_EQ(subtitles(), QStringList { QStringLiteral("1 right of 1") });
    EXPECT_EQ(readyChips(), 1);
    // Both subscriptions end before the fixture tears the container down.
    held.close();
    rows.close();
}

// The backend reports p3 as ready with 3 right, and neither player has a position. With exercises
// switched off both facts are ignored: no score, no chip and no nudge.
TEST_F(PlanReadinessSectionTest, WithoutExercisesFinishedIsDoneAndNoNudge)
{
    backend->tallyRows = Json::parse(R"([{"user_id": "p3", "status": "completed"}])");
    backend->readinessRows = Json::parse(R"([{"user_id": "p3", "answered": 4, "right": 3,
        "ready": true}])");
    useTeam({ player("p3"), player("p4") });
    make(false);
    EXPECT_EQ(
        subtitles(), (QStringList { QStringLiteral("Done"), QStringLiteral("Not studied yet") }));
    EXPECT_EQ(readyChips(), 0);
    EXPECT_EQ(section->nudgeCount(), 0);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("positions-nudge")), nullptr);
}

TEST_F(PlanReadinessSectionTest, TwoPlayersWithoutPositionAreNudgedToTheTeamPage)
{
    // Three players, of whom only p2 has a position, which leaves the count of 2 that the text
    // repeats.
    useTeam({ player("p1"), player("p2"), player("p3") }, { QStringLiteral("p2") });
    make(true);
    EXPECT_EQ(section->nudgeCount(), 2);
    bool said = false;
    for (auto* label : section->findChildren<QLabel*>())
        said |= label->text().startsWith(QStringLiteral("2 players have no position."));
    EXPECT_TRUE(said);
    QPushButton* assign = nullptr;
    for (auto* button : section->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Assign positions"))
            assign = button;
    ASSERT_NE(assign, nullptr);
    // The click goes through the callback given in make, so the target is recorded without a
    // router.
    assign->click();
    EXPECT_EQ(navigated, QStringList { QStringLiteral("/team/manage") });
}

// The link leads to the members page, which offers positions only from a catalogue: a sport
// without one (soccer) is not nudged there.
TEST_F(PlanReadinessSectionTest, ASportWithoutPositionsHasNoNudge)
{
    // Both players lack a position, as in the test above, so only the sport can account for the
    // count of 0.
    useTeam({ player("p1"), player("p2") }, {}, QStringLiteral("soccer"));
    make(true);
    EXPECT_EQ(section->nudgeCount(), 0);
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("positions-nudge")), nullptr);
}

// The members come from an override and do not fail, so the player still has a row while both
// fetches do. The coach is filtered out as usual.
TEST_F(PlanReadinessSectionTest, FailedCallsShowThePlayersUnstudiedAndNoPlayersTakeNoSpace)
{
    backend->failFetch = true;
    useTeam({ player("p1"), player("coach", TeamRole::coach) }, { QStringLiteral("p1") });
    make(true);
    EXPECT_EQ(subtitles(), QStringList { QStringLiteral("Not studied yet") });
    EXPECT_EQ(readyChips(), 0);
    // Neither provider holds a value, which tells a failed call apart from one that returned an
    // empty list.
    EXPECT_FALSE(valueOf(teamPlanReadinessProvider(planId)).has_value());
    EXPECT_FALSE(valueOf(teamPlanStudyRowsProvider(planId)).has_value());
}

TEST_F(PlanReadinessSectionTest, CoachesAloneTakeNoSpace)
{
    useTeam({ player("coach", TeamRole::coach), player("own", TeamRole::owner) });
    make(true);
    EXPECT_TRUE(section->lines().empty());
    EXPECT_EQ(section->findChild<QWidget*>(QStringLiteral("readiness-card")), nullptr);
    EXPECT_EQ(section->sizeHint().height(), 0) << "no space taken";
}

// Leaves out everything but what the selection and the hero read. An empty time makes a plan that
// has no session date.
TrainingPlan scheduled(const char* id, std::optional<DateTime> at,
    TrainingPlanStatus status = TrainingPlanStatus::published, QString name = QStringLiteral("P"))
{
    return TrainingPlan(TrainingPlan::Fields { .id = QString::fromLatin1(id),
        .teamId = QStringLiteral("team-1"),
        .name = std::move(name),
        .status = status,
        .scheduledAt = at });
}

TEST(UpcomingSessions, TheSecondToTheFourthOfThePublishedSessionsStillToCome)
{
    const DateTime now = DateTime::parse(u"2026-05-10T12:00:00Z");
    // The hour count is widened before it is multiplied: 70 hours are 252,000,000,000
    // microseconds, more than 32 bits can hold.
    const auto hours = [&](int h) {
        return std::optional<DateTime>(now.addMicroseconds(int64_t(h) * 3600 * 1000000));
    };
    EXPECT_TRUE(UpcomingSessionsStrip::selectUpcoming({ scheduled("a", hours(2)) }, now).empty())
        << "one session: the hero shows it";
    // Given out of order on purpose of the sort. By time the ones that count are b, c, d, e and f:
    // b, 5 hours ago, is still the first and belongs to the hero, c to e are returned, and f is
    // one too many. The plan from 7 hours ago, the draft, the archived one and the one without a
    // time are skipped.
    const std::vector<TrainingPlan> plans { scheduled("e", hours(50)), scheduled("b", hours(-5)),
        scheduled("old", hours(-7)), scheduled("d", hours(30)),
        scheduled("draft", hours(3), TrainingPlanStatus::draft),
        scheduled("gone", hours(4), TrainingPlanStatus::archived), scheduled("none", {}),
        scheduled("c", hours(10)), scheduled("f", hours(70)) };
    QStringList ids;
    for (const TrainingPlan& plan : UpcomingSessionsStrip::selectUpcoming(plans, now))
        ids << plan.id();
    EXPECT_EQ(ids, (QStringList { QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e") }));
}

TEST(PlanStudyHeroValuesTest, KickerRingAndActionFollowThePlanAndTheStanding)
{
    const DateTime now = DateTime::parse(u"2026-05-10T12:00:00Z");
    // The empty name is what brings up the fallback "Training Plan" below.
    TrainingPlan plan = scheduled("a", now.addMicroseconds(-int64_t(5) * 3600 * 1000000),
        TrainingPlanStatus::published, QString());
    // Three default items are enough, since only their number matters for the total.
    plan = plan.copyWith({ .items = std::vector<TrainingPlanItem>(3) });
    // No standing at all counts as nothing done: 0 of 3, with the total taken from the plan.
    PlanStudyHeroValues v = PlanStudyHeroValues::of(plan, std::nullopt, now);
    EXPECT_EQ(v.kicker, QStringLiteral("Next session")) << "5 h ago still counts";
    EXPECT_EQ(v.name, QStringLiteral("Training Plan"));
    EXPECT_EQ(v.total, 3);
    EXPECT_EQ(v.done, 0);
    EXPECT_EQ(v.progress, 0.0);
    EXPECT_EQ(v.action, QStringLiteral("Enter study mode"));
    EXPECT_EQ(v.progressText, QStringLiteral("0 of 3 strategies studied"));
    EXPECT_FALSE(v.date.isEmpty());

    // Two hours further back than before, which is enough to move the plan from "Next session" to
    // "Latest plan".
    plan = plan.copyWith({ .scheduledAt = now.addMicroseconds(-int64_t(7) * 3600 * 1000000) });
    v = PlanStudyHeroValues::of(plan, StudyStanding { 3, StudyStage::finished, 3 }, now);
    EXPECT_EQ(v.kicker, QStringLiteral("Latest plan")) << "7 h ago does not";
    EXPECT_EQ(v.progress, 1.0);
    EXPECT_EQ(v.action, QStringLiteral("Study again"));
    // With zero counts the progress has to be a plain 0.0, not the result of dividing by zero.
    v = PlanStudyHeroValues::of(plan, StudyStanding { 0, StudyStage::toStudy, 0 }, now);
    EXPECT_EQ(v.progress, 0.0);
}

} // namespace
} // namespace velmora::testing

/*
 * Runs the home-screen focus functions against plays, plans and team plays built around one fixed
 * instant. The three builders turn ages in hours into timestamps relative to kPlayerNow, so no
 * test reads the clock. resolveFocus then fills in the positional arguments that most cases share,
 * and the first test compares the focus that comes back with the expected one. The other tests
 * check the pieces around that choice: which plan leads, how team plays are counted, which plays
 * are recent and how setup progress is derived.
 */
#include "domain/home/player_home_focus.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// One hour in microseconds, the unit addMicroseconds takes. The first factor is cast because
// 3,600,000,000 does not fit in a 32-bit int.
constexpr int64_t kPlayerHour = int64_t(3600) * 1000 * 1000;
// Noon in the machine's local time zone. The instant differs between zones, but the tests use only
// offsets from it, so their results do not.
const DateTime kPlayerNow = DateTime::fromMillisecondsSinceEpoch(
    QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toMSecsSinceEpoch());

// A larger changedHoursAgo means an older change. Creation is fixed at 100 hours back, so keep the
// argument below 100 or the play would be modified before it was created. The id doubles as the
// name.
StrategyMetadata storedPlay(const char* id, int64_t changedHoursAgo, bool trashed = false)
{
    StrategyMetadata::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = fields.id;
    fields.createdAt = kPlayerNow.addMicroseconds(-100 * kPlayerHour);
    fields.modifiedAt = kPlayerNow.addMicroseconds(-changedHoursAgo * kPlayerHour);
    if (trashed)
        fields.deletedAt = kPlayerNow;
    return StrategyMetadata(fields);
}

// The two time arguments run in opposite directions: scheduledFromNow is signed, so -5 means five
// hours ago, while publishedHoursAgo counts backwards, so 10 means ten hours ago. Leaving either
// empty leaves its field unset. The items share one team strategy id and differ only in order.
TrainingPlan plan(const char* id, TrainingPlanStatus status,
    std::optional<int64_t> scheduledFromNow, int items = 2,
    std::optional<int64_t> publishedHoursAgo = std::nullopt)
{
    TrainingPlan::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = fields.id;
    fields.status = status;
    if (scheduledFromNow)
        fields.scheduledAt = kPlayerNow.addMicroseconds(*scheduledFromNow * kPlayerHour);
    if (publishedHoursAgo)
        fields.publishedAt = kPlayerNow.addMicroseconds(-*publishedHoursAgo * kPlayerHour);
    fields.createdAt = kPlayerNow.addMicroseconds(-500 * kPlayerHour);
    for (int i = 0; i < items; ++i)
        fields.items.push_back(
            TrainingPlanItem({ .teamStrategyId = QStringLiteral("t"), .order = i }));
    return TrainingPlan(fields);
}

// Every team play gets the same id, so the tests that use it must tell plays apart by time and
// status alone.
TeamStrategy teamPlay(int64_t sharedHoursAgo, std::optional<int64_t> updatedHoursAgo,
    TeamStrategyStatus status = TeamStrategyStatus::active)
{
    TeamStrategy::Fields fields;
    fields.id = QStringLiteral("ts");
    fields.sharedAt = kPlayerNow.addMicroseconds(-sharedHoursAgo * kPlayerHour);
    if (updatedHoursAgo)
        fields.updatedAt = kPlayerNow.addMicroseconds(-*updatedHoursAgo * kPlayerHour);
    fields.status = status;
    return TeamStrategy(fields);
}

// The first argument 2 and the 4 come back in the expected FocusLearn values. The two zeros are
// the new team play count and the team play count, which keep the team focuses out of the table;
// the calls after the loop set them.
PlayerHomeFocus resolveFocus(const std::vector<StrategyMetadata>& plays, PlayerSetupProgress setup,
    std::optional<QString> suggestion = std::nullopt,
    std::optional<TrainingPlan> lead = std::nullopt,
    std::optional<StudyStanding> standing = std::nullopt,
    std::optional<ExercisesDue> exercises = std::nullopt, std::optional<QString> lastOpened = {})
{
    return resolvePlayerHomeFocus(
        2, lastOpened, lead, standing, 0, suggestion, setup, plays, 0, 4, exercises);
}

TEST(PlayerHomeFocus, TheFirstRuleThatMatchesDecides)
{
    const TrainingPlan lead = plan("p", TrainingPlanStatus::published, 24);
    const TrainingPlan emptyLead = plan("e", TrainingPlanStatus::published, 24, 0);
    const StudyStanding finished { 2, StudyStage::finished, 2 };
    const DateTime due = kPlayerNow.addMicroseconds(24 * kPlayerHour);
    // The resolver runs while the table is being built, so the loop only compares results, and the
    // name tells which row failed.
    const struct {
        const char* name;
        PlayerHomeFocus focus;
        PlayerHomeFocus expected;
    } cases[] = {
        { "a lesson suggested", resolveFocus({}, {}, QStringLiteral("customize_objects")),
            player::FocusLearn { QStringLiteral("customize_objects"), 2, 4 } },
        { "no suggestion", resolveFocus({}, {}),
            player::FocusLearn { QStringLiteral("explore_strategy"), 2, 4 } },
        { "skipped gives collect", resolveFocus({}, { true, false }), player::FocusCollect {} },
        { "a trashed storedPlay only", resolveFocus({ storedPlay("t", 1, true) }, { true, false }),
            player::FocusCollect {} },
        { "an active storedPlay", resolveFocus({ storedPlay("a", 1) }, { true, true }),
            player::FocusResumePlay { storedPlay("a", 1) } },
        { "a lead plan to study", resolveFocus({ storedPlay("a", 1) }, {}, {}, lead),
            player::FocusStudySession { lead } },
        { "a finished plan with 3 due",
            resolveFocus({}, {}, {}, lead, finished, ExercisesDue { 3, due }),
            player::FocusExercisesDue { lead, 3, due } },
        { "a finished plan with none due",
            resolveFocus({}, {}, {}, lead, finished, ExercisesDue { 0, {} }),
            player::FocusLearn { QStringLiteral("explore_strategy"), 2, 4 } },
        { "an empty lead plan without standing", resolveFocus({}, {}, {}, emptyLead),
            player::FocusLearn { QStringLiteral("explore_strategy"), 2, 4 } },
        { "an unknown last storedPlay",
            resolveFocus({ storedPlay("old", 9), storedPlay("new", 1) }, {}, {}, {}, {}, {},
                QStringLiteral("gone")),
            player::FocusResumePlay { storedPlay("new", 1) } },
        { "the last storedPlay opened",
            resolveFocus({ storedPlay("old", 9), storedPlay("new", 1) }, {}, {}, {}, {}, {},
                QStringLiteral("old")),
            player::FocusResumePlay { storedPlay("old", 9) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.focus, c.expected) << c.name;
    // With two new team plays and five in total, the new ones win. The next check drops the new
    // count to 0 and the same five lead to the playbook instead.
    EXPECT_EQ(resolvePlayerHomeFocus(0, {}, {}, {}, 2, {}, {}, {}, 5, 4),
        PlayerHomeFocus(player::FocusNewTeamPlays { 2 }));
    EXPECT_EQ(resolvePlayerHomeFocus(0, {}, {}, {}, 0, {}, {}, {}, 5, 4),
        PlayerHomeFocus(player::FocusTeamPlaybook { 5 }));
}

// In both picks the losing plan is listed first, so returning the first element would fail. A plan
// that began five hours ago beats one due in 24 hours, and the one from seven hours ago beats the
// one from thirty.
TEST(PlayerHomeFocus, TheLeadPlan)
{
    const TrainingPlan fiveAgo = plan("five", TrainingPlanStatus::published, -5);
    const TrainingPlan tomorrow = plan("tomorrow", TrainingPlanStatus::published, 24);
    const TrainingPlan sevenAgo = plan("seven", TrainingPlanStatus::published, -7, 2, 1);
    const TrainingPlan older = plan("older", TrainingPlanStatus::published, -30, 2, 10);
    const TrainingPlan draft = plan("draft", TrainingPlanStatus::draft, 2);
    const TrainingPlan archived = plan("archived", TrainingPlanStatus::archived, 2);
    EXPECT_EQ(pickLeadPlan({ tomorrow, fiveAgo }, kPlayerNow)->id(), QStringLiteral("five"));
    EXPECT_EQ(pickLeadPlan({ older, sevenAgo }, kPlayerNow)->id(), QStringLiteral("seven"));
    // Neither plan is published, so the result is empty although both are scheduled and have
    // items.
    EXPECT_FALSE(pickLeadPlan({ draft, archived }, kPlayerNow));
    EXPECT_FALSE(pickLeadPlan({}, kPlayerNow));
}

TEST(PlayerHomeFocus, TeamPlayCounts)
{
    const DateTime seen = kPlayerNow.addMicroseconds(-10 * kPlayerHour);
    // Against a last visit ten hours ago, the first play is new through its update two hours ago
    // and the second through being shared one hour ago. The third is older than the visit, and the
    // fourth is archived, so it is left out of both counts: 2 new, 3 in total.
    const std::vector<TeamStrategy> plays { teamPlay(20, 2), teamPlay(1, std::nullopt),
        teamPlay(20, std::nullopt), teamPlay(1, std::nullopt, TeamStrategyStatus::archived) };
    EXPECT_EQ(countNewTeamPlays(plays, seen), 2);
    // Without a last visit nothing counts as new.
    EXPECT_EQ(countNewTeamPlays(plays, std::nullopt), 0);
    EXPECT_EQ(countTeamPlays(plays), 3);
}

TEST(PlayerHomeFocus, RecentPlaysAndSetup)
{
    std::vector<StrategyMetadata> plays;
    // Ids 0 to 8 are also the ages in hours, so the id shows the expected rank.
    for (int i = 0; i < 9; ++i)
        plays.push_back(storedPlay(QByteArray::number(i).constData(), i));
    // As new as play 0, so if trashed plays were let in it would take a place and push 5 off the
    // end.
    plays.push_back(storedPlay("trash", 0, true));
    const auto recent = recentStrategies(plays, std::nullopt);
    ASSERT_EQ(recent.size(), 6u);
    EXPECT_EQ(recent.front().id(), QStringLiteral("0"));
    EXPECT_EQ(recent.back().id(), QStringLiteral("5"));
    // The excluded play is removed before the cut to six. Cutting first would leave only five.
    const auto without = recentStrategies(plays, QStringLiteral("0"));
    ASSERT_EQ(without.size(), 6u);
    EXPECT_EQ(without.front().id(), QStringLiteral("1"));
    // Plays changed at the same time keep the library's order.
    const auto tied = recentStrategies(
        { storedPlay("x", 3), storedPlay("y", 3), storedPlay("z", 1) }, std::nullopt);
    ASSERT_EQ(tied.size(), 3u);
    EXPECT_EQ(tied[0].id(), QStringLiteral("z"));
    EXPECT_EQ(tied[1].id(), QStringLiteral("x"));
    EXPECT_EQ(tied[2].id(), QStringLiteral("y"));

    // Zero lessons out of zero does not count as learned. Four of four does, and so does the flag
    // on its own with none done. A trashed play does not count as collected.
    EXPECT_EQ(setupProgressOf(false, 0, 0, {}), (PlayerSetupProgress {}));
    EXPECT_EQ(setupProgressOf(false, 4, 4, {}), (PlayerSetupProgress { true, false }));
    EXPECT_EQ(setupProgressOf(true, 0, 4, { storedPlay("t", 1, true) }),
        (PlayerSetupProgress { true, false }));
    EXPECT_EQ(setupProgressOf(false, 1, 4, { storedPlay("a", 1) }),
        (PlayerSetupProgress { false, true }));
    // A member whose team shares a play has the coach's plays, with or without a library.
    EXPECT_EQ(setupProgressOf(false, 1, 4, {}, 1), (PlayerSetupProgress { false, true }));
    // The trashed play alone would leave collected false; the two team plays set it.
    EXPECT_EQ(setupProgressOf(true, 0, 4, { storedPlay("t", 1, true) }, 2),
        (PlayerSetupProgress { true, true }));
    EXPECT_EQ(PlayerSetupProgress({ true, false }).toString(),
        QStringLiteral("PlayerSetupProgress(learned: true, collected: false)"));
}

} // namespace
} // namespace velmora

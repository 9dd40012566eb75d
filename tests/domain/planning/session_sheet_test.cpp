/*
 * Checks the printable sheet built from a team or personal plan, and the search for share links to
 * print on it. A sheet is first built from the plan and lookup maps; sourceIds names the plays
 * that can have a link, resolveSheetLinks finds links by play id, and withLinks returns a sheet
 * carrying them. The link tests run that asynchronous search against a fake source, under a
 * virtual scheduler that the fixture installs.
 */
#include "domain/planning/session_sheet.h"
#include "domain/planning/sheet_links.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Notes and difficulty are fixed, so a test can tell a play's values from those of a free step.
TrainingPlanItem teamItem(const char* uid, const char* strategy, int64_t order, int64_t minutes)
{
    return TrainingPlanItem({ .teamStrategyId = strategy,
        .order = order,
        .notes = QStringLiteral("notes ") + strategy,
        .difficulty = 4,
        .estimatedMinutes = minutes,
        .uid = uid });
}

PersonalPlanItem personalItem(const char* uid, const char* strategy, int64_t order)
{
    return PersonalPlanItem(
        { .strategyId = strategy, .order = order, .estimatedMinutes = 5, .uid = uid });
}

TEST(SessionSheet, NumbersAcrossBlocksAndFallsBackForUnknownNames)
{
    // Two plays around a free step, run at the same time. Member "gone" has no name in the map,
    // and the second side has an unknown bib and a blank name, which brings out the fallbacks.
    const PlanBlock first({ .id = "b1",
        .title = "Warm-up",
        .simultaneous = true,
        .entries = { "u1", "f1", "u2" },
        .freeSteps = { PlanFreeStep({ .id = "f1", .title = "   ", .minutes = 25 }) },
        .sides
        = { PlanSide(
                { .id = "s1", .bib = "green", .memberIds = { "m1", "gone" }, .guests = { "Gil" } }),
            PlanSide({ .id = "s2", .bib = "purple", .name = "  " }) } });
    // No item has uid u3, so that entry must vanish without using up a number.
    const PlanBlock second({ .id = "b2",
        .entries = { "u3", "f2" },
        .freeSteps = { PlanFreeStep({ .id = "f2", .title = " Water ", .minutes = 0 }) } });
    // The third item has no uid, so no block can list it, and it must still reach the sheet.
    const TrainingPlan plan({ .id = "p",
        .items
        = { teamItem("u1", "t1", 0, 10), teamItem("u2", "t2", 1, 15), teamItem("", "t3", 2, 7) },
        .objectives = { "Press high" },
        .type = TrainingPlanType::match,
        .layout = PlanLayout({ .blocks = { first, second } }) });

    // Views are keyed by uid, or by the team play id when the uid is empty, as for t3. Names and
    // library sources are keyed by team play id; t2 is left out of both.
    const SessionSheet sheet = buildTeamSessionSheet(plan,
        { { "u1", SessionSheetView { QString("Attack view"), QString("local-1") } },
            { "t3", SessionSheetView { std::nullopt, QString("local-3") } } },
        { { "m1", "Mia" } }, { { "t1", "Rondo" }, { "t3", "Overlap" } }, { { "t1", "lib-1" } });

    EXPECT_EQ(sheet.title, QStringLiteral("Training Plan"));
    EXPECT_EQ(sheet.dateLine, QStringLiteral("No date set"));
    EXPECT_EQ(sheet.planTypeLabel, QStringLiteral("Match Day"));
    EXPECT_EQ(sheet.objectives, QStringList({ "Press high" }));
    ASSERT_EQ(sheet.blocks.size(), 2u);
    struct Expected {
        int64_t number;
        const char* title;
        bool isFree;
    };
    // Numbers run on across blocks. A blank free step title is replaced, while " Water " keeps its
    // spaces, and t2 gets the text for a name that could not be read.
    const Expected expected[] = { { 1, "Rondo", false }, { 2, "Free step", true },
        { 3, "Encrypted Strategy", false }, { 4, " Water ", true }, { 5, "Overlap", false } };
    const auto items = sheet.items();
    ASSERT_EQ(items.size(), 5u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].number, expected[i].number);
        EXPECT_EQ(items[i].title, QString::fromLatin1(expected[i].title));
        EXPECT_EQ(items[i].isFreeStep, expected[i].isFree);
    }
    EXPECT_EQ(items[0].viewName, QString("Attack view"));
    EXPECT_EQ(items[0].localStrategyId, QString("local-1"));
    EXPECT_EQ(items[0].sourceStrategyId, QString("lib-1"));
    EXPECT_EQ(items[0].difficulty, 4);
    EXPECT_EQ(items[1].difficulty, 0);
    EXPECT_FALSE(items[2].localStrategyId);
    // The uid-less item is a leftover, after the last block's entries, keyed by its team play id.
    EXPECT_EQ(items[4].localStrategyId, QString("local-3"));
    EXPECT_FALSE(items[4].sourceStrategyId);

    // Simultaneous steps last as long as the longest, so 10, 25 and 15 give 25. The second block
    // adds up: 0 for the free step and 7 for the leftover, for 32 in total.
    EXPECT_EQ(sheet.blocks[0].minutes(), 25);
    EXPECT_EQ(sheet.blocks[1].minutes(), 7);
    EXPECT_EQ(sheet.totalMinutes(), 32);
    const auto& sides = sheet.blocks[0].sides;
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].label, QStringLiteral("Green"));
    // Guests follow the members under their own names.
    EXPECT_EQ(sides[0].members, QStringList({ "Mia", "Former member", "Gil" }));
    EXPECT_EQ(sides[1].label, QStringLiteral("Orange"));
    EXPECT_EQ(sides[1].colour, 0xFFF57C00);
    EXPECT_TRUE(sheet.blocks[1].title.isEmpty());
}

TEST(SessionSheet, PersonalPlansTitleTheirPlaysFromTheLibrary)
{
    struct Case {
        const char* name;
        const char* expectedTitle;
    };
    // Just an empty name is replaced; a name of blanks is printed as it is, unlike a blank free
    // step title.
    const Case titles[] = { { "", "Untitled Session" }, { "   ", "   " }, { "Mardi", "Mardi" } };
    for (const auto& c : titles) {
        const PersonalPlan plan({ .id = "q", .name = c.name });
        EXPECT_EQ(buildPersonalSessionSheet(plan, {}).title, QString::fromLatin1(c.expectedTitle));
    }

    // The layout lists no entries, so all three items come in as leftovers. Two of them use the
    // same play and one names a play absent from the library.
    const PersonalPlan plan({ .id = "q",
        .items
        = { personalItem("a", "s1", 0), personalItem("b", "gone", 1), personalItem("c", "s1", 2) },
        .layout = PlanLayout(
            { .blocks = { PlanBlock({ .id = "b",
                  .title = "T",
                  .sides
                  = { PlanSide({ .id = "x", .bib = "red", .memberIds = { "m1" } }) } }) } }) });
    const auto sheet = buildPersonalSessionSheet(plan, { { "s1", "Give and go" } });
    const auto items = sheet.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, QStringLiteral("Give and go"));
    // A personal play is its own library source, so its id is known without a map. A deleted one
    // keeps neither id, as there is nothing left to open or share.
    EXPECT_EQ(items[0].localStrategyId, QString("s1"));
    EXPECT_EQ(items[1].title, QStringLiteral("Deleted strategy"));
    EXPECT_FALSE(items[1].localStrategyId);
    EXPECT_FALSE(items[1].sourceStrategyId);
    EXPECT_FALSE(items[0].viewName);
    EXPECT_EQ(sheet.blocks[0].sides[0].members, QStringList({ "Former member" }));
    // A play used twice is asked for once, and the deleted one is not asked for at all.
    EXPECT_EQ(sheet.sourceIds(), QStringList({ "s1" }));
    EXPECT_EQ(sheet.planTypeLabel, QStringLiteral("Training"));
}

TEST(SessionSheet, WithLinksLinksEveryItemOfASourceAndKeepsTheRest)
{
    const PersonalPlan plan({ .id = "q",
        .items
        = { personalItem("a", "s1", 0), personalItem("b", "s2", 1), personalItem("c", "s1", 2) } });
    const auto sheet = buildPersonalSessionSheet(plan, { { "s1", "One" }, { "s2", "Two" } });
    // The result is a new sheet; the one it is called on stays without links, which the
    // comparisons below depend on.
    EXPECT_EQ(sheet.withLinks({}), sheet);
    const SessionSheetLink link { "https://example.test/s/1", std::nullopt };
    const auto linked = sheet.withLinks({ { "s1", link } });
    const auto items = linked.items();
    EXPECT_EQ(items[0].link, link);
    EXPECT_FALSE(items[1].link);
    EXPECT_EQ(items[2].link, link);
    // The link must take part in the hash, or it would be equal for two sheets that differ in
    // nothing else.
    EXPECT_NE(qHash(linked), qHash(sheet));
    EXPECT_EQ(linked.title, sheet.title);
}

// A link source over fixed data; each read can be made to fail.
class FakeLinkSource : public SheetLinkSource {
public:
    std::vector<OwnedShare> ownedShares;
    // Null stands for a list that could not be had, which is not the same as an empty list.
    std::optional<std::vector<ShareInfo>> listedShares = std::vector<ShareInfo> {};
    DateTime clock = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
    bool ownedFails = false;
    bool clockFails = false;
    // Counts the calls to owned and listed; the clock and the link addresses are left out.
    int reads = 0;

    Task<std::vector<OwnedShare>> owned() override
    {
        ++reads;
        if (ownedFails)
            return Task<std::vector<OwnedShare>>::failed(
                std::make_exception_ptr(StateError("no store")));
        return Task<std::vector<OwnedShare>>::ready(ownedShares);
    }
    Task<std::optional<std::vector<ShareInfo>>> listed() override
    {
        ++reads;
        return Task<std::optional<std::vector<ShareInfo>>>::ready(listedShares);
    }
    Task<DateTime> now() override
    {
        if (clockFails)
            return Task<DateTime>::failed(std::make_exception_ptr(StateError("no clock")));
        return Task<DateTime>::ready(clock);
    }
    Task<std::optional<QString>> urlOf(OwnedShare share) override
    {
        return Task<std::optional<QString>>::ready(
            std::optional<QString>(QStringLiteral("https://v.test/s/") + share.shareId()));
    }
};

// Without a key the record still ties the share to its play, but no link can be made from it.
OwnedShare owned(const char* shareId, const char* strategyId, bool withKey = true)
{
    OwnedShare::Fields f;
    f.shareId = shareId;
    f.strategyId = strategyId;
    if (withKey) {
        f.encryptedShareKey = QStringLiteral("key");
        f.shareKeyNonce = QStringLiteral("nonce");
    }
    return OwnedShare(std::move(f));
}

const DateTime kSheetNow = DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000, true);
// 24 * 60 * 60 * 1000 milliseconds.
constexpr int64_t kDayMs = 86'400'000;

// Days are counted from kSheetNow, so a negative expiresInDays gives a share that has already run
// out. The strategy id is deliberately useless: the play must be found through the owned record
// with the same share id.
ShareInfo listed(const char* shareId, std::optional<int64_t> expiresInDays = std::nullopt,
    int64_t createdDaysAgo = 1)
{
    ShareInfo info;
    info.id = QStringLiteral("row-") + shareId;
    info.shareId = shareId;
    info.strategyId = QStringLiteral("whatever");
    if (expiresInDays)
        info.expiresAt = kSheetNow.addMilliseconds(*expiresInDays * kDayMs);
    info.createdAt = kSheetNow.addMilliseconds(-createdDaysAgo * kDayMs);
    return info;
}

// Each drain may queue further continuations, so it is repeated until the task is done, up to 20
// rounds; the limit turns a stuck task into a failed expectation instead of an endless loop. The
// source is used by reference and must outlive the call.
SheetLinks resolve(QStringList ids, FakeLinkSource& source)
{
    auto task = resolveSheetLinks(std::move(ids), source);
    for (int i = 0; i < 20 && !task.isReady(); ++i)
        drainMicrotasks();
    EXPECT_TRUE(task.isReady());
    return task.result();
}

class SheetLinksTest : public ::testing::Test {
protected:
    SheetLinksTest()
        : m_scope(m_scheduler)
    {
    }
    VirtualScheduler m_scheduler;
    // Must stay below m_scheduler: members are built in this order and destroyed in reverse, so
    // the scope is gone before the scheduler it was given.
    ScopedCurrentScheduler m_scope;
};

TEST_F(SheetLinksTest, PrintsTheLongestLivedUnlimitedLinkAndCountsTheWithheld)
{
    struct Case {
        const char* name;
        std::vector<ShareInfo> listed;
        const char* printed; // share id, "" for none
        int64_t withheld;
    };
    // Only 2 of 10 views are used, so the link still opens, but a printed sheet could outlast the
    // rest.
    auto limited = listed("lim");
    limited.maxViews = 10;
    limited.currentViews = 2;
    auto paused = listed("pau");
    paused.pausedAt = kSheetNow;
    auto revoked = listed("rev");
    revoked.revokedAt = kSheetNow;
    revoked.isActive = false;
    // No expiry beats any expiry, then the later expiry wins, then the newer share, and on a full
    // tie the one listed first. Withheld counts shares that still exist but are unfit for print,
    // by a view limit or a pause; expired and revoked ones are simply gone.
    const Case cases[] = {
        { "no expiry beats 7 days", { listed("e7", 7), listed("never") }, "never", 0 },
        { "whatever the order", { listed("never"), listed("e7", 7) }, "never", 0 },
        { "30 days beats 1 day", { listed("e1", 1), listed("e30", 30) }, "e30", 0 },
        { "the newer of two without expiry",
            { listed("old", std::nullopt, 5), listed("new", std::nullopt, 1) }, "new", 0 },
        { "a full tie keeps the earlier", { listed("first"), listed("second") }, "first", 0 },
        { "a view limit is withheld", { limited }, "", 1 },
        { "a paused link is withheld", { paused }, "", 1 },
        { "an expired link is not counted", { listed("gone", -1) }, "", 0 },
        { "a revoked link is not counted", { revoked }, "", 0 },
        { "nothing listed", {}, "", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLinkSource source;
        source.clock = kSheetNow;
        // Each listed share needs an owned record with the same share id, or it could not be
        // traced to play-1.
        for (const auto& info : c.listed)
            source.ownedShares.push_back(owned(info.shareId.toLatin1().constData(), "play-1"));
        source.listedShares = c.listed;
        const auto result = resolve({ "play-1" }, source);
        EXPECT_FALSE(result.unchecked);
        EXPECT_EQ(result.withheld, c.withheld);
        if (*c.printed) {
            // Must stop here on failure, since value would otherwise return a default link and
            // hide the cause.
            ASSERT_TRUE(result.links.contains("play-1"));
            EXPECT_EQ(
                result.links.value("play-1").url, QStringLiteral("https://v.test/s/") + c.printed);
        } else {
            EXPECT_TRUE(result.links.isEmpty());
        }
    }
}

TEST_F(SheetLinksTest, ReadsNothingWithoutSourcesAndReportsAnUnavailableList)
{
    FakeLinkSource none;
    // With no plays to look up, the stores must not be touched at all.
    EXPECT_EQ(resolve({}, none), SheetLinks::empty());
    EXPECT_EQ(none.reads, 0);

    // Owned shares exist here but their state cannot be confirmed, so the result says unchecked,
    // not that there are no links.
    FakeLinkSource offline;
    offline.ownedShares = { owned("a", "play-1") };
    offline.listedShares = std::nullopt;
    EXPECT_EQ(resolve({ "play-1" }, offline), SheetLinks::uncheckedResult());

    // Without the time, expiry cannot be judged, so this too counts as unchecked.
    FakeLinkSource noClock;
    noClock.ownedShares = { owned("a", "play-1") };
    noClock.clockFails = true;
    EXPECT_EQ(resolve({ "play-1" }, noClock), SheetLinks::uncheckedResult());

    // Failing to read the owned shares gives the plain empty result, unlike the two failures
    // above.
    FakeLinkSource broken;
    broken.ownedFails = true;
    EXPECT_EQ(resolve({ "play-1" }, broken), SheetLinks::empty());

    // A listed share whose owned record lacks its link key is withheld while it opens.
    FakeLinkSource keyless;
    keyless.clock = kSheetNow;
    keyless.ownedShares = { owned("a", "play-1", false) };
    keyless.listedShares = std::vector<ShareInfo> { listed("a") };
    const auto result = resolve({ "play-1" }, keyless);
    EXPECT_TRUE(result.links.isEmpty());
    EXPECT_EQ(result.withheld, 1);
}

TEST_F(SheetLinksTest, MatchesPlayIdsByTheirCanonicalFormUnderEverySpelling)
{
    // The same 32 digits in two spellings; the canonical one is lower case with dashes in groups
    // of 8, 4, 4, 4 and 12.
    const QString hex = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    const QString dashed = QStringLiteral("01234567-89ab-cdef-0123-456789abcdef");
    FakeLinkSource source;
    source.clock = kSheetNow;
    source.ownedShares = { owned("a", dashed.toLatin1().constData()) };
    source.listedShares = std::vector<ShareInfo> { listed("a") };
    const QString prefixed = QStringLiteral("strategy_") + hex;
    // Both spellings are asked for at once, and each must come back as a key, because the sheet
    // looks links up by the id it holds.
    const auto result = resolve({ prefixed, dashed }, source);
    EXPECT_TRUE(result.links.contains(prefixed));
    EXPECT_TRUE(result.links.contains(dashed));
    EXPECT_EQ(canonicalPlayId(prefixed), dashed);
    // What follows the prefix is not 32 hex digits, so the prefix is dropped and no dashes are
    // added.
    EXPECT_EQ(canonicalPlayId(QStringLiteral("strategy_short")), QStringLiteral("short"));
}

} // namespace
} // namespace velmora

/*
 * Feeds planRestore small hand-built backups and device inventories and compares the plan it
 * returns with expected text. Builders turn short literals into plays, folders and inventory
 * entries, and describe() flattens a plan into lines that a table can hold. Fresh ids come from
 * counters that restart for each plan, so an expected id also fixes the order in which ids are
 * drawn. Two table tests settle what returns, where and under which id; the last two look at the
 * fields of the copies and at how plans are pointed at their restored plays.
 */
#include "data/services/backup/restore_planner.h"

#include "../../repositories/storage_test_support.h"

namespace velmora {
namespace {

using testing::at;

// The suffix is 11 characters long with its leading space, which is where the 89 in the long-name
// case comes from: 100 - 11.
const QString kRestoredSuffix = QStringLiteral(" (Restored)");

// Ids "new-<kind>-1", "new-<kind>-2", ... so plans read plainly.
RestoreIds countingIds()
{
    // The count sits behind a shared pointer, so copies of one generator go on with the same
    // sequence instead of each starting again at 1. It also lets the inner lambda count without
    // being mutable. Each call of next() makes a separate counter.
    auto next = [](const char* kind) {
        return [kind, n = std::make_shared<int>(0)] {
            return QStringLiteral("new-%1-%2").arg(QLatin1StringView(kind)).arg(++*n);
        };
    };
    // Filled by position, so the order matters: plays, templates, play folders, template folders,
    // plans. A swap would still compile and show up as a wrong kind in the expected ids.
    return RestoreIds { next("s"), next("t"), next("sf"), next("tf"), next("p") };
}

// A play as a backup holds it. The default modifiedAt is the value that inventory entries repeat
// when a case means "unchanged"; any other date there means the device's play differs.
Strategy item(const char* id, const char* name, std::optional<const char*> groupId = {},
    const char* modifiedAt = "2025-01-05T10:00:00Z")
{
    // Checksum, device, deletion time and owner are all filled in so that a test can see the
    // planner clear them. Without a groupId the folder is cleared explicitly, which puts the play
    // at the top.
    return testing::play(
        QString::fromLatin1(id), QString::fromLatin1(name), at("2025-01-01T10:00:00Z"))
        .copyWith({ .modifiedAt = at(modifiedAt),
            .checksum = QStringLiteral("abc"),
            .lastModifiedByDevice = QStringLiteral("device"),
            .deletedAt = at("2025-01-06T10:00:00Z"),
            .groupId
            = groupId ? CopyArg<QString>(QString::fromLatin1(*groupId)) : CopyArg<QString>::clear(),
            .ownerUserId = QStringLiteral("u1") });
}

// A backup's play folder. The child list, version 9, checksum and owner are there to be dropped by
// a restore, and sort order 4 is there to be kept; defaults would hide the difference.
StrategyGroup group(const char* id, const char* name, std::optional<const char*> parent = {})
{
    StrategyGroup::Fields fields;
    fields.id = QString::fromLatin1(id);
    fields.name = QString::fromLatin1(name);
    fields.childGroupIds = { QStringLiteral("child") };
    if (parent)
        fields.parentGroupId = QString::fromLatin1(*parent);
    fields.createdAt = at("2025-01-01T10:00:00Z");
    fields.sortOrder = 4;
    fields.version = 9;
    fields.checksum = QStringLiteral("c");
    fields.ownerUserId = QStringLiteral("u1");
    return StrategyGroup(std::move(fields));
}

// A folder as the device's inventory lists it, with just the id, name and parent the planner
// matches against.
FolderEntry local(const char* id, const char* name, std::optional<const char*> parent = {})
{
    return FolderEntry { QString::fromLatin1(id), QString::fromLatin1(name),
        parent ? std::optional(QString::fromLatin1(*parent)) : std::nullopt };
}

// "name@folder" of each play copy, "name<parent" of each folder to create.
QStringList describe(const RestorePlan& plan)
{
    // Lines come in a fixed order: folders, then plays, then templates, each in plan order.
    // Template folders and plans are left out, so a test that cares about them has to check them
    // itself.
    QStringList out;
    for (const StrategyGroup& folder : plan.strategyFolders)
        out.push_back(folder.id() + QLatin1Char(':') + folder.name() + QLatin1Char('<')
            + folder.parentGroupId().value_or(QStringLiteral("top")));
    for (const Strategy& copy : plan.strategies)
        out.push_back(copy.id() + QLatin1Char(':') + copy.name() + QLatin1Char('@')
            + copy.groupId().value_or(QStringLiteral("top")));
    for (const Strategy& copy : plan.templates)
        out.push_back(copy.id() + QLatin1Char(':') + copy.name() + QLatin1Char('@')
            + copy.groupId().value_or(QStringLiteral("top")));
    return out;
}

TEST(RestorePlanner, DecidesWhatComesBackAndWhere)
{
    // 95 characters plus the 11 of the suffix would make 106, over the limit of 100, so the
    // planner has to cut the name to 89 before adding it.
    const QString longName(95, QLatin1Char('n'));
    // `plan` lists what must be created and `present` counts what the device already has, so an
    // unchanged play or a merged folder appears in the counts and not in the lines. A folder keeps
    // its id in these cases when it returns to its old place; one moved to the top or under
    // another parent draws a fresh id. With folders g1 and g2 naming each other, g2 is made first
    // at the top as new-sf-1 and g1 goes under it as new-sf-2.
    const struct {
        const char* what;
        BackupContents contents;
        LibraryInventory inventory;
        QStringList plan;
        BackupCounts present;
    } cases[] = {
        { "the device that made it, unchanged",
            { .strategies = { item("s1", "A", "g1") }, .strategyFolders = { group("g1", "F") } },
            { .strategies = { { QStringLiteral("s1"), at("2025-01-05T10:00:00Z") } },
                .strategyFolders = { local("g1", "F") } },
            {}, { .strategies = 1, .strategyFolders = 1 } },
        { "a play edited since: a copy beside it", { .strategies = { item("s1", "A") } },
            { .strategies = { { QStringLiteral("s1"), at("2025-02-01T10:00:00Z") } } },
            { "new-s-1:A (Restored)@top" }, {} },
        { "a play gone from the device since: back under its id and name",
            { .strategies = { item("s1", "A") } }, {}, { "s1:A@top" }, {} },
        { "a play in the trash or another account's holds its id: a fresh one",
            { .strategies = { item("s1", "A") } }, { .heldIds = { QStringLiteral("s1") } },
            { "new-s-1:A@top" }, {} },
        { "a long name is cut to fit the suffix",
            { .strategies = { item("s1", "").copyWith({ .name = longName }) } },
            { .strategies = { { QStringLiteral("s1"), at("2024-01-01T00:00:00Z") } } },
            { QStringLiteral("new-s-1:") + QString(89, QLatin1Char('n')) + kRestoredSuffix
                + "@top" },
            {} },
        { "a folder merges by trimmed name in any case",
            { .strategies = { item("s1", "A", "g1") },
                .strategyFolders = { group("g1", "  attack ") } },
            { .strategyFolders = { local("L1", "Attack") } }, { "s1:A@L1" },
            { .strategyFolders = 1 } },
        { "a folder whose parent is nowhere goes to the top",
            { .strategyFolders = { group("g1", "F", "gone") } }, {}, { "new-sf-1:F<top" }, {} },
        { "a parent on the device is kept", { .strategyFolders = { group("g1", "F", "L1") } },
            { .strategyFolders = { local("L1", "Top") } }, { "g1:F<L1" }, {} },
        { "two folders naming each other: the first under the other",
            { .strategyFolders = { group("g1", "One", "g2"), group("g2", "Two", "g1") } }, {},
            { "new-sf-1:Two<top", "new-sf-2:One<new-sf-1" }, {} },
        { "two folders of one name under one parent are both made",
            { .strategyFolders = { group("g1", "Same"), group("g2", "Same") } }, {},
            { "g1:Same<top", "g2:Same<top" }, {} },
        { "an item in a folder found on the device only stays in it",
            { .strategies = { item("s1", "A", "L1") } },
            { .strategyFolders = { local("L1", "Top") } }, { "s1:A@L1" }, {} },
        { "a template in a play folder goes to the top",
            { .templates = { item("t1", "T", "g1") }, .strategyFolders = { group("g1", "F") } }, {},
            { "g1:F<top", "new-t-1:T@top" }, {} },
        // The cloud's copy of a folder is the same id at the same place: one folder after a sync.
        { "folders gone from the device come back under their ids and places",
            { .strategies = { item("s1", "A", "g2") },
                .strategyFolders = { group("g1", "Attacking"), group("g2", "Kicks", "g1") } },
            {}, { "g1:Attacking<top", "g2:Kicks<g1", "s1:A@g2" }, {} },
        { "a folder whose parent merged into another takes a fresh id",
            { .strategyFolders = { group("g1", "Attack"), group("g2", "Kicks", "g1") } },
            { .strategyFolders = { local("L1", "Attack") } }, { "new-sf-1:Kicks<L1" },
            { .strategyFolders = 1 } },
    };
    for (const auto& c : cases) {
        // New counters for every case, so numbering starts at 1 whatever ran before and cases can
        // be added or moved freely.
        const RestorePlan plan
            = planRestore(c.contents, c.inventory, kRestoredSuffix, countingIds());
        EXPECT_EQ(describe(plan), c.plan) << c.what;
        EXPECT_EQ(plan.counts, c.present) << c.what;
    }
}

// A folder id the box holds out of sight (another account's folder) is never written over: the
// restored folder takes a fresh id, and its plays and sub-folders follow it.
TEST(RestorePlanner, AFolderHeldByAnotherAccountIsNeverOverwritten)
{
    TemplateGroup::Fields drills;
    drills.id = QStringLiteral("t-g1");
    drills.name = QStringLiteral("Drills");
    drills.createdAt = at("2025-01-01T10:00:00Z");
    // One backup serves all cases, so the held folder ids are the sole difference between them. It
    // has a parent and a child folder, a play in the child and a template in a folder of its own.
    const BackupContents contents { .strategies = { item("s1", "A", "g2") },
        .templates = { item("t1", "T", "t-g1") },
        .strategyFolders = { group("g1", "Attack"), group("g2", "Kicks", "g1") },
        .templateFolders = { TemplateGroup(std::move(drills)) } };
    // With g1 held, g1 becomes new-sf-1; g2 is not held itself, but its parent's id changed, so it
    // becomes new-sf-2 and the play s1 lands there. With g2 held, g1 stays as it is and g2 alone
    // is renumbered. The template gets a fresh id in every case, even when its folder keeps its
    // own.
    const struct {
        const char* what;
        LibraryInventory inventory;
        QStringList plan;
    } cases[] = {
        { "nothing held: every folder keeps its id", {},
            { "g1:Attack<top", "g2:Kicks<g1", "s1:A@g2", "new-t-1:T@t-g1" } },
        { "the parent held out of sight: a fresh parent, the child follows it",
            { .heldStrategyFolderIds = { QStringLiteral("g1") } },
            { "new-sf-1:Attack<top", "new-sf-2:Kicks<new-sf-1", "s1:A@new-sf-2",
                "new-t-1:T@t-g1" } },
        { "the child held out of sight", { .heldStrategyFolderIds = { QStringLiteral("g2") } },
            { "g1:Attack<top", "new-sf-1:Kicks<g1", "s1:A@new-sf-1", "new-t-1:T@t-g1" } },
        { "a template folder held out of sight",
            { .heldTemplateFolderIds = { QStringLiteral("t-g1") } },
            { "g1:Attack<top", "g2:Kicks<g1", "s1:A@g2", "new-t-1:T@new-tf-1" } },
    };
    for (const auto& c : cases) {
        const RestorePlan plan = planRestore(contents, c.inventory, kRestoredSuffix, countingIds());
        EXPECT_EQ(describe(plan), c.plan) << c.what;
        // describe() does not show template folders. The size is asserted before the element is
        // read, since indexing an empty vector would be undefined.
        ASSERT_EQ(plan.templateFolders.size(), 1u) << c.what;
        EXPECT_EQ(plan.templateFolders[0].name(), QStringLiteral("Drills")) << c.what;
    }
}

TEST(RestorePlanner, CopiesKeepTheContentAndLeaveTheBookkeeping)
{
    const Strategy original = item("s1", "A");
    const StrategyGroup folder = group("g1", "F");
    // The inventory is empty, so nothing competes for an id and the copy has no reason to be
    // renamed or moved.
    const RestorePlan plan
        = planRestore({ .strategies = { original }, .strategyFolders = { folder } }, {},
            kRestoredSuffix, countingIds());
    ASSERT_EQ(plan.strategies.size(), 1u);
    const Strategy& copy = plan.strategies[0];
    EXPECT_EQ(copy.checksum(), std::nullopt);
    EXPECT_EQ(copy.lastModifiedByDevice(), std::nullopt);
    EXPECT_EQ(copy.deletedAt(), std::nullopt);
    EXPECT_EQ(copy.ownerUserId(), std::nullopt);
    EXPECT_EQ(copy.id(), original.id())
        << "an id free here is kept, so the cloud's row is the same";
    // The copy remembers the backup's version in its metadata. The -1 is what a missing key reads
    // as, so a forgotten entry shows up as a mismatch.
    EXPECT_EQ(copy.metadata().json().value(kRestoredVersionKey, int64_t(-1)), original.version());
    // Turns an optional into a copyWith argument. An empty one must become an explicit clear,
    // because leaving the argument out would keep the copy's own value.
    const auto back = [](const std::optional<QString>& v) {
        return v ? CopyArg<QString>(*v) : CopyArg<QString>::clear();
    };
    // Puts the changed fields back and compares whole plays, so a further field altered by the
    // planner fails here without being named. item() sets deletedAt, so the dereference has a
    // value.
    EXPECT_EQ(copy.copyWith({ .metadata = original.metadata(),
                  .checksum = back(original.checksum()),
                  .lastModifiedByDevice = back(original.lastModifiedByDevice()),
                  .deletedAt = CopyArg<DateTime>(*original.deletedAt()),
                  .ownerUserId = back(original.ownerUserId()) }),
        original)
        << "everything else is the backup's";
    ASSERT_EQ(plan.strategyFolders.size(), 1u);
    const StrategyGroup& made = plan.strategyFolders[0];
    // group() gave version 9 and one child id; the new folder starts at version 1 with no children
    // listed, while its sort order of 4 is carried over.
    EXPECT_EQ(made.version(), 1);
    EXPECT_TRUE(made.childGroupIds().isEmpty());
    EXPECT_EQ(made.checksum(), std::nullopt);
    EXPECT_EQ(made.ownerUserId(), std::nullopt);
    EXPECT_EQ(made.sortOrder(), 4);
}

TEST(RestorePlanner, PlansFollowTheirPlays)
{
    // Three steps, one for each outcome: a play that gets a new id, one that is already there, and
    // one that neither the backup nor the device has.
    const PersonalPlan backupPlan({ .id = QStringLiteral("p1"),
        .ownerId = QStringLiteral("u1"),
        .name = QStringLiteral("Tuesday"),
        .items
        = { PersonalPlanItem({ .strategyId = QStringLiteral("s1"), .notes = QStringLiteral("n") }),
            PersonalPlanItem({ .strategyId = QStringLiteral("s2"), .order = 1 }),
            PersonalPlanItem({ .strategyId = QStringLiteral("absent"), .order = 2 }) },
        .createdAt = at("2025-01-01T10:00:00Z"),
        .updatedAt = at("2025-01-03T10:00:00Z") });
    const BackupContents contents { .strategies = { item("s1", "Moved"), item("s2", "Same") },
        .plans = { backupPlan } };
    // s1 is held but not listed as a play, so its copy needs a fresh id. s2 is held too, yet its
    // listed date equals the backup's, so it counts as unchanged and keeps its id. The plan p1 was
    // updated a day later than in the backup, so it comes back as a copy.
    const LibraryInventory changed { .strategies
        = { { QStringLiteral("s2"), at("2025-01-05T10:00:00Z") } },
        .plans = { { QStringLiteral("p1"), at("2025-01-04T10:00:00Z") } },
        .heldIds = { QStringLiteral("s1"), QStringLiteral("s2") } };
    const RestorePlan plan = planRestore(contents, changed, kRestoredSuffix, countingIds());
    ASSERT_EQ(plan.plans.size(), 1u);
    const PersonalPlan& copy = plan.plans[0];
    EXPECT_EQ(copy.id(), "new-p-1");
    EXPECT_EQ(copy.name(), "Tuesday (Restored)");
    QStringList targets;
    for (const PersonalPlanItem& step : copy.items())
        targets.push_back(step.strategyId());
    // The step to s1 follows it to new-s-1, s2 stays, and an unknown target is passed through
    // instead of being dropped.
    EXPECT_EQ(targets, (QStringList { "new-s-1", "s2", "absent" }));
    EXPECT_EQ(copy.items()[0].notes(), "n");
    // Unlike a restored play, whose owner is cleared, a plan keeps the owner the backup gave it.
    EXPECT_EQ(copy.ownerId(), "u1");
    EXPECT_EQ(copy.updatedAt(), backupPlan.updatedAt());

    // Here the update time equals the backup's, so no copy is planned and the plan is counted as
    // present.
    const LibraryInventory same { .plans
        = { { QStringLiteral("p1"), at("2025-01-03T10:00:00Z") } } };
    const RestorePlan none
        = planRestore({ .plans = { backupPlan } }, same, kRestoredSuffix, countingIds());
    EXPECT_TRUE(none.plans.empty());
    EXPECT_EQ(none.counts.plans, 1);
    // 89 characters of the name plus 11 of the suffix give exactly 100.
    EXPECT_EQ(withCopySuffix(QString(95, QLatin1Char('x')), kRestoredSuffix).size(), 100);
}

} // namespace
} // namespace velmora

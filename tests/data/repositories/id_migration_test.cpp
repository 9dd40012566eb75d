/*
 * Runs the id migration against stored boxes and checks which ids it renames, how links between
 * records follow the new ids, and when the completion marker is written. Each test seeds boxes
 * through the fixture, runs the migration with migrate(), then looks at the result and at the
 * boxes on the same engine. Test and migration share that engine, so which boxes are open when a
 * run starts is part of the input: the run closes what it opened and leaves the rest open.
 */
#include "data/repositories/migrations/id_migration_service.h"

#include "data/models/box/model_type_adapters.h"
#include "data/models/strategy_group.h"

#include "box_store/box/box.h"

#include "storage_test_support.h"

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

using box_store::BoxKey;
using box_store::BoxValue;

const QString kUuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

class IdMigrationTest : public StorageTest {
protected:
    // The base set-up runs before engine() is used. The adapters must be on the engine before a
    // test puts Strategy or group objects into a box.
    void SetUp() override
    {
        StorageTest::SetUp();
        ModelTypeAdapters::registerAdapters(engine());
    }
    std::shared_ptr<box_store::Box> box(const char* name, const char* type = "dynamic")
    {
        return opener().openBox(QString::fromLatin1(name), QString::fromLatin1(type));
    }
    // Builds a new service for each run, so a second run learns of the first through what is
    // stored, not through a service object. The temporary lives until await returns.
    IdMigrationResult migrate() { return await(IdMigrationService(opener()).executeMigration()); }
    // Uses the id as the name too. The migration changes ids but not names, so a test can still
    // find a renamed group by its old id.
    static TemplateGroup group(
        const QString& id, std::optional<QString> parent, QStringList children)
    {
        TemplateGroup::Fields fields;
        fields.id = id;
        fields.name = id;
        fields.parentGroupId = std::move(parent);
        fields.childGroupIds = std::move(children);
        fields.createdAt = at("2024-01-01");
        return TemplateGroup(fields);
    }
};

TEST_F(IdMigrationTest, ValidIds)
{
    struct Case {
        QString id;
        bool valid;
    };
    // Letter case is ignored in the prefix and in the UUID alike. The match covers the whole text:
    // a trailing newline, a missing prefix or the longer templategroup_ prefix makes the id
    // invalid.
    const Case cases[] = {
        { QStringLiteral("template_") + kUuid, true },
        { QStringLiteral("template_") + kUuid.toUpper(), true },
        { QStringLiteral("TEMPLATE_") + kUuid, true },
        { QStringLiteral("template_123"), false },
        { QStringLiteral("template_") + kUuid + u'\n', false },
        { QStringLiteral("templategroup_") + kUuid, false },
        { kUuid, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdMigrationService::isValidId(c.id, QStringLiteral("template_")), c.valid)
            << c.id.toStdString();
}

TEST_F(IdMigrationTest, RenamesRecordsAndRewritesLinksOnce)
{
    // Has the right prefix but no UUID after it, so this is the one template that gets a new id.
    box("templates", "Strategy")
        ->put(BoxKey(QStringLiteral("template_123")),
            BoxValue::object(
                play(QStringLiteral("template_123"), QStringLiteral("Old"), at("2024-01-01"))));
    // Already valid in its upper-case form, so it must keep its id and stay out of the count.
    box("templates", "Strategy")
        ->put(BoxKey(QStringLiteral("template_") + kUuid.toUpper()),
            BoxValue::object(play(QStringLiteral("template_") + kUuid.toUpper(),
                QStringLiteral("Fine"), at("2024-01-01"))));
    const QString validGroup = QStringLiteral("templategroup_") + kUuid;
    auto groups = box("template_groups", "TemplateGroup");
    // The child g2 will be renamed, while "elsewhere" matches no stored group and must come
    // through unchanged.
    groups->put(BoxKey(QStringLiteral("g1")),
        BoxValue::object(group(QStringLiteral("g1"), std::nullopt,
            { QStringLiteral("g2"), QStringLiteral("elsewhere") })));
    groups->put(BoxKey(QStringLiteral("g2")),
        BoxValue::object(group(QStringLiteral("g2"), QStringLiteral("g1"), {})));
    // This group keeps its own id, but its parent g1 is renamed, so its link has to be rewritten
    // all the same.
    groups->put(BoxKey(validGroup), BoxValue::object(group(validGroup, QStringLiteral("g1"), {})));
    // The handle is dropped and both boxes are closed so that the run has to open them itself. If
    // they were left open, the run would leave them open and the checks on closed boxes would
    // fail.
    groups.reset();
    engine().closeBox(QStringLiteral("templates"));
    engine().closeBox(QStringLiteral("template_groups"));

    const IdMigrationResult result = migrate();
    EXPECT_FALSE(result.hasErrors()) << result.errors.join(u'\n').toStdString();
    EXPECT_EQ(result.templatesMigrated, 1);
    // Counts g1 and g2 only. The group with the valid id had its parent link rewritten, which does
    // not count as a migration.
    EXPECT_EQ(result.templateGroupsMigrated, 2);
    EXPECT_EQ(result.strategyGroupsMigrated, 0);
    // Compares only the start of the text, because the rest of the duration differs from run to
    // run.
    EXPECT_TRUE(result.toString().startsWith(QStringLiteral(
        "Migration successful: 1 templates, 2 template groups, 0 strategy groups in 0:00:")))
        << result.toString().toStdString();
    // The run closes the old boxes it opened.
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("templates")));
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("template_groups")));
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("strategy_groups")));

    auto templates = box("templates", "Strategy");
    EXPECT_EQ(templates->length(), 2);
    EXPECT_FALSE(templates->containsKey(BoxKey(QStringLiteral("template_123"))));
    // The new id is generated during the run and not known here, so the record is found by its
    // name.
    for (const BoxValue& value : templates->values()) {
        const Strategy* t = value.objectAs<Strategy>();
        ASSERT_NE(t, nullptr);
        if (t->name() != QLatin1String("Old"))
            continue;
        EXPECT_TRUE(IdMigrationService::isValidId(t->id(), QStringLiteral("template_")));
        EXPECT_EQ(t->metadata().json().value("originalId", ""), "template_123");
        EXPECT_TRUE(t->metadata().json().contains("migratedAt"));
    }

    groups = box("template_groups", "TemplateGroup");
    // Indexed by name, which still holds the old id of each group.
    QHash<QString, TemplateGroup> byName;
    for (const BoxValue& value : groups->values())
        byName.insert(value.objectAs<TemplateGroup>()->name(), *value.objectAs<TemplateGroup>());
    const TemplateGroup a = byName.value(QStringLiteral("g1"));
    const TemplateGroup b = byName.value(QStringLiteral("g2"));
    const TemplateGroup kept = byName.value(validGroup);
    EXPECT_TRUE(IdMigrationService::isValidId(a.id(), QStringLiteral("templategroup_")));
    // The child list keeps its order: g2's new id first, then the unknown id as it was.
    EXPECT_EQ(a.childGroupIds(), (QStringList { b.id(), QStringLiteral("elsewhere") }));
    EXPECT_EQ(b.parentGroupId(), a.id());
    EXPECT_EQ(kept.id(), validGroup);
    EXPECT_EQ(kept.parentGroupId(), a.id());
    // Three groups went in and three remain, so no copy is left under an old key.
    EXPECT_EQ(groups->length(), 3);

    EXPECT_TRUE(await(IdMigrationService(opener()).isMigrationComplete()));
    EXPECT_EQ(box("app_metadata")->get(BoxKey(QStringLiteral("id_migration_completed_v2"))),
        BoxValue(true));
    const IdMigrationResult again = migrate();
    EXPECT_TRUE(again.alreadyCompleted);
    EXPECT_EQ(again.toString(), QStringLiteral("Migration already completed"));
    EXPECT_EQ(again.templatesMigrated + again.templateGroupsMigrated, 0);
    // A box its caller holds open stays open and usable.
    ASSERT_TRUE(engine().isBoxOpen(QStringLiteral("template_groups")));
    EXPECT_EQ(groups->length(), 3);
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("strategy_groups")));
}

TEST_F(IdMigrationTest, BoxesTheCallerHoldsOpenStayOpenThroughAMigration)
{
    // Only this box is open before the run. The other two are opened by the run itself and must be
    // closed again by the end.
    auto groups = box("strategy_groups", "StrategyGroup");
    const IdMigrationResult result = migrate();
    EXPECT_FALSE(result.hasErrors()) << result.errors.join(u'\n').toStdString();
    ASSERT_TRUE(engine().isBoxOpen(QStringLiteral("strategy_groups")));
    EXPECT_EQ(groups->length(), 0);
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("templates")));
    EXPECT_FALSE(engine().isBoxOpen(QStringLiteral("template_groups")));
}

TEST_F(IdMigrationTest, FailuresLeaveTheMarkerUnset)
{
    // A value that is no template record, and a folder box that cannot be taken.
    box("templates", "Strategy")->put(BoxKey(QStringLiteral("template_x")), 5);
    // Opened here without a type, so the typed opening during the run fails on it.
    box("strategy_groups", "dynamic");
    const IdMigrationResult result = migrate();
    // Both errors come from one run: a bad record in the first box does not keep the later boxes
    // from being processed.
    ASSERT_EQ(result.errors.size(), 2) << result.errors.join(u'\n').toStdString();
    EXPECT_TRUE(result.errors[0].startsWith(QStringLiteral("Template template_x: ")));
    EXPECT_TRUE(result.errors[1].startsWith(QStringLiteral("StrategyGroups box error: ")));
    EXPECT_EQ(result.toString(), QStringLiteral("Migration failed with 2 errors"));
    EXPECT_FALSE(await(IdMigrationService(opener()).isMigrationComplete()));

    // Empty boxes: nothing to do, the marker is written. The untyped box was the caller's, so
    // the caller closes it.
    engine().closeBox(QStringLiteral("strategy_groups"));
    // Removes the value that is no template. As the marker is still unset, the next run does its
    // work instead of reporting that it was already done.
    box("templates", "Strategy")->clear();
    const IdMigrationResult clean = migrate();
    EXPECT_FALSE(clean.hasErrors()) << clean.errors.join(u'\n').toStdString();
    EXPECT_TRUE(await(IdMigrationService(opener()).isMigrationComplete()));
}

} // namespace
} // namespace velmora::testing

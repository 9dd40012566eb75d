/*
 * Exercises the folder and template repositories over box storage: creating, listing, moving,
 * trashing and deleting, along with the errors they raise. Tests write through a coach-role
 * StorageRepository and read back through it or straight from the engine's boxes. In
 * strategies_coach a play or template is stored under its id and its library entry under the id
 * plus _meta, while strategy folders have the box strategy_groups_coach. Some tests change those
 * boxes by hand first, to reach the paths for map-shaped, partial or damaged records.
 */
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/box/stored_values.h"

#include "box_store/box/box.h"

#include "storage_test_support.h"

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

using box_store::BoxKey;
using box_store::BoxMap;
using box_store::BoxValue;

class LibraryFoldersTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        // The coach role decides which boxes are used: the tests open the ones ending in _coach
        // directly to see the same data.
        repository = storage(UserRole::coach);
    }
    // Looks the repository up on each call, so it follows the replacement made after a restart. A
    // reference kept from before would dangle.
    BoxStrategyFolderRepository& folders() { return repository->strategyFolders(); }
    // The id doubles as the name, and all folders get the same creation time, so in a listing
    // creation time cannot tell them apart; sortOrder can.
    StrategyGroup folder(
        const char* id, std::optional<QString> parent = std::nullopt, int64_t sortOrder = 0)
    {
        StrategyGroup::Fields fields;
        fields.id = QString::fromLatin1(id);
        fields.name = fields.id;
        fields.parentGroupId = std::move(parent);
        fields.createdAt = at("2024-01-01T09:00:00");
        fields.sortOrder = sortOrder;
        return StrategyGroup(fields);
    }
    // Goes through createStrategy, which stores both the play and its _meta library entry. Later
    // tests change the two separately.
    void addPlay(const char* id, std::optional<QString> groupId)
    {
        await(repository->strategies().createStrategy(
            play(QString::fromLatin1(id), QString::fromLatin1(id), at("2024-01-01"))
                .copyWith(
                    { .groupId = groupId ? CopyArg<QString>(*groupId) : CopyArg<QString>() })));
    }
    // Keeps the order of the input, so comparing the result checks sorting as well as content.
    QStringList ids(const std::vector<StrategyGroup>& groups)
    {
        QStringList list;
        for (const auto& g : groups)
            list.push_back(g.id());
        return list;
    }

    // Tied to the engine it was made on. A test that restarts must release it first and make a new
    // one afterwards.
    std::unique_ptr<StorageRepository> repository;
};

TEST_F(LibraryFoldersTest, CreateListUpdateAndReopen)
{
    // The folder created first has the highest sort order, so creation order and listing order
    // differ.
    await(folders().createGroup(folder("strategygroup_b", std::nullopt, 2)));
    await(folders().createGroup(folder("strategygroup_a", std::nullopt, 0)));
    await(folders().createGroup(folder("strategygroup_c", QStringLiteral("strategygroup_a"), 0)));
    // A parent that does not exist: stored all the same.
    EXPECT_EQ(
        await(folders().createGroup(folder("strategygroup_d", QStringLiteral("strategygroup_x")))),
        QStringLiteral("strategygroup_d"));
    // Flushes before the repository is dropped and the engine restarted, so that the checks below
    // read what reached the files.
    await(repository->flush());
    repository.reset();
    restart();
    repository = storage(UserRole::coach);

    // Folders a, c and d share sort order 0 and come in id order; b has 2 and comes last although
    // it was created first. Folder d is listed even though its parent does not exist.
    EXPECT_EQ(ids(await(folders().getAllGroups())),
        (QStringList { QStringLiteral("strategygroup_a"), QStringLiteral("strategygroup_c"),
            QStringLiteral("strategygroup_d"), QStringLiteral("strategygroup_b") }));
    const auto parent = await(folders().getGroup(QStringLiteral("strategygroup_a")));
    ASSERT_TRUE(parent);
    // Folder a was created without children; creating c with a as its parent added the link. That
    // stamps modifiedAt on the parent but leaves its version at 1.
    EXPECT_EQ(parent->childGroupIds(), QStringList { QStringLiteral("strategygroup_c") });
    EXPECT_TRUE(parent->modifiedAt());
    EXPECT_EQ(parent->version(), 1);
    EXPECT_EQ(ids(await(folders().getChildGroups(QStringLiteral("strategygroup_a")))),
        QStringList { QStringLiteral("strategygroup_c") });

    // The player role has its own folders and stamps its role.
    auto player = storage(UserRole::player);
    await(player->strategyFolders().createGroup(folder("strategygroup_p")));
    EXPECT_EQ(
        (*await(player->strategyFolders().getGroup(QStringLiteral("strategygroup_p")))).userRole(),
        QStringLiteral("player"));
    // Still the four coach folders: the one created under the player role is not among them.
    EXPECT_EQ(await(folders().getAllGroups()).size(), 4u);
    // Template folders live in a box of their own.
    EXPECT_TRUE(await(repository->templateGroups().getAllGroups()).empty());
}

TEST_F(LibraryFoldersTest, StoredFormsAndFailures)
{
    auto groupsBox
        = engine().box(QStringLiteral("strategy_groups_coach"), QStringLiteral("StrategyGroup"));
    // A plain map instead of a StrategyGroup object, with only id, name and creation time. The
    // fields it lacks are filled in on reading: expanded, and the coach role.
    groupsBox->put(BoxKey(QStringLiteral("strategygroup_m")),
        stored::fromJson(Json { { "id", "strategygroup_m" }, { "name", "Map" },
            { "createdAt", "2024-01-01T09:00:00.000" } }));
    const auto fromMap = await(folders().getGroup(QStringLiteral("strategygroup_m")));
    ASSERT_TRUE(fromMap);
    EXPECT_TRUE(fromMap->isExpanded());
    EXPECT_EQ(fromMap->userRole(), QStringLiteral("coach"));

    // A number is neither a folder object nor a map. One such value makes the whole listing fail;
    // it is not skipped.
    groupsBox->put(BoxKey(QStringLiteral("strategygroup_bad")), 5);
    const StorageException all = awaitStorageError(folders().getAllGroups());
    EXPECT_EQ(all.code(), QStringLiteral("STRATEGY_GROUPS_GET_ALL_FAILED"));
    // An exception_ptr keeps its exception object alive, so it is declared outside the checks that
    // use the pointer from causeOf.
    std::exception_ptr keep;
    ASSERT_NE(causeOf(all, &keep), nullptr);
    EXPECT_EQ(causeOf(all, &keep)->code(), QStringLiteral("INVALID_STRATEGY_GROUP_DATA"));
    // Removed so that the failures below come from the missing folder and not from this value.
    groupsBox->deleteKey(BoxKey(QStringLiteral("strategygroup_bad")));

    addPlay("strategy_1", std::nullopt);
    const StorageException move = awaitStorageError(
        folders().moveStrategy(QStringLiteral("strategy_1"), QStringLiteral("strategygroup_none")));
    // The outer code names the operation that failed. The reason, a missing target folder, is the
    // nested error, whose text and code are carried inside the outer message.
    EXPECT_EQ(move.code(), QStringLiteral("STRATEGY_MOVE_FAILED"));
    EXPECT_EQ(move.message(),
        QStringLiteral("Failed to move strategy: StorageException: Target "
                       "folder strategygroup_none not found (Code: "
                       "STRATEGY_GROUP_NOT_FOUND)"));
    const StorageException smart
        = awaitStorageError(folders().deleteGroupSmart(QStringLiteral("strategygroup_none")));
    EXPECT_EQ(smart.code(), QStringLiteral("STRATEGY_GROUP_SMART_DELETE_FAILED"));
    EXPECT_EQ(causeOf(smart, &keep)->code(), QStringLiteral("STRATEGY_GROUP_NOT_FOUND"));
}

TEST_F(LibraryFoldersTest, MoveAndSmartDeletion)
{
    // Builds the chain a, b, c, d, each folder inside the one before. The folder deleted later is
    // b, in the middle, so it has a parent, a child and a grandchild as well as plays.
    await(folders().createGroup(folder("strategygroup_a")));
    await(folders().createGroup(folder("strategygroup_b", QStringLiteral("strategygroup_a"))));
    await(folders().createGroup(folder("strategygroup_c", QStringLiteral("strategygroup_b"))));
    await(folders().createGroup(folder("strategygroup_d", QStringLiteral("strategygroup_c"))));
    addPlay("strategy_p1", QStringLiteral("strategygroup_b"));
    addPlay("strategy_p2", QStringLiteral("strategygroup_b"));
    addPlay("strategy_elsewhere", QStringLiteral("strategygroup_a"));

    // An empty target means the top level, outside any folder.
    const std::optional<QString> topLevel;
    await(folders().moveStrategy(QStringLiteral("strategy_elsewhere"), topLevel));
    const auto moved
        = await(repository->strategies().getStrategy(QStringLiteral("strategy_elsewhere")));
    EXPECT_FALSE(moved->groupId());
    // A move counts as a change to the play and raises its version.
    EXPECT_EQ(moved->version(), 2);
    // The move removes the library entry instead of updating it. A later folder lookup for this
    // play therefore has to use the play's own map.
    EXPECT_FALSE(engine()
                     .box(QStringLiteral("strategies_coach"))
                     ->containsKey(BoxKey(QStringLiteral("strategy_elsewhere_meta"))));

    // Deleting b treats its contents in two ways. The child folder c goes to the top level, not
    // into a, while the plays p1 and p2 go to b's parent a.
    const SmartDeletionResult result
        = await(folders().deleteGroupSmart(QStringLiteral("strategygroup_b")));
    ASSERT_EQ(result.promotedStrategyGroups.size(), 1u);
    EXPECT_EQ(result.promotedStrategyGroups[0].id(), QStringLiteral("strategygroup_c"));
    EXPECT_EQ(result.movedStrategies.size(), 2u);
    EXPECT_TRUE(result.promotedTemplateGroups.empty() && result.movedTemplates.empty());

    const auto c = await(folders().getGroup(QStringLiteral("strategygroup_c")));
    EXPECT_FALSE(c->parentGroupId());
    EXPECT_EQ(c->version(), 2);
    // Only direct children are promoted. Folder d stays inside c, so the subtree below a promoted
    // folder keeps its shape.
    EXPECT_EQ(*await(folders().getGroup(QStringLiteral("strategygroup_d")))->parentGroupId(),
        QStringLiteral("strategygroup_c"));
    EXPECT_FALSE(await(folders().getGroup(QStringLiteral("strategygroup_b"))));
    // The parent's child list is not rewritten by smart deletion: a still names b after b is gone.
    // An id in childGroupIds is therefore no proof that the folder exists.
    EXPECT_EQ(await(folders().getGroup(QStringLiteral("strategygroup_a")))->childGroupIds(),
        QStringList { QStringLiteral("strategygroup_b") });
    for (const char* id : { "strategy_p1", "strategy_p2" })
        EXPECT_EQ(await(repository->strategies().getStrategy(QString::fromLatin1(id)))->groupId(),
            QStringLiteral("strategygroup_a"));

    // Plain deletion takes the subtree; the plays keep their folder id.
    await(folders().deleteGroup(QStringLiteral("strategygroup_c")));
    EXPECT_FALSE(await(folders().getGroup(QStringLiteral("strategygroup_d"))));
    EXPECT_EQ(
        ids(await(folders().getAllGroups())), QStringList { QStringLiteral("strategygroup_a") });
}

// A folder finds its plays through their library entries, read only when every key is a text;
// otherwise through the play's own map, whose entry carries the play's fields alone (no trash
// mark).
TEST_F(LibraryFoldersTest, AFoldersPlaysComeFromTextKeyedEntriesElseFromThePlaysOwnMaps)
{
    await(folders().createGroup(folder("strategygroup_f")));
    addPlay("strategy_odd", QStringLiteral("strategygroup_f"));
    addPlay("strategy_bare", QStringLiteral("strategygroup_f"));
    const auto box = engine().box(QStringLiteral("strategies_coach"));
    // An entry with a number among its keys, naming another folder: it is not read.
    BoxValue entry = box->get(BoxKey(QStringLiteral("strategy_odd_meta")));
    ASSERT_EQ(entry.kind(), BoxValue::Kind::Map);
    // Edits a copy of the entry, which has to be put back into the box to take effect.
    BoxMap odd = entry.toMap();
    // If this entry were read, the play would seem to be in another folder and would be missing
    // from the result. Finding it there shows that the play's own map was used.
    odd.set(BoxValue(QStringLiteral("groupId")), BoxValue(QStringLiteral("strategygroup_other")));
    // This one number key is what rules the entry out; the remaining keys are texts.
    odd.set(BoxValue(int64_t(7)), BoxValue(QStringLiteral("seven")));
    box->put(BoxKey(QStringLiteral("strategy_odd_meta")), BoxValue::map(odd));
    // No entry at all, and a trash mark in the play's own map.
    box->deleteKey(BoxKey(QStringLiteral("strategy_bare_meta")));
    BoxMap bare = box->get(BoxKey(QStringLiteral("strategy_bare"))).toMap();
    bare.set(
        BoxValue(QStringLiteral("deletedAt")), BoxValue(QStringLiteral("2024-02-01T10:00:00.000")));
    box->put(BoxKey(QStringLiteral("strategy_bare")), BoxValue::map(bare));

    const SmartDeletionResult result
        = await(folders().deleteGroupSmart(QStringLiteral("strategygroup_f")));
    QStringList moved;
    for (const StrategyMetadata& m : result.movedStrategies) {
        moved.push_back(m.id());
        // The mark set on strategy_bare in its own map must not show up: an entry built from the
        // play carries no deletion time.
        EXPECT_EQ(m.deletedAt(), std::nullopt) << m.id().toStdString();
    }
    // Sorted because the order of the moved plays is not part of what is checked.
    moved.sort();
    EXPECT_EQ(
        moved, (QStringList { QStringLiteral("strategy_bare"), QStringLiteral("strategy_odd") }));
}

TEST_F(LibraryFoldersTest, TemplatesAndTheirFolders)
{
    BoxTemplateRepository& templates = repository->templates();
    const Strategy base
        = play(QStringLiteral("template_t1"), QStringLiteral("Drill"), at("2024-01-01T09:00:00"))
              .copyWith({ .description = QStringLiteral("desc"),
                  .tags = QStringList { QStringLiteral("a"), QStringLiteral("b") } });
    // Templates are stored through the strategies repository and share the box with plays. The
    // template_ prefix of the key sets them apart.
    await(repository->strategies().createStrategy(base));
    const auto view = await(templates.getTemplate(QStringLiteral("template_t1")));
    ASSERT_TRUE(view);
    // The template view leaves its own description empty and carries the text in its metadata,
    // next to the tags. The category was not set here and comes back as General.
    EXPECT_TRUE(view->description().isEmpty());
    EXPECT_EQ(view->metadata().description(), QStringLiteral("desc"));
    EXPECT_EQ(view->metadata().tags().size(), 2);
    EXPECT_EQ(view->metadata().category(), QStringLiteral("General"));
    // The starting positions of a template are the object states of the play's first frame.
    EXPECT_EQ(view->initialStates(), base.frames().front().objectStates());

    await(templates.trashTemplate(QStringLiteral("template_t1")));
    const auto trashed = await(templates.getTrashedTemplates());
    ASSERT_EQ(trashed.size(), 1u);
    const auto entry = engine()
                           .box(QStringLiteral("strategies_coach"))
                           ->get(BoxKey(QStringLiteral("template_t1_meta")));
    // The trash time is kept in the library entry as ISO text and must equal the time the trash
    // listing reports. The same mark takes the template out of getAllTemplates.
    EXPECT_EQ(stored::entry(entry, "deletedAt")->toString(), trashed[0].deletedAt()->toIso8601());
    EXPECT_TRUE(await(repository->strategies().getAllTemplates()).empty());
    await(templates.restoreTemplate(QStringLiteral("template_t1")));
    EXPECT_TRUE(await(templates.getTrashedTemplates()).empty());
    // Takes the metadata from the stored record, so the comparison covers everything else:
    // trashing and restoring must leave the rest of the play as it was.
    EXPECT_EQ(*await(repository->strategies().getStrategy(QStringLiteral("template_t1"))),
        base.copyWith({ .metadata
            = (*await(repository->strategies().getStrategy(QStringLiteral("template_t1"))))
                  .metadata() }));
    EXPECT_FALSE(stored::entry(engine()
                                   .box(QStringLiteral("strategies_coach"))
                                   ->get(BoxKey(QStringLiteral("template_t1_meta"))),
        "deletedAt"));

    // Template folders: moving and smart deletion touch only "template_" keys.
    BoxTemplateGroupRepository& groups = repository->templateGroups();
    TemplateGroup::Fields fields;
    fields.id = QStringLiteral("templategroup_p");
    fields.name = QStringLiteral("P");
    fields.createdAt = at("2024-01-01");
    const TemplateGroup parent(fields);
    // Reuses the fields of the parent, so the child has the same name and creation time and
    // differs in id and parent only.
    fields.id = QStringLiteral("templategroup_c");
    fields.parentGroupId = QStringLiteral("templategroup_p");
    const TemplateGroup child(fields);
    await(groups.createGroup(parent));
    await(groups.createGroup(child));
    await(groups.moveTemplate(QStringLiteral("template_t1"), QStringLiteral("templategroup_c")));
    // A play that names the template folder as its group. It matches by folder id but not by key
    // prefix, so the deletion below must pass it over.
    addPlay("strategy_named", QStringLiteral("templategroup_c"));
    const SmartDeletionResult result
        = await(groups.deleteGroupSmart(QStringLiteral("templategroup_c")));
    ASSERT_EQ(result.movedTemplates.size(), 1u);
    EXPECT_TRUE(result.movedStrategies.empty());
    // The template moves up to the parent of the deleted folder, while the play keeps the id of a
    // folder that no longer exists.
    EXPECT_EQ(await(repository->strategies().getStrategy(QStringLiteral("template_t1")))->groupId(),
        QStringLiteral("templategroup_p"));
    EXPECT_EQ(
        await(repository->strategies().getStrategy(QStringLiteral("strategy_named")))->groupId(),
        QStringLiteral("templategroup_c"));

    // A value that is present but is no map gives a format error. An absent template is a
    // different case: getTemplate returns nothing for it.
    engine()
        .box(QStringLiteral("strategies_coach"))
        ->put(BoxKey(QStringLiteral("template_bad")), true);
    EXPECT_EQ(awaitStorageError(templates.getTemplate(QStringLiteral("template_bad"))).code(),
        QStringLiteral("INVALID_DATA_FORMAT"));
    // Trashing needs an existing template and fails without one, whereas permanent deletion of a
    // missing id succeeds quietly.
    EXPECT_EQ(awaitStorageError(templates.trashTemplate(QStringLiteral("template_none"))).code(),
        QStringLiteral("TEMPLATE_NOT_FOUND"));
    EXPECT_NO_THROW(await(templates.permanentDeleteTemplate(QStringLiteral("template_none"))));
    await(templates.permanentDeleteTemplate(QStringLiteral("template_t1")));
    EXPECT_FALSE(await(templates.getTemplate(QStringLiteral("template_t1"))));
}

} // namespace
} // namespace velmora::testing

/*
 * Checks the small choices that DefaultContentService keeps in the "default_content_state" box:
 * two boolean flags and the latest copy of each default entry. Values are written through one
 * service and read through another, often with restart() in between, so the answer has to come
 * from the box. The stored keys and values are also read directly, because both must stay the same
 * for existing data to be found again. The last test replaces the opener with a failing one and
 * separates the calls that report the error from the one that does not.
 */
#include "../../repositories/storage_test_support.h"

#include "data/services/content/default_content_service.h"

#include "core/async/microtask_queue.h"
#include "core/platform_errors.h"

#include <functional>

namespace velmora::testing {
namespace {

// No bundle is passed to the service, since these tests deal with stored state and not with
// packaged files.
class DefaultContentState : public StorageTest {
protected:
    // A new instance on each call. Two calls in a row share nothing but the box, so a value
    // remembered in the object cannot hide a missing write.
    std::shared_ptr<DefaultContentService> service()
    {
        return std::make_shared<DefaultContentService>(
            [this] { return Task<BoxOpener>::ready(opener()); });
    }
    // Goes round the service to show the raw value, which pins down the key names and the stored
    // types.
    box_store::BoxValue stored(const char* key)
    {
        return opener()
            .openBox(QStringLiteral("default_content_state"))
            ->get(box_store::BoxKey(QString::fromLatin1(key)));
    }
};

TEST_F(DefaultContentState, TheStarterFolderChoiceOutlivesTheProcess)
{
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded())) << "open until the user closes it";
    await(service()->setTemplatesFolderExpanded(false));
    EXPECT_TRUE(stored("templates_folder_expanded") == box_store::BoxValue(false));
    // Comes between the write and the read, so that the closed folder is found in reopened
    // storage.
    restart();
    EXPECT_FALSE(await(service()->isTemplatesFolderExpanded()));
    await(service()->setTemplatesFolderExpanded(true));
    restart();
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded()));
}

TEST_F(DefaultContentState, AStoredValueThatIsNoBooleanReadsAsOpen)
{
    // Puts text where a boolean belongs. Even "no" is not interpreted: the flag falls back to its
    // default, which is open.
    opener()
        .openBox(QStringLiteral("default_content_state"))
        ->put(box_store::BoxKey(QStringLiteral("templates_folder_expanded")),
            box_store::BoxValue(QStringLiteral("no")));
    EXPECT_TRUE(await(service()->isTemplatesFolderExpanded()));
}

TEST_F(DefaultContentState, EachChoiceKeepsItsOwnKeyAndDefaultAcrossRestarts)
{
    // `absent` is what the flag reads as before it was ever written. The two flags have opposite
    // defaults, so a default shared by mistake would show.
    struct Flag {
        const char* key;
        bool absent;
        std::function<Task<bool>(DefaultContentService&)> read;
        std::function<Task<void>(DefaultContentService&, bool)> write;
    };
    const Flag flags[] = {
        { "section_collapsed", false, [](auto& s) { return s.isSectionCollapsed(); },
            [](auto& s, bool v) { return s.setSectionCollapsed(v); } },
        { "templates_folder_expanded", true, [](auto& s) { return s.isTemplatesFolderExpanded(); },
            [](auto& s, bool v) { return s.setTemplatesFolderExpanded(v); } },
    };
    for (const Flag& flag : flags) {
        SCOPED_TRACE(flag.key);
        // service() returns a temporary pointer that lives until the end of the full expression,
        // so the await must stand in the same statement as the call.
        EXPECT_EQ(await(flag.read(*service())), flag.absent);
        // Writes the opposite of the default. Otherwise the read after the restart could succeed
        // with nothing stored.
        await(flag.write(*service(), !flag.absent));
        EXPECT_TRUE(stored(flag.key) == box_store::BoxValue(!flag.absent));
        restart();
        EXPECT_EQ(await(flag.read(*service())), !flag.absent);
    }
    // Both changed above; neither write touched the other's key.
    EXPECT_TRUE(await(service()->isSectionCollapsed()));
    EXPECT_FALSE(await(service()->isTemplatesFolderExpanded()));
}

// Copies are stored under "copied:" plus the id of the entry. "default_kick" is copied twice, and
// strategy_3 must replace strategy_1 without disturbing the other entry.
TEST_F(DefaultContentState, TheLatestCopyOfAnEntryIsRemembered)
{
    const auto content = service();
    content->recordCopy(QStringLiteral("default_kick"), QStringLiteral("strategy_1"));
    content->recordCopy(QStringLiteral("default_press"), QStringLiteral("strategy_2"));
    content->recordCopy(QStringLiteral("default_kick"), QStringLiteral("strategy_3"));
    // recordCopy() is not awaited, so its queued writes have to run before restart().
    drainMicrotasks();
    restart();
    EXPECT_TRUE(stored("copied:default_kick") == box_store::BoxValue(QStringLiteral("strategy_3")));
    EXPECT_TRUE(
        stored("copied:default_press") == box_store::BoxValue(QStringLiteral("strategy_2")));
}

TEST_F(DefaultContentState, AStateBoxThatCannotOpenFailsTheCall)
{
    // The opener's task fails instead of yielding a box. Reads and writes of the flags must pass
    // this error on, rather than answer with a default that looks like a real choice.
    DefaultContentService broken(
        [] { return Task<BoxOpener>::failed(StateError(QStringLiteral("locked"))); });
    EXPECT_THROW(await(broken.isTemplatesFolderExpanded()), StateError);
    EXPECT_THROW(await(broken.setTemplatesFolderExpanded(false)), StateError);
    EXPECT_THROW(await(broken.isSectionCollapsed()), StateError);
    // The note of a copy is lost quietly: the copy itself is in the library already.
    broken.recordCopy(QStringLiteral("default_kick"), QStringLiteral("strategy_1"));
    drainMicrotasks();
    // The copy is still known to this service, although it could not be written to the box.
    EXPECT_EQ(broken.copies().size(), 1u);
}

} // namespace
} // namespace velmora::testing

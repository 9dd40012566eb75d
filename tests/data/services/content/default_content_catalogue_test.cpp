/*
 * Runs DefaultContentService against packaged files written by the test and against the
 * "default_content_state" box of the storage fixture. Manifest JSON is built by entry() and
 * manifest(), written through ContentFolder, and read back as sorted lists, folders and labels.
 * The version found in the manifest is compared with the one in the box, which decides whether the
 * service's caches are emptied. Files must be written before the service that reads them is asked
 * for anything. The last test drives the same box through the providers.
 */
#include "../../repositories/storage_test_support.h"

#include "data/providers/content/default_content_providers.h"
#include "data/providers/provider_test_support.h"
#include "data/services/content/default_content_service.h"
#include "data/services/content/default_entry_text.h"

#include "core/assets/asset_bundle.h"
#include "core/async/microtask_queue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velmora::testing {
namespace {

// A bundle folder the test writes its own packaged files into.
class ContentFolder {
public:
    // The defaults folder exists even when a test writes nothing, so a missing manifest is the
    // sole thing the service finds wrong.
    ContentFolder() { QDir().mkpath(m_dir.path() + QStringLiteral("/assets/defaults")); }
    // Takes a path relative to assets/defaults and replaces an earlier file of that name, which
    // lets a test publish a new manifest version in place.
    void write(const QString& path, const QByteArray& text)
    {
        const QString full = m_dir.path() + QStringLiteral("/assets/defaults/") + path;
        // `path` may contain subfolders, and QFile would fail to open a file whose parent
        // directory does not exist.
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Serialises and hands over to the byte version. Text that is deliberately broken JSON has to
    // use that one directly.
    void write(const QString& path, const Json& json)
    {
        write(path, QByteArray::fromStdString(dumpJson(json)));
    }
    // The bundle gets the folder's path alone, so this object must outlive it: the directory is
    // deleted together with `m_dir`.
    std::shared_ptr<const AssetBundle> bundle() const
    {
        return std::make_shared<FolderAssetBundle>(m_dir.path());
    }

private:
    QTemporaryDir m_dir;
};

// A complete manifest entry: entry("a", "rugby") gets the asset "a.json" and the name key
// "defaults.test.a.name". `extra` is applied last and can override these too.
Json entry(const char* id, const char* sport, Json extra = Json::object())
{
    Json e { { "id", id }, { "activityId", sport }, { "asset", std::string(id) + ".json" },
        { "nameKey", std::string("defaults.test.") + id + ".name" } };
    for (const auto& [key, value] : extra.items())
        e[key] = value;
    return e;
}

// `tutorials` is optional so that a test can leave the key out altogether with std::nullopt, which
// is a different case from an empty list.
Json manifest(int version, Json strategies, Json templates = Json::array(),
    std::optional<Json> tutorials = Json::array())
{
    Json m { { "version", version }, { "strategies", std::move(strategies) },
        { "templates", std::move(templates) } };
    if (tutorials)
        m["tutorials"] = *tutorials;
    return m;
}

// Reduces entries to their ids in the given order, so that one comparison checks both membership
// and sorting.
QStringList idsOf(const std::vector<DefaultEntry>& entries)
{
    QStringList ids;
    for (const DefaultEntry& e : entries)
        ids.append(e.id);
    return ids;
}

// Joins the storage fixture's box with a content folder of its own. Services made within one test
// share both, while the caches live in each service.
class DefaultContentCatalogue : public StorageTest {
protected:
    std::shared_ptr<DefaultContentService> service()
    {
        // The opener is asked for through `this` when the service needs the box, so a service must
        // not be used after the fixture is gone.
        return std::make_shared<DefaultContentService>(
            [this] { return Task<BoxOpener>::ready(opener()); }, content.bundle());
    }
    // Reads the box directly, past the service, so that a test sees what was really stored.
    box_store::BoxValue stored(const char* key)
    {
        return opener()
            .openBox(QStringLiteral("default_content_state"))
            ->get(box_store::BoxKey(QString::fromLatin1(key)));
    }
    ContentFolder content;
};

// No manifest.json is written here. The queries must answer with empty results instead of failing,
// and the collapsed flag still works since it lives in the box, not in the bundle.
TEST_F(DefaultContentCatalogue, WithoutAManifestEveryListIsEmptyAndTheFlagsStillWork)
{
    const auto s = service();
    EXPECT_EQ(await(s->loadManifest()), DefaultManifest {});
    EXPECT_TRUE(await(s->getAllStrategies()).empty());
    EXPECT_TRUE(await(s->getTemplatesForActivity(QStringLiteral("rugby"))).empty());
    EXPECT_FALSE(await(s->getTutorialEntry(QStringLiteral("create_first"))).has_value());
    await(s->setSectionCollapsed(true));
    EXPECT_TRUE(await(s->isSectionCollapsed()));
}

TEST_F(DefaultContentCatalogue, MalformedManifestsReadAsEmptyAndLenientOnesLoad)
{
    // `strategies` is the number expected after loading: 0 when the manifest is refused as a
    // whole, 1 for the lenient case.
    struct Case {
        const char* what;
        Json manifest;
        std::size_t strategies;
    };
    // One bad entry spoils the whole manifest: in the first case "a" is valid, yet nothing is
    // loaded because "b" has the kind "play " with a blank. The last case shows what is tolerated:
    // kind and tutorials may be absent, and a sortOrder of 2.7 is read as 2.
    const Case cases[] = {
        { "a kind with a trailing blank",
            manifest(1,
                Json::array({ entry("a", "rugby"), entry("b", "rugby", { { "kind", "play " } }) })),
            0 },
        { "a tag that is no text",
            manifest(1, Json::array({ entry("a", "rugby", { { "tags", Json::array({ 1 }) } }) })),
            0 },
        { "a sortOrder that is no number",
            manifest(1, Json::array({ entry("a", "rugby", { { "sortOrder", "1" } }) })), 0 },
        { "an entry without asset",
            manifest(1,
                Json::array(
                    { Json { { "id", "a" }, { "activityId", "rugby" }, { "nameKey", "k" } } })),
            0 },
        { "no templates", Json { { "version", 1 }, { "strategies", Json::array() } }, 0 },
        { "no kind, no tutorials, a fractional sortOrder",
            manifest(1, Json::array({ entry("a", "rugby", { { "sortOrder", 2.7 } }) }),
                Json::array(), std::nullopt),
            1 },
    };
    for (const Case& c : cases) {
        // A new folder and service for each case, so that no manifest cached by an earlier case
        // can answer for this one.
        ContentFolder folder;
        folder.write(QStringLiteral("manifest.json"), c.manifest);
        // No state box opener is passed, and the manifest must load all the same.
        DefaultContentService s({}, folder.bundle());
        const DefaultManifest loaded = await(s.loadManifest());
        EXPECT_EQ(loaded.strategies.size(), c.strategies) << c.what;
        // Just the lenient case has an element to index. It proves the default kind `play`, the
        // cut sortOrder and the JSON round trip.
        if (c.strategies == 1) {
            EXPECT_EQ(loaded.strategies[0].kind, DefaultEntryKind::play);
            EXPECT_EQ(loaded.strategies[0].sortOrder, 2);
            EXPECT_TRUE(loaded.tutorials.empty());
            EXPECT_EQ(DefaultEntry::fromJson(loaded.strategies[0].toJson()), loaded.strategies[0]);
        }
    }
    ContentFolder broken;
    // Text that does not even parse ends in the same empty manifest as a wrong shape does.
    broken.write(QStringLiteral("manifest.json"), QByteArray("[1, 2"));
    DefaultContentService s({}, broken.bundle());
    EXPECT_EQ(await(s.loadManifest()), DefaultManifest {});
}

TEST_F(DefaultContentCatalogue, QueriesSortBySportThenOrderKeepingTiesAndSkipPlaceholderTutorials)
{
    // The entries are out of order on purpose. "b1" has the lowest sortOrder but belongs to
    // soccer, so it still comes after all rugby entries, and "a5" and "a5bis" tie at 5 and must
    // keep the order of the file.
    content.write(QStringLiteral("manifest.json"),
        manifest(1,
            Json::array({ entry("a5", "rugby", { { "sortOrder", 5 } }),
                entry("b1", "soccer", { { "sortOrder", 1 } }),
                entry("a1", "rugby", { { "sortOrder", 1 }, { "kind", "drill" } }),
                entry("a5bis", "rugby", { { "sortOrder", 5 }, { "kind", "rule" } }) }),
            Json::array({ entry("t1", "soccer") }),
            Json::array({ entry("first", "soccer",
                              { { "tutorialId", "create_first" }, { "placeholder", true } }),
                entry("second", "soccer", { { "tutorialId", "create_first" } }) })));
    const auto s = service();
    EXPECT_EQ(idsOf(await(s->getStrategiesForActivity(QStringLiteral("rugby")))),
        (QStringList { "a1", "a5", "a5bis" }));
    EXPECT_EQ(idsOf(await(s->getAllStrategies())), (QStringList { "a1", "a5", "a5bis", "b1" }));
    EXPECT_EQ(idsOf(await(s->getAllTemplates())), QStringList { "t1" });
    // "first" carries the same tutorialId and stands earlier in the list, but it is a placeholder,
    // so the search goes on to "second".
    EXPECT_EQ(await(s->getTutorialEntry(QStringLiteral("create_first")))->id, "second");

    // Folders are cut from the sorted list and keep its order within each kind. "a5" and "b1" name
    // no kind and land together under `play`, across both sports.
    const std::vector<DefaultEntry> all = await(s->getAllStrategies());
    const std::vector<DefaultFolder> folders = defaultFoldersOf(all);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].kind, DefaultEntryKind::play);
    EXPECT_EQ(idsOf(folders[0].entries), (QStringList { "a5", "b1" }));
    EXPECT_EQ(folders[1].kind, DefaultEntryKind::drill);
    EXPECT_EQ(folders[2].kind, DefaultEntryKind::rule);
    // An empty set of sports means no filter. With soccer alone, just "b1" is left and therefore
    // one folder, as a kind without entries gets none.
    EXPECT_EQ(defaultFoldersFor(all, {}), folders);
    EXPECT_EQ(defaultFoldersFor(all, { QStringLiteral("soccer") }).size(), 1u);
    EXPECT_TRUE(defaultFoldersOf({}).empty());
    EXPECT_EQ(defaultFolderOf(folders, DefaultEntryKind::rule)->entries.front().id, "a5bis");
    // all[0] is "a1", a drill, so there is no rule folder to find.
    EXPECT_FALSE(defaultFolderOf(defaultFoldersOf({ all[0] }), DefaultEntryKind::rule));
}

TEST_F(DefaultContentCatalogue, LabelsFallBackToTheIdAndCountExamples)
{
    // The id and the translated name differ, which shows that the label comes from the key and not
    // from the id.
    DefaultEntry named { .id = QStringLiteral("basicAttack"),
        .nameKey = QStringLiteral("defaults.rugby.strategies.basicAttack.name"),
        .descriptionKey = QStringLiteral("defaults.rugby.strategies.basicAttack.description") };
    EXPECT_EQ(DefaultEntryText::displayName(named), QStringLiteral("Basic Attack"));
    EXPECT_TRUE(DefaultEntryText::description(named).has_value());
    // The key has no translation, so the id is shown. Without a description key there is no
    // description, rather than a fallback text.
    DefaultEntry unnamed { .id = QStringLiteral("x"), .nameKey = QStringLiteral("defaults.none") };
    EXPECT_EQ(DefaultEntryText::displayName(unnamed), QStringLiteral("x"));
    EXPECT_FALSE(DefaultEntryText::description(unnamed).has_value());
    EXPECT_EQ(defaultExampleCount(0), QStringLiteral("No examples"));
    EXPECT_EQ(defaultExampleCount(1), QStringLiteral("1 example"));
    EXPECT_EQ(defaultExampleCount(2), QStringLiteral("2 examples"));
    EXPECT_EQ(
        DefaultEntryKindLabels::folderName(DefaultEntryKind::drill), QStringLiteral("Drills"));
    EXPECT_EQ(DefaultEntryKindLabels::folderDescription(DefaultEntryKind::rule),
        QStringLiteral("Laws of the game, shown on the field"));
}

TEST_F(DefaultContentCatalogue, ANewManifestVersionEmptiesTheCachesOnceAndIsRemembered)
{
    // The least a play file needs here to be loaded as a thumbnail: a field, no objects and no
    // frames.
    const Json play { { "name", "P" }, { "fieldConfiguration", FieldConfiguration().toJson() },
        { "objects", Json::object() }, { "frames", Json::array() } };
    content.write(QStringLiteral("p.json"), play);
    // Publishes the manifest with another version and returns a new service. The new service
    // starts with empty caches, while the box still holds the version stored before.
    const auto loadWith = [&](int version) {
        content.write(QStringLiteral("manifest.json"),
            manifest(version, Json::array({ entry("p", "rugby") })));
        return service();
    };
    // Built by hand, because loading a thumbnail must be possible before the manifest has been
    // read.
    const DefaultEntry p = DefaultEntry::fromJson(entry("p", "rugby"));
    // Version 0 stores nothing.
    auto s = loadWith(0);
    await(s->loadManifest());
    EXPECT_TRUE(stored("manifest_version").isNull());

    // Each run fills both caches before its first manifest load: a first or a new version
    // empties them and stores the version, the same version keeps them.
    const struct {
        // `kept` is the size of both caches after the manifest load. The first 2 finds nothing
        // stored and empties them, the second 2 matches and keeps one item, and 3 goes the same
        // way.
        int version;
        std::size_t kept;
    } runs[] = { { 2, 0 }, { 2, 1 }, { 3, 0 }, { 3, 1 } };
    for (const auto& run : runs) {
        s = loadWith(run.version);
        // One thumbnail fills both caches, as the play file is kept as well as the finished play.
        // This has to come before loadManifest(), or there would be nothing to empty.
        await(s->loadForThumbnail(p, QStringLiteral("en")));
        ASSERT_EQ(s->playFileCacheSize(), 1u);
        ASSERT_EQ(s->thumbnailCacheSize(), 1u);
        await(s->loadManifest());
        EXPECT_EQ(s->playFileCacheSize(), run.kept) << run.version;
        EXPECT_EQ(s->thumbnailCacheSize(), run.kept) << run.version;
        EXPECT_TRUE(stored("manifest_version") == box_store::BoxValue(run.version));
    }

    // A stored value that is no integer is left alone and nothing fails.
    opener()
        .openBox(QStringLiteral("default_content_state"))
        ->put(box_store::BoxKey(QStringLiteral("manifest_version")),
            box_store::BoxValue(QStringLiteral("x")));
    s = loadWith(4);
    EXPECT_EQ(await(s->loadManifest()).version, 4);
    EXPECT_TRUE(stored("manifest_version") == box_store::BoxValue(QStringLiteral("x")));
}

class ContentHolders : public ProviderTest { };

// Nothing has read the flags before the toggle, so it must start from each default: collapsed is
// false and is stored as true, expanded is true and is stored as false.
TEST_F(ContentHolders, TogglesBeforeTheirFirstLoadStoreTheNegatedDefault)
{
    startUp();
    await(container().notifier(getStartedCollapsedProvider)->toggle());
    await(container().notifier(templatesFolderExpandedProvider)->toggle());
    const auto box = opener().openBox(QStringLiteral("default_content_state"));
    EXPECT_TRUE(box->get(box_store::BoxKey(QStringLiteral("section_collapsed")))
        == box_store::BoxValue(true));
    EXPECT_TRUE(box->get(box_store::BoxKey(QStringLiteral("templates_folder_expanded")))
        == box_store::BoxValue(false));
}

} // namespace
} // namespace velmora::testing

#include "library_fixture.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include "data/providers/network_providers.h"
#include "support/fixed_default_content.h"

#include "core/analytics/analytics_service.h"
#include "core/async/unhandled_error.h"
#include "data/providers/content/default_content_providers.h"
#include "data/providers/init/startup_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/sync/sync_events.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/screens/browser/starter_templates_folder.h"
#include "presentation/screens/browser/strategy_browser_screen.h"
#include "presentation/screens/browser/template_gallery.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/browser_choices.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_folder_form.h"
#include "presentation/widgets/common/help_button.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/sync/sync_status_indicator.h"
#include "support/high_contrast_look.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace velmora::testing {
namespace {

// Records what the gallery hands the cloud.
struct TemplateCoordinator final : SyncCoordinatorService {
    std::vector<QString> log;
    Task<void> queueUpdate(Strategy s) override
    {
        log.push_back(QStringLiteral("update ") + s.id());
        co_return;
    }
    Task<void> queueTemplateUpdate(Strategy s) override
    {
        log.push_back(QStringLiteral("template ") + s.id());
        co_return;
    }
    Task<void> queueTemplateDelete(QString id, int64_t version) override
    {
        log.push_back(QStringLiteral("delete %1 v%2").arg(id).arg(version));
        co_return;
    }
    Task<void> queueTemplateGroupCreate(TemplateGroup g) override
    {
        log.push_back(QStringLiteral("create group ") + g.name());
        co_return;
    }
    Task<void> queueTemplateGroupUpdate(TemplateGroup g) override
    {
        log.push_back(QStringLiteral("group %1 v%2").arg(g.name()).arg(g.version()));
        co_return;
    }
    Task<void> queueTemplateGroupDelete(QString id) override
    {
        log.push_back(QStringLiteral("delete group ") + id);
        co_return;
    }
};

class TemplateGallery : public LibraryScreenTest {
public:
    // A new container whose built-in content is `content`.
    void useContent(std::shared_ptr<DefaultContentService> content)
    {
        restartWith(defaultContentServiceProvider.overrideWithValue(std::move(content)));
    }

    TemplateGalleryContent* open()
    {
        screen = new StrategyBrowserScreen(container(), router.get(), 1);
        show(screen, QStringLiteral("/strategy-browser"), QStringLiteral("strategy-browser"));
        gallery = screen->templateGallery();
        return gallery;
    }
    BoxTemplateGroupRepository& groups() { return storage()->templateGroups(); }
    QString addGroup(
        const QString& name, std::optional<QString> parent = std::nullopt, bool expanded = true)
    {
        TemplateGroup group = parent
            ? TemplateGroup::createNested(name, *parent, QString(), std::nullopt)
            : TemplateGroup::createRoot(name, QString(), std::nullopt);
        group = group.copyWith({ .isExpanded = expanded });
        await(groups().createGroup(group));
        container().invalidate(templateGroupsCacheProvider);
        return group.id();
    }
    QString addTemplate(const QString& name, std::optional<QString> group = std::nullopt)
    {
        const QString id = QStringLiteral("template_")
            + name.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
        Strategy t
            = play(id, name, DateTime::now()).copyWith({ .activityId = QStringLiteral("soccer") });
        if (group)
            t = t.copyWith({ .groupId = *group });
        await(plays().createStrategy(t));
        container().invalidate(templatesMetadataCacheProvider);
        return id;
    }
    std::optional<TemplateGroup> group(const QString& id) { return await(groups().getGroup(id)); }
    std::optional<QString> groupIdOf(const QString& templateId)
    {
        const auto t = stored(templateId);
        return t ? t->groupId() : std::nullopt;
    }
    void act(const char* action, const QString& id)
    {
        gallery->callbacks().onItemAction(QString::fromLatin1(action), id);
        settle();
    }
    void folderAct(const char* action, const QString& id)
    {
        gallery->callbacks().onFolderAction(QString::fromLatin1(action), id);
        settle();
    }
    void answerForm(const QString& name)
    {
        auto* form = findWidget<BrowserFolderForm>(&window);
        ASSERT_NE(form, nullptr);
        form->nameField()->setText(name);
        form->submit();
        settle();
    }
    void answerName(const QString& name)
    {
        auto* dialog = findWidget<StrategyNameDialog>(&window);
        ASSERT_NE(dialog, nullptr);
        dialog->nameField()->setText(name);
        dialog->submit();
        settle();
    }
    BrowserDialogFrame* picker() const
    {
        return window.findChild<BrowserDialogFrame*>(QStringLiteral("templateGroupPicker"));
    }
    void pick(const QString& rowName)
    {
        BrowserDialogFrame* frame = picker();
        ASSERT_NE(frame, nullptr);
        auto* row = frame->findChild<QAbstractButton*>(rowName);
        ASSERT_NE(row, nullptr) << rowName.toStdString();
        row->click();
        settle();
    }
    std::shared_ptr<TemplateCoordinator> syncing()
    {
        auto coordinator = std::make_shared<TemplateCoordinator>();
        container().notifier(syncCoordinatorProvider)->setState(coordinator);
        return coordinator;
    }

    StrategyBrowserScreen* screen = nullptr;
    TemplateGalleryContent* gallery = nullptr;
};

TEST_F(TemplateGallery, WhileTheTemplatesAreReadTheRingStandsAloneInTheirPlace)
{
    Completer<void> gate;
    restartWith(templatesMetadataCacheProvider.overrideWith(
        [&gate] { return std::make_shared<HeldCacheRead<TemplatesMetadataCache>>(&gate); }));
    addTemplate(QStringLiteral("Press"));
    open();
    ASSERT_NE(gallery, nullptr);
    auto* ring = findWidget<BusyRing>(gallery);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    EXPECT_TRUE(ring->isTurning());
    auto* message = gallery->findChild<QLabel*>(QStringLiteral("galleryMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_FALSE(message->isVisible()) << "no text beside the ring";
    gate.complete();
    settle();
    EXPECT_FALSE(ring->isVisible());
    EXPECT_FALSE(ring->isTurning());
}

// A library that cannot be read says so in the gallery's place: the templates with a large red
// error icon above the text, the groups with the text alone.
class UnreadableTemplates final : public TemplatesMetadataCache {
public:
    Task<MetadataList> build() override
    {
        throw StateError(QStringLiteral("disk gone"));
        co_return MetadataList {};
    }
};
class UnreadableTemplateGroups final : public TemplateGroupsCache {
public:
    Task<std::vector<TemplateGroup>> build() override
    {
        throw StateError(QStringLiteral("disk gone"));
        co_return std::vector<TemplateGroup> {};
    }
};

TEST_F(TemplateGallery, AnUnreadableLibraryIsToldInTheGallerysPlace)
{
    // Groups first: the overrides add up, and the templates are read first.
    for (const bool templates : { false, true }) {
        SCOPED_TRACE(templates ? "templates" : "groups");
        if (templates)
            restartWith(templatesMetadataCacheProvider.overrideWith(
                [] { return std::make_shared<UnreadableTemplates>(); }));
        else
            restartWith(templateGroupsCacheProvider.overrideWith(
                [] { return std::make_shared<UnreadableTemplateGroups>(); }));
        open();
        ASSERT_NE(gallery, nullptr);
        auto* message = gallery->findChild<QLabel*>(QStringLiteral("galleryMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(
            message->text().startsWith(templates ? QStringLiteral("Error loading templates: ")
                                                 : QStringLiteral("Error loading groups: ")))
            << message->text().toStdString();
        auto* icon = gallery->findChild<QWidget*>(QStringLiteral("galleryErrorIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->isVisible(), templates);
        EXPECT_LT(
            icon->mapTo(gallery, QPoint(0, 0)).y(), message->mapTo(gallery, QPoint(0, 0)).y());
    }
}

TEST_F(TemplateGallery, MessagesOfTheActions)
{
    struct Case {
        const char* name;
        std::function<void(TemplateGallery&)> act;
        QString expected;
    };
    const Case cases[] = {
        { "rename",
            [](TemplateGallery& t) {
                t.act("rename", QStringLiteral("template_a"));
                t.answerName(QStringLiteral("  Press  "));
            },
            QStringLiteral("Template renamed") },
        { "rename of a template deleted meanwhile",
            [](TemplateGallery& t) {
                t.act("rename", QStringLiteral("template_a"));
                await(t.plays().permanentDeleteStrategy(QStringLiteral("template_a")));
                t.answerName(QStringLiteral("Press"));
            },
            QStringLiteral("Failed to rename: Unable to save your strategy. Please ensure you have "
                           "sufficient storage space and try again.") },
        { "duplicate", [](TemplateGallery& t) { t.act("duplicate", QStringLiteral("template_a")); },
            QStringLiteral("Template duplicated") },
        { "delete", [](TemplateGallery& t) { t.act("delete", QStringLiteral("template_a")); },
            QStringLiteral("\"A\" moved to trash") },
        { "bulk delete of three",
            [](TemplateGallery& t) {
                for (const char* id : { "template_a", "template_b", "template_c" })
                    t.act("select", QString::fromLatin1(id));
                t.gallery->deleteSelected();
                t.settle();
            },
            QStringLiteral("3 templates moved to trash") },
        { "bulk delete of one",
            [](TemplateGallery& t) {
                t.act("select", QStringLiteral("template_b"));
                t.gallery->deleteSelected();
                t.settle();
            },
            QStringLiteral("1 template moved to trash") },
        { "one dropped on the header",
            [](TemplateGallery& t) {
                t.gallery->callbacks().onDropOnFolder(
                    { QStringLiteral("template_c") }, std::nullopt);
                t.settle();
            },
            QStringLiteral("Template moved to Uncategorized") },
        { "three dropped on the header",
            [](TemplateGallery& t) {
                t.gallery->callbacks().onDropOnFolder(
                    { QStringLiteral("template_a"), QStringLiteral("template_b"),
                        QStringLiteral("template_c") },
                    std::nullopt);
                t.settle();
            },
            QStringLiteral("3 templates moved to Uncategorized") },
        { "one dropped on a group",
            [](TemplateGallery& t) {
                const QString g = t.addGroup(QStringLiteral("Drills"));
                t.settle();
                t.gallery->callbacks().onDropOnFolder({ QStringLiteral("template_c") }, g);
                t.settle();
            },
            QStringLiteral("Template moved to Drills") },
        { "two dropped on a group",
            [](TemplateGallery& t) {
                const QString g = t.addGroup(QStringLiteral("Drills"));
                t.settle();
                t.gallery->callbacks().onDropOnFolder(
                    { QStringLiteral("template_a"), QStringLiteral("template_c") }, g);
                t.settle();
            },
            QStringLiteral("2 templates moved to Drills") },
        { "dropped on a template",
            [](TemplateGallery& t) {
                t.gallery->callbacks().onDropOnItem(
                    QStringLiteral("template_a"), { QStringLiteral("template_c") });
                t.settle();
                t.answerForm(QStringLiteral("Pair"));
            },
            QStringLiteral("Created group \"Pair\" with 2 templates") },
        { "deleting an empty group",
            [](TemplateGallery& t) {
                const QString g = t.addGroup(QStringLiteral("Empty"));
                t.settle();
                t.folderAct("delete", g);
                t.answerConfirmation(true);
            },
            QStringLiteral("Deleted \"Empty\"") },
        { "deleting a group asks only whether",
            [](TemplateGallery& t) {
                const QString g = t.addGroup(QStringLiteral("Empty"));
                t.settle();
                t.folderAct("delete", g);
            },
            QStringLiteral("Delete \"Empty\"?") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString set = addGroup(QStringLiteral("Set plays"));
        addTemplate(QStringLiteral("A"), set);
        addTemplate(QStringLiteral("B"), set);
        addTemplate(QStringLiteral("C"));
        open();
        ASSERT_NE(gallery, nullptr);
        c.act(*this);
        QString shown = snackText();
        if (ConfirmBody* body = confirmation()) {
            QStringList texts;
            for (QLabel* label : body->findChildren<QLabel*>())
                texts.append(label->text());
            shown = texts.contains(c.expected) ? c.expected : texts.join(QLatin1Char('|'));
        }
        EXPECT_EQ(shown, c.expected);
        if (c.expected.startsWith(QStringLiteral("Failed to rename"))) {
            ASSERT_NE(snack(), nullptr);
            EXPECT_EQ(snack()->look().background,
                AppSnack::lookFor(AppSnackKind::info, currentTheme()).background)
                << "a failed rename is told on the plain bar";
        }
        delete window.takeCentralWidget();
        router.reset();
        settle();
        dropContainer();
        restart();
        startUp();
        router = std::make_unique<routing::AppRouter>(container());
        router->setRedirect([](const routing::RouteLocation&, const routing::RedirectState&) {
            return std::optional<QString>();
        });
        window.setCentralWidget(router->navigator(&window));
    }
}

TEST_F(TemplateGallery, TheActionListsInTheirOrder)
{
    QStringList ids;
    for (const ItemAction& a : TemplateGalleryContent::templateActions())
        ids.append(a.id + (a.destructive ? QStringLiteral("!") : QString()));
    EXPECT_EQ(ids.join(u' '), QStringLiteral("select use edit rename duplicate move delete!"));
    ids.clear();
    for (const ItemAction& a : TemplateGalleryContent::groupActions())
        ids.append(a.label + (a.destructive ? QStringLiteral("!") : QString()));
    EXPECT_EQ(ids.join(u'|'), QStringLiteral("Add Subgroup|Edit Group|Delete Group!"));
}

TEST_F(TemplateGallery, DeleteOffersUndoThatRestoresIntoTheGroupAndDropsTheQueuedDeletion)
{
    // The queue first: a new queue makes the coordinator holder anew.
    auto queue = std::make_shared<RecordingQueue>();
    container().notifier(offlineQueueProvider)->setState(queue);
    const auto coordinator = syncing();
    const QString set = addGroup(QStringLiteral("Set plays"));
    const QString id = addTemplate(QStringLiteral("A"), set);
    const QString other = addTemplate(QStringLiteral("B"), set);
    open();
    act("delete", id);
    EXPECT_TRUE(isTrashed(id));
    EXPECT_EQ(coordinator->log, std::vector<QString> { QStringLiteral("delete template_a v1") })
        << "queued after the template is in the trash";
    EXPECT_FALSE(gallery->listView()->rowKeys().contains(QStringLiteral("item:") + id));
    ASSERT_NE(snack(), nullptr);
    ASSERT_EQ(snack()->duration(), 5000ms);
    advance(4000ms);
    snack()->pressAction();
    settle();
    EXPECT_FALSE(isTrashed(id));
    EXPECT_EQ(groupIdOf(id), set);
    EXPECT_EQ(queue->removed, std::vector<QString> { id });
    EXPECT_TRUE(gallery->listView()->rowKeys().contains(QStringLiteral("item:") + id));

    // After the window the deletion stands.
    act("delete", other);
    advance(5100ms);
    EXPECT_EQ(snack(), nullptr);
    EXPECT_TRUE(isTrashed(other));
}

TEST_F(TemplateGallery, BulkDeleteEmptiesTheSelectionAndUndoRestoresEvery)
{
    const QString a = addTemplate(QStringLiteral("A"));
    const QString b = addTemplate(QStringLiteral("B"));
    const QString c = addTemplate(QStringLiteral("C"));
    open();
    for (const QString& id : { a, b, c })
        act("select", id);
    EXPECT_EQ(gallery->selectionTitle(), QStringLiteral("3 selected"));
    act("select", b);
    EXPECT_EQ(gallery->selectionTitle(), QStringLiteral("2 selected"))
        << "a second select drops it";
    act("select", b);
    gallery->deleteSelected();
    settle();
    EXPECT_TRUE(isTrashed(a) && isTrashed(b) && isTrashed(c));
    EXPECT_FALSE(gallery->selection().isActive());
    EXPECT_EQ(gallery->selectionTitle(), QString());
    snack()->pressAction();
    settle();
    EXPECT_FALSE(isTrashed(a) || isTrashed(b) || isTrashed(c));
}

TEST_F(TemplateGallery, RenameAndDuplicateKeepTheVersionRules)
{
    const auto coordinator = syncing();
    const QString set = addGroup(QStringLiteral("Set plays"));
    const QString id = addTemplate(QStringLiteral("Corner"), set);
    await(plays().updateStrategy(stored(id)->copyWith({ .version = 4,
        .checksum = QStringLiteral("abc"),
        .lastModifiedByDevice = QStringLiteral("tablet") })));
    container().invalidate(templatesMetadataCacheProvider);
    open();

    act("rename", id);
    auto* dialog = findWidget<StrategyNameDialog>(&window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Corner"));
    dialog->nameField()->setText(QStringLiteral("ab"));
    dialog->submit();
    settle();
    EXPECT_NE(findWidget<StrategyNameDialog>(&window), nullptr) << "two characters are refused";
    answerName(QStringLiteral("Near post"));
    const auto renamed = stored(id);
    EXPECT_EQ(renamed->name(), QStringLiteral("Near post"));
    EXPECT_EQ(renamed->version(), 5);
    EXPECT_EQ(renamed->checksum(), std::nullopt);
    EXPECT_EQ(renamed->lastModifiedByDevice(), std::nullopt);
    EXPECT_EQ(coordinator->log, std::vector<QString> { QStringLiteral("template ") + id });

    act("duplicate", id);
    std::optional<Strategy> copy;
    const std::vector<Strategy> templates = await(plays().getAllTemplates());
    for (const Strategy& s : templates) {
        if (s.name() == QStringLiteral("Near post (Copy)"))
            copy = s;
    }
    ASSERT_TRUE(copy.has_value());
    EXPECT_TRUE(copy->id().startsWith(QStringLiteral("template_")));
    EXPECT_NE(copy->id(), id);
    EXPECT_EQ(copy->groupId(), set);
    EXPECT_EQ(copy->version(), 5);
    EXPECT_EQ(coordinator->log.size(), 1u) << "a copy queues nothing";
}

TEST_F(TemplateGallery, GroupsAreCreatedNestedEditedAndDeletedKeepingTheirContents)
{
    const QString parent = addGroup(QStringLiteral("Attack"), std::nullopt, false);
    open();

    // "New Group" on the templates bar: a top-level group.
    auto* button
        = screen->templatesActionBar()->findChild<QToolButton*>(QStringLiteral("newTemplateGroup"));
    ASSERT_NE(button, nullptr);
    button->click();
    settle();
    answerForm(QStringLiteral("  Warm-ups "));
    std::optional<TemplateGroup> created;
    const std::vector<TemplateGroup> afterCreate = await(groups().getAllGroups());
    for (const TemplateGroup& g : afterCreate) {
        if (g.name() == QStringLiteral("Warm-ups"))
            created = g;
    }
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->parentGroupId(), std::nullopt);
    EXPECT_TRUE(created->id().startsWith(QStringLiteral("templategroup_")));

    // A subgroup of a closed group opens the parent; without sync the parent's version stays.
    folderAct("addSubgroup", parent);
    answerForm(QStringLiteral("Counters"));
    const auto afterLocal = group(parent);
    ASSERT_EQ(afterLocal->childGroupIds().size(), 1);
    EXPECT_EQ(afterLocal->version(), 1);
    EXPECT_TRUE(gallery->listView()->rowKeys().contains(
        QStringLiteral("folder:") + afterLocal->childGroupIds().front()))
        << gallery->listView()->rowKeys().join(u' ').toStdString();

    const auto coordinator = syncing();
    folderAct("addSubgroup", parent);
    answerForm(QStringLiteral("Overloads"));
    EXPECT_EQ(group(parent)->version(), 2) << "with sync the parent rises by one";
    EXPECT_EQ(group(parent)->checksum(), std::nullopt);
    EXPECT_EQ(coordinator->log,
        (std::vector<QString> {
            QStringLiteral("create group Overloads"), QStringLiteral("group Attack v2") }));

    // Editing: the colour cleared, the checksum kept, one version up.
    await(groups().updateGroup(group(created->id())
                                   ->copyWith({ .color = CopyArg<int64_t>(0xFF2196F3),
                                       .checksum = QStringLiteral("sum") })));
    container().invalidate(templateGroupsCacheProvider);
    settle();
    folderAct("edit", created->id());
    auto* form = findWidget<BrowserFolderForm>(&window);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Warm-ups"));
    form->chooseColor(std::nullopt);
    form->submit();
    settle();
    const auto edited = group(created->id());
    EXPECT_EQ(edited->color(), std::nullopt);
    EXPECT_EQ(edited->checksum(), QStringLiteral("sum"));
    EXPECT_EQ(edited->version(), created->version() + 1);

    // Deleting the parent: its two subgroups go to the top level, its templates to no group.
    for (const char* n : { "T1", "T2", "T3" })
        addTemplate(QString::fromLatin1(n), parent);
    settle();
    folderAct("delete", parent);
    answerConfirmation(true);
    EXPECT_EQ(snackText(),
        QStringLiteral("Deleted \"Attack\"\n2 subgroups promoted to root\n3 templates moved to "
                       "uncategorized"));
    EXPECT_FALSE(group(parent).has_value());
    int roots = 0;
    const std::vector<TemplateGroup> left = await(groups().getAllGroups());
    for (const TemplateGroup& g : left)
        roots += g.parentGroupId() ? 0 : 1;
    EXPECT_EQ(roots, 3);
    EXPECT_EQ(groupIdOf(QStringLiteral("template_t1")), std::nullopt);
}

TEST_F(TemplateGallery, DeletingASubgroupMakesItsOwnSubgroupsTopLevel)
{
    const QString top = addGroup(QStringLiteral("Top"));
    const QString middle = addGroup(QStringLiteral("Middle"), top);
    const QString low = addGroup(QStringLiteral("Low"), middle);
    open();
    folderAct("delete", middle);
    answerConfirmation(true);
    EXPECT_EQ(group(low)->parentGroupId(), std::nullopt);
    EXPECT_TRUE(group(top).has_value());
}

TEST_F(TemplateGallery, MovesByPickerAndDropsFollowTheVersionRule)
{
    const QString g = addGroup(QStringLiteral("Corners"));
    const QString a = addTemplate(QStringLiteral("A"));
    const QString b = addTemplate(QStringLiteral("B"), g);
    open();

    // Dismissing the picker moves nothing.
    act("move", a);
    ASSERT_NE(picker(), nullptr);
    QStringList rows;
    for (QAbstractButton* row :
        picker()->findChildren<QAbstractButton*>(Qt::FindChildrenRecursively))
        if (row->objectName().startsWith(QStringLiteral("pick:")))
            rows.append(row->text());
    EXPECT_EQ(rows, (QStringList { QStringLiteral("Uncategorized"), QStringLiteral("Corners") }));
    picker()->finish();
    settle();
    EXPECT_EQ(stored(a)->version(), 1);

    // "Uncategorized" for an uncategorized template still rewrites and reports it.
    act("move", a);
    pick(QStringLiteral("pick:uncategorized"));
    EXPECT_EQ(stored(a)->version(), 2);
    EXPECT_EQ(snackText(), QStringLiteral("Template moved to Uncategorized"));

    // Onto the group it is in, with sync: reported, and the group rises twice.
    const auto coordinator = syncing();
    gallery->callbacks().onDropOnFolder({ b }, g);
    settle();
    EXPECT_EQ(snackText(), QStringLiteral("Template moved to Corners"));
    EXPECT_EQ(group(g)->version(), 3);

    // On itself, or a batch holding the target: nothing.
    gallery->callbacks().onDropOnItem(a, { a });
    gallery->callbacks().onDropOnItem(a, { b, a });
    settle();
    EXPECT_EQ(findWidget<BrowserFolderForm>(&window), nullptr);

    // A (no group) on B (in Corners): a new group inside Corners holding both, both open.
    coordinator->log.clear();
    gallery->callbacks().onDropOnItem(b, { a });
    settle();
    answerForm(QStringLiteral("Short corners"));
    const auto newGroup = groupIdOf(b);
    ASSERT_TRUE(newGroup.has_value());
    EXPECT_NE(*newGroup, g);
    EXPECT_EQ(groupIdOf(a), newGroup);
    EXPECT_EQ(group(*newGroup)->parentGroupId(), g);
    EXPECT_EQ(group(g)->version(), 4);
    const QStringList keys = gallery->listView()->rowKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("folder:") + *newGroup));
    EXPECT_TRUE(keys.contains(QStringLiteral("item:") + a)) << "the new group shows open";
    EXPECT_EQ(coordinator->log.front(), QStringLiteral("create group Short corners"));
}

TEST_F(TemplateGallery, ABatchMoveCountsOnlyTheTemplatesItStored)
{
    const QString g = addGroup(QStringLiteral("Corners"));
    const QString a = addTemplate(QStringLiteral("A"));
    const QString b = addTemplate(QStringLiteral("B"));
    const QString c = addTemplate(QStringLiteral("C"));
    open();
    for (const QString& id : { a, b, c })
        act("select", id);
    await(plays().permanentDeleteStrategy(b));
    gallery->moveSelected();
    settle();
    pick(QStringLiteral("pick:") + g);
    EXPECT_EQ(snackText(), QStringLiteral("2 templates moved to Corners"))
        << "the template deleted meanwhile was not moved";
    EXPECT_EQ(groupIdOf(a), g);
    EXPECT_EQ(groupIdOf(c), g);
    EXPECT_FALSE(gallery->selection().isActive());
}

TEST_F(TemplateGallery, ABatchMoveThatStoresNothingLeavesTheFailureShown)
{
    const QString a = addTemplate(QStringLiteral("A"));
    const QString b = addTemplate(QStringLiteral("B"));
    open();
    for (const QString& id : { a, b })
        act("select", id);
    // A group deleted while the picker was open: every move of the batch fails.
    gallery->callbacks().onDropOnFolder({ a, b }, QStringLiteral("templategroup_gone"));
    settle();
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Failed to move template: ")))
        << snackText().toStdString();
    EXPECT_EQ(groupIdOf(a), std::nullopt);
    EXPECT_EQ(groupIdOf(b), std::nullopt);
    EXPECT_FALSE(gallery->selection().isActive());
}

TEST_F(TemplateGallery, AFailedGroupOperationReachesTheErrorHandler)
{
    std::vector<std::exception_ptr> caught;
    const auto previous
        = setUnhandledErrorHandler([&caught](std::exception_ptr e) { caught.push_back(e); });
    open();
    folderAct("edit", QStringLiteral("templategroup_missing"));
    EXPECT_EQ(findWidget<BrowserFolderForm>(&window), nullptr) << "no such group: nothing";
    gallery->createNewGroup();
    settle();
    await(storage()->close());
    answerForm(QStringLiteral("Lost"));
    setUnhandledErrorHandler(previous);
    EXPECT_EQ(caught.size(), 1u);
}

// The divider under the starter folder is two thick with high contrast, expanded or not.
TEST_F(TemplateGallery, TheStarterFoldersDividerIsTwoThickInHighContrastOnly)
{
    useContent(std::make_shared<DefaultContentService>());
    open();
    StarterTemplatesFolder* folder = gallery->starterFolder();
    ASSERT_NE(folder, nullptr);
    const auto drawnThickness = [folder] {
        const int bottom = folder->sizeHint().height();
        return paintedRows(folder, bottom - StarterTemplatesFolder::dividerHeight, bottom);
    };
    EXPECT_EQ(drawnThickness(), 1);
    const ScopedContrast scoped(true);
    EXPECT_EQ(drawnThickness(), 2);
    click(folder, folder->headerRect().center());
    settle();
    ASSERT_FALSE(folder->isExpanded());
    EXPECT_EQ(drawnThickness(), 2) << "folded";
}

TEST_F(TemplateGallery, StarterFolderShowsTheBuiltInTemplatesOfTheFilteredSports)
{
    // The shipped built-in content.
    auto content = std::make_shared<DefaultContentService>();
    useContent(content);
    open();
    StarterTemplatesFolder* folder = gallery->starterFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isVisible());
    EXPECT_EQ(folder->entries().size(), 24u);
    EXPECT_TRUE(folder->isExpanded()) << "open until the user closes it";
    EXPECT_TRUE(gallery->showsNoTemplatesYet());

    // A sport without starters hides the folder, header included.
    container()
        .notifier(strategyBrowserActivityFilterProvider)
        ->setFilter({ QStringLiteral("tennis") });
    settle();
    EXPECT_FALSE(folder->isVisible());
    container()
        .notifier(strategyBrowserActivityFilterProvider)
        ->setFilter({ QStringLiteral("soccer") });
    settle();
    ASSERT_EQ(folder->entries().size(), 3u);

    click(folder, folder->headerRect().center());
    settle();
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_FALSE(await(content->isTemplatesFolderExpanded()));
    click(folder, folder->headerRect().center());
    settle();

    // A starter becomes a play of the library named as typed, and the editor opens on it.
    ASSERT_EQ(folder->rows().size(), 3u);
    DefaultEntryRow* row = folder->rows()[2];
    EXPECT_EQ(row->entry().id, QStringLiteral("cornerKickSetup"));
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(row->geometry(), folder->entryRect(2));
    EXPECT_NE(row->thumbnail(), nullptr) << "the entry's picture";
    click(row, row->rect().center());
    settle();
    auto* preview = window.findChild<BrowserDialogFrame*>(QStringLiteral("starterTemplatePreview"));
    ASSERT_NE(preview, nullptr);
    preview->button(QStringLiteral("Use Template"))->click();
    settle();
    auto* name = findWidget<StrategyNameDialog>(&window);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->nameField()->text(), QStringLiteral("My Corner Kick Setup"));
    answerName(QStringLiteral("Our corner"));
    std::optional<Strategy> made;
    const std::vector<Strategy> all = await(plays().getAllStrategies());
    for (const Strategy& s : all) {
        if (s.name() == QStringLiteral("Our corner"))
            made = s;
    }
    ASSERT_TRUE(made.has_value());
    EXPECT_TRUE(made->id().startsWith(QStringLiteral("strategy_")));
    EXPECT_EQ(made->version(), 1);
    EXPECT_EQ(made->metadata().json().value("sourceDefaultId", ""), "cornerKickSetup");
    EXPECT_GE(made->frames().size(), 2u) << "the starter's own keyframes";
    EXPECT_EQ(router->navigator()->currentLocation(),
        QStringLiteral("/strategy-editor?id=") + made->id());
}

TEST_F(TemplateGallery, TheFirstGroupStartsAtTheTopWithoutAnEmptyBand)
{
    useContent(std::make_shared<FixedDefaultContent>());
    addGroup(QStringLiteral("Corners"));
    addTemplate(QStringLiteral("A"));
    open();
    EXPECT_FALSE(gallery->showsNoTemplatesYet());
    const QStringList keys = gallery->listView()->rowKeys();
    ASSERT_FALSE(keys.isEmpty());
    QWidget* first = gallery->listView()->rowWidget(keys.front());
    ASSERT_NE(first, nullptr);
    EXPECT_LE(first->y(), 12);
}

TEST_F(TemplateGallery, TheTemplatesBarStartsWithTheSyncStateAndEndsWithHelp)
{
    std::vector<AnalyticsEvent> tracked;
    const AnalyticsSink previous
        = setAnalyticsSink([&tracked](const AnalyticsEvent& event) { tracked.push_back(event); });
    open();
    QWidget* tab = screen->findChild<QWidget*>(QStringLiteral("templatesTab"));
    ASSERT_NE(tab, nullptr);
    auto* sync = dynamic_cast<SyncStatusIndicator*>(
        tab->findChild<QWidget*>(QStringLiteral("syncStatusIndicator")));
    ASSERT_NE(sync, nullptr);
    EXPECT_FALSE(sync->face().has_value()) << "no room while the user cannot sync";
    EXPECT_EQ(sync->width(), 0);
    allowSync();
    container().notifier(onlineStatusProvider)->setState(true);
    settle();
    ASSERT_TRUE(sync->face().has_value());
    EXPECT_EQ(sync->toolTip(), QStringLiteral("Tap to sync"));
    SyncStatus syncing;
    syncing.state = SyncState::syncing;
    container().notifier(syncStatusProvider)->setState(syncing);
    settle();
    EXPECT_EQ(sync->toolTip(), QStringLiteral("Syncing..."));

    auto* help = dynamic_cast<HelpButton*>(tab->findChild<QWidget*>(QStringLiteral("helpButton")));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->toolTip(), QStringLiteral("Help and answers"));
    help->click();
    settle();
    setAnalyticsSink(previous);
    EXPECT_EQ(
        router->navigator()->currentLocation(), QStringLiteral("/help-centre?topic=templates"));
    const auto opened = std::find_if(tracked.begin(), tracked.end(),
        [](const AnalyticsEvent& e) { return e.name == QStringLiteral("help_centre_opened"); });
    ASSERT_NE(opened, tracked.end());
    EXPECT_EQ(opened->properties->dump(), R"({"source":"playbook","topic":"templates"})");
}

} // namespace
} // namespace velmora::testing

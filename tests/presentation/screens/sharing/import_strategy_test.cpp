/*
 * Follows a play link from its text to a stored play, through the import dialog and the deep-link
 * landing page. The plain test checks the rules that sort links and roles; the fixture tests
 * encode links with the encoder service, click through the widgets, then look at the library, the
 * router's location and the logged events. Opening the dialog gives a task that stays pending
 * until the dialog closes, so a test holds the task, acts on the widgets and only then reads the
 * result. The link queue and key vault outlive a single test, so both are cleared before each
 * fixture test.
 */
#include "../settings/settings_fixture.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/sync_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/strategy_encoder_service.h"
#include "presentation/dialogs/sharing/import_strategy_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/screens/sharing/deeplink_import_screen.h"
#include "presentation/theme/theme_host.h"

#include "core/links/deeplink_manager.h"
#include "core/links/link_secret_vault.h"
#include "domain/editor/global_object_scale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

namespace velmora::testing {
namespace {

using Step = ImportLinkPlan::Step;

TEST(ImportLinkPlan, ClassifiesTheTextBeforeAnyDecoding)
{
    const struct {
        const char* text;
        Step step;
        const char* type;
    } cases[] = {
        { "velmora://open?data=QUJD", Step::decode, "strategy-data" },
        { "  velmora://open?data=QUJD\n", Step::decode, "strategy-data" },
        { "velmora://s/share9", Step::invalidCloudLink, "cloud-share" },
        { "https://elsewhere.example/x?s=sh2", Step::invalidCloudLink, "cloud-share" },
        { "https://elsewhere.example/x?s=sh2#k", Step::openElsewhere, "cloud-share" },
        { "velmora://join?t=team1#tok", Step::openElsewhere, "team-join" },
        { "velmora://u/user3", Step::decode, "community-profile" },
        { "velmora://c", Step::decode, "unknown" },
    };
    for (const auto& c : cases) {
        const ImportLinkPlan plan = planImportLink(QString::fromUtf8(c.text));
        EXPECT_EQ(plan.step, c.step) << c.text;
        EXPECT_EQ(plan.linkType, QString::fromLatin1(c.type)) << c.text;
    }
    // The second argument says whether the play may be edited. A coach needs an editable play,
    // while a player may take a read-only one.
    EXPECT_FALSE(mayImport(UserRole::coach, false));
    EXPECT_TRUE(mayImport(UserRole::coach, true));
    EXPECT_TRUE(mayImport(UserRole::player, false));
}

// The import dialog and the deep-link landing page over a real library.
class ImportFlowTest : public SettingsScreenTest {
protected:
    void SetUp() override
    {
        SettingsScreenTest::SetUp();
        // The registry is a single instance that keeps its entries from one test to the next, so
        // the activities are registered only while it is still empty.
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        DeeplinkImportScreen::registerRoute();
        // A link still queued by an earlier test would be picked up by the landing page, and a key
        // left in the vault could satisfy the check on a share link's key.
        DeeplinkManager::resetForTesting();
        LinkSecretVault::instance().clearForTesting();
    }
    void TearDown() override
    {
        DeeplinkManager::resetForTesting();
        SettingsScreenTest::TearDown();
    }
    // A play small enough for a data link.
    Strategy play(double scale = 1.0) const
    {
        Strategy made
            = test::samplePlay(QStringLiteral("rugby"), rugbyField(), test::linkSizedCounts())
                  .copyWith({ .name = QStringLiteral("Drift 9") });
        // The scale is written to the metadata only when it differs from 1.0, so a default play
        // carries no "global_object_scale" entry from here.
        if (scale != 1.0)
            made
                = made.copyWith({ .metadata = JsonMap(Json { { "global_object_scale", scale } }) });
        return made;
    }
    QString linkOf(const Strategy& strategy, bool canEdit)
    {
        // The encoder comes from the test's own container. canEdit goes into the link, not into
        // the strategy passed in, and is what the dialog later judges the role against.
        const auto encoder = container().read(strategyEncoderServiceProvider);
        return await(encoder->encodeToDeepLink(strategy, canEdit));
    }
    ImportStrategyDialog* dialog() const
    {
        // Looked up afresh on each call, so a null result doubles as the check that the dialog has
        // closed. Don't keep the pointer across a step that may close it.
        return host->findChild<ImportStrategyDialog*>(QStringLiteral("import_strategy_dialog"));
    }
    Task<std::optional<Strategy>> open(UserRole role, std::optional<QString> link = {})
    {
        ImportStrategyDialog::Inputs inputs;
        inputs.role = role;
        inputs.initialLink = std::move(link);
        // Navigation asked for by the dialog is only recorded here. The router does not move, so
        // tests that use open() check the navigated list instead of the location.
        inputs.navigate = [this](const QString& at) { navigated.push_back(at); };
        Task<std::optional<Strategy>> task
            = ImportStrategyDialog::show(topPage(), container(), std::move(inputs));
        // The task is returned unfinished on purpose: it completes when the dialog closes, which
        // needs the clicks that the test makes afterwards.
        settle();
        return task;
    }
    void paste(const QString& link)
    {
        // A failed ASSERT leaves only this helper and not the calling test, which is why callers
        // assert the dialog again before they use it.
        ASSERT_TRUE(dialog());
        dialog()->setLinkText(link);
        click(QStringLiteral("Import"));
        advance(std::chrono::milliseconds(20));
    }
    std::vector<Strategy> stored()
    {
        // Reads the library back through the storage provider that follows the role, so the result
        // shows what was really stored and not what the dialog returned.
        auto storage = valueOf(roleAwareStorageRepositoryProvider);
        std::vector<Strategy> all;
        // Held first: a range over the awaited value would outlive the task that holds it.
        const std::vector<StrategyMetadata> listed
            = await(storage->strategies().getAllStrategiesMetadata());
        for (const StrategyMetadata& entry : listed)
            if (auto found = await(storage->strategies().getStrategy(entry.id())))
                all.push_back(*found);
        return all;
    }
    int count(const char* event) const
    {
        // Matches by prefix, so an event given with its first JSON fields is counted whatever
        // fields follow. The order of the fields in the logged text therefore matters to the
        // callers.
        return static_cast<int>(std::count_if(events.begin(), events.end(),
            [event](const QString& e) { return e.startsWith(QString::fromLatin1(event)); }));
    }

    std::vector<QString> navigated;
};

TEST_F(ImportFlowTest, APlayerImportsAReadOnlyPlayWithItsVersionAndChecksumKept)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // The scale of 0.05 lies below the smallest allowed value. The import is expected to raise it
    // to 0.1 in the global scale provider, as checked further down.
    const Strategy original = play(0.05);
    const QString link = linkOf(original, false);
    // Cleared after the play and its link are made, so the counts of one at the end cover the
    // import alone.
    events.clear();
    Task<std::optional<Strategy>> opened = open(UserRole::player);
    // A trailing line break, as a paste often brings.
    paste(link + QStringLiteral("\n"));
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(dialog()->decoded()) << dialog()->error().value_or(QString()).toStdString();
    const QStringList texts = shownTexts(dialog());
    EXPECT_TRUE(texts.contains(QStringLiteral("No - Read only")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Player strategies")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Drift 9")));
    click(shown(dialog(), QStringLiteral("Import")));
    advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(opened.isReady());
    const std::optional<Strategy> copy = opened.result();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), original.id());
    EXPECT_TRUE(copy->id().startsWith(QStringLiteral("strategy_")));
    // Each default given to value() is the opposite of, or different from, the expected value. A
    // missing key therefore fails the check: without "canEdit" the lookup would give true where
    // false is expected.
    const Json& meta = copy->metadata().json();
    EXPECT_EQ(meta.value("canEdit", true), false);
    EXPECT_EQ(meta.value("isImported", false), true);
    EXPECT_EQ(meta.value("importedFrom", ""), "qr_code");
    EXPECT_EQ(meta.value("originalName", ""), "Drift 9");
    EXPECT_EQ(container().read(globalObjectScaleProvider), 0.1) << "clamped";
    EXPECT_FALSE(dialog());
    // The import gives the play a new ID, but the version and checksum must be the same in the
    // returned copy and in the library. A save that bumped the version on the way would show up
    // here.
    const std::vector<Strategy> library = stored();
    ASSERT_EQ(library.size(), 1u);
    EXPECT_EQ(library[0].id(), copy->id());
    EXPECT_EQ(library[0].version(), copy->version());
    EXPECT_EQ(library[0].checksum(), copy->checksum());
    EXPECT_EQ(count("import_attempt {\"kind\":\"deeplink\",\"link_type\":\"strategy-data\""), 1);
    EXPECT_EQ(count("strategy_created"), 1);
    EXPECT_EQ(
        count("import_result {\"kind\":\"deeplink\",\"outcome\":\"success\",\"stage\":\"store\""),
        1);
}

TEST_F(ImportFlowTest, RefusalsShowTheErrorPageAndRecordTheirStage)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const QString readOnly = linkOf(play(), false);
    // The first link decodes well and is refused for the coach's role, so its stage is "other".
    // The remaining three fail while the text is read, at stage "parse", even the one that is no
    // link at all.
    const struct {
        QString link;
        const char* message;
        const char* stage;
    } cases[] = {
        { readOnly,
            "Coaches can only import editable strategies. This strategy is read-only and can only "
            "be imported by players.",
            "other" },
        { QStringLiteral("velmora://s/share9"), "Invalid Cloud Link: missing share ID or key",
            "parse" },
        { QStringLiteral("velmora://open?data=bm90IGEgcGxheQ"),
            "Failed to decode strategy: ", "parse" },
        { QStringLiteral("just words"), "Failed to decode strategy: ", "parse" },
    };
    for (const auto& c : cases) {
        events.clear();
        // Each case opens a dialog of its own, and the Close click at the end of the round must
        // finish it before the next one opens; otherwise the lookup by name could find the old
        // dialog.
        Task<std::optional<Strategy>> opened = open(UserRole::coach);
        paste(c.link);
        ASSERT_TRUE(dialog()) << c.message;
        ASSERT_TRUE(dialog()->error()) << c.message;
        // Only the start of the message is compared, because a decoding failure adds its own
        // detail after "Failed to decode strategy: ".
        EXPECT_TRUE(dialog()->error()->startsWith(QString::fromUtf8(c.message)))
            << dialog()->error()->toStdString();
        EXPECT_TRUE(shownTexts(dialog()).contains(QStringLiteral("Import Failed")));
        // The stage is joined to the event's leading fields to form one prefix. For the cloud link
        // it ends in "stage":"parse, without the closing quote, which is enough for the prefix
        // match.
        EXPECT_EQ(
            count((std::string(
                       "import_result {\"kind\":\"deeplink\",\"outcome\":\"failure\",\"stage\":\"")
                + c.stage)
                      .c_str()),
            1)
            << c.message;
        click(shown(dialog(), QStringLiteral("Close")));
        ASSERT_TRUE(opened.isReady());
        EXPECT_FALSE(opened.result());
    }
    // Checked once after the loop: none of the four refusals may have left a play in the library.
    EXPECT_TRUE(stored().empty());
}

TEST_F(ImportFlowTest, AShareLinkWithItsKeyOpensItsPageAndCancelWithAGivenLinkCloses)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    Task<std::optional<Strategy>> opened = open(UserRole::coach);
    // The share ID is in the query and the key follows '#'. The dialog finishes without a play,
    // because the link's own page takes over.
    paste(QStringLiteral("https://elsewhere.example/x?s=sh2#a2V5"));
    ASSERT_TRUE(opened.isReady());
    EXPECT_FALSE(opened.result());
    // The path holds the share ID but not the key. The key waits in the vault under that same
    // path, so a change to the path's form must be made on both sides or the page won't find its
    // key.
    EXPECT_EQ(navigated, (std::vector<QString> { QStringLiteral("/s/sh2") }));
    EXPECT_EQ(LinkSecretVault::instance().takeKey(QStringLiteral("/s/sh2")),
        std::optional(QStringLiteral("a2V5")));

    // Given a link, the dialog decodes it at once; Cancel then closes instead of going back.
    Task<std::optional<Strategy>> given = open(UserRole::coach, linkOf(play(), true));
    advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(dialog()->decoded());
    EXPECT_TRUE(shownTexts(dialog()).contains(QStringLiteral("Yes - Can be edited")));
    {
        // The preview's Cancel is drawn in the on-surface colour, not the primary.
        QWidget* cancel = shown(dialog(), QStringLiteral("Cancel"));
        ASSERT_TRUE(cancel);
        const QImage drawn = cancel->grab().toImage();
        const ColorScheme& scheme = currentTheme().scheme;
        // Two colours count as near when their red, green and blue differences add up to less than
        // 40. A difference of 10 in each channel gives 30 and passes; 20 in each gives 60 and does
        // not.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue())
                < 40;
        };
        int ink = 0;
        int primary = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                ink += near(pixel, scheme.onSurface);
                primary += near(pixel, scheme.primary);
            }
        }
        // Smoothed text has few pixels of the pure colour, so a handful is enough for the
        // on-surface colour, while a single pixel near the primary fails the test.
        EXPECT_GT(ink, 5);
        EXPECT_EQ(primary, 0);
    }
    click(shown(dialog(), QStringLiteral("Cancel")));
    ASSERT_TRUE(given.isReady());
    EXPECT_FALSE(given.result());

    // Without a given link, Cancel goes back to the pasted text.
    Task<std::optional<Strategy>> pasted = open(UserRole::coach);
    // The clipboard is filled before Paste is clicked, so this goes through the dialog's own
    // button and not through setLinkText as paste() does.
    QApplication::clipboard()->setText(linkOf(play(), true));
    click(shown(dialog(), QStringLiteral("Paste")));
    click(shown(dialog(), QStringLiteral("Import")));
    advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(dialog()->decoded());
    click(shown(dialog(), QStringLiteral("Cancel")));
    // The task must still be pending: Cancel has only left the preview, and the dialog is back at
    // its text field with the link kept.
    EXPECT_FALSE(pasted.isReady());
    ASSERT_TRUE(dialog()->findChild<QPlainTextEdit*>());
    EXPECT_FALSE(dialog()->findChild<QPlainTextEdit*>()->toPlainText().isEmpty());
}

TEST_F(ImportFlowTest, TheLandingPageTakesOnlyPlayAndShareLinks)
{
    EXPECT_FALSE(DeeplinkImportScreen::acceptedLink(std::nullopt));
    EXPECT_FALSE(DeeplinkImportScreen::acceptedLink(QStringLiteral("velmora://join?t=team1#tok")));
    EXPECT_FALSE(DeeplinkImportScreen::acceptedLink(QStringLiteral("velmora://u/user3")));
    const QString share = QStringLiteral("https://elsewhere.example/x?s=sh2#k");
    EXPECT_EQ(DeeplinkImportScreen::acceptedLink(share), share) << "passed on unchanged";

    // No link and none pending: home.
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    // With no link passed along and an empty queue the page has nothing to import, so it must
    // leave its own route by itself.
    router->go(QStringLiteral("/deeplink-import"));
    settle();
    EXPECT_FALSE(location().startsWith(QStringLiteral("/deeplink-import")))
        << location().toStdString();

    // A pending join link is taken from the queue, refused, and the page goes home.
    ASSERT_TRUE(DeeplinkManager::enqueue(QStringLiteral("velmora://join?t=team1#tok")));
    router->go(QStringLiteral("/deeplink-import"));
    settle();
    // The refused link is gone from the queue as well, so the next visit to the page does not meet
    // it again.
    EXPECT_EQ(DeeplinkManager::pendingCount(), 0);
    EXPECT_FALSE(location().startsWith(QStringLiteral("/deeplink-import")))
        << location().toStdString();
}

// The page's ring is its own light blue, also under a theme whose accent is another colour.
TEST_F(ImportFlowTest, TheDeepLinkPagesRingIsLightBlueWhateverTheAccent)
{
    startUp();
    showAt(QStringLiteral("/settings"), false);
    // The theme host is shared by the process, so the current theme is kept here and put back once
    // the pixels have been counted.
    const AppTheme before = ThemeHost::instance().current();
    AppTheme green = before;
    green.scheme.primary = QColor(0x2E, 0x7D, 0x32);
    ThemeHost::instance().setTheme(green, false);
    // The link travels as the route's extra value, wrapped in std::any, and not in the path.
    router->push(QStringLiteral("/deeplink-import"), std::any(linkOf(play(), false)));
    advance(std::chrono::milliseconds(100));
    QWidget* page = host->findChild<QWidget*>(QStringLiteral("DeeplinkImportScreen"));
    ASSERT_TRUE(page);
    const QImage drawn = page->grab().toImage();
    // Counts the pixels whose three channel differences add up to less than 30. The ring must give
    // more than 20 such pixels for its light blue, and the green accent none at all.
    const auto count = [&drawn](QColor want) {
        int found = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor p = drawn.pixelColor(x, y);
                found += std::abs(p.red() - want.red()) + std::abs(p.green() - want.green())
                        + std::abs(p.blue() - want.blue())
                    < 30;
            }
        return found;
    };
    const int lightBlue = count(QColor(0x29, 0xB6, 0xF6));
    const int accent = count(green.scheme.primary);
    ThemeHost::instance().setTheme(before, false);
    EXPECT_GT(lightBlue, 20);
    EXPECT_EQ(accent, 0);
}

// The bottom bar's import opens the editor on the imported copy by its id.
TEST_F(ImportFlowTest, TheBarsImportOpensTheEditorOnTheCopy)
{
    openAsCoach(AuthState::signedOut(), QStringLiteral("/settings"));
    const QString link = linkOf(play(), true);
    // The flow is not awaited, because it finishes only after the dialog has been answered by the
    // clicks below.
    importStrategyFlow(*router, UserRole::coach).then([](const Task<void>& done) {
        (void)done.error();
    });
    settle();
    paste(link);
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(dialog()->decoded()) << dialog()->error().value_or(QString()).toStdString();
    click(shown(dialog(), QStringLiteral("Import")));
    advance(std::chrono::milliseconds(20));
    // This flow names the copy in the query, "?id=strategy_...", while the landing page's import
    // uses the path form "/strategy-editor/strategy_...".
    EXPECT_TRUE(location().startsWith(QStringLiteral("/strategy-editor?id=strategy_")))
        << location().toStdString();
    EXPECT_EQ(router->navigator()->currentName(), QStringLiteral("strategy-editor"));
}

TEST_F(ImportFlowTest, WithoutARoleTheRoleComesFirstThenTheImportThenTheEditor)
{
    startUp();
    showAt(QStringLiteral("/settings"), false);
    const QString link = linkOf(play(), false);
    // No role is chosen yet, so the link has to survive the role question that comes before the
    // import dialog.
    router->push(QStringLiteral("/deeplink-import"), std::any(link));
    settle();
    ASSERT_TRUE(shownTexts(host.get()).contains(QStringLiteral("Welcome to Velmora!")));
    for (const char* role : { "Coach", "Player" })
        EXPECT_EQ(shown(host.get(), QString::fromLatin1(role))->property("buttonKind"), "text");
    // The question stands on the rounded dialog ground: its corners show what lies behind it.
    {
        QWidget* box = host->findChild<QWidget*>(QStringLiteral("import_role_dialog"));
        ASSERT_TRUE(box);
        // The barrier darkened over the page.
        advance(std::chrono::milliseconds(400));
        const QImage picture = host->grab().toImage();
        const QRect at(box->mapTo(host.get(), QPoint(0, 0)), box->size());
        // Taken two pixels left of the box and two below its top, where only the darkened page can
        // be seen.
        const QRgb behind = picture.pixel(at.left() - 2, at.top() + 2);
        // Guards the corner checks: if the page behind had the dialog's own ground colour, square
        // corners would pass as round ones.
        ASSERT_NE(QColor(behind), QColor(0x12, 0x12, 0x12)) << "the page under its barrier";
        for (const QPoint corner :
            { at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight() })
            EXPECT_EQ(picture.pixel(corner), behind) << corner.x() << "," << corner.y();
        EXPECT_EQ(QColor(picture.pixel(at.left() + 2, at.center().y())), QColor(0x12, 0x12, 0x12))
            << "its dark ground at its edge";
    }
    click(QStringLiteral("Player"));
    // The two waits lie on either side of the 50 ms delay: after 30 ms the import must not be open
    // yet, after 30 + 40 = 70 ms it must be.
    advance(std::chrono::milliseconds(30));
    EXPECT_FALSE(dialog()) << "the import waits 50 ms after the role is stored";
    advance(std::chrono::milliseconds(40));
    EXPECT_EQ(container().read(requireUserRoleProvider), UserRole::player);
    ASSERT_TRUE(dialog());
    ASSERT_TRUE(dialog()->decoded());
    click(shown(dialog(), QStringLiteral("Import")));
    advance(std::chrono::milliseconds(20));
    EXPECT_TRUE(location().startsWith(QStringLiteral("/strategy-editor/strategy_")))
        << location().toStdString();

    // Closed without importing: the role's home.
    router->push(QStringLiteral("/deeplink-import"), std::any(link));
    // The role is stored by now, so the second visit skips the question and a short wait is enough
    // for the import dialog.
    advance(std::chrono::milliseconds(20));
    ASSERT_TRUE(dialog());
    click(shown(dialog(), QStringLiteral("Close")));
    settle();
    EXPECT_EQ(location(), QStringLiteral("/player"));
}

} // namespace
} // namespace velmora::testing
